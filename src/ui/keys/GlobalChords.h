#pragma once

// Chords registered with the desktop rather than bound in a window: the
// screenshot chord (Ctrl+Shift+4 here). ShortcutCatalog::boundKeys() lists it
// so that no window key takes the same sequence.

#include "ui/keys/Shortcuts.h"

namespace halvery::ShortcutCatalog {

struct GlobalChord
{
    int key; // Qt::Key
    ShortcutModifiers modifiers;
};
[[nodiscard]] GlobalChord screenshotHotkey();

} // namespace halvery::ShortcutCatalog
