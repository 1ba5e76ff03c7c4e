#pragma once

// What a main window shows once a server is configured: a two-column split
// of the sidebar (200 to 400 wide, 240 to start) and the session detail,
// the stack of notices of every server over its bottom-trailing corner (at
// most 420 wide, 16 from the edges), the sidebar toggle over its top-leading
// corner, and the window's sheets and confirmations.
//
// It keeps the sidebar and the window's width in step with the shell state:
// a window narrower than 700 (and laid out) hides the sidebar and brings it
// back when it widens again, unless the user hid it; a sidebar request
// shows it; the selected session's board-off flag is mirrored.
//
// The root view is made for one store (the window's selected server's); the
// main window makes a fresh one when that store changes.

#include "ui/shell/ShellViewFactories.h"
#include "ui/shell/SidebarToggleButton.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QSplitter;
class QVariantAnimation;

namespace halvery {

class NoticeStack;
class SessionDetail;
class SessionState;
class ShellSheets;
class SplitFractionStore;

class RootView : public QWidget
{
    Q_OBJECT
public:
    RootView(AppController &controller, AppStore &store, ShellState &shell, SplitFractionStore &splits,
        QWidget *parent = nullptr);
    ~RootView() override;

    [[nodiscard]] AppStore *store() const;
    [[nodiscard]] ColumnVisibility columnVisibility() const { return m_visibility; }
    [[nodiscard]] bool isSidebarAutoHidden() const { return m_autoHidden; }
    // Shows or hides the sidebar column; `animated` follows the look's
    // animation preference.
    void setColumnVisibility(ColumnVisibility visibility, bool animated);

    [[nodiscard]] QWidget *sidebar() const { return m_sidebar; }
    [[nodiscard]] QWidget *sidebarColumn() const { return m_sidebarColumn; }
    [[nodiscard]] SessionDetail *detail() const { return m_detail; }
    [[nodiscard]] NoticeStack *notices() const;
    [[nodiscard]] SidebarToggleButton *sidebarToggle() const { return m_toggle; }
    [[nodiscard]] ShellSheets *sheets() const { return m_sheets; }
    [[nodiscard]] QSplitter *split() const { return m_split; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyNarrow(bool narrow);
    void onSidebarRequest();
    void toggleSidebar();
    void updateBoardOff();
    void followSelectedState();
    void placeOverlays();
    void watchNotices();

    AppController &m_controller;
    QPointer<AppStore> m_store;
    ShellState &m_shell;
    QSplitter *m_split = nullptr;
    QWidget *m_sidebarColumn = nullptr;
    QWidget *m_sidebar = nullptr;
    SessionDetail *m_detail = nullptr;
    // A child; the pointer clears itself when the stack dies with the other children.
    QPointer<NoticeStack> m_notices;
    SidebarToggleButton *m_toggle = nullptr;
    ShellSheets *m_sheets = nullptr;
    QVariantAnimation *m_animation = nullptr;
    QPointer<SessionState> m_selectedState;
    ColumnVisibility m_visibility = ColumnVisibility::automatic;
    bool m_autoHidden = false;
    std::optional<bool> m_narrow;
};

} // namespace halvery
