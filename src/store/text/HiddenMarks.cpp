#include "store/text/HiddenMarks.h"

#include "net/NetLog.h"

#include <unicode/uchar.h>

#include <utility>

namespace halvery::HiddenMarks {

bool isHidden(char32_t c)
{
    if (c < 0x80)
        return false;
    const auto point = UChar32(c);
    if (u_hasBinaryProperty(point, UCHAR_BIDI_CONTROL) || u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return true;
    const auto type = u_charType(point);
    return type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

namespace {

// The code point at `at` and the number of UTF-16 units it takes (a lone
// surrogate stands for itself).
std::pair<char32_t, qsizetype> pointAt(const QString &text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return { QChar::surrogateToUcs4(c, text.at(at + 1)), 2 };
    return { c.unicode(), 1 };
}

bool holdsHidden(const QString &text)
{
    for (qsizetype at = 0; at < text.size();) {
        const auto [point, units] = pointAt(text, at);
        if (isHidden(point))
            return true;
        at += units;
    }
    return false;
}

QString mark(char32_t c)
{
    return QStringLiteral("\u27E8U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0')
        + QStringLiteral("\u27E9");
}

} // namespace

QString revealed(const QString &text)
{
    if (!holdsHidden(text))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype at = 0; at < text.size();) {
        const auto [point, units] = pointAt(text, at);
        if (isHidden(point))
            out += mark(point);
        else
            out.append(text.constData() + at, units);
        at += units;
    }
    return out;
}

QString revealedCapped(const QString &text, qsizetype limit)
{
    return revealed(cappedText(text, limit));
}

} // namespace halvery::HiddenMarks
