#pragma once

// Where the main windows stood, kept across runs as the desktop keeps any
// window's place: slot n holds the place of the nth of the windows open at
// once (the first window opened takes slot 0). A place comes back fitted to
// the screens there are now: on the screen it overlaps most (else the
// primary one), no larger than that screen's free area and wholly inside it,
// title bar included. A window without a kept place keeps its own size,
// fitted to the primary screen, and the desktop places it.

#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QRect>

class QWidget;

namespace halvery {

class SettingsFile;

class MainWindowPlaces
{
public:
    explicit MainWindowPlaces(SettingsFile &settings);

    // Puts `window` (not yet shown) where slot `slot` kept it; false when
    // the slot keeps nothing (then only its size is fitted).
    bool restore(QWidget &window, int slot) const;
    // Keeps where `window` stands now in slot `slot`; a minimized window
    // keeps the place it had.
    void keep(const QWidget &window, int slot);

    // The window area `area` (frame excluded, `frame` its margins) moved and
    // shrunk into the free area of the screen it overlaps most among
    // `screens`, else into `fallback`.
    [[nodiscard]] static QRect fitted(
        const QRect &area, const QMargins &frame, const QList<QRect> &screens, const QRect &fallback);

private:
    SettingsFile &m_settings;
};

} // namespace halvery
