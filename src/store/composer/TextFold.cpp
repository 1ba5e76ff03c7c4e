/*
 * Reduces text to a comparable form by removing marks and case, with a short path for pure ASCII.
 */
#include "store/composer/TextFold.h"

namespace halvery::TextFold {

QString folded(const QString &text)
{
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toLower();
    // Decomposing comes first because "ü" is one letter until it is split into "u" and U+0308,
    // which the loop can drop.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        char32_t scalar = c.unicode();
        qsizetype units = 1;
        // A surrogate pair is judged as one code point, since its halves alone would not show the
        // category of a mark above U+FFFF.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
            units = 2;
        }
        if (QChar::category(scalar) != QChar::Mark_NonSpacing)
            out.append(QStringView(decomposed).mid(i, units));
        i += units - 1;
    }
    return out.toCaseFolded();
}

QString normalized(const QString &text)
{
    return folded(text.trimmed());
}

bool contains(const QString &text, const QString &part)
{
    return folded(text).contains(folded(part));
}

} // namespace halvery::TextFold
