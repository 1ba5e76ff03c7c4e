/*
 * Keeps one row per picked answer in step with a session's draft and carries edits back to it.
 * Signals from the session, the window's tray model and the look end in refresh(), which
 * reconciles existing rows instead of rebuilding them, so a comment field survives the saving of
 * its own text. Row callbacks and tray keys go the other way and write to the draft or the model.
 * m_commenting (fields opened by request) and m_focusedComment (the field that holds or wants the
 * keyboard) live only here and must be set before refresh() reads them.
 */
#include "ui/composer/picks/PicksTray.h"

#include "store/app/AppStore.h"
#include "store/board/BoardRows.h"
#include "store/board/Picks.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/PicksTrayModel.h"
#include "ui/board/BoardMarkdown.h"
#include "ui/composer/HeightCap.h"
#include "ui/composer/picks/PickCommentField.h"
#include "ui/composer/picks/PicksTrayRow.h"
#include "ui/shell/ColumnFrameReporter.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

PicksTray::PicksTray(
    AppStore &store, ShellState &shell, const QString &sessionID, PicksTrayActions actions, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_state(&store.state(sessionID))
    , m_id(sessionID)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("picks.tray"));
    setAccessibleName(QStringLiteral("Picks"));
    // Focus comes by click or through setFocus() in mirrorModelFocus(), not by Tab.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The caption sits inside the scrolled content, so it scrolls away with the rows and counts
    // toward the height cap.
    m_scroll = new HeightCap(kMaximumHeight, this);
    m_scroll->setObjectName(QStringLiteral("picks.scroll"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scroll);
    m_content = new QWidget(m_scroll);
    m_content->setObjectName(QStringLiteral("picks.content"));
    m_content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_caption = new QLabel(QStringLiteral("Sent with your next message"), m_content);
    m_caption->setObjectName(QStringLiteral("picks.caption"));
    m_column->addWidget(m_caption);
    m_column->addStretch(1);
    m_scroll->setWidget(m_content);
    new ColumnFrameReporter(this, &shell, QStringLiteral("picksTray"));

    // Only these three fields lead to a refresh; other session changes cost the tray nothing.
    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::draftPicks || field == SessionState::Field::board
            || field == SessionState::Field::info)
            refresh();
    });
    connect(&shell.picksTray(), &PicksTrayModel::changed, this, [this] {
        mirrorModelFocus();
        refresh();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        // The rows take the new text size before the tray measures them.
        for (PicksTrayRow *row : std::as_const(m_rows))
            row->applyLook();
        refresh();
    });
    refresh();
}

void PicksTray::install(ShellViewFactories &factories)
{
    // Each call makes a new tray owned by the slot's parent.
    factories.picksTray = [](const SessionSlotContext &context, PicksTrayActions actions) -> QWidget * {
        return new PicksTray(context.store, context.shell, context.sessionID, std::move(actions), context.parent);
    };
}

PicksTrayModel &PicksTray::model() const
{
    return m_shell->picksTray();
}

// The model is the window's, so a focused tray is not enough: the state it points at must be this
// session's. The null checks come first because model() dereferences m_shell, and a cleared
// m_state could otherwise equal an empty focusedState().
bool PicksTray::trayFocusIsHere() const
{
    return m_shell && m_state && model().isTrayFocused() && model().focusedState() == m_state;
}

QStringList PicksTray::shownAnswers() const
{
    QStringList out;
    if (!m_state)
        return out;
    for (const Pick &pick : m_state->draftPicks())
        out << pick.answer;
    return out;
}

// Safe to repeat: rows are looked up by answer and reused, and only missing ones are created. The
// steps depend on their order: rows get their content, dropped rows leave, the rest are sorted,
// and only then are frame names, focus and size worked out from what is shown.
void PicksTray::refresh()
{
    if (!m_state || !m_shell)
        return;
    const bool dark = AppLook::current().isDark();
    m_caption->setFont(AppLook::current().font(TextStyle::caption));
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, AppPalette::system(SystemColor::secondaryLabel, dark));
    m_caption->setPalette(captionPalette);

    const QList<Pick> picks = m_state->draftPicks();
    const std::optional<BoardView> board = m_state->board();
    const bool disabled = m_actions.isDisabled && m_actions.isDisabled();
    const bool here = trayFocusIsHere();
    QSet<QString> kept;
    QList<PicksTrayRow *> ordered;
    for (const Pick &pick : picks) {
        // Two picks with the same answer would share one row in m_rows; the first wins, so no row
        // enters `ordered` twice.
        if (kept.contains(pick.answer))
            continue;
        kept.insert(pick.answer);
        PicksTrayRow *row = m_rows.value(pick.answer);
        if (!row) {
            row = new PicksTrayRow(m_content);
            // The callbacks outlive this call, so they hold their own copy of the answer and not a
            // reference into `picks`.
            const QString answer = pick.answer;
            row->setObjectName(QStringLiteral("picks.row.") + answer);
            row->onAddComment = [this, answer] { addComment(answer); };
            row->onRemove = [this, answer] { removePick(answer); };
            PickCommentField *field = row->commentField();
            field->onTextChanged = [this, answer](const QString &text) { writeComment(answer, text); };
            // Losing focus clears m_focusedComment only if it still names this answer. If focus
            // goes from A to B and B reports first, A's late report leaves B in place. The row is
            // looked up again because it may have left m_rows by the time its field reports.
            field->onFocusChange = [this, answer](bool focused) {
                if (focused)
                    m_focusedComment = answer;
                else if (m_focusedComment == answer)
                    m_focusedComment.reset();
                if (PicksTrayRow *r = m_rows.value(answer))
                    r->commentField()->setWantsFocus(m_focusedComment == answer && r->commentField()->hasFocus());
                scrollIfAsked();
            };
            field->onSend = [this] {
                if (m_actions.onSend)
                    m_actions.onSend();
            };
            field->onEscape = [this] { escapeToComposer(); };
            // Named only while it is the first open field (below).
            new ColumnFrameReporter(row->commentFrame(), m_shell, QString());
            m_rows.insert(answer, row);
        }
        PicksTrayRow::Content content;
        content.answer = pick.answer;
        // With no board, or with the option gone from it, optionText stays empty and the row shows
        // its replacement line.
        if (board) {
            if (const std::optional<ListItem> item = listItem(pick.answer, *board)) {
                content.optionText = BoardMarkdown::plainText(item->text);
                content.isCheck = item->isCheck;
            }
        }
        content.comment = pick.comment;
        // A saved comment opens the field by itself; m_commenting is needed for a field that is
        // open but still empty.
        content.fieldShown = !pick.comment.isEmpty() || m_commenting.contains(pick.answer);
        content.isFocused = here && model().focusedAnswer() == pick.answer;
        content.isDisabled = disabled;
        row->setContent(content);
        ordered << row;
    }
    // Rows of answers no longer picked go.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        // The answer is forgotten before its row goes, so m_focusedComment never names a row that
        // has been dropped. Deletion waits for the event loop because this may run inside a click
        // on the row's own remove button; hiding it takes it out of sight and out of the layout's
        // space until then.
        PicksTrayRow *row = it.value();
        if (m_focusedComment == it.key())
            m_focusedComment.reset();
        it = m_rows.erase(it);
        row->hide();
        row->deleteLater();
    }
    // Draft order, after the caption.
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (m_column->indexOf(ordered.at(i)) != i + 1) {
            m_column->removeWidget(ordered.at(i));
            m_column->insertWidget(int(i) + 1, ordered.at(i));
        }
        ordered.at(i)->show();
    }
    // The first open field in draft order reports its frame.
    bool fieldNamed = false;
    // At most one reporter carries the name at a time; the others are reset to an empty one, so
    // the name moves on when the first field closes.
    for (PicksTrayRow *row : std::as_const(ordered)) {
        const bool named = !fieldNamed && row->content().fieldShown;
        fieldNamed = fieldNamed || named;
        if (auto *reporter = row->commentFrame()->findChild<ColumnFrameReporter *>(QString(), Qt::FindDirectChildrenOnly))
            reporter->setName(named ? QStringLiteral("pickCommentField") : QString());
    }
    for (PicksTrayRow *row : std::as_const(ordered)) {
        PickCommentField *field = row->commentField();
        const bool wants = m_focusedComment == row->content().answer && row->content().fieldShown;
        // Asked only on a change, so the refresh after each keystroke does not start a new focus
        // request.
        if (wants != field->wantsFocus())
            field->setWantsFocus(wants);
    }
    // The content takes its new size first, then the parent layout is told to ask heightForWidth()
    // again.
    m_content->adjustSize();
    updateGeometry();
    scrollIfAsked();
}

// The model leads and the widget follows. The hasFocus() checks keep a repeated signal from moving
// focus that is already right.
void PicksTray::mirrorModelFocus()
{
    if (trayFocusIsHere()) {
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
    } else if (hasFocus()) {
        clearFocus();
    }
}

// The reverse of mirrorModelFocus(): focus that leaves the tray is taken back from the model. When
// clearFocus() there was the cause, trayFocusIsHere() is already false and nothing is written.
void PicksTray::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Focus inside the tray (a button) keeps the tray's keys.
    const QWidget *now = QApplication::focusWidget();
    if (now && isAncestorOf(now))
        return;
    if (trayFocusIsHere())
        model().setTrayFocused(false);
}

// Both marks are set before the refresh, which then shows the empty field and asks for its focus
// in one pass.
void PicksTray::addComment(const QString &answer)
{
    m_commenting.insert(answer);
    m_focusedComment = answer;
    refresh();
}

void PicksTray::removePick(const QString &answer)
{
    if (!m_state)
        return;
    m_commenting.remove(answer);
    // The model lets go of the answer while it is still in the draft, and the composer is asked to
    // take the keyboard.
    if (trayFocusIsHere() && model().focusedAnswer() == answer) {
        model().dropFocus();
        m_state->incrementEditorFocusRequest();
    }
    // A toggle serves as removal here because a row stands for an answer that is already picked.
    m_state->setDraftPicks(togglePick(m_state->draftPicks(), answer));
}

void PicksTray::removeFocusedPick()
{
    if (!m_state)
        return;
    model().removeFocused(*m_state);
    // The model decides which pick goes, so m_commenting is cut down to what is left: {A, B} with
    // only B still in the draft becomes {B}. Otherwise A, picked again later, would come back with
    // its field open.
    QSet<QString> left;
    for (const Pick &pick : m_state->draftPicks())
        left.insert(pick.answer);
    m_commenting.intersect(left);
    refresh();
}

void PicksTray::writeComment(const QString &answer, const QString &comment)
{
    if (m_state)
        m_state->setDraftPicks(setComment(m_state->draftPicks(), answer, comment));
}

void PicksTray::escapeToComposer()
{
    model().dropFocus();
    if (m_state)
        m_state->incrementEditorFocusRequest();
}

// Used by both event() and keyPressEvent(), so a key claimed from the shortcuts is also one the
// tray acts on. Return counts only while a pick is focused.
bool PicksTray::handlesKey(int key) const
{
    if (!trayFocusIsHere())
        return false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return model().focusedAnswer().has_value();
    default:
        return false;
    }
}

bool PicksTray::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The tray's keys come before any window shortcut while its focus is here.
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver the key as an ordinary press instead of firing a
        // shortcut. The keypad flag is ignored because keypad Enter carries it, as do the arrow
        // keys on macOS.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && handlesKey(key->key())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PicksTray::keyPressEvent(QKeyEvent *event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !handlesKey(event->key()) || !m_state) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        model().moveFocus(-1, *m_state);
        break;
    case Qt::Key_Down:
        model().moveFocus(1, *m_state);
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        removeFocusedPick();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Opens the field just as addComment() does, for the answer the model hands back; with
        // none, the key passes on to the parent.
        if (const std::optional<QString> answer = model().openFocusedComment()) {
            m_commenting.insert(*answer);
            m_focusedComment = *answer;
            refresh();
        } else {
            event->ignore();
            return;
        }
        break;
    case Qt::Key_Escape:
        escapeToComposer();
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

// A focused comment field outranks the tray's focused pick. The comment text is part of the
// request, so each edit makes a new one and keeps a growing field in view.
PicksTray::ScrollRequest PicksTray::scrollRequest() const
{
    std::optional<QString> target = m_focusedComment;
    if (!target && trayFocusIsHere())
        target = model().focusedAnswer();
    if (!target || !m_state)
        return {};
    for (const Pick &pick : m_state->draftPicks()) {
        if (pick.answer == *target)
            return { pick.answer, !pick.comment.isEmpty() || m_commenting.contains(pick.answer), pick.comment };
    }
    return {};
}

void PicksTray::scrollIfAsked()
{
    const ScrollRequest request = scrollRequest();
    // An unchanged request does not scroll, so a board update leaves the user's scroll position
    // alone. An empty request is still stored: after A, none, A the tray scrolls to A again.
    if (request == m_lastScroll)
        return;
    m_lastScroll = request;
    if (!request.answer)
        return;
    // After the update that produced the request has been laid out.
    QTimer::singleShot(0, this, [this, answer = *request.answer] {
        // The row may have been dropped between the request and this turn.
        if (PicksTrayRow *row = m_rows.value(answer))
            m_scroll->ensureWidgetVisible(row, 0, 0);
    });
}

int PicksTray::heightForWidth(int width) const
{
    // Without picks the tray takes no height, although the caption still exists inside it.
    if (!m_state || m_state->draftPicks().isEmpty())
        return 0;
    return m_scroll->heightForWidth(width);
}

QSize PicksTray::sizeHint() const
{
    // Before the first layout there is no useful width to measure at, so 320 stands in.
    const int w = width() > 1 ? width() : 320;
    return { w, heightForWidth(w) };
}

} // namespace halvery
