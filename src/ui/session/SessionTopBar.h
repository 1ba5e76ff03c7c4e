#pragma once

// The first row of a session screen: back and forward, the session's title
// (a button that pops up the title menu, replaced by the rename field while
// this window renames the session), the pane switch and split toggle (not
// while the board is off) and the lifecycle button that archives or
// unarchives the session. Lives in the session screen's top slot.

#include "ui/session/SessionRenameField.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QHBoxLayout;

namespace halvery {

class AppController;
class AppStore;
class HeaderIconButton;
class KitButton;
class SessionTitleLine;
class ShellState;

// Back and forward through the window's history, 52 points wide.
class NavigationButtons final : public QWidget
{
    Q_OBJECT
public:
    NavigationButtons(AppController &controller, ShellState &shell, QWidget *parent = nullptr);
    [[nodiscard]] HeaderIconButton *back() const { return m_back; }
    [[nodiscard]] HeaderIconButton *forward() const { return m_forward; }
    void refresh();

private:
    AppController &m_controller;
    QPointer<ShellState> m_shell;
    HeaderIconButton *m_back;
    HeaderIconButton *m_forward;
};

// The title line with its chevron; a click pops up the title menu.
class SessionTitleMenu final : public QWidget
{
    Q_OBJECT
public:
    SessionTitleMenu(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent = nullptr);

    void setSession(const SessionInfo &session);
    // Pops up the title menu at the pointer; returns when it closes.
    void openCopyMenu();
    [[nodiscard]] SessionRenameField *renameField() const { return m_renameField; }
    [[nodiscard]] QWidget *titleRow() const { return m_titleRow; }
    [[nodiscard]] SessionTitleLine *titleLine() const { return m_title; }

private:
    void refreshRenaming();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_sessionID;
    SessionInfo m_session;
    QWidget *m_titleRow;
    SessionTitleLine *m_title;
    QLabel *m_chevron;
    QPointer<SessionRenameField> m_renameField;
};

// Archive (or unarchive) the session; nothing for an ended session.
class SessionLifecycleButton final : public QWidget
{
    Q_OBJECT
public:
    SessionLifecycleButton(AppStore &store, ShellState &shell, QWidget *parent = nullptr);
    void setSession(const SessionInfo &session);
    [[nodiscard]] KitButton *button() const { return m_button; }

private:
    void press();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    SessionInfo m_session;
    KitButton *m_button;
};

class SessionTopBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;
    static constexpr int kVerticalPadding = 6;
    static constexpr int kPaneSwitchMin = 150;
    static constexpr int kPaneSwitchMax = 228;

    SessionTopBar(
        AppController &controller, AppStore &store, ShellState &shell, QString sessionID, QWidget *parent = nullptr);

    [[nodiscard]] SessionTitleMenu *titleMenu() const { return m_titleMenu; }
    [[nodiscard]] NavigationButtons *navigation() const { return m_navigation; }
    [[nodiscard]] SessionLifecycleButton *lifecycle() const { return m_lifecycle; }
    [[nodiscard]] QWidget *paneControls() const { return m_paneControls; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refreshSession();
    void refreshPanes();
    void shareWidth();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_sessionID;
    NavigationButtons *m_navigation;
    SessionTitleMenu *m_titleMenu;
    QWidget *m_paneControls;
    SessionLifecycleButton *m_lifecycle;
    QHBoxLayout *m_row = nullptr;
};

} // namespace halvery
