#pragma once

// What a side-question card offers: the display phase of an answer, and the
// thread action buttons the board offers under a thread, in a fixed order.

#include "wire/board/BoardExtras.h"

namespace halvery {

enum class SideAnswerPhase { running, done, failed };

// `unknown` shows as done.
[[nodiscard]] SideAnswerPhase sideAnswerPhase(ExtraRunState state);

struct ThreadActionButton
{
    QString key;
    QString label;

    bool operator==(const ThreadActionButton &) const = default;

    // The hover help of the label (empty for a label without one).
    [[nodiscard]] QString help() const;
};

// "t-<thread>-<n>-<action>": an answer's press key (n is 0 for the first answer).
[[nodiscard]] QString threadAnswerKey(const QString &threadID, qint64 n, const QString &action);
// "t-<thread>-follow-up": the board input of a follow-up question.
[[nodiscard]] QString threadFollowUpKey(const QString &threadID);

// "More detail", "Session model", "Add to board", "Summarize": those the thread offers.
[[nodiscard]] QList<ThreadActionButton> threadActionButtons(const QString &threadID, const QStringList &actions);
// "Add to board", "Retry with Sonnet" under a thread's summary: those offered.
[[nodiscard]] QList<ThreadActionButton> threadSummaryButtons(const QString &threadID, const QStringList &actions);

} // namespace halvery
