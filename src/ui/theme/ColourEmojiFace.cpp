#include "ui/theme/ColourEmojiFace.h"

#include <QtCore/QHash>
#include <QtGui/QFontInfo>
#include <QtGui/QRawFont>
#include <QtGui/QTextCharFormat>

#include <unicode/uchar.h>

#include <mutex>

namespace halvery::ColourEmojiFace {

namespace {

std::optional<QString> findFamily()
{
    for (const QString &asked : { QStringLiteral("emoji"), QStringLiteral("Noto Color Emoji") }) {
        QFont font(asked);
        font.setPixelSize(16);
        const QRawFont face = QRawFont::fromFont(font);
        if (!face.isValid() || !face.supportsCharacter(char32_t(0x1F600)))
            continue;
        // Colour bitmaps (their index is read, not the bitmaps), or colour layers
        // of the first version (the one FreeType draws as a bitmap in colour).
        const QByteArray layers = face.fontTable("COLR");
        const bool layered = layers.size() >= 2 && layers.at(0) == 0 && layers.at(1) == 0;
        if (!layered && face.fontTable("CBLC").isEmpty())
            continue;
        return face.familyName();
    }
    return std::nullopt;
}

// The installed family `font` is drawn with: its first family, or the face
// that stands in for it ("Sans Serif" and the other generic names, a family
// that is gone). Named ahead of the emoji face, the stand-in keeps its place:
// a generic or missing family would hand the text to the next family named,
// the emoji face, which has a space and digits of its own.
QString installedFamily(const QFont &font)
{
    static std::mutex lock;
    static QHash<QString, QString> known;
    const QString asked = font.family();
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (const auto it = known.constFind(asked); it != known.cend())
            return it.value();
    }
    // Asked of the face drawn: the font database lists the generic names as
    // families of their own, which load with the families named after them.
    const QString installed = QFontInfo(font).family();
    const std::lock_guard<std::mutex> hold(lock);
    known.insert(asked, installed);
    return installed;
}

} // namespace

const std::optional<QString> &family()
{
    static const std::optional<QString> found = findFamily();
    return found;
}

QList<std::pair<int, int>> textPresentationRuns(const QString &text)
{
    QList<std::pair<int, int>> runs;
    const qsizetype size = text.size();
    // Every such symbol lies above U+2000 but © and ®, which text faces have.
    bool any = false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x2000) {
            any = true;
            break;
        }
    }
    if (!any)
        return runs;
    const auto pointAt = [&text, size](qsizetype at) -> std::pair<char32_t, int> {
        if (at >= size)
            return { 0, 0 };
        const QChar c = text.at(at);
        if (c.isHighSurrogate() && at + 1 < size && text.at(at + 1).isLowSurrogate())
            return { QChar::surrogateToUcs4(c, text.at(at + 1)), 2 };
        return { c.unicode(), 1 };
    };
    char32_t before = 0;
    for (qsizetype at = 0; at < size;) {
        const auto [point, units] = pointAt(at);
        const char32_t after = pointAt(at + units).first;
        const bool textual = point >= 0x2000 && u_hasBinaryProperty(UChar32(point), UCHAR_EMOJI)
            && !u_hasBinaryProperty(UChar32(point), UCHAR_EMOJI_PRESENTATION)
            && !u_hasBinaryProperty(UChar32(point), UCHAR_REGIONAL_INDICATOR) && before != 0x200D && after != 0xFE0F
            && after != 0x20E3 && after != 0x200D && !u_hasBinaryProperty(UChar32(after), UCHAR_EMOJI_MODIFIER);
        if (textual) {
            if (!runs.isEmpty() && runs.last().first + runs.last().second == int(at))
                runs.last().second += units;
            else
                runs.append({ int(at), units });
        }
        before = point;
        at += units;
    }
    return runs;
}

void addTextPresentation(const QString &text, const QFont &font, QList<QTextLayout::FormatRange> &formats)
{
    const std::optional<QString> &emoji = family();
    if (!emoji)
        return;
    const QList<std::pair<int, int>> runs = textPresentationRuns(text);
    if (runs.isEmpty())
        return;
    const qsizetype given = formats.size();
    for (const auto &[start, length] : runs) {
        // The families the run is drawn with: the last format over it that
        // names some, else the layout's font.
        QStringList families = font.families();
        for (qsizetype f = 0; f < given; ++f) {
            const QTextLayout::FormatRange &range = formats.at(f);
            if (range.start <= start && range.start + range.length > start
                && range.format.hasProperty(QTextFormat::FontFamilies))
                families = range.format.fontFamilies().toStringList();
        }
        if (!families.removeAll(*emoji))
            continue;
        if (families.isEmpty())
            families = { QFontInfo(font).family() };
        QTextCharFormat textFace;
        textFace.setFontFamilies(families);
        formats.append({ start, length, textFace });
    }
}

QFont withColourEmoji(QFont font)
{
    const std::optional<QString> &emoji = family();
    if (!emoji)
        return font;
    if (font.families().size() > 1 || font.family() == *emoji)
        return font;
    font.setFamilies({ installedFamily(font), *emoji });
    return font;
}

} // namespace halvery::ColourEmojiFace
