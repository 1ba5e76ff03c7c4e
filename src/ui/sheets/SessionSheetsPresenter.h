#pragma once

// Presents a session's hooks and MCP servers sheets while the session's
// state says they are shown. A sheet opens when its `isShown` turns true;
// any dismissal (Done, Escape, Ctrl+W, a click outside) writes only
// `isShown` false, leaving the rest of the record for the next opening to
// reset. Opening itself goes only through the store.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace halvery {

class SettingsFile;

class AppStore;
class SessionState;
class TitledSheet;

class SessionSheetsPresenter : public QObject
{
    Q_OBJECT
public:
    // `host` is a widget of the session's screen (the sheets attach to its
    // window). Sheet sizes are remembered in `settings` when one is given.
    SessionSheetsPresenter(AppStore &store, QString id, QWidget *host, SettingsFile *settings = nullptr);
    ~SessionSheetsPresenter() override;

    [[nodiscard]] TitledSheet *hooksSheet() const;
    [[nodiscard]] TitledSheet *mcpSheet() const;

private:
    void follow();
    TitledSheet *open(bool mcp);

    QPointer<AppStore> m_store;
    QString m_id;
    QPointer<SessionState> m_state;
    QPointer<QWidget> m_host;
    SettingsFile *m_settings;
    QPointer<TitledSheet> m_hooks;
    QPointer<TitledSheet> m_mcp;
};

} // namespace halvery
