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

// `font` naming its installed family and then the colour emoji family
// (unchanged without one, or when it names several families already).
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
// as the formats before it give them. Nothing without a colour face.
void addTextPresentation(const QString &text, const QFont &font, QList<QTextLayout::FormatRange> &formats);

} // namespace halvery::ColourEmojiFace
