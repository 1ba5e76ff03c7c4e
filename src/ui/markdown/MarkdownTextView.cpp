/*
 * Draws one attributed text with find highlights, selection and quote bars, and turns mouse and
 * keyboard input into selection, copying and callbacks. apply() brings the inputs; painting and
 * hit testing go through layoutStack(), which lays the text out when first needed and again when
 * the width differs. The selection is an anchor and a cursor, both positions in m_text. A press
 * records its point, link and drag state, moves update them, and the release decides between a
 * drag, a link and a click. Size hints come from the shared measuring functions, not from the
 * view's own layout.
 */
#include "ui/markdown/MarkdownTextView.h"

#include "ui/markdown/TextSelection.h"

#include "store/prefs/AppPreferences.h"
#include "ui/board/BoardLinkTargets.h"
#include "ui/board/BoardPathBreaks.h"
#include "ui/kit/Clipboard.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/MarkdownTextViewRegistry.h"
#include "ui/markdown/TextLayoutStack.h"
#include "ui/pointer/AppTextSelection.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>

#include <cmath>

namespace halvery {

MarkdownTextView::MarkdownTextView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Focus on click brings the copy and select all keys here. Mouse tracking delivers moves
    // without a pressed button, which hover reports and the cursor shape depend on.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    MarkdownTextViewRegistry::track(this);
    // Another view, or a painted list, took the app's one selection: this one
    // collapses, and copy on select forgets what it last copied from here.
    AppTextSelection::join(this, [this] {
        clearSelection();
        m_lastCopiedSelection.reset();
    });
}

MarkdownTextView::~MarkdownTextView() = default;

void MarkdownTextView::apply(
    const AttributedTextPtr &text, const QList<FindTextMatch> &matches, bool isSelectable, bool wrapsLines)
{
    // Texts count as the same by pointer or by content. An equal text in a new object keeps the
    // old object, its layout and the selection, so a refresh with the same content does not
    // disturb a reader who is selecting.
    const bool unchanged = m_text == text || (m_text && text && *m_text == *text) || (!m_text && !text);
    bool textChanged = false;
    if (!unchanged) {
        m_text = text;
        m_stack.reset();
        // Old positions mean nothing in the new text and could lie past its end, so the selection
        // collapses to the start.
        m_anchor = m_cursor = 0;
        textChanged = true;
    }
    if (textChanged || matches != m_matches) {
        m_matches = matches;
        update();
    }
    if (isSelectable != m_allowsSelection) {
        m_allowsSelection = isSelectable;
        // The flag is already off here, so setSelectedRange() ignores the start passed and
        // collapses the selection to 0.
        if (!isSelectable && m_anchor != m_cursor)
            setSelectedRange(std::min(m_anchor, m_cursor), 0);
    }
    // A new text can change the size even when wrapping stays the same, so both cases drop the
    // layout and ask the parent layout to measure again. The size policy must follow the flag too,
    // as unwrapped text has a height that does not depend on its width.
    if (textChanged || wrapsLines != m_wrapsLines) {
        m_wrapsLines = wrapsLines;
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(wrapsLines);
        setSizePolicy(policy);
        m_stack.reset();
        updateGeometry();
        update();
    }
}

void MarkdownTextView::setTakesMouse(bool takesMouse)
{
    // The view's own setting is stored apart from the combined result, so it comes back into force
    // when the view moves out of a row that takes no mouse.
    m_ownTakesMouse = takesMouse;
    refreshTakesMouse();
}

void MarkdownTextView::refreshTakesMouse()
{
    // One ancestor with the property set is enough to turn the mouse off, and the walk stops
    // there.
    bool rowTakes = true;
    for (const QWidget *above = parentWidget(); above && rowTakes; above = above->parentWidget())
        rowTakes = !above->property(kRowTakesNoMouse).toBool();
    const bool takesMouse = m_ownTakesMouse && rowTakes;
    if (m_takesMouse == takesMouse)
        return;
    m_takesMouse = takesMouse;
    // While this attribute is set, Qt passes mouse events by this widget to what lies beneath. The
    // cursor is unset as well, so that a hand or I-beam from before does not linger.
    setAttribute(Qt::WA_TransparentForMouseEvents, !takesMouse);
    unsetCursor();
}

bool MarkdownTextView::event(QEvent *event)
{
    // A text placed into a row reads the row once it is placed or shown.
    const QEvent::Type type = event->type();
    if (type == QEvent::ParentChange || type == QEvent::Polish || type == QEvent::Show)
        refreshTakesMouse();
    return QWidget::event(event);
}

void MarkdownTextView::setTrimsTrailingSpace(bool trims)
{
    if (m_trimsTrailingSpace != trims) {
        m_trimsTrailingSpace = trims;
        updateGeometry();
    }
}

void MarkdownTextView::setFitsWidth(bool fits)
{
    if (m_fitsWidth != fits) {
        m_fitsWidth = fits;
        updateGeometry();
    }
}

void MarkdownTextView::setColors(const MarkdownColors &colors)
{
    m_colors = colors;
    update();
}

std::optional<double> MarkdownTextView::layoutWidth() const
{
    if (!m_wrapsLines)
        return std::nullopt;
    // Rounded with the same function as the measuring, so lines break here where the measured
    // height assumed. Widget widths are whole numbers and survive it: 201 becomes 402 half points,
    // then 201.0.
    return double(MarkdownTextLayout::halfPoints(width())) * 0.5;
}

// Gives the layout for the current width, or null for a missing or empty text and for wrapped text
// in a view without width; callers must check. The layout is a cache built inside const methods,
// and the pointer holds until apply() drops it.
const TextLayoutStack *MarkdownTextView::layoutStack() const
{
    if (!m_text || m_text->isEmpty())
        return nullptr;
    const std::optional<double> w = layoutWidth();
    if (m_wrapsLines && width() <= 0)
        return nullptr;
    if (!m_stack) {
        m_stack = std::make_unique<TextLayoutStack>(m_text, w);
        // Counts both first layouts and changes of width; a call that finds the width unchanged
        // adds nothing.
        ++m_layoutPasses;
    } else if (m_stack->width() != w.value_or(TextLayoutStack::kUnboundedWidth)) {
        m_stack->setWidth(w); // the shaped text is kept
        ++m_layoutPasses;
    }
    return m_stack.get();
}

QSize MarkdownTextView::sizeHint() const
{
    if (!m_text)
        return QSize(0, 0);
    // The natural size comes already rounded up to whole points, so turning it into whole numbers
    // cuts nothing off.
    const QSizeF natural = MarkdownTextLayout::naturalSize(m_text);
    if (!m_wrapsLines)
        return natural.toSize();
    const double w = natural.width();
    const QSizeF fitted = MarkdownTextLayout::fittedSize(m_text, w, m_trimsTrailingSpace);
    return QSize(int(std::ceil(m_fitsWidth ? fitted.width() : w)), int(fitted.height()));
}

QSize MarkdownTextView::minimumSizeHint() const
{
    if (!m_wrapsLines)
        return sizeHint();
    // Wrapped text may be squeezed by a layout to any width, since its height adapts; unwrapped
    // text insists on its full size.
    return QSize(0, 0);
}

bool MarkdownTextView::hasHeightForWidth() const
{
    return m_wrapsLines;
}

int MarkdownTextView::heightForWidth(int width) const
{
    if (!m_text)
        return 0;
    if (!m_wrapsLines)
        return MarkdownTextLayout::naturalSize(m_text).toSize().height();
    // The fitted height is rounded up before it gets here, so the cast loses no part of the last
    // line.
    return int(MarkdownTextLayout::fittedSize(m_text, width, m_trimsTrailingSpace).height());
}

void MarkdownTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout is rebuilt lazily for the new width when it is next needed.
}

void MarkdownTextView::paintEvent(QPaintEvent *event)
{
    const TextLayoutStack *stack = layoutStack();
    if (!stack)
        return;
    QPainter painter(this);
    painter.setClipRect(event->rect());
    QList<TextLayoutStack::Highlight> highlights;
    for (const FindTextMatch &m : std::as_const(m_matches)) {
        if (m.isCurrent)
            highlights << TextLayoutStack::Highlight { m.location, m.length, m_colors.findCurrentMatch,
                m_colors.findCurrentMatchText };
        else
            highlights << TextLayoutStack::Highlight { m.location, m.length, m_colors.findMatch,
                m_colors.findMatchText };
    }
    // The selection joins the list after the find matches and, unlike them, brings no text colour
    // of its own. A collapsed selection adds nothing.
    const auto [selStart, selLength] = selectedRange();
    if (selLength > 0)
        highlights << TextLayoutStack::Highlight { selStart, selLength, m_colors.selection, std::nullopt };
    stack->draw(&painter, QPointF(0, 0), highlights);

    painter.setRenderHint(QPainter::Antialiasing);
    // Bars share the layout's coordinates, which match the widget's because the text is drawn at
    // the origin. A radius of half the width gives fully round ends: 1.5 for a bar 3 wide.
    for (const QRectF &bar : MarkdownTextLayout::quoteBarRects(*stack)) {
        if (!bar.intersects(event->rect()))
            continue;
        QPainterPath path;
        path.addRoundedRect(bar, bar.width() / 2, bar.width() / 2);
        painter.fillPath(path, m_colors.chipBorder);
    }
}

std::optional<int> MarkdownTextView::characterIndex(QPointF point) const
{
    const TextLayoutStack *stack = layoutStack();
    return stack ? stack->characterIndex(point) : std::nullopt;
}

int MarkdownTextView::cursorPosition(QPointF point) const
{
    const TextLayoutStack *stack = layoutStack();
    return stack ? stack->cursorPosition(point) : 0;
}

std::optional<QUrl> MarkdownTextView::linkAt(QPointF point) const
{
    const TextLayoutStack *stack = layoutStack();
    if (!stack)
        return std::nullopt;
    const std::optional<int> index = stack->characterIndex(point);
    if (!index)
        return std::nullopt;
    const std::optional<QUrl> link = m_text->attributesAt(*index).link;
    // An index alone is not enough: the glyph itself must contain the point, so a link answers
    // just where its characters are.
    if (!link || !stack->glyphContains(point, *index))
        return std::nullopt;
    return link;
}

QString MarkdownTextView::linkWrittenAt(QPointF point) const
{
    const TextLayoutStack *stack = layoutStack();
    const std::optional<int> index = stack ? stack->characterIndex(point) : std::nullopt;
    // Going through linkAt() applies the same glyph test, so the written form is never returned
    // for a point that has no link.
    return index && linkAt(point) ? m_text->attributesAt(*index).linkWritten : QString();
}

std::optional<QString> MarkdownTextView::linkTarget(QPointF point) const
{
    const std::optional<QUrl> link = linkAt(point);
    if (!link || !link->isValid())
        return std::nullopt;
    return BoardLinkTargets::copyText(*link, linkWrittenAt(point));
}

std::pair<int, int> MarkdownTextView::selectedRange() const
{
    // A drag to the left puts the cursor before the anchor: anchor 9 and cursor 4 give start 4 and
    // length 5.
    return { std::min(m_anchor, m_cursor), std::abs(m_cursor - m_anchor) };
}

void MarkdownTextView::setSelectedRange(int start, int length)
{
    const int total = m_text ? m_text->length() : 0;
    if (!m_allowsSelection) {
        start = 0;
        length = 0;
    }
    // The start is clamped first, since the room left for the length depends on it. In a text of
    // 10 characters, start 8 with length 5 becomes 8 with length 2.
    start = std::clamp(start, 0, total);
    length = std::clamp(length, 0, total - start);
    // An unchanged range returns before the signal, so listeners hear of real changes here and may
    // set the same range again without a loop.
    if (m_anchor == start && m_cursor == start + length)
        return;
    m_anchor = start;
    m_cursor = start + length;
    update();
    Q_EMIT selectionChanged();
}

// Collapses to the start of the selection and does nothing when it is already empty. The callback
// registered in the constructor runs this when another view claims the selection.
void MarkdownTextView::clearSelection()
{
    const auto [start, length] = selectedRange();
    if (length > 0)
        setSelectedRange(start, 0);
}

std::optional<QString> MarkdownTextView::selectedRawText() const
{
    const auto [start, length] = selectedRange();
    const QString text = m_text ? m_text->text() : QString();
    if (length > 0 && start + length <= text.size())
        return text.mid(start, length);
    return std::nullopt;
}

QString MarkdownTextView::selectedCopyText() const
{
    if (!m_text)
        return QString();
    const auto [start, length] = selectedRange();
    return TextSelection::copyText(*m_text, start, length);
}

void MarkdownTextView::copy()
{
    const auto [start, length] = selectedRange();
    // With nothing selected the clipboard keeps what it holds.
    if (length <= 0)
        return;
    Clipboard::copyText(selectedCopyText());
}

void MarkdownTextView::clearOtherSelections()
{
    AppTextSelection::claim(this);
}

// Copy on select, run once a gesture has settled rather than during a drag, so the clipboard is
// not rewritten at every move.
void MarkdownTextView::finishSelection()
{
    if (!AppPreferences::shared()->copyOnSelect())
        return;
    const auto [start, length] = selectedRange();
    if (length <= 0) {
        // An empty selection forgets the last copy, so selecting the same words again after a
        // click copies them again.
        m_lastCopiedSelection.reset();
        return;
    }
    const QString text = selectedCopyText();
    // The release that follows a double click can arrive here with the word already copied;
    // comparing the text avoids a second copy.
    if (text.isEmpty() || text == m_lastCopiedSelection)
        return;
    m_lastCopiedSelection = text;
    Clipboard::copyText(text);
}

void MarkdownTextView::updateCursor(QPointF point)
{
    if (!m_takesMouse)
        return;
    // A link wins over selectable text, so the hand shows even where a drag could start a
    // selection.
    if (linkAt(point))
        setCursor(Qt::PointingHandCursor);
    else if (m_allowsSelection && characterIndex(point))
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

void MarkdownTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Claimed before this view's own selection changes, so that one selection is shown in the app
    // at a time.
    if (m_allowsSelection)
        clearOtherSelections();
    // The third click of a triple click selects the paragraph and runs no action.
    m_pressSelectedParagraph = false;
    // The exchange forgets the double click whatever the answer, so just the next left press can
    // complete a triple click.
    if (TextSelection::continuesDoubleClick(
            std::exchange(m_doubleClick, std::nullopt), event->timestamp(), event->position())) {
        if (const std::optional<int> index = characterIndex(event->position()); index && m_allowsSelection && m_text) {
            const auto [start, length] = TextSelection::paragraphRange(m_text->text(), *index);
            setSelectedRange(start, length);
            // Moves while the button is still down must not alter the paragraph selection, and the
            // release must not open a link from an earlier press.
            m_dragging = false;
            m_pressLink.reset();
            m_pressSelectedParagraph = true;
            finishSelection();
            return;
        }
    }
    m_pressPoint = event->position();
    // Remembered so that the release can tell whether it ends on the link where the press began.
    m_pressLink = linkAt(event->position());
    m_pressLinkWritten = m_pressLink ? linkWrittenAt(event->position()) : QString();
    m_dragged = false;
    m_dragging = m_allowsSelection;
    if (const TextLayoutStack *stack = layoutStack(); stack && m_allowsSelection) {
        const int pos = stack->cursorPosition(event->position());
        if (event->modifiers() & Qt::ShiftModifier) {
            m_cursor = pos;
        } else {
            m_anchor = m_cursor = pos;
        }
        update();
    }
}

void MarkdownTextView::mouseMoveEvent(QMouseEvent *event)
{
    // Hover is reported before the drag check, so it goes on during a drag.
    if (onCharacterHover)
        reportHover(characterIndex(event->position()));
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        // Small jitter stays a click: 2 across and 1 down adds up to 3 and starts a drag. Once
        // set, the flag stays set even if the pointer comes back to the press point.
        if ((event->position() - m_pressPoint).manhattanLength() >= 3)
            m_dragged = true;
        if (m_dragged) {
            if (const TextLayoutStack *stack = layoutStack()) {
                // Just the cursor end moves and no signal is sent; selectionChanged() follows once
                // at the release.
                m_cursor = stack->cursorPosition(event->position());
                update();
            }
        }
        return;
    }
    updateCursor(event->position());
}

void MarkdownTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The triple click did its work at the press, so its release is consumed here before any link
    // or click handling.
    if (std::exchange(m_pressSelectedParagraph, false))
        return;
    const bool wasDragging = m_dragging;
    m_dragging = false;
    // A drag ends here, so selecting across a link does not open it.
    if (m_dragged) {
        Q_EMIT selectionChanged();
        finishSelection();
        return;
    }
    // A double click has already cleared m_dragging, so the release that ends it skips this and
    // the word stays selected.
    if (wasDragging) {
        m_anchor = m_cursor; // a click leaves no selection
        update();
    }
    // Press and release must land on the same link; pressing on one and letting go elsewhere opens
    // nothing. The click handlers below are skipped even when no opener is set.
    if (m_pressLink && linkAt(event->position()) == m_pressLink) {
        if (onOpenURL)
            onOpenURL(*m_pressLink, m_pressLinkWritten);
        return;
    }
    finishSelection();
    if (onCharacterClick) {
        // A click that hits no character falls through to the plain click handler.
        if (const std::optional<int> index = characterIndex(event->position())) {
            onCharacterClick(*index);
            return;
        }
    }
    if (onPlainClick)
        onPlainClick();
}

void MarkdownTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_allowsSelection || !m_text || event->button() != Qt::LeftButton)
        return;
    const std::optional<int> index = characterIndex(event->position());
    if (!index)
        return;
    const auto [start, length] = TextSelection::wordRange(m_text->text(), *index);
    setSelectedRange(start, length);
    // Moves before the second release then leave the word selection alone.
    m_dragging = false;
    // Time and place are kept for the next press, which compares its own with them to recognise a
    // triple click.
    m_doubleClick = std::pair { event->timestamp(), event->position() };
    finishSelection();
}

void MarkdownTextView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (onCharacterHover)
        reportHover(std::nullopt);
}

// Passes on changes alone, so moving within one character calls the handler once. The caller must
// have checked that onCharacterHover is set.
void MarkdownTextView::reportHover(std::optional<int> index)
{
    // The flag lets the first report through even when it is absent, which would otherwise equal
    // the initial index.
    if (m_hasReportedHover && index == m_reportedHoverIndex)
        return;
    m_hasReportedHover = true;
    m_reportedHoverIndex = index;
    onCharacterHover(index);
}

void MarkdownTextView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll) && m_allowsSelection && m_text) {
        clearOtherSelections();
        setSelectedRange(0, m_text->length());
        return;
    }
    // Keys not handled here go to the base class, which leaves them for the parent widgets.
    QWidget::keyPressEvent(event);
}

void MarkdownTextView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_takesMouse)
        return;
    QMenu menu(this);
    // The link is looked up before the menu opens and its text is copied into the action, so later
    // changes to the view do not affect it.
    const std::optional<QString> link = linkTarget(event->pos());
    if (link) {
        menu.addAction(tr("Copy Link"), this, [text = *link] { Clipboard::copyText(text); });
    }
    QAction *copyAction = menu.addAction(tr("Copy"), this, &MarkdownTextView::copy);
    // The right button does not touch the selection in mousePressEvent(), so Copy still applies to
    // what was selected before the menu.
    copyAction->setEnabled(selectedRange().second > 0);
    if (m_allowsSelection && m_text)
        menu.addAction(tr("Select All"), this, [this] {
            clearOtherSelections();
            setSelectedRange(0, m_text->length());
        });
    menu.exec(event->globalPos());
}

void MarkdownTextView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The keyboard coming back with the window, or from a menu, leaves the
    // selection where it is (another window's may be the one shown).
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        clearOtherSelections();
}

} // namespace halvery
