#include "ui/theme/ColourEmojiFace.h"

#include <QtCore/QHash>
#include <QtGui/QFontInfo>
#include <QtGui/QRawFont>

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
