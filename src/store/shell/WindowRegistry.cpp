#include "store/shell/WindowRegistry.h"

namespace halvery {

QList<ShellState *> WindowRegistry::windows() const
{
    QList<ShellState *> out;
    for (const QPointer<ShellState> &window : m_windows) {
        if (window)
            out.append(window.data());
    }
    return out;
}

void WindowRegistry::add(ShellState *window)
{
    if (!window || windows().contains(window))
        return;
    m_windows.append(window);
    connect(window, &QObject::destroyed, this, [this] {
        m_windows.removeIf([](const QPointer<ShellState> &w) { return w.isNull(); });
        Q_EMIT windowsChanged();
    });
    Q_EMIT windowsChanged();
}

void WindowRegistry::remove(ShellState *window)
{
    const qsizetype before = m_windows.size();
    m_windows.removeIf([window](const QPointer<ShellState> &w) { return w.isNull() || w.data() == window; });
    if (m_current == window)
        setCurrent(nullptr);
    if (m_windows.size() != before)
        Q_EMIT windowsChanged();
}

void WindowRegistry::setCurrent(ShellState *window)
{
    if (m_current == window)
        return;
    m_current = window;
    Q_EMIT currentChanged();
}

QSet<QString> WindowRegistry::shownSessionIDs(const QString &server) const
{
    QSet<QString> ids;
    for (ShellState *window : windows()) {
        if (window->selectedID() && window->selectedServerID() == server)
            ids.insert(*window->selectedID());
    }
    return ids;
}

ShellState *WindowRegistry::window(const QString &server, const QString &sessionID) const
{
    for (ShellState *window : windows()) {
        if (window->selectedID() == sessionID && window->selectedServerID() == server)
            return window;
    }
    return nullptr;
}

} // namespace halvery
