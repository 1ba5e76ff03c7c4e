#include "store/newsession/TypedFolderPath.h"

namespace halvery::TypedFolderPath {

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(start, end - start);
}

std::optional<QString> path(const QString &text)
{
    const QString trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty() || (trimmed[0] != u'/' && trimmed[0] != u'~'))
        return std::nullopt;
    return trimmed;
}

} // namespace halvery::TypedFolderPath
