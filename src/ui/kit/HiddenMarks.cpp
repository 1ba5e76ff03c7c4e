/*
 * Swaps each hidden character for its code point in brackets and passes the others through
 * unchanged.
 */
#include "ui/kit/HiddenMarks.h"

#include <algorithm>

namespace halvery::HiddenMarks {

bool isHidden(char16_t c)
{
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString revealed(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isHidden(c.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        // arg() pads to four digits and writes lower-case hexadecimal, hence toUpper(): 0x200B
        // reads U+200B.
        if (isHidden(c.unicode()))
            out += QStringLiteral("\u27E8U+%1\u27E9").arg(uint(c.unicode()), 4, 16, QChar(u'0')).toUpper();
        else
            out += c;
    }
    return out;
}

} // namespace halvery::HiddenMarks
