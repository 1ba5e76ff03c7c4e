/*
 * Turns clicks in the board pane's header into history requests and board commands, and keeps its
 * controls in step with the board. The board given to setBoard() drives the history buttons, the
 * notice and the strip, while the command buttons follow the board held by the session state. A
 * change of either board, of the side-question input or of read-only mode ends in refresh(), which
 * sets the controls and then calls place(). Children are positioned by hand, without a Qt layout,
 * so sizeHint(), place() and paintEvent() have to agree on the spacing.
 */
#include "ui/board/pane/BoardTopRow.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/board/pane/BoardElidedText.h"
#include "ui/board/pane/BoardRowColumn.h"
#include "ui/board/pane/BoardSnapshotStrip.h"
#include "ui/board/pane/BoardTopRowButton.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "wire/messages/AppToServer.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace halvery {

namespace {

// The fixed texts of one command button. The pointers refer to string literals, so a copy stays
// valid for the whole run.
struct CommandLook
{
    const char *symbol;
    const char *title;
    const char *label;
    const char *name; // the case name: hover-help identity and object name
    AppShortcut shortcut;
};

CommandLook commandLook(BoardActionCommand command)
{
    switch (command) {
    case BoardActionCommand::tldr:
        return { "text.quote", "tl;dr", "tl;dr of the session", "tldr", AppShortcut::askTldr };
    case BoardActionCommand::btw:
        return { "bubble.left.and.text.bubble.right", "btw", "btw", "btw", AppShortcut::toggleBtw };
    case BoardActionCommand::tidy:
        return { "wand.and.sparkles", "Tidy board", "Tidy board", "tidy", AppShortcut::tidyBoard };
    }
    // Reached only by a value outside the cases above; the null pointers then become empty strings
    // in fromLatin1() and fromUtf8().
    return {};
}

QString shortcutDisplay(AppShortcut shortcut)
{
    const ShortcutInfo &info = ShortcutCatalog::info(shortcut);
    return ShortcutCatalog::display(info.key, info.modifiers);
}

} // namespace

BoardTopRow::BoardTopRow(AppStore &store, QString sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_id(std::move(sessionID))
{
    setObjectName(QStringLiteral("boardToolRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_earlier = new BoardTopRowButton(QStringLiteral("arrow.uturn.backward"), std::nullopt,
        ButtonHelpText::help(ButtonHelp::earlierBoard), QStringLiteral("Earlier Board Snapshot"), this);
    m_earlier->setObjectName(QStringLiteral("boardEarlier"));
    m_later = new BoardTopRowButton(QStringLiteral("arrow.uturn.forward"), std::nullopt,
        ButtonHelpText::help(ButtonHelp::laterBoard), QStringLiteral("Later Board Snapshot"), this);
    m_later->setObjectName(QStringLiteral("boardLater"));
    connect(m_earlier, &QAbstractButton::clicked, this, [this] { stepHistory(true); });
    connect(m_later, &QAbstractButton::clicked, this, [this] { stepHistory(false); });
    for (BoardActionCommand command : BoardActionCommands::all) {
        const CommandLook look = commandLook(command);
        auto *button = new BoardTopRowButton(QString::fromLatin1(look.symbol), QString::fromUtf8(look.title),
            QString(), QString::fromUtf8(look.label), this);
        button->setObjectName(QStringLiteral("board.") + QString::fromLatin1(look.name));
        connect(button, &QAbstractButton::clicked, this, [this, command] {
            // The phase is asked again at the click; perform refuses what is no longer allowed.
            BoardActionCommands::perform(command, m_store, m_id);
        });
        // The enum value is the index, so the values must stay within 0 to 2 for the array of
        // three. place() walks the array, so the buttons stand in the order of those values, not
        // in the order of this loop.
        m_commands[std::size_t(command)] = button;
    }
    m_notice = new BoardElidedText(Qt::ElideRight, TextStyle::caption, std::nullopt, this);
    m_notice->setObjectName(QStringLiteral("boardUndoNotice"));
    m_settings = new BoardTopRowButton(QStringLiteral("gearshape"), std::nullopt,
        ButtonHelpText::help(ButtonHelp::boardSettings), QStringLiteral("Board settings"), this);
    m_settings->setObjectName(QStringLiteral("boardSettings"));
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_openSettings)
            m_openSettings();
    });
    m_strip = new BoardSnapshotStrip(m_store, m_id, this);
    // Without an explicit hide, Qt would show the strip together with the row, before there is a
    // snapshot to describe.
    m_strip->hide();

    SessionState &st = state();
    connect(&st, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::board || field == SessionState::Field::isBtwInputOpen)
            refresh();
    });
    connect(&m_store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::isReadOnly)
            refresh();
    });
    // The children's size hints follow the look's text size, and a new look need not bring a
    // resize event, so the row is laid out again here.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        place();
        update();
    });
    // Needs the buttons, the notice and the strip, so it runs after all of them are created.
    refresh();
}

SessionState &BoardTopRow::state() const
{
    return m_store.state(m_id);
}

BoardTopRowButton *BoardTopRow::commandButton(BoardActionCommand command) const
{
    return m_commands[std::size_t(command)];
}

bool BoardTopRow::offersSideQuestions(const std::optional<BoardView> &board)
{
    // A missing board, one with problems and one without extras all count as offering no side
    // questions.
    return board && board->problems.isEmpty() && board->extras && board->extras->canBtw;
}

void BoardTopRow::setBoard(const std::optional<BoardView> &board)
{
    m_board = board;
    // Only a step from offering to not offering closes the input. With the values none, offering,
    // none, the first is recorded, the second changes nothing in the session, and the third closes
    // an open input; losing the board altogether therefore closes it too.
    const bool offers = offersSideQuestions(board);
    // The first value only records; a change to "no side questions" closes the input.
    if (m_hasBoardValue && offers != m_offersSideQuestions && !offers) {
        SessionState &st = state();
        if (st.isBtwInputOpen())
            st.setIsBtwInputOpen(false);
    }
    m_offersSideQuestions = offers;
    m_hasBoardValue = true;
    refresh();
}

void BoardTopRow::setAlone(bool isAlone)
{
    if (m_alone == isAlone)
        return;
    m_alone = isAlone;
    // The strip works out its own column, so it needs the flag as well, even while hidden.
    m_strip->setAlone(isAlone);
    place();
}

// Sends the request and changes nothing here: the buttons, the notice and the strip follow once
// another board arrives through setBoard().
void BoardTopRow::stepHistory(bool earlier)
{
    // The store may have turned read-only since the row was drawn.
    if (m_store.isReadOnly())
        return;
    if (earlier)
        m_store.send(AppToServer { AppToServer::BoardUndo { m_id } });
    else
        m_store.send(AppToServer { AppToServer::BoardRedo { m_id } });
}

void BoardTopRow::refresh()
{
    const bool readOnly = m_store.isReadOnly();
    // Without a board or without undo data, both history buttons are disabled and the notice below
    // is empty.
    const std::optional<BoardUndo> undo = m_board ? m_board->undo : std::nullopt;
    m_earlier->setEnabled(!readOnly && undo && undo->canUndo);
    m_later->setEnabled(!readOnly && undo && undo->canRedo);

    SessionState &st = state();
    for (BoardActionCommand command : BoardActionCommands::all) {
        const CommandLook look = commandLook(command);
        // Asks with the session state's board, not m_board, so during a swipe the commands can
        // describe a different board than the history buttons do.
        const BoardActionPhase phase
            = BoardActionCommands::phase(command, st.board(), st.isBtwInputOpen(), readOnly);
        BoardTopRowButton *button = commandButton(command);
        button->setActive(phase == BoardActionPhase::open);
        button->setRunning(phase == BoardActionPhase::running);
        button->setHelp(BoardActionCommands::help(command, phase, shortcutDisplay(look.shortcut)),
            QStringLiteral("board.") + QString::fromLatin1(look.name));
        // An open command stays enabled and can be clicked again, while a running one cannot be
        // started a second time.
        button->setEnabled(phase != BoardActionPhase::unavailable && phase != BoardActionPhase::running);
    }

    const QString notice = undo ? undo->notice : QString();
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());

    // The strip gets its snapshot before it is shown, so it never appears with the text of the
    // previous one.
    const bool showsStrip = m_board && m_board->snapshot;
    if (showsStrip)
        m_strip->setSnapshot(*m_board->snapshot);
    // isVisible() would be false whenever the row itself is hidden; isVisibleTo(this) asks only
    // about the strip's own state. The strip changes the row's height, so the parent has to ask
    // for the size again.
    if (m_strip->isVisibleTo(this) != showsStrip) {
        m_strip->setVisible(showsStrip);
        updateGeometry();
    }
    place();
}

int BoardTopRow::controlRowHeight() const
{
    return BoardTopRowButton::kHeight + 2 * kVerticalPadding;
}

QSize BoardTopRow::sizeHint() const
{
    int height = controlRowHeight();
    if (m_strip->isVisibleTo(this))
        height += 1 + m_strip->sizeHint().height();
    int width = 0;
    for (QWidget *w : { static_cast<QWidget *>(m_earlier), static_cast<QWidget *>(m_later),
             static_cast<QWidget *>(m_settings) })
        width += w->sizeHint().width();
    for (BoardTopRowButton *button : m_commands)
        width += button->sizeHint().width() + kGroupSpacing;
    // Together with 4 per command, the fixed parts come to 12 + 21 = 33, of which place() uses 29
    // before the gear. The notice is left out because it takes only spare width.
    width += 2 * kDividerPadding + 1 + kGroupSpacing;
    return QSize(width, height);
}

QSize BoardTopRow::minimumSizeHint() const
{
    // A width of 0 lets the pane become narrower than the buttons, while the height still holds
    // the controls and a shown strip.
    return QSize(0, sizeHint().height());
}

void BoardTopRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void BoardTopRow::place()
{
    const QRectF column = BoardRowColumn::content(width(), m_alone);
    const int left = int(column.left());
    const int right = int(column.right());
    const int rowHeight = controlRowHeight();
    const int y = kVerticalPadding;
    const int h = BoardTopRowButton::kHeight;
    int x = left;
    // Places a control at x and moves x to its right edge; the gaps between controls are added by
    // the caller.
    auto put = [&](QWidget *w) {
        const int wWidth = w->sizeHint().width();
        w->setGeometry(x, y, wWidth, h);
        x += wWidth;
    };
    put(m_earlier);
    x += kGroupSpacing;
    put(m_later);
    x += kDividerPadding;
    m_divider = QRect(x, (rowHeight - kDividerHeight) / 2, 1, kDividerHeight);
    x += 1 + kDividerPadding;
    for (std::size_t i = 0; i < m_commands.size(); ++i) {
        if (i > 0)
            x += kGroupSpacing;
        put(m_commands[i]);
    }
    const int gearWidth = m_settings->sizeHint().width();
    // The gear keeps to the column's right edge until the commands reach it; then it follows
    // directly after them and may pass that edge.
    const int gearX = std::max(x, right - gearWidth);
    m_settings->setGeometry(gearX, y, gearWidth, h);
    // The notice takes what is left and is cut first.
    const int noticeLeft = x + kNoticePadding;
    const int noticeHeight = m_notice->sizeHint().height();
    m_notice->setGeometry(noticeLeft, (rowHeight - noticeHeight) / 2, std::max(0, gearX - noticeLeft), noticeHeight);
    // The strip gets the full width, not the column, because it applies the column itself inside
    // its own padding.
    if (m_strip->isVisibleTo(this))
        m_strip->setGeometry(0, rowHeight + 1, width(), m_strip->sizeHint().height());
    update();
    Q_EMIT placed();
}

QRectF BoardTopRow::columnFrame() const
{
    // Must use the same column as place(), so that the reported frame matches where the controls
    // stand.
    const QRectF column = BoardRowColumn::content(width(), m_alone);
    return QRectF(column.left(), 0, column.width(), controlRowHeight());
}

void BoardTopRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor line = AppPalette::system(SystemColor::separator, AppLook::current().isDark());
    p.fillRect(m_divider, line);
    // This line fills the single point that sizeHint() adds and place() leaves free above the
    // strip.
    if (m_strip->isVisibleTo(this))
        p.fillRect(QRect(0, controlRowHeight(), width(), 1), line);
}

} // namespace halvery
