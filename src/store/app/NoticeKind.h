#pragma once

// The kind of a notice, as sent in the hidden-kinds message and kept in the
// hidden set. The enum itself is the wire one.

#include "wire/messages/NoticeKind.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

[[nodiscard]] QString noticeKindRawValue(NoticeKind kind);
// None for a text that names no kind.
[[nodiscard]] std::optional<NoticeKind> noticeKindFromRawValue(const QString &raw);
inline constexpr NoticeKind kAllNoticeKinds[] = { NoticeKind::archived, NoticeKind::deleted,
    NoticeKind::deletedArchived, NoticeKind::compactCopied, NoticeKind::compactContinued };

} // namespace halvery
