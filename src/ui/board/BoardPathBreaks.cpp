/*
 * Finds the places where a long path may wrap, and strips the zero-width spaces that mark such
 * places.
 */
#include "ui/board/BoardPathBreaks.h"

namespace halvery::BoardPathBreaks {

static bool isSeparator(QChar c)
{
    return c == u'/' || c == u'-' || c == u'_' || c == u'.';
}

static bool isPlain(QChar c)
{
    return !c.isSpace() && !isSeparator(c);
}

QList<int> offsets(const QString &text)
{
    QList<int> out;
    const qsizetype n = text.size();
    if (n < 3)
        return out;
    // The end characters are skipped, as they lack a neighbour. "a/b-c" gives 2 and 4; "a//b"
    // gives nothing.
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (isSeparator(text[i]) && isPlain(text[i - 1]) && isPlain(text[i + 1]))
            out << int(i + 1);
    }
    return out;
}

QString removingBreaks(const QString &text)
{
    if (!text.contains(QChar(0x200B)))
        return text;
    QString out = text;
    out.remove(QChar(0x200B));
    return out;
}

} // namespace halvery::BoardPathBreaks
