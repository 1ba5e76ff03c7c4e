/*
 * Turns notice kinds into their wire text and back through the shared wire helpers.
 */
#include "store/app/NoticeKind.h"

namespace halvery {

QString noticeKindRawValue(NoticeKind kind)
{
    return wire::rawString(kind);
}

std::optional<NoticeKind> noticeKindFromRawValue(const QString &raw)
{
    return wire::enumFromRaw<NoticeKind>(raw);
}

} // namespace halvery
