#pragma once

// The installed face that draws emoji in colour, and the app's fonts taking it
// first for the characters their own face lacks. Fontconfig's order of stand-in
// faces may put a monochrome symbol face before it (Noto Sans Symbols2 has
// U+1F44D but no skin tones, so a thumbs-up with a skin tone split into an
// outline hand and a brown square): a face named ahead of fontconfig's list
// takes every character it has, so a sequence stays in one face and is shaped
// as one picture.

#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>

namespace halvery::ColourEmojiFace {

// The family fontconfig gives for the generic "emoji", else Noto Color Emoji,
// when its face has colour glyphs (bitmaps, or layers of COLR's first version)
// and draws an emoji; none where no such face is installed. Found once per
// process, from any thread.
[[nodiscard]] const std::optional<QString> &family();

// `font` naming its installed family and then the colour emoji family
// (unchanged without one, or when it names several families already).
[[nodiscard]] QFont withColourEmoji(QFont font);

} // namespace halvery::ColourEmojiFace
