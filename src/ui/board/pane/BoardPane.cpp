/*
 * Shows one session's board as a column: top row, divider, saved-copy notice, then a stack that
 * holds the content, a malformed notice, an empty notice or a spinner. refresh() is the main path:
 * it takes the board from shownBoard(), lets bodyFor() pick the stack page and, for content, works
 * out the status tint before applyProgressLook() styles the row and showProgressText() fills it.
 * Changes of session, swipe hold, layout, look, find and fold state come in as signals and lead
 * back to these steps. The event filter adds what the status row needs on resize, click and paint.
 */
#include "ui/board/pane/BoardPane.h"

#include "ui/board/cards/DeleteGlyphButton.h"

#include "store/app/AppStore.h"
#include "store/board/BoardRows.h"
#include "store/board/BoardTodosOpen.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/PaneModeMemory.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "store/shell/window/FindBarState.h"
#include "ui/board/BoardColumns.h"
#include "ui/board/BoardDrawContext.h"
#include "ui/board/BoardFocusRing.h"
#include "ui/board/BoardLinkRoute.h"
#include "ui/board/list/BoardFindMatches.h"
#include "ui/board/list/BoardListPane.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/pane/BoardSnapshotStrip.h"
#include "ui/board/pane/BoardTopRow.h"
#include "ui/board/pane/BoardTopRowButton.h"
#include "ui/board/pane/BtwInputSlot.h"
#include "ui/board/pane/EmptyBoard.h"
#include "ui/board/pane/MalformedBoard.h"
#include "ui/board/pane/ProgressFold.h"
#include "ui/board/pane/ProgressTodos.h"
#include "ui/chat/TurnCostCaption.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/kit/Symbols.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/markdown/MarkdownTextBlock.h"
#include "ui/shell/ColumnFrameReporter.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimerEvent>

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

constexpr int kSpinnerSize = 20;
// Twelve steps of 60 ms make one turn of the spinner in about 720 ms.
constexpr int kSpinIntervalMs = 60;

QString paneLabelStyle(SystemColor color, bool isDark)
{
    return QStringLiteral("color: %1; background: transparent;").arg(AppPalette::system(color, isDark).name());
}

} // namespace

BoardLoadingSpinner::BoardLoadingSpinner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("board.loading"));
    setAccessibleName(QStringLiteral("Loading the board"));
}

void BoardLoadingSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring((width() - kSpinnerSize) / 2.0, (height() - kSpinnerSize) / 2.0, kSpinnerSize, kSpinnerSize);
    p.setPen(QPen(
        AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark()), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, hence the factor 16 and
    // the minus sign for a clockwise turn. Step 3 starts the arc at -90 degrees (-1440); its
    // length stays at 270 degrees, so a quarter of the ring is open.
    p.drawArc(ring, -m_step * 30 * 16, 270 * 16);
}

void BoardLoadingSpinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_spin.timerId())
        return QWidget::timerEvent(event);
    // Wraps after step 11: twelve steps of 30 degrees are a full circle, so step 0 draws the arc
    // that step 12 would.
    m_step = (m_step + 1) % 12;
    update();
}

// The timer runs only from show to hide. The stack hides the pages that are not current, so a
// board that has loaded leaves no timer waking the GUI thread. The step is kept, and the arc goes
// on from where it stopped.
void BoardLoadingSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_spin.start(kSpinIntervalMs, this);
}

void BoardLoadingSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spin.stop();
}

// Builds the fixed widgets once; only the status lines are added later, by showProgressText(). The
// frame reporters and connections follow the widgets, and applyLook() and refresh() come last,
// because these two reach into the widgets made above.
BoardPane::BoardPane(
    AppStore &store, ShellState &shell, QString sessionID, BoardRegistry &registry, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_shell(shell)
    , m_id(std::move(sessionID))
    , m_registry(&registry)
{
    setObjectName(QStringLiteral("board.view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_topRow = new BoardTopRow(store, m_id, this);
    layout->addWidget(m_topRow);
    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    m_divider->setAutoFillBackground(true);
    layout->addWidget(m_divider);

    m_savedCopy = new QWidget(this);
    m_savedCopy->setObjectName(QStringLiteral("board.savedCopy"));
    auto *savedLayout = new QHBoxLayout(m_savedCopy);
    savedLayout->setContentsMargins(6, 4, 6, 4);
    m_savedCopyLabel = new QLabel(m_savedCopy);
    m_savedCopyLabel->setAlignment(Qt::AlignCenter);
    savedLayout->addWidget(m_savedCopyLabel);
    m_savedCopy->hide();
    layout->addWidget(m_savedCopy);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    m_content = new QWidget(m_stack);
    m_content->setObjectName(QStringLiteral("board.content"));
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // The side-question input, pinned while it is open.
    m_btw = new BtwInputSlot(store, m_id, m_content);
    contentLayout->addWidget(m_btw);
    // The pinned progress line, in the board column, with a divider under it.
    m_progressRow = new QWidget(m_content);
    m_progressRow->setObjectName(QStringLiteral("board.progressRow"));
    auto *progressLayout = new QVBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(0);
    m_progressColumn = new QHBoxLayout;
    m_progressColumn->setContentsMargins(16, 10, 16, 10);
    m_progressColumn->setSpacing(8);
    // The "#" deletes the status line.
    m_progressGlyph = new DeleteGlyphButton(m_store, QStringLiteral("#"), m_progressRow);
    m_progressGlyph->setObjectName(QStringLiteral("board.progress.glyph"));
    m_progressGlyph->setTarget(m_id, BoardTarget { BoardTarget::Progress {} });
    // The status text: one line of board Markdown per status line.
    m_progress = new QWidget(m_progressRow);
    m_progress->setObjectName(QStringLiteral("board.progress"));
    m_progress->setAttribute(Qt::WA_StyledBackground);
    m_progressLines = new QVBoxLayout(m_progress);
    m_progressLines->setContentsMargins(0, 0, 0, 0);
    m_progressLines->setSpacing(2);
    // The row's margins place its content in the board column
    // (placeProgressColumn), whatever its text.
    m_progressColumn->addWidget(m_progressGlyph, 0, Qt::AlignTop);
    m_progressPin = new QLabel(m_progressRow);
    m_progressPin->setObjectName(QStringLiteral("board.progress.pin"));
    m_progressColumn->addWidget(m_progressPin, 0, Qt::AlignTop);
    m_progressColumn->addWidget(m_progress, 1);
    // The chevron of a folding status text (the option is off in the app).
    m_progressChevron = new ProgressFoldChevron(m_progressRow);
    m_progressChevron->hide();
    m_progressColumn->addWidget(m_progressChevron, 0, Qt::AlignTop);
    m_progress->installEventFilter(this);
    // The notifier is shared by all panes, so changes for other sessions are passed over.
    // toggleProgress() relies on this connection: it stores the new state and does not redraw by
    // itself.
    connect(&BoardTodosOpen::notifier(), &BoardTodosOpen::changed, this, [this](const QString &id) {
        if (id == m_id)
            showProgressText();
    });
    progressLayout->addLayout(m_progressColumn);
    m_progressDivider = new QWidget(m_progressRow);
    m_progressDivider->setFixedHeight(1);
    m_progressDivider->setAutoFillBackground(true);
    progressLayout->addWidget(m_progressDivider);
    m_progressRow->hide();
    // The status line's keyboard focus ring, drawn around the status text.
    m_progressRow->installEventFilter(this);
    // A focus change only asks for a repaint of the row; the ring itself is drawn by the event
    // filter during that paint.
    connect(&m_shell.boardKeys(), &BoardKeyboardFocus::changed, m_progressRow, qOverload<>(&QWidget::update));
    contentLayout->addWidget(m_progressRow);
    m_list = new BoardListPane(store, shell, m_id, registry, clock, m_content);
    contentLayout->addWidget(m_list, 1);
    m_stack->addWidget(m_content);

    m_malformed = new MalformedBoard(m_stack);
    m_stack->addWidget(m_malformed);
    m_empty = new EmptyBoard(m_stack);
    m_stack->addWidget(m_empty);
    m_spinner = new BoardLoadingSpinner(m_stack);
    m_stack->addWidget(m_spinner);

    reportFrames();

    // Of the session's fields, refresh() reads these three, so a change to another field does not
    // rebuild the pane.
    connect(&state(), &SessionState::changed, this, [this](SessionState::Field field) {
        using F = SessionState::Field;
        if (field == F::board || field == F::cachedAt || field == F::isBoardLoaded)
            refresh();
    });
    // Whether a board is held decides what shownBoard() returns, so a change of the hold needs a
    // refresh even when the session itself did not change.
    connect(&registry.swipeHold(), &BoardSwipeHold::changed, this, &BoardPane::refresh);
    // Runs on every change the shell state reports, so the costlier restyling waits until
    // isAlone() differs from m_progressAlone, the value applyProgressLook() last worked with.
    const auto followLayout = [this] {
        m_topRow->setAlone(isAlone());
        m_btw->setSinglePane(isAlone());
        // The status line's size and column follow the layout.
        if (isAlone() != m_progressAlone)
            applyProgressLook();
    };
    connect(&m_shell, &ShellState::changed, this, followLayout);
    // A pane choice (split view or one pane) changes the shown panes without
    // a change of the window's own state.
    connect(&m_shell.paneModes(), &PaneModeMemory::choicesChanged, this, followLayout);
    connect(&m_shell.paneModes(), &PaneModeMemory::lastChosenChanged, this, followLayout);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &BoardPane::applyLook);
    connect(&m_shell.find(), &FindBarState::changed, this, &BoardPane::showProgressText);
    applyLook();
    refresh();
}

void BoardPane::setFoldsProgress(bool folds)
{
    if (m_foldsProgress == folds)
        return;
    m_foldsProgress = folds;
    showProgressText();
}

// Without preferences the text counts as closed, and toggleProgress() then does nothing.
bool BoardPane::isProgressOpen() const
{
    const std::shared_ptr<AppPreferences> &preferences = state().preferences();
    return preferences && BoardTodosOpen::isOpen(preferences->defaults(), m_id);
}

void BoardPane::toggleProgress()
{
    if (const std::shared_ptr<AppPreferences> &preferences = state().preferences())
        BoardTodosOpen::setOpen(preferences->defaults(), m_id, !isProgressOpen());
}

// Refills the status text from the shown board: measures it for the fold, picks the lines to show
// and hands each one its Markdown, font, mouse handling and share of the find highlight. It
// measures with the font and width of m_progress, so applyProgressLook() calls it after setting
// the font, and the event filter after a resize while folding is on.
void BoardPane::showProgressText()
{
    const std::optional<BoardView> board = shownBoard();
    const QStringList lines = ProgressTodos::statusLines(board ? board->progress.value_or(QString()) : QString());
    // With the fold option: cut when the whole text is taller than its first line.
    const QFontMetricsF metrics(m_progress->font());
    // A width of 0 means there is no layout yet: nothing is cut then, and the later resize
    // measures again. The height of 1e6 leaves the wrapping bounded by the width alone, so with a
    // line height of 18 a text that wraps to two lines measures about 36, more than its first
    // line.
    const double width = m_progress->contentsRect().width();
    const bool cut = m_foldsProgress && width > 0 && !lines.isEmpty()
        && ProgressFold::isCut(metrics.height(),
            metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, lines.join(QLatin1Char('\n'))).height());
    m_progressCut = cut;
    // A text that fits is never folded, even when its stored state is closed: it shows no chevron,
    // and a click on it toggles nothing.
    const bool folded = ProgressFold::isFolded(m_foldsProgress, isProgressOpen()) && cut;
    m_progressShown = ProgressFold::visibleLines(lines, folded);
    m_progressChevron->setVisible(cut);
    m_progressChevron->setOpen(!folded);
    // The status text shows the find matches while find searches the board.
    // Find counts the matches of the whole text: each line's current match is
    // counted after those of the lines above it.
    const QString findKey = QStringLiteral("b:progress");
    FindHighlight highlight;
    const FindBarState &find = m_shell.find();
    if (find.isShown() && find.paneInUse() == FindPane::board)
        highlight = FindHighlight { find.query(), find.current() };
    MarkdownMouseConfig mouse;
    // The text widgets keep these handlers, so they hold the pane through a QPointer, which turns
    // null when the pane is destroyed, and check it before use.
    QPointer<BoardPane> self(this);
    mouse.plainClick = [self] {
        if (self && self->m_foldsProgress && self->m_progressCut)
            self->toggleProgress();
    };
    mouse.openUrl = [self](const QUrl &url, const QString &written) {
        if (!self)
            return;
        // openBoardLink() has the first say; only a result of BoardLinkOpened::system passes the
        // address on to ChatLinks. The registry may be null, and the link opener is then passed as
        // null too.
        SessionLinkOpener *links = self->m_registry ? self->m_registry->sessionLinks() : nullptr;
        if (openBoardLink(url, self->m_store, self->m_id, BoardLinkScope::all, QGuiApplication::keyboardModifiers(),
                links, written)
            == BoardLinkOpened::system)
            ChatLinks::open(url, self->window());
    };
    // Line widgets are reused and not removed: the pool grows to the longest text shown so far,
    // and the loop below hides the surplus. Going from five lines to two keeps five widgets, three
    // of them hidden.
    while (m_progressTexts.size() < m_progressShown.size()) {
        auto *text = new MarkdownText(m_progress);
        text->setObjectName(QStringLiteral("board.progress.line"));
        text->setLook(MarkdownText::Look::board);
        text->setSelectable(false);
        text->setFindKey(findKey);
        m_progressLines->addWidget(text);
        m_progressTexts.append(text);
    }
    int before = 0;
    for (qsizetype i = 0; i < m_progressTexts.size(); ++i) {
        MarkdownText *text = m_progressTexts.at(i);
        const bool shows = i < m_progressShown.size();
        text->setVisible(shows);
        if (!shows)
            continue;
        const QString &line = m_progressShown.at(i);
        FindHighlight own = highlight;
        // With the current match at 3 and two matches in the first line, the second line gets 3 -
        // 2 = 1. Only a current match within the status text is shifted; one elsewhere on the
        // board has another key and stays as it is.
        if (own.current && own.current->key == findKey)
            own.current->occurrence -= before;
        before += int(highlight.textMatches(line, findKey).size());
        text->setBaseFont(m_progress->font());
        text->setMouseConfig(mouse);
        text->setLineLimit(folded ? std::optional<int>(1) : std::nullopt);
        text->setFindHighlight(own);
        text->setMarkdown(line);
    }
}

// Reports the frames of the pane's parts under fixed names. The top row and its snapshot strip
// hand over their inner column frame through a lambda and report again whenever placed() fires;
// the buttons and the saved-copy notice go by name alone. It uses m_topRow and m_savedCopy, so
// both must exist before the call.
void BoardPane::reportFrames()
{
    using Frames = ColumnFrameReporter::Frames;
    auto *row = new ColumnFrameReporter(m_topRow, &m_shell, [top = m_topRow]() -> Frames {
        return { { QStringLiteral("boardToolRow"), top->columnFrame() } };
    });
    connect(m_topRow, &BoardTopRow::placed, row, &ColumnFrameReporter::refresh);
    BoardSnapshotStrip *strip = m_topRow->snapshotStrip();
    auto *stripFrame = new ColumnFrameReporter(strip, &m_shell, [strip]() -> Frames {
        return { { QStringLiteral("boardSnapshotStrip"), strip->columnFrame() } };
    });
    connect(strip, &BoardSnapshotStrip::placed, stripFrame, &ColumnFrameReporter::refresh);
    const std::pair<BoardActionCommand, const char *> buttons[] = { { BoardActionCommand::tldr, "boardTldrButton" },
        { BoardActionCommand::btw, "boardBtwButton" }, { BoardActionCommand::tidy, "boardTidyButton" } };
    for (const auto &[command, name] : buttons)
        new ColumnFrameReporter(m_topRow->commandButton(command), &m_shell, QString::fromLatin1(name));
    new ColumnFrameReporter(m_savedCopy, &m_shell, QStringLiteral("savedCopy"));
}

SessionState &BoardPane::state() const
{
    return m_store.state(m_id);
}

// Any mode other than PaneMode::both counts as alone, whichever single pane is shown.
bool BoardPane::isAlone() const
{
    return m_shell.shownPaneMode() != PaneMode::both;
}

void BoardPane::setOnOpenSettings(std::function<void()> open)
{
    m_topRow->setOnOpenSettings(std::move(open));
}

// A board held by the swipe hold wins over the session's own, so newer boards do not replace it on
// screen while it is held. Without one the result is the session's board, which can be nullopt, so
// callers must handle an empty result.
std::optional<BoardView> BoardPane::shownBoard() const
{
    if (m_registry) {
        if (std::optional<BoardView> held = m_registry->swipeHold().heldBoard(m_id))
            return held;
    }
    return state().board();
}

bool BoardPane::hasExtrasToShow(const BoardView &board)
{
    if (!board.extras)
        return false;
    const BoardExtras &extras = *board.extras;
    // Tidying alone is nothing to show.
    return extras.tldr || extras.tidy || !extras.threads.isEmpty() || extras.canBtw || extras.canTldr;
}

// Every part is tested, since a single one is enough for the content page. Progress that is
// present but empty counts the same as progress that is missing.
bool BoardPane::hasNothingToShow(const BoardView &board)
{
    return (!board.progress || board.progress->isEmpty()) && board.todos.isEmpty() && board.blocks.isEmpty()
        && board.changedFiles.isEmpty() && board.earlierFiles.isEmpty() && !hasExtrasToShow(board);
}

BoardPane::Body BoardPane::bodyFor(const std::optional<BoardView> &board, bool isBoardLoaded)
{
    if (board) {
        if (!board->problems.isEmpty())
            return Body::malformed;
        if (hasNothingToShow(*board))
            return Body::empty;
        return Body::content;
    }
    return isBoardLoaded ? Body::empty : Body::loading;
}

// Works everything out anew from the current state, so repeated calls do no harm. bodyFor()
// returns content and malformed only for a board that exists, which is why those two cases use the
// board without testing it again.
void BoardPane::refresh()
{
    SessionState &st = state();
    const std::optional<BoardView> board = shownBoard();
    m_topRow->setAlone(isAlone());
    m_topRow->setBoard(board);
    m_btw->setSinglePane(isAlone());

    if (st.cachedAt()) {
        // The divisor is floating point so that the fraction survives: 2500 becomes 2.5.
        m_savedCopyLabel->setText(SavedCopyCaption::text(*st.cachedAt() / 1000.0));
        m_savedCopy->show();
    } else {
        m_savedCopy->hide();
    }

    m_body = bodyFor(board, st.isBoardLoaded());
    switch (m_body) {
    case Body::content: {
        const QString progress = board->progress.value_or(QString());
        showProgressText();
        // Tinted while a line of the status element changed in the latest update.
        const std::optional<BoardLineRange> status = statusLineRange(board->text.split(QLatin1Char('\n')));
        // Must be set before applyProgressLook(), which reads it to choose the tint. Without a
        // status range it becomes false, so a tint left from an earlier board goes away.
        m_progressChanged = status
            && std::any_of(board->changedLines.cbegin(), board->changedLines.cend(),
                [&](qint64 line) { return status->contains(line); });
        applyProgressLook();
        m_progressRow->setVisible(!progress.isEmpty());
        // A snapshot's status line names an earlier board: it is not deleted from here.
        m_progressGlyph->setReadOnly(board->snapshot.has_value() || m_store.isReadOnly());
        // The status line's changed lines are seen while it shows.
        if (!progress.isEmpty() && status && m_registry) {
            BoardDrawContext draw;
            draw.id = m_id;
            draw.updatedAt = board->updatedAt;
            draw.changedLines = QSet<qint64>(board->changedLines.cbegin(), board->changedLines.cend());
            // The range is passed as start and length: lower 4 and upper 7 give start 4 and length
            // 3.
            const QList<qint64> lines
                = changedLineIndexes(status->lower, status->upper - status->lower, draw.changedLines);
            m_progressSeen.report(lines, draw, m_store, m_registry->arrows(m_id));
        }
        m_stack->setCurrentWidget(m_content);
        break;
    }
    case Body::malformed:
        m_malformed->setBoard(*board);
        m_stack->setCurrentWidget(m_malformed);
        break;
    case Body::empty:
        m_stack->setCurrentWidget(m_empty);
        break;
    case Body::loading:
        m_stack->setCurrentWidget(m_spinner);
        break;
    }
}

// Qt paints the children after this fill, so those with a transparent background show the window
// colour through.
void BoardPane::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::system(SystemColor::windowBackground, AppLook::current().isDark()));
}

// Runs once from the constructor and again on each look change, because colours and fonts are
// copied into palettes, style sheets and labels, which do not follow the look by themselves.
void BoardPane::applyLook()
{
    const AppLook &look = AppLook::current();
    // Both dividers fill themselves with the Window role of their palette (autoFillBackground), so
    // one palette serves the two.
    QPalette palette = m_divider->palette();
    palette.setColor(QPalette::Window, AppPalette::system(SystemColor::separator, look.isDark()));
    m_divider->setPalette(palette);
    m_progressDivider->setPalette(palette);
    m_savedCopyLabel->setFont(look.font(TextStyle::caption));
    m_savedCopyLabel->setStyleSheet(paneLabelStyle(SystemColor::secondaryLabel, look.isDark()));
    // The backslash keeps the dot as part of the object name; a bare dot in a style sheet selector
    // would start a class name.
    m_savedCopy->setStyleSheet(QStringLiteral("QWidget#board\\.savedCopy { background: %1; }")
                                   .arg(AppPalette::system(SystemColor::controlBackground, look.isDark()).name()));
    m_savedCopy->setAttribute(Qt::WA_StyledBackground);
    applyProgressLook();
    update();
}

// Styles the status row and then refills it. The order matters: the font goes onto m_progress
// before the pin's height and the text are measured with it. m_progressAlone notes the layout
// used, so that a later shell change can tell whether this work is needed again.
void BoardPane::applyProgressLook()
{
    m_progressAlone = isAlone();
    placeProgressColumn();
    const AppLook &look = AppLook::current();
    const AppTypography typography = look.typography();
    const double size = BoardTypography::inPane(typography, isAlone()).bodySize();
    m_progress->setFont(typography.font(size, FontWeight::medium, AppTypography::boardFontDesign));
    m_progressGlyph->setBodySize(size);
    // The pin is 0.9 of the body size, in whole points: a body size of 20 gives a pin of 18.
    const double pin = std::round(size * 0.9);
    m_progressPin->setPixmap(Symbols::pixmap(QStringLiteral("pin.fill"), QSizeF(pin, pin),
        AppPalette::color(PaletteColor::red, look.isDark()), devicePixelRatioF()));
    // As tall as one line of the status font and aligned to the top of the row, the centred pin
    // stays beside the first line however many lines follow.
    m_progressPin->setFixedSize(int(pin), int(std::ceil(QFontMetricsF(m_progress->font()).height())));
    m_progressPin->setAlignment(Qt::AlignCenter);
    const QColor tint = BoardDrawContext::changedTint(look.isDark());
    m_progress->setStyleSheet(m_progressChanged
            ? QStringLiteral("QWidget#board\\.progress { background: rgba(%1, %2, %3, %4); border-radius: 3px; }")
                  .arg(tint.red())
                  .arg(tint.green())
                  .arg(tint.blue())
                  .arg(tint.alphaF())
            : QStringLiteral("QWidget#board\\.progress { background: transparent; }"));
    m_progressChevron->setTint(AppPalette::system(SystemColor::tertiaryLabel, look.isDark()));
    // The lines take the status font.
    showProgressText();
}

void BoardPane::placeProgressColumn()
{
    // The status line in the centred board column, 32 points wider than the
    // text column beside the chat, inset 10 points alone and 16 beside the chat.
    const bool alone = isAlone();
    const double width = m_progressRow->width();
    const QRectF column
        = BoardColumns::centered(width, 0, alone, BoardTypography::inPane(AppLook::current().typography(), alone), 32)
              .column;
    const int side = alone ? 10 : 16;
    // In a row 800 wide whose column runs from 100 to 700, the pane alone gets 100 + 10 = 110 on
    // the left and 800 - 700 + 10 = 110 on the right; beside the chat both are 116.
    const int left = int(std::lround(column.left())) + side;
    // Held at 0 for a column that reaches past the row's right edge by more than the inset, which
    // would otherwise give a negative margin.
    const int right = std::max(0, int(std::lround(width - column.right())) + side);
    const QMargins margins(left, 10, right, 10);
    // New margins make the layout run again, and this method runs on each resize of the row, so
    // unchanged margins are left alone.
    if (m_progressColumn->contentsMargins() != margins)
        m_progressColumn->setContentsMargins(margins);
}

// Serves the two widgets the constructor installs it on, m_progressRow and m_progress. It acts
// beside their own handling and consumes nothing: the base call at the end returns false, so the
// events still reach the widgets.
bool BoardPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_progressRow && event->type() == QEvent::Resize)
        placeProgressColumn();
    // A folding status text: a click on the row folds or unfolds it (a click
    // the text's lines take themselves does it through their plain click).
    if (m_foldsProgress && m_progressCut && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && watched == m_progressRow)
        toggleProgress();
    // A new width can move the line breaks and so change whether the text is cut. That matters
    // only with the fold option, so without it the text is not measured again.
    if (watched == m_progress && event->type() == QEvent::Resize && m_foldsProgress)
        showProgressText();
    if (watched == m_progressRow && event->type() == QEvent::Paint) {
        // Painting from a filter works here because the row is inside its own paint event. The
        // painter lives in this block only and has ended before the row's own handler runs, as a
        // widget takes one active painter at a time.
        QPainter painter(m_progressRow);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ring goes around the glyph and the text together, 4 points out at the sides and 2
        // above and below: a joined area of 200 x 20 gets a ring of 208 x 24.
        const QRect text = m_progress->geometry().united(m_progressGlyph->geometry());
        // An invalid accent means the look sets none, and the palette's blue stands in for it.
        const QColor tint = AppLook::current().accent().isValid()
            ? AppLook::current().accent()
            : AppPalette::color(PaletteColor::accentBlue, AppLook::current().isDark());
        BoardFocusRing::paint(painter, QRectF(text).adjusted(-4, -2, 4, 2), tint, &m_shell.boardKeys(),
            BoardFocusTarget::status(), state());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace halvery
