#pragma once

// The app's open windows as the stores see them: every window's shell state
// and the one the user works in now. Main thread only.

#include "store/shell/ShellState.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace halvery {

class WindowRegistry : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] QList<ShellState *> windows() const;
    [[nodiscard]] ShellState *current() const { return m_current; }

    // Adds a window (once); a window that is destroyed leaves by itself.
    void add(ShellState *window);
    void remove(ShellState *window);
    void setCurrent(ShellState *window);

    // The sessions shown by the windows of one server.
    [[nodiscard]] QSet<QString> shownSessionIDs(const QString &server) const;
    // The first window that shows this session of this server.
    [[nodiscard]] ShellState *window(const QString &server, const QString &sessionID) const;

Q_SIGNALS:
    void windowsChanged();
    void currentChanged();

private:
    QList<QPointer<ShellState>> m_windows;
    QPointer<ShellState> m_current;
};

} // namespace halvery
