#pragma once

// The header row of a session's board pane, left to right: Earlier and Later
// (the board's history), a divider, tl;dr, btw and Tidy board, the undo
// notice (cut at the tail before anything else gives way), and the gear of
// the board settings. While the board shown is an earlier snapshot, the
// snapshot strip hangs under it after a divider. The row sits in the board's
// row column with 6 points above and below.
//
// Earlier and Later are enabled from the board the row is given (the held
// board during a swipe), not the store's copy; every button is checked again
// against the store at the click. When the board stops offering side
// questions, the row closes the session's open side-question input.

#include "store/board/BoardActionCommand.h"
#include "wire/board/BoardView.h"

#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <optional>

class QFrame;

namespace halvery {

class AppStore;
class BoardElidedText;
class BoardSnapshotStrip;
class BoardTopRowButton;
class SessionState;

class BoardTopRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kVerticalPadding = 6;
    static constexpr int kGroupSpacing = 4;
    static constexpr int kDividerHeight = 24;
    static constexpr int kDividerPadding = 8;
    static constexpr int kNoticePadding = 12;

    BoardTopRow(AppStore &store, QString sessionID, QWidget *parent = nullptr);

    // The board the row describes; none when the session has none.
    void setBoard(const std::optional<BoardView> &board);
    void setAlone(bool isAlone);
    // What the gear does (the board settings sheet).
    void setOnOpenSettings(std::function<void()> open) { m_openSettings = std::move(open); }

    [[nodiscard]] BoardTopRowButton *earlierButton() const { return m_earlier; }
    [[nodiscard]] BoardTopRowButton *laterButton() const { return m_later; }
    [[nodiscard]] BoardTopRowButton *commandButton(BoardActionCommand command) const;
    [[nodiscard]] BoardTopRowButton *settingsButton() const { return m_settings; }
    [[nodiscard]] BoardElidedText *notice() const { return m_notice; }
    [[nodiscard]] BoardSnapshotStrip *snapshotStrip() const { return m_strip; }
    // The height of the control row alone (without the strip).
    [[nodiscard]] int controlRowHeight() const;
    // The board column the control row lays out in (reported as "boardToolRow").
    [[nodiscard]] QRectF columnFrame() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The controls were laid out again (the column may have moved inside the row).
    void placed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] SessionState &state() const;
    void refresh();
    void place();
    void stepHistory(bool earlier);
    [[nodiscard]] static bool offersSideQuestions(const std::optional<BoardView> &board);

    AppStore &m_store;
    QString m_id;
    std::optional<BoardView> m_board;
    bool m_alone = false;
    bool m_offersSideQuestions = false;
    bool m_hasBoardValue = false;
    std::function<void()> m_openSettings;
    BoardTopRowButton *m_earlier = nullptr;
    BoardTopRowButton *m_later = nullptr;
    std::array<BoardTopRowButton *, 3> m_commands {};
    BoardElidedText *m_notice = nullptr;
    BoardTopRowButton *m_settings = nullptr;
    BoardSnapshotStrip *m_strip = nullptr;
    QRect m_divider;
};

} // namespace halvery
