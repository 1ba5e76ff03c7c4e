#pragma once

// Whether the user unfolded a session's status text, stored in the
// preferences under "boardTodosOpen." followed by the session id (false when
// never unfolded), so it stays unfolded across windows and launches. Every
// view that shows the state hears a change at once through `changed`.
// GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

namespace halvery {

class Preferences;

class BoardTodosOpen : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] static QString key(const QString &sessionID);
    [[nodiscard]] static bool isOpen(const Preferences &preferences, const QString &sessionID);
    // Stores the value and tells every listener, only when it differs.
    static void setOpen(Preferences &preferences, const QString &sessionID, bool open);

    // The process-wide notifier.
    static BoardTodosOpen &notifier();

Q_SIGNALS:
    void changed(const QString &sessionID);

private:
    BoardTodosOpen() = default;
};

} // namespace halvery
