#pragma once

// The notice kinds as the store uses them: the wire enum with its raw values.

#include "net/generated/NoticeKind.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

[[nodiscard]] QString noticeKindRawValue(NoticeKind kind);
// None for a text that names no kind.
[[nodiscard]] std::optional<NoticeKind> noticeKindFromRawValue(const QString &raw);
inline constexpr NoticeKind kAllNoticeKinds[] = { NoticeKind::archived, NoticeKind::deleted,
    NoticeKind::deletedArchived, NoticeKind::compactCopied, NoticeKind::compactContinued };

} // namespace halvery
