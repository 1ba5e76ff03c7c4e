#include "store/newsession/TypedFolderPath.h"

namespace halvery::TypedFolderPath {

namespace {

// A tab or any space separator (the no-break, ideographic and thin spaces
// too); line breaks are not among them.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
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
