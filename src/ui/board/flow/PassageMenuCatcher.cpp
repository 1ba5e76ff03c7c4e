/*
 * Keeps one text selection for the board, moves it with presses, drags and word or paragraph
 * clicks, paints it, and carries out the passage menu's actions. The selection is held as a row
 * id, a text and the text's index; callers pass in the row's present texts, and selected() finds
 * the held one among them by identity, so the selection lasts through a new layout that keeps the
 * text. capture stores the selected string at the right-click, and the menu takes it into its
 * target. run works from that target alone and not from the selection, which may have changed
 * since.
 */
#include "ui/board/flow/PassageMenuCatcher.h"

#include "store/app/AppStore.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace halvery {

namespace {

// More than one user-perceived character.
bool holdsMoreThanOneCharacter(const QString &text)
{
    // Counts graphemes and not code units: an "e" followed by a combining accent has size 2 and
    // its first boundary at 2, so it is one character, while "ab" has its first boundary at 1 and
    // holds more.
    if (text.isEmpty())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype first = finder.toNextBoundary();
    return first > 0 && first < text.size();
}

// Texts without a stack are passed over, so callers may use the stack of the returned index
// without a check. -1 means that no text is under the point.
int textAt(const QList<BoardSelectableText> &texts, QPointF point)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts.at(i).stack && texts.at(i).frame.contains(point))
            return int(i);
    }
    return -1;
}

void copyPlain(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace

PassageMenuCatcher::PassageMenuCatcher(QWidget *viewport)
    : QObject(viewport)
{
    setObjectName(QStringLiteral("board.passageCatcher"));
}

// Searches direct children only, so `widget` has to be the very viewport the catcher was created
// on.
PassageMenuCatcher *PassageMenuCatcher::of(const QWidget *widget)
{
    return widget ? widget->findChild<PassageMenuCatcher *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

const BoardSelectableText *PassageMenuCatcher::selected(const QList<BoardSelectableText> &texts) const
{
    if (!m_text)
        return nullptr;
    // The index is tried first because the same text can stand in a row twice, and it tells which
    // one was clicked. If the texts have moved, the search below goes by identity alone.
    if (m_index >= 0 && m_index < texts.size() && texts.at(m_index).stack && texts.at(m_index).stack->text() == m_text)
        return &texts.at(m_index);
    for (const BoardSelectableText &text : texts) {
        if (text.stack && text.stack->text() == m_text)
            return &text;
    }
    return nullptr;
}

// Reads from the text held here, so the row need not be laid out at the moment.
QString PassageMenuCatcher::selectedText() const
{
    const auto [start, length] = m_selection.range();
    if (!m_text || m_row.isEmpty() || length <= 0)
        return QString();
    return TextSelection::copyText(*m_text, start, length);
}

bool PassageMenuCatcher::press(const QString &rowID, const QList<BoardSelectableText> &texts, QPointF point, bool extends)
{
    const int index = textAt(texts, point);
    if (index < 0) {
        clear();
        return false;
    }
    const BoardSelectableText &text = texts.at(index);
    // Offsets in one text mean nothing in another, so an extending press in a different row or
    // text starts a new selection.
    const bool sameText = rowID == m_row && text.stack->text() == m_text;
    if (!sameText) {
        m_selection = TextSelection {};
        m_row = rowID;
        m_text = text.stack->text();
    }
    m_index = index;
    // The selection takes the point as it is, the stack takes it relative to the text: with an
    // origin of (20, 100) a press at (50, 110) is looked up at (30, 10).
    m_selection.press(point, text.stack->cursorPosition(point - text.origin), extends && sameText);
    return true;
}

// Stays with the pressed text even when the pointer has left its frame, and does nothing if that
// text is no longer among `texts`.
bool PassageMenuCatcher::drag(const QList<BoardSelectableText> &texts, QPointF point)
{
    const BoardSelectableText *text = selected(texts);
    return text && m_selection.drag(point, text->stack->cursorPosition(point - text->origin));
}

bool PassageMenuCatcher::release()
{
    return m_selection.release();
}

bool PassageMenuCatcher::selectWord(const QString &rowID, const QList<BoardSelectableText> &texts, QPointF point)
{
    return selectAround(rowID, texts, point, &TextSelection::wordRange);
}

bool PassageMenuCatcher::selectParagraph(const QString &rowID, const QList<BoardSelectableText> &texts, QPointF point)
{
    return selectAround(rowID, texts, point, &TextSelection::paragraphRange);
}

// Selects what `range` returns, a start and a length, for the character under the point. A miss
// leaves the present selection alone, unlike press, which clears it.
bool PassageMenuCatcher::selectAround(const QString &rowID, const QList<BoardSelectableText> &texts, QPointF point,
    std::pair<int, int> (*range)(const QString &, int))
{
    const int index = textAt(texts, point);
    if (index < 0)
        return false;
    const BoardSelectableText &text = texts.at(index);
    const QPointF local = point - text.origin;
    const std::optional<int> at = text.stack->characterIndex(local);
    if (!at || !text.stack->glyphContains(local, *at))
        return false;
    m_selection = TextSelection {};
    m_row = rowID;
    m_index = index;
    m_text = text.stack->text();
    const auto [start, length] = range(m_text->text(), *at);
    m_selection.set(start, length, m_text->length());
    return true;
}

bool PassageMenuCatcher::clear()
{
    // Read before the reset, so the caller learns whether there was a selection to remove.
    const bool had = hasSelection();
    m_selection = TextSelection {};
    m_row.clear();
    m_index = -1;
    m_text.reset();
    return had;
}

void PassageMenuCatcher::paint(
    QPainter &painter, const QString &rowID, const QList<BoardSelectableText> &texts, const QColor &fill) const
{
    if (rowID != m_row || !hasSelection())
        return;
    const BoardSelectableText *text = selected(texts);
    if (!text)
        return;
    const auto [start, length] = m_selection.range();
    for (const QRectF &rect : text->stack->rangeRects(start, length))
        painter.fillRect(rect.translated(text->origin), fill);
}

std::optional<QRectF> PassageMenuCatcher::selectionLine(const QList<BoardSelectableText> &texts) const
{
    const BoardSelectableText *text = hasSelection() ? selected(texts) : nullptr;
    if (!text)
        return std::nullopt;
    const auto [start, length] = m_selection.range();
    const QList<QRectF> rects = text->stack->rangeRects(start, length);
    if (rects.isEmpty())
        return std::nullopt;
    return rects.first().translated(text->origin);
}

void PassageMenuCatcher::capture(const QString &rowID, const QList<BoardSelectableText> &texts, QPointF point)
{
    // Reset before any check, so a right-click elsewhere cannot pass an earlier selection to the
    // menu.
    m_captured.reset();
    if (rowID != m_row || !hasSelection())
        return;
    const BoardSelectableText *text = selected(texts);
    if (!text || !text->frame.contains(point))
        return;
    // Trimming serves the test only: " a " counts as one character and is not captured, while " ab
    // " is captured with its spaces.
    const QString selection = selectedText();
    // One character is a caret slip, not a passage.
    if (holdsMoreThanOneCharacter(selection.trimmed()))
        m_captured = selection;
}

// Copying comes before the store is checked, so it works even after the store is gone. A link
// takes the place of the text for a plain copy only.
void PassageMenuCatcher::run(const PassageMenuAction &action, const PassageMenuTarget &target)
{
    using K = PassageMenuAction::Kind;
    if (action.kind == K::copyCommand) {
        copyPlain(action.command);
        return;
    }
    if (action.kind == K::copy && target.link) {
        copyPlain(*target.link);
        return;
    }
    const QString text = target.selection.value_or(target.passage.text);
    if (action.kind == K::copy) {
        copyPlain(text);
        return;
    }
    if (!target.store)
        return;
    // The text may be the captured selection, while the whole passage goes along as the clicked
    // text. With no explicit source given, that passage becomes the source of the request.
    BoardFlowPassages::perform(action, text, std::nullopt, target.passage.text, *target.store, target.sessionID,
        [](const QString &copied) { copyPlain(copied); });
}

PassageMenuCatcher::Place PassageMenuCatcher::place(const QList<BoardSelectableText> &texts, QPointF point)
{
    const int index = textAt(texts, point);
    if (index < 0)
        return Place::outside;
    const BoardSelectableText &text = texts.at(index);
    const QPointF local = point - text.origin;
    const std::optional<int> at = text.stack->characterIndex(local);
    return at && text.stack->glyphContains(local, *at) ? Place::onCharacter : Place::beside;
}

void PassageMenuCatcher::toggleLater(std::function<void()> toggle)
{
    // Runs from the event loop after the current event is handled. With the catcher as context the
    // call is dropped if the catcher is destroyed first.
    QTimer::singleShot(0, this, std::move(toggle));
}

} // namespace halvery
