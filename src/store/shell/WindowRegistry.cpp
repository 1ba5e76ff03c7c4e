/*
 * Tracks the open windows through weak pointers and decides where a session is shown. When route()
 * finds neither a window showing the session nor a current window, it leaves the key in
 * pendingSession, and add() hands it to a later window that has no selection. Both remove() and
 * the destroyed signal take a window off the list and pass the current role to the last one left.
 */
#include "store/shell/WindowRegistry.h"

#include "store/app/AppStore.h"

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

void WindowRegistry::setCurrent(ShellState *window)
{
    if (m_current == window)
        return;
    m_current = window;
    Q_EMIT currentChanged();
}

void WindowRegistry::add(ShellState *window, bool takesPending)
{
    if (!window || windows().contains(window))
        return;
    m_windows.append(window);
    // remove() does not disconnect, so a window that is added again would otherwise call
    // forgetDestroyed() twice.
    connect(window, &QObject::destroyed, this, &WindowRegistry::forgetDestroyed, Qt::UniqueConnection);
    Q_EMIT windowsChanged();
    if (takesPending && !window->selectedID() && pendingSession) {
        // Copied and cleared before select(), so a nested add() set off by the selection cannot
        // hand out the same session again.
        const SessionKey key = *pendingSession;
        pendingSession.reset();
        window->select(key.session, key.server);
    }
    if (!m_current)
        setCurrent(window);
}

void WindowRegistry::remove(ShellState *window)
{
    m_windows.removeIf([window](const QPointer<ShellState> &w) { return w.isNull() || w.data() == window; });
    Q_EMIT windowsChanged();
    if (window && m_current == window) {
        const QList<ShellState *> left = windows();
        setCurrent(left.isEmpty() ? nullptr : left.last());
    }
}

void WindowRegistry::forgetDestroyed()
{
    // Qt clears the QPointers to an object before it emits destroyed(), so the window is
    // recognised by its null entry.
    m_windows.removeIf([](const QPointer<ShellState> &w) { return w.isNull(); });
    Q_EMIT windowsChanged();
    if (!m_current) {
        const QList<ShellState *> left = windows();
        // Set directly because setCurrent(nullptr) would find m_current already null and return
        // without emitting currentChanged().
        m_current = left.isEmpty() ? nullptr : left.last();
        Q_EMIT currentChanged();
    }
}

ShellState *WindowRegistry::window(const SessionKey &key) const
{
    for (ShellState *window : windows()) {
        if (window->selectedID() != key.session)
            continue;
        const std::optional<QString> server
            = window->selectedServerID() ? window->selectedServerID() : window->defaultServerID();
        if (server == key.server)
            return window;
    }
    return nullptr;
}

WindowRegistry::ShowRoute WindowRegistry::route(const SessionKey &key, AppStore &store)
{
    if (ShellState *showing = window(key)) {
        // A window without a bringToFront callback still counts as showing the session, so the key
        // is not routed elsewhere.
        if (showing->bringToFront)
            showing->bringToFront();
        return ShowRoute::existingWindow;
    }
    if (m_current) {
        store.select(key.session, *m_current);
        return ShowRoute::currentWindow;
    }
    pendingSession = key;
    return ShowRoute::nextWindow;
}

QSet<QString> WindowRegistry::shownSessionIDs(const QString &server) const
{
    return shownSessionIDs(server, nullptr);
}

QSet<QString> WindowRegistry::shownSessionIDs(const QString &server, const ShellState *excluding) const
{
    QSet<QString> ids;
    for (ShellState *window : windows()) {
        if (window != excluding && window->selectedID() && window->selectedServerID() == server)
            ids.insert(*window->selectedID());
    }
    return ids;
}

std::optional<QString> WindowRegistry::currentSessionID(const QString &server) const
{
    if (!m_current || m_current->selectedServerID() != server)
        return std::nullopt;
    return m_current->selectedID();
}

} // namespace halvery
