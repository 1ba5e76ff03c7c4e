/*
 * Maps notice kinds to their raw text and back, with one switch holding the spellings for both
 * directions.
 */
#include "store/NoticeKind.h"

namespace halvery {

QString noticeKindRawValue(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::archived:
        return QStringLiteral("archived");
    case NoticeKind::deleted:
        return QStringLiteral("deleted");
    case NoticeKind::deletedArchived:
        return QStringLiteral("deleted-archived");
    case NoticeKind::compactCopied:
        return QStringLiteral("compact-copied");
    case NoticeKind::compactContinued:
        return QStringLiteral("compact-continued");
    }
    return {};
}

std::optional<NoticeKind> noticeKindFromRawValue(const QString &raw)
{
    // Searches through the forward mapping: "deleted-archived" matches at the third kind, and
    // "Deleted" matches none because the comparison is case-sensitive.
    for (NoticeKind kind : kAllNoticeKinds) {
        if (noticeKindRawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

} // namespace halvery
