#pragma once

// The part of one window's shell state the stores act on: which session of
// which server the window shows, its new-session sheet, the session it opens
// once that sheet closes, and the composer focus asked for on open. The
// window root owns one per window; main thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace halvery {

class ShellState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const std::optional<QString> &selectedID() const { return m_selectedID; }
    [[nodiscard]] const std::optional<QString> &selectedServerID() const { return m_selectedServerID; }

    // Shows a session of a server; none clears both.
    void select(const std::optional<QString> &id, const std::optional<QString> &serverID);

    [[nodiscard]] bool isNewSessionSheetUp() const { return m_isNewSessionSheetUp; }
    void setIsNewSessionSheetUp(bool up);

    [[nodiscard]] const std::optional<QString> &pendingOpen() const { return m_pendingOpen; }
    void setPendingOpen(const std::optional<QString> &id);
    [[nodiscard]] const std::optional<QString> &pendingOpenServer() const { return m_pendingOpenServer; }
    void setPendingOpenServer(const std::optional<QString> &server);

    // The session whose composer takes the focus when it opens.
    [[nodiscard]] const std::optional<QString> &pendingComposerFocus() const { return m_pendingComposerFocus; }
    void requestComposerFocusOnOpen(const QString &id);

    // Raises the window; set by the window, a no-op without one.
    std::function<void()> bringToFront;

Q_SIGNALS:
    void selectionChanged();
    void changed();

private:
    std::optional<QString> m_selectedID;
    std::optional<QString> m_selectedServerID;
    bool m_isNewSessionSheetUp = false;
    std::optional<QString> m_pendingOpen;
    std::optional<QString> m_pendingOpenServer;
    std::optional<QString> m_pendingComposerFocus;
};

} // namespace halvery
