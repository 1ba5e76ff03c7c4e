#pragma once

// One session's board as the session screen shows it: the top row of board
// commands, a divider, the saved-copy caption while the session's content
// comes from the local cache, then exactly one of: the board content (the
// pinned progress line over the board list), the card of a board that could
// not be read, "No board yet", or a spinner until the board arrives.
//
// The board shown is the one a swipe holds for the session, else the live one.

#include "ui/board/cards/SeenReporter.h"
#include "wire/board/BoardView.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace halvery {

class AppStore;
class BoardListPane;
class BoardRegistry;
class BoardTopRow;
class BtwInputSlot;
class DeleteGlyphButton;
class Clock;
class EmptyBoard;
class ProgressFoldChevron;
class MalformedBoard;
class MarkdownText;
class SessionState;
class ShellState;

// A small indeterminate spinner, turning while shown.
class BoardLoadingSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BoardLoadingSpinner(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_step = 0;
    QBasicTimer m_spin;
};

class BoardPane : public QWidget
{
    Q_OBJECT
public:
    enum class Body { content, malformed, empty, loading };

    BoardPane(AppStore &store, ShellState &shell, QString sessionID, BoardRegistry &registry, Clock &clock,
        QWidget *parent = nullptr);

    // True when the board has nothing of its own to show (see the body choice).
    [[nodiscard]] static bool hasNothingToShow(const BoardView &board);
    [[nodiscard]] static bool hasExtrasToShow(const BoardView &board);
    [[nodiscard]] static Body bodyFor(const std::optional<BoardView> &board, bool isBoardLoaded);

    [[nodiscard]] Body body() const { return m_body; }
    [[nodiscard]] BoardTopRow *topRow() const { return m_topRow; }
    [[nodiscard]] BtwInputSlot *btwSlot() const { return m_btw; }
    [[nodiscard]] QWidget *savedCopy() const { return m_savedCopy; }
    // The status text, and the Markdown of its shown lines.
    [[nodiscard]] QWidget *progressLine() const { return m_progress; }
    [[nodiscard]] const QStringList &progressLines() const { return m_progressShown; }
    [[nodiscard]] const QList<MarkdownText *> &progressTexts() const { return m_progressTexts; }
    [[nodiscard]] BoardListPane *listPane() const { return m_list; }
    [[nodiscard]] MalformedBoard *malformed() const { return m_malformed; }
    [[nodiscard]] EmptyBoard *empty() const { return m_empty; }
    [[nodiscard]] std::optional<BoardView> shownBoard() const;

    // What the top row's gear does (the board settings sheet).
    void setOnOpenSettings(std::function<void()> open);

    // Whether a long status text folds to its first line (off in the app).
    void setFoldsProgress(bool folds);
    [[nodiscard]] bool isProgressCut() const { return m_progressCut; }
    [[nodiscard]] ProgressFoldChevron *progressChevron() const { return m_progressChevron; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] SessionState &state() const;
    void refresh();
    // The pane's named parts report their frames to the window.
    void reportFrames();
    void applyLook();
    void applyProgressLook();
    // The status text, with its find matches while find searches the board.
    void showProgressText();
    // The status row's margins: its content in the board column.
    void placeProgressColumn();
    bool eventFilter(QObject *watched, QEvent *event) override;
    [[nodiscard]] bool isAlone() const;

    AppStore &m_store;
    ShellState &m_shell;
    QString m_id;
    QPointer<BoardRegistry> m_registry;
    Body m_body = Body::loading;
    BoardTopRow *m_topRow = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_savedCopy = nullptr;
    QLabel *m_savedCopyLabel = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_progressRow = nullptr;
    QWidget *m_progress = nullptr;
    QVBoxLayout *m_progressLines = nullptr;
    QList<MarkdownText *> m_progressTexts;
    QStringList m_progressShown;
    DeleteGlyphButton *m_progressGlyph = nullptr;
    SeenReporter m_progressSeen;
    QLabel *m_progressPin = nullptr;
    QHBoxLayout *m_progressColumn = nullptr;
    bool m_progressChanged = false;
    bool m_progressAlone = false; // the layout the status line was last styled for
    BtwInputSlot *m_btw = nullptr;
    QWidget *m_progressDivider = nullptr;
    BoardListPane *m_list = nullptr;
    MalformedBoard *m_malformed = nullptr;
    EmptyBoard *m_empty = nullptr;
    BoardLoadingSpinner *m_spinner = nullptr;
    bool m_foldsProgress = false;
    bool m_progressCut = false;
    ProgressFoldChevron *m_progressChevron = nullptr;
    // The stored unfolding of the status text, and flipping it.
    [[nodiscard]] bool isProgressOpen() const;
    void toggleProgress();
};

} // namespace halvery
