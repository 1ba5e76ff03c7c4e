#pragma once

// Wherever a session screen shows a session's board it shows this: the board
// pane ("board.pane") and, under a divider, the picks tray while the window
// puts the tray on the board and the session has picked answers waiting.
// The tray's text column matches the board's content column.
//
// The board counts as seen whenever the pane comes on screen and whenever
// the board changes while it is shown, but only while the window is the
// active window of an active application: a board that changes in a
// background window stays unseen.

#include "ui/shell/ShellViewFactories.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace halvery {

class SessionState;
class ShellDivider;

class BoardPaneWithTray : public QWidget
{
    Q_OBJECT
public:
    BoardPaneWithTray(AppController &controller, AppStore &store, ShellState &shell, const QString &sessionID,
        QWidget *parent = nullptr);

    // Whether the screen shows this pane alone (the tray's column follows).
    void setSinglePane(bool singlePane);
    [[nodiscard]] bool isSinglePane() const { return m_singlePane; }

    [[nodiscard]] QWidget *boardPane() const { return m_board; }
    // The tray, once it was first shown.
    [[nodiscard]] QWidget *picksTray() const { return m_tray; }
    [[nodiscard]] bool showsTray() const;
    // The newer of the listed board time and the loaded board's time.
    [[nodiscard]] std::optional<double> boardStamp() const;
    // The tray's rectangle (x, width) in a pane of `width`.
    [[nodiscard]] static std::pair<double, double> trayColumn(bool singlePane, double width, double maxWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateTray();
    void layoutTray();
    void markSeenIfAttended();

    AppController &m_controller;
    QPointer<AppStore> m_store;
    ShellState &m_shell;
    QString m_id;
    QPointer<SessionState> m_state;
    QWidget *m_board = nullptr;
    ShellDivider *m_divider = nullptr;
    QWidget *m_trayHost = nullptr;
    QWidget *m_tray = nullptr;
    bool m_singlePane = true;
    std::optional<double> m_stamp;
};

} // namespace halvery
