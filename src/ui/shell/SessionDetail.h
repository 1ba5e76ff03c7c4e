#pragma once

// The detail column of a window: the screen of the routine the window shows,
// else the session screen of the selected session once the store knows it,
// else a placeholder asking to pick a session while the server lists any,
// else an empty area. Without a session screen the window's alert cards lie
// at the top.

#include "ui/shell/ShellViewFactories.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace halvery {

class DetailAlerts;
class SessionScreen;
class SplitFractionStore;
class StoreDetailAlertsSource;

class SessionDetail : public QWidget
{
    Q_OBJECT
public:
    enum class Shows { routine, session, placeholder, empty };

    SessionDetail(AppController &controller, AppStore &store, ShellState &shell, SplitFractionStore &splits,
        QWidget *parent = nullptr);

    [[nodiscard]] Shows shows() const { return m_shows; }
    [[nodiscard]] SessionScreen *sessionScreen() const;
    [[nodiscard]] QWidget *routineScreen() const { return m_routine; }

    static inline const QString kPlaceholderTitle = QStringLiteral("No session selected");
    static inline const QString kPlaceholderText = QStringLiteral("Pick a session in the sidebar or start a new one.");

private:
    void rebuild();
    void rebuildOnce();
    [[nodiscard]] Shows decide() const;
    void followSelectedState();
    void clearContent();

    AppController &m_controller;
    QPointer<AppStore> m_store;
    ShellState &m_shell;
    SplitFractionStore &m_splits;
    StoreDetailAlertsSource *m_alertsSource = nullptr;
    DetailAlerts *m_alerts = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_routine = nullptr;
    Shows m_shows = Shows::empty;
    bool m_building = false;
    bool m_rebuildAgain = false;
    std::optional<QString> m_shownSessionID;
    std::optional<RoutineKey> m_shownRoutine;
    QMetaObject::Connection m_stateConnection;
};

} // namespace halvery
