#pragma once

// Whether the what's-new sheet shows over a window. The flag belongs to the
// window's shell state and lives beside it, as a child object made on first
// use: the window's sheets show the sheet while it is set and clear it when
// the sheet closes; the Help menu's command and the sidebar footer's button
// set it.

#include <QtCore/QObject>

namespace halvery {

class ShellState;

class WhatsNewFlag final : public QObject
{
    Q_OBJECT
public:
    // The flag of this window (made on first use, owned by the shell state).
    [[nodiscard]] static WhatsNewFlag &of(ShellState &shell);
    [[nodiscard]] static bool isShown(const ShellState &shell);

    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;
    bool m_shown = false;
};

} // namespace halvery
