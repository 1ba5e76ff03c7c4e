#pragma once

// The top bar's pane controls: the "Chat" and "Board" tabs and the split
// toggle. Both write the window's pane choice for the selected session and
// read back what is shown; the toggle shows the remembered choice, so while
// split view is chosen but the window is too narrow it stays tinted and
// disabled while the single pane's tab is the selected one. The board tab
// carries an amber dot when the board changed while the chat was shown, or
// the number of drafted picks in its title.

#include "store/shell/PaneModeMemory.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <functional>

namespace halvery {

class AppStore;
class ShellState;

// One tab: the title, an optional 7-pt amber dot, tinted when selected.
class PaneTab final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PaneTab(QWidget *parent = nullptr);

    void setContent(const QString &title, bool showsDot, bool isSelected);
    [[nodiscard]] bool showsDot() const { return m_showsDot; }
    [[nodiscard]] bool isSelected() const { return m_isSelected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    [[nodiscard]] QRectF dotRect() const;
    bool m_showsDot = false;
    bool m_isSelected = false;
};

class PaneModeSwitch final : public QWidget
{
    Q_OBJECT
public:
    PaneModeSwitch(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent = nullptr);

    [[nodiscard]] PaneTab *chatTab() const { return m_chat; }
    [[nodiscard]] PaneTab *boardTab() const { return m_board; }

    // "Chat"; "Board", or "Board (3)" with three drafted picks.
    [[nodiscard]] static QString title(PaneMode mode, qsizetype draftPicks);
    // Only the board tab, while the chat is shown, the board changed and no
    // picks are drafted.
    [[nodiscard]] static bool showsDot(PaneMode mode, PaneMode shown, bool boardHasUpdate, qsizetype draftPicks);
    // "Chat (Ctrl+[)", "Board (Ctrl+])".
    [[nodiscard]] static QString help(PaneMode mode);

    void refresh();

private:
    QPointer<AppStore> m_store;
    ShellState &m_shell;
    QString m_sessionID;
    PaneTab *m_chat;
    PaneTab *m_board;
};

class PaneSplitToggle final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PaneSplitToggle(ShellState &shell, QWidget *parent = nullptr);

    [[nodiscard]] bool isTinted() const;
    void refresh();

    QSize sizeHint() const override { return { 24, 22 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggle();
    ShellState &m_shell;
};

// Pads its content by 2 points over a faint rounded track (radius 8).
class PaneSwitchTrack final : public QWidget
{
    Q_OBJECT
public:
    explicit PaneSwitchTrack(QWidget *content, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace halvery
