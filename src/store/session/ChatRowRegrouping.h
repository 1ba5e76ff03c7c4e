#pragma once

// The incremental side of the session state's row grouping, installed by the
// chat list beside the grouping hook: brings rows grouped from an earlier
// chat up to date, given how many leading items are unchanged and the chat
// index each row began at (kept in step), and the indices of the rows that
// hold a subagent's transcript (also kept in step). Returns how many leading
// rows were kept and hands over the rows built again. Unset, every change
// regroups the whole chat.

#include "store/session/SessionStateTypes.h"

#include <functional>

namespace halvery::ChatRowRegrouping {

using Regroup = std::function<qsizetype(const QList<ChatItem> &items, qsizetype unchanged, bool showsHidden,
    bool splitByAPICall, QList<ChatRowModel> &rows, QList<qsizetype> &starts, QList<ChatRowModel> *dropped,
    QList<qsizetype> *transcriptRows)>;

[[nodiscard]] Regroup &hook();

} // namespace halvery::ChatRowRegrouping
