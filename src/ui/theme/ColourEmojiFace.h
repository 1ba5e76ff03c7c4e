#pragma once

// The installed face that draws emoji in colour, and the app's fonts taking it
// first for the characters their own face lacks. Fontconfig's order of stand-in
// faces may put a monochrome symbol face before it (Noto Sans Symbols2 has
// U+1F44D but no skin tones, so a thumbs-up with a skin tone split into an
// outline hand and a brown square): a face named ahead of fontconfig's list
// takes every character it has, so a sequence stays in one face and is shaped
// as one picture.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QTextLayout>

#include <optional>
#include <utility>

namespace halvery::ColourEmojiFace {

// The family fontconfig gives for the generic "emoji", else Noto Color Emoji,
// when its face has colour glyphs (bitmaps, or layers of COLR's first version)
// and draws an emoji; none where no such face is installed. Found once per
// process, from any thread.
[[nodiscard]] const std::optional<QString> &family();

// The installed family `font` is drawn with: its first family as an installed
// face names it, or the face that stands in for it ("Sans Serif" and the other
// generic names, a family that is gone), as Qt chooses it. Named ahead of the
// emoji face, the stand-in keeps its place: a generic or missing family would
// hand the text to the next family named, the emoji face, which has a space
// and digits of its own. Asked once per family, from any thread.
[[nodiscard]] QString installedFamily(const QFont &font);

// Has fontconfig itself give the colour emoji face first among the faces
// that stand in for the installed families of `fonts` (the look's faces):
// a font of such a family then names that family alone, and Qt asks
// fontconfig for its stand-ins only once a text lacks a character, where a
// font naming two families has them sorted when its first face is loaded
// (every installed face, for each family, slant and script). Call it before
// any other thread asks fontconfig for a match or a sort: a rule added
// while one runs would change under it.
void preferInFontconfig(const QList<QFont> &fonts);

// `font` naming its installed family, and then the colour emoji family
// unless fontconfig gives it first for that family already (unchanged
// without an emoji face, or when it names several families already).
[[nodiscard]] QFont withColourEmoji(QFont font);

// The symbols of `text` that read as text unless asked otherwise
// (Emoji_Presentation=No: ☑ ✔ ❤ ☺ ➡), where nothing after them asks for an
// emoji (U+FE0F, a skin tone, a keycap mark, a joiner) and no joiner before
// them makes them part of one: each run's start and length.
[[nodiscard]] QList<std::pair<int, int>> textPresentationRuns(const QString &text);

// Named after the face it is drawn in, the colour emoji face takes every
// character that face lacks, ☑ among them (beside a ☐ from a text face).
// Appends ranges to `formats` (those of a layout of `text` in `font`) that
// leave the colour face out for the text-presentation symbols, so they draw
// in a text face like the letters around them; a run's other properties stay
// as the formats before it give them. Where fontconfig gives the colour face
// first for the run's family (preferInFontconfig), the run names the face
// fontconfig stands in with without that rule (its sort asked once per
// family, at the first such symbol). Nothing without a colour face.
void addTextPresentation(const QString &text, const QFont &font, QList<QTextLayout::FormatRange> &formats);

} // namespace halvery::ColourEmojiFace
