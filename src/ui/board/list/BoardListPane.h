#pragma once

// The board list of one session as the session screen mounts it: the table
// list fed by the session's coordinator from the board's list entries, the
// cell environment from the window and the look, keyboard focus followed
// through board updates, and the unseen-update arrows over the list's
// trailing edge (clicks reach the list wherever no arrow shows).

#include "ui/board/list/BoardListCoordinator.h"
#include "wire/board/BoardView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace halvery {

class AppStore;
class BoardRegistry;
class BoardTableList;
class Clock;
class ColumnFrameReporter;
class JumpArrowButton;
class SessionState;
class ShellState;

class BoardListPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kTopInset = 10;
    // Between an error floating over the list and the first row below it.
    static constexpr double kErrorGap = 6;
    static constexpr int kArrowMargin = 8;

    BoardListPane(AppStore &store, ShellState &shell, QString sessionID, BoardRegistry &registry, Clock &clock,
        QWidget *parent = nullptr);
    ~BoardListPane() override;

    [[nodiscard]] BoardTableList *list() const { return m_list; }
    // The session's coordinator; none only for a moment after another window's pane that
    // made it went (this pane then makes its own).
    [[nodiscard]] BoardListCoordinator *coordinator() const { return m_coordinator.data(); }
    [[nodiscard]] JumpArrowButton *arrowUp() const { return m_up; }
    [[nodiscard]] JumpArrowButton *arrowDown() const { return m_down; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] SessionState &state() const;
    // The board a swipe holds for the session, else the live one.
    [[nodiscard]] std::optional<BoardView> shownBoard() const;
    void applyEnvironment();
    // The top inset follows what floating errors cover of the list.
    void keepClearOfErrors();
    void boardChanged();
    void updateArrows();
    // Brings the board's keyboard focus into view, when it rests on this session.
    void scrollToFocusedRow();
    // The session's scroll request to the top or bottom, once per serial.
    void performScrollRequest();
    // Brings a find anchor into view: its row, then the anchor's place inside the row.
    void landFind(const QString &anchor);
    void placeArrows();
    // Takes the session's live coordinator (making one when none lives) and attaches the list.
    void takeCoordinator();

    AppStore &m_store;
    ShellState &m_shell;
    QString m_id;
    QPointer<BoardRegistry> m_registry;
    QPointer<BoardListCoordinator> m_coordinator;
    BoardTableList *m_list = nullptr;
    std::optional<qint64> m_lastScrollSerial;
    // The tl;dr answer last shown, and whether a board was shown before it.
    std::optional<QString> m_tldrAnswer;
    bool m_hadBoard = false;
    JumpArrowButton *m_up = nullptr;
    JumpArrowButton *m_down = nullptr;
    ColumnFrameReporter *m_listFrames = nullptr;
    // How much of the list's top floating errors cover.
    double m_coveredTop = 0;
};

} // namespace halvery
