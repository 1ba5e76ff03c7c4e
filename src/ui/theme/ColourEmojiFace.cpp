#include "ui/theme/ColourEmojiFace.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtGui/QFontInfo>
#include <QtGui/QTextCharFormat>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <unicode/uchar.h>

#include <memory>
#include <mutex>

namespace halvery::ColourEmojiFace {

namespace {

// A pattern element of the app's own: set where the app asks for the faces
// that stand in for a family without the colour emoji face first.
constexpr const char *kTextFaceObject = "halverytextface";

struct PatternDeleter
{
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter
{
    void operator()(FcFontSet *set) const { FcFontSetDestroy(set); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

QString familyOf(FcPattern *face, int index = 0)
{
    FcChar8 *family = nullptr;
    if (FcPatternGetString(face, FC_FAMILY, index, &family) != FcResultMatch || !family)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(family));
}

// The face Qt draws `family` with when its font database has no such family
// (a generic name such as "Sans Serif", "Monospace" or "emoji", or a family
// that is gone): the first of the stand-ins fontconfig sorts for it, asked as
// Qt asks (the slant, the user's language, the generic family of the style
// hint), which is fontconfig's best match for the same pattern.
Pattern standInFace(const QString &family, QFont::Style style, QFont::StyleHint hint)
{
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return {};
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcPatternAddInteger(pattern.get(), FC_SLANT,
        style == QFont::StyleItalic        ? FC_SLANT_ITALIC
            : style == QFont::StyleOblique ? FC_SLANT_OBLIQUE
                                           : FC_SLANT_ROMAN);
    if (!family.isEmpty()) {
        // Language-dependent rules of the configuration see the user's language.
        const Pattern defaults(FcPatternCreate());
        FcDefaultSubstitute(defaults.get());
        FcChar8 *language = nullptr;
        if (FcPatternGetString(defaults.get(), FC_LANG, 0, &language) == FcResultMatch)
            FcPatternAddString(pattern.get(), FC_LANG, language);
    }
    const char *generic = nullptr;
    switch (hint) {
    case QFont::SansSerif:
        generic = "sans-serif";
        break;
    case QFont::Serif:
        generic = "serif";
        break;
    case QFont::TypeWriter:
    case QFont::Monospace:
        generic = "monospace";
        break;
    case QFont::Cursive:
        generic = "cursive";
        break;
    case QFont::Fantasy:
        generic = "fantasy";
        break;
    default:
        break;
    }
    if (generic) {
        FcValue value;
        value.type = FcTypeString;
        value.u.s = reinterpret_cast<const FcChar8 *>(generic);
        FcPatternAddWeak(pattern.get(), FC_FAMILY, value, FcTrue);
    }
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

// The name an installed face gives for `family` (fontconfig compares names
// without case and blanks, Qt's font database without case), or none when no
// installed face has that family. Lists the faces, which sorts nothing.
std::optional<QString> installedName(const QString &family)
{
    if (family.isEmpty())
        return std::nullopt;
    const Pattern pattern(FcPatternCreate());
    if (!pattern)
        return std::nullopt;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, static_cast<char *>(nullptr));
    const FontSet faces(FcFontList(nullptr, pattern.get(), objects));
    FcObjectSetDestroy(objects);
    if (!faces || faces->nfont == 0)
        return std::nullopt;
    const auto squeezed = [](const QString &text) { return text.simplified().remove(u' ').toCaseFolded(); };
    const QString asked = squeezed(family);
    for (int face = 0; face < faces->nfont; ++face) {
        for (int i = 0;; ++i) {
            const QString named = familyOf(faces->fonts[face], i);
            if (named.isEmpty())
                break;
            if (squeezed(named) == asked)
                return named;
        }
    }
    return family;
}

// Whether the face in `file` (at `index` of a collection) has colour glyphs Qt
// draws in colour: colour bitmaps (their index is read, not the bitmaps), or
// colour layers of the first version (the one FreeType draws as a bitmap in
// colour). Reads the face's table directory and two bytes.
bool drawsInColour(const QByteArray &file, int index)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    bool colour = false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.constData(), index, &face) == 0) {
        FT_ULong length = 0;
        const FT_ULong colr = FT_MAKE_TAG('C', 'O', 'L', 'R');
        if (FT_Load_Sfnt_Table(face, colr, 0, nullptr, &length) == 0 && length >= 2) {
            FT_Byte version[2] = { 0xff, 0xff };
            FT_ULong read = 2;
            colour = FT_Load_Sfnt_Table(face, colr, 0, version, &read) == 0 && version[0] == 0 && version[1] == 0;
        }
        length = 0;
        if (!colour && FT_Load_Sfnt_Table(face, FT_MAKE_TAG('C', 'B', 'L', 'C'), 0, nullptr, &length) == 0)
            colour = length > 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return colour;
}

std::optional<QString> findFamily()
{
    for (const QString &asked : { QStringLiteral("emoji"), QStringLiteral("Noto Color Emoji") }) {
        const Pattern face = standInFace(asked, QFont::StyleNormal, QFont::AnyStyle);
        if (!face)
            continue;
        FcCharSet *characters = nullptr;
        if (FcPatternGetCharSet(face.get(), FC_CHARSET, 0, &characters) != FcResultMatch
            || !FcCharSetHasChar(characters, 0x1F600))
            continue;
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(face.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        FcPatternGetInteger(face.get(), FC_INDEX, 0, &index);
        if (!drawsInColour(QByteArray(reinterpret_cast<const char *>(file)), index))
            continue;
        const QString family = familyOf(face.get());
        if (!family.isEmpty())
            return family;
    }
    return std::nullopt;
}

// What is known of the installed families, asked from any thread.
struct Families
{
    std::mutex lock;
    // The installed family each asked family is drawn with.
    QHash<QString, QString> installed;
    // The installed families fontconfig itself gives the emoji face first.
    QSet<QString> preferringEmoji;
    // For such a family, the faces fontconfig sorts to stand in for it
    // without the emoji face first (sorted at the first text symbol).
    QHash<QString, std::shared_ptr<FcFontSet>> textStandIns;
    // The text face each family and symbol run is drawn with.
    QHash<std::pair<QString, QString>, QString> textFaces;
};

Families &knownFamilies()
{
    static Families known;
    return known;
}

QString installedFamilyLocked(Families &known, const QFont &font)
{
    const QString asked = font.family();
    if (const auto it = known.installed.constFind(asked); it != known.installed.cend())
        return it.value();
    QString installed;
    if (const std::optional<QString> named = installedName(asked)) {
        installed = *named;
    } else {
        QFont::StyleHint hint = font.styleHint();
        if (hint == QFont::AnyStyle && font.fixedPitch())
            hint = QFont::TypeWriter;
        if (const Pattern face = standInFace(asked, font.style(), hint))
            installed = familyOf(face.get());
        if (installed.isEmpty())
            installed = asked;
    }
    known.installed.insert(asked, installed);
    return installed;
}

} // namespace

const std::optional<QString> &family()
{
    static const std::optional<QString> found = findFamily();
    return found;
}

// The face that draws `symbols` (characters a text face may have as well as
// the emoji face) for `installed`, a family that fontconfig gives the emoji
// face first: the first of the faces it sorts for the family without that
// rule that has them all, or none. Each family's faces are sorted once.
std::optional<QString> textFaceFor(Families &known, const QString &installed, const QString &symbols)
{
    const std::pair<QString, QString> key { installed, symbols };
    if (const auto it = known.textFaces.constFind(key); it != known.textFaces.cend())
        return it->isEmpty() ? std::nullopt : std::optional<QString>(*it);
    std::shared_ptr<FcFontSet> &sorted = known.textStandIns[installed];
    if (!sorted) {
        const Pattern pattern(FcPatternCreate());
        if (!pattern)
            return std::nullopt;
        const QByteArray name = installed.toUtf8();
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
        FcPatternAddBool(pattern.get(), kTextFaceObject, FcTrue);
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        sorted = std::shared_ptr<FcFontSet>(
            FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result), [](FcFontSet *set) {
                if (set)
                    FcFontSetDestroy(set);
            });
    }
    const std::optional<QString> &emoji = family();
    QString found;
    for (int i = 0; sorted && i < sorted->nfont && found.isEmpty(); ++i) {
        FcCharSet *characters = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch)
            continue;
        bool all = true;
        for (const char32_t c : symbols.toUcs4())
            all = all && FcCharSetHasChar(characters, c);
        const QString named = familyOf(sorted->fonts[i]);
        if (all && !named.isEmpty() && named != emoji)
            found = named;
    }
    known.textFaces.insert(key, found);
    return found.isEmpty() ? std::nullopt : std::optional<QString>(found);
}

QString installedFamily(const QFont &font)
{
    // One at a time: the start asks for the app's faces on a thread of its
    // own, and a window asking meanwhile waits for that answer rather than
    // asking fontconfig the same again.
    Families &known = knownFamilies();
    const std::lock_guard<std::mutex> hold(known.lock);
    return installedFamilyLocked(known, font);
}

void preferInFontconfig(const QList<QFont> &fonts)
{
    const std::optional<QString> &emoji = family();
    if (!emoji)
        return;
    Families &known = knownFamilies();
    const std::lock_guard<std::mutex> hold(known.lock);
    QStringList added;
    QString rules;
    for (const QFont &font : fonts) {
        const QString installed = installedFamilyLocked(known, font);
        // Only a family an installed face names: for a generic or missing
        // one the emoji face would become fontconfig's best match.
        if (installed == *emoji || known.preferringEmoji.contains(installed) || added.contains(installed)
            || !installedName(installed))
            continue;
        added.append(installed);
        // The emoji face right after the family, as strongly bound: first of
        // the faces sorted to stand in for it, ahead of the generic family's.
        // Not where the pattern asks for a text face (textFaceFor).
        rules += QStringLiteral("<match target=\"pattern\">"
                                "<test qual=\"first\" name=\"family\" compare=\"eq\"><string>%1</string></test>"
                                "<test qual=\"all\" name=\"%3\" compare=\"not_eq\"><bool>true</bool></test>"
                                "<edit name=\"family\" mode=\"append\" binding=\"strong\"><string>%2</string></edit>"
                                "</match>")
                     .arg(installed.toHtmlEscaped(), emoji->toHtmlEscaped(), QLatin1String(kTextFaceObject));
    }
    if (added.isEmpty())
        return;
    const QByteArray configuration = QStringLiteral("<?xml version=\"1.0\"?>"
                                                    "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                                                    "<fontconfig>%1</fontconfig>")
                                         .arg(rules)
                                         .toUtf8();
    if (FcConfigParseAndLoadFromMemory(
            FcConfigGetCurrent(), reinterpret_cast<const FcChar8 *>(configuration.constData()), FcFalse))
        known.preferringEmoji.unite(QSet<QString>(added.cbegin(), added.cend()));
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
        if (!families.removeAll(*emoji)) {
            // A family fontconfig gives the emoji face first: the run names
            // the text face that stands in for it without that rule.
            if (families.isEmpty())
                continue;
            Families &known = knownFamilies();
            const std::lock_guard<std::mutex> hold(known.lock);
            if (!known.preferringEmoji.contains(families.first()))
                continue;
            const std::optional<QString> face = textFaceFor(known, families.first(), text.mid(start, length));
            if (!face)
                continue;
            families = { families.first(), *face };
        }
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
    Families &known = knownFamilies();
    const std::lock_guard<std::mutex> hold(known.lock);
    const QString installed = installedFamilyLocked(known, font);
    if (known.preferringEmoji.contains(installed))
        font.setFamilies({ installed });
    else
        font.setFamilies({ installed, *emoji });
    return font;
}

} // namespace halvery::ColourEmojiFace
