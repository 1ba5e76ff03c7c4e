/*
 * Shows a long output as a stack of pieces in one scroll area, doing exact text layout only for
 * those in view. setContent replaces the texts, matches pieces to the chunks and calls relayout,
 * which stacks everything with known or estimated heights, sets the scroll range and lets
 * layOutVisible correct the heights on screen. Scrolling runs layOutVisible again and decides
 * whether the view follows the end. Positions are kept in content coordinates: painting shifts by
 * the scroll value, and mouse points have it added before they are looked up.
 */
#include "ui/subagents/ScriptOutputView.h"

#include "ui/kit/Clipboard.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/ToolDetailBox.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace halvery {

namespace {

// One static shared by all views, so leaving the end in one panel also stops the others from
// following. It starts out on.
bool &followFlag()
{
    static bool following = true;
    return following;
}

AttributedText plain(const QString &text, TextStyle style)
{
    TextAttributes attributes;
    attributes.font = appFont(style);
    attributes.foreground = AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
    return AttributedText(text, attributes);
}

} // namespace

ScriptOutputView::ScriptOutputView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("scriptOutput.body"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    // The app's thin overlay thumb, as in the other panels.
    QuietScrollBar::quiet(this);
    // The texts are copied before the members are cleared, as setContent compares its arguments
    // with those members. Clearing them makes the command, message and notice count as new, and a
    // width of -1 forces each piece through layout again with the new look.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        const std::optional<QString> command = m_commandText;
        const std::optional<QString> message = m_message;
        const std::optional<QString> notice = m_notice;
        m_commandText.reset();
        m_command.reset();
        m_message.reset();
        m_notice.reset();
        for (Piece &piece : m_pieces)
            piece.laidOutWidth = -1;
        setContent(command, message, notice, m_chunks);
    });
}

ScriptOutputView::~ScriptOutputView() = default;

bool ScriptOutputView::isFollowing()
{
    return followFlag();
}

void ScriptOutputView::setFollowing(bool following)
{
    followFlag() = following;
}

void ScriptOutputView::setContent(const std::optional<QString> &command, const std::optional<QString> &message,
    const std::optional<QString> &notice, const ScriptOutputChunks *chunks)
{
    // The second test catches a block and a text that do not go together. A command whose block
    // turned out empty keeps its text but has no block, so it passes through here on each call; no
    // command and no block match and are left alone.
    if (command != m_commandText || !m_command == command.has_value()) {
        m_commandText = command;
        m_command.reset();
        if (command) {
            m_command = std::make_unique<BashCommandBlock>();
            m_command->command = *command;
            if (m_command->isEmpty())
                m_command.reset();
        }
    }
    setTexts(message, notice);
    m_chunks = chunks;
    // Pieces are matched before relayout, which pairs m_pieces[i] with the chunk at the same index
    // to estimate its height.
    rebuildPieces();
    relayout();
}

void ScriptOutputView::setTexts(const std::optional<QString> &message, const std::optional<QString> &notice)
{
    // An unchanged text keeps its element; an absent one resets it to an empty element.
    if (message != m_message || !message) {
        m_message = message;
        m_messageText = message ? ChatTextElement(makeShared(plain(*message, TextStyle::callout))) : ChatTextElement();
    }
    if (notice != m_notice || !notice) {
        m_notice = notice;
        m_noticeText = notice ? ChatTextElement(makeShared(plain(*notice, TextStyle::caption))) : ChatTextElement();
    }
}

void ScriptOutputView::rebuildPieces()
{
    // Pieces whose text is the same object keep their layout.
    QHash<const AttributedText *, size_t> old;
    // Looked up by the address of the text object, not by content. With 90 lines there are three
    // pieces; when 5 more arrive only the last chunk gets a new text, so the first two are moved
    // over with their height and layout.
    for (size_t i = 0; i < m_pieces.size(); ++i)
        old.insert(m_pieces[i].text.text().get(), i);
    std::vector<Piece> pieces;
    if (m_chunks) {
        pieces.reserve(m_chunks->chunks().size());
        for (const ScriptOutputChunks::Chunk &chunk : m_chunks->chunks()) {
            const auto it = old.constFind(chunk.text.get());
            if (it != old.cend()) {
                pieces.push_back(std::move(m_pieces[it.value()]));
                continue;
            }
            Piece piece;
            piece.text = ChatTextElement(chunk.text);
            pieces.push_back(std::move(piece));
        }
    }
    m_pieces = std::move(pieces);
    // Selection rows are piece indexes. With 5 pieces left, a selection touching row 5 would point
    // past the end, so it is dropped whole.
    if (std::max(m_selection.anchor().row, m_selection.cursor().row) >= int(m_pieces.size()))
        m_selection = TextSpanSelection {};
}

// The box padding and the inset inside it are taken off on both sides. The floor of 20 keeps the
// width positive in a very narrow viewport.
double ScriptOutputView::textWidth() const
{
    return std::max(20.0, viewport()->width() - 2 * kPadding - 2 * ToolDetailBox::kSideInset);
}

// The font is monospaced, so the width of "0" tells how many characters fit on a line. At width
// 400 and advance 7 that is 57: lines of 0, 57 and 58 characters take 1, 1 and 2 rows, and with a
// line spacing of 15 the piece is estimated at 60. Breaks between words can make the real height
// differ, which layOutVisible corrects.
double ScriptOutputView::estimate(const ScriptOutputChunks::Chunk &chunk) const
{
    const QFont font = appFont(TextStyle::caption, std::nullopt, FontDesign::monospaced);
    const QFontMetricsF metrics(font);
    const double advance = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('0')));
    const double perLine = std::max(1.0, std::floor(textWidth() / advance));
    double lines = 0;
    for (const int length : chunk.lineLengths)
        lines += std::max(1.0, std::ceil(length / perLine));
    return std::ceil(lines * metrics.lineSpacing());
}

void ScriptOutputView::relayout()
{
    const double width = viewport()->width();
    double y = 0;
    if (m_command) {
        m_commandHeight = m_command->layOut(std::max(20.0, width - 2 * kPadding), BashViewStyle::current());
        m_command->place(QPointF(kPadding, 0));
        y = m_commandHeight + kPadding;
    } else {
        m_commandHeight = 0;
    }
    m_dividerY = y;
    y += 1 + kPadding;
    const double inner = std::max(20.0, width - 2 * kPadding);
    if (m_message) {
        m_messageText.layOut(inner);
        m_messageText.origin = QPointF(kPadding, y);
        y += m_messageText.height() + kPadding;
        // A message takes the place of the output, so the box collapses to nothing and the pieces
        // are not placed.
        m_boxTop = m_boxBottom = y;
    } else {
        if (m_notice) {
            m_noticeText.layOut(inner);
            m_noticeText.origin = QPointF(kPadding, y);
            y += m_noticeText.height() + kNoticeSpacing;
        }
        m_boxTop = y;
        y += ToolDetailBox::kVerticalInset;
        const double tw = textWidth();
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            Piece &piece = m_pieces[i];
            // An exact height holds only for the width it was made at. After a resize the piece
            // falls back to an estimate until it comes into view again.
            if (piece.laidOutWidth != tw)
                piece.height = (m_chunks && i < m_chunks->chunks().size()) ? estimate(m_chunks->chunks()[i]) : 0;
            piece.top = y;
            piece.text.origin = QPointF(kPadding + ToolDetailBox::kSideInset, y);
            y += piece.height;
        }
        y += ToolDetailBox::kVerticalInset;
        m_boxBottom = y;
        y += kPadding;
    }
    m_contentHeight = std::ceil(y);
    // The range comes first: layOutVisible judges what is in view by the scroll value, which
    // following may just have moved to the end.
    updateRange();
    layOutVisible();
    viewport()->update();
}

// Changing the bar can call back into scrollContentsBy. m_adjusting makes readScroll ignore that,
// so a move made here is not taken for the user's. For content of 1000 in a viewport of 300 the
// maximum is 700.
void ScriptOutputView::updateRange()
{
    m_adjusting = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, int(m_contentHeight) - viewport()->height()));
    if (isFollowing())
        bar->setValue(bar->maximum());
    m_adjusting = false;
    // The geometry changed with the content: what the user sees is read, the
    // follow flag is not judged.
    m_lastReadHeight = m_contentHeight;
}

void ScriptOutputView::layOutVisible()
{
    if (m_message || m_pieces.empty())
        return;
    const double tw = textWidth();
    // An exact height moves all pieces below it: one estimated at 600 that turns out 520 pulls
    // them up by 80 and may bring another into view. So the check repeats until no height changes,
    // at most four times per call.
    for (int pass = 0; pass < 4; ++pass) {
        const double top = verticalScrollBar()->value();
        const double bottom = top + viewport()->height();
        bool changed = false;
        for (Piece &piece : m_pieces) {
            if (piece.top + piece.height < top || piece.top > bottom)
                continue;
            if (piece.laidOutWidth == tw)
                continue;
            const double h = std::ceil(piece.text.layOut(tw));
            piece.laidOutWidth = tw;
            changed = changed || h != piece.height;
            piece.height = h;
        }
        if (!changed)
            return;
        // Stacks the pieces from the same start and with the same insets as relayout; the two must
        // agree, or pieces would jump between a scroll and a resize.
        double y = m_boxTop + ToolDetailBox::kVerticalInset;
        for (Piece &piece : m_pieces) {
            piece.top = y;
            piece.text.origin = QPointF(kPadding + ToolDetailBox::kSideInset, y);
            y += piece.height;
        }
        m_boxBottom = y + ToolDetailBox::kVerticalInset;
        m_contentHeight = std::ceil(m_boxBottom + kPadding);
        updateRange();
    }
}

// Counts pieces laid out at any width, including one that a resize has since made stale.
int ScriptOutputView::laidOutChunks() const
{
    int count = 0;
    for (const Piece &piece : m_pieces)
        count += piece.laidOutWidth >= 0 ? 1 : 0;
    return count;
}

// Zero at the very end, and negative when the content is shorter than the viewport, which
// therefore counts as being at the end.
double ScriptOutputView::distanceFromEnd() const
{
    return m_contentHeight - verticalScrollBar()->value() - viewport()->height();
}

// With content of 1000 and a viewport of 300, a scroll value of 690 leaves 10 and keeps following,
// while 680 leaves 20 and ends it.
void ScriptOutputView::readScroll()
{
    if (m_adjusting)
        return;
    // Only scrolling with the content height unchanged says where the user wants to be.
    if (m_lastReadHeight == m_contentHeight)
        setFollowing(distanceFromEnd() <= kFollowDistance);
    // After a change of height, the first scroll only records the new height; the next one is
    // judged.
    m_lastReadHeight = m_contentHeight;
}

// The flag is read before layout, since layOutVisible can change the content height and, while
// following, move the bar to the end.
void ScriptOutputView::scrollContentsBy(int, int)
{
    readScroll();
    layOutVisible();
    viewport()->update();
}

void ScriptOutputView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void ScriptOutputView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
}

void ScriptOutputView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    const MarkdownColors colors = dark ? MarkdownColors::dark() : MarkdownColors::light();
    const double scroll = verticalScrollBar()->value();
    // From here on everything is drawn in content coordinates, so top and bottom can be compared
    // directly with the pieces' positions.
    painter.translate(0, -scroll);
    const double top = scroll;
    const double bottom = scroll + viewport()->height();
    if (m_command)
        m_command->paint(painter, QPointF(kPadding, 0), 0);
    painter.fillRect(QRectF(0, m_dividerY, viewport()->width(), 1), AppPalette::system(SystemColor::separator, dark));
    if (m_message) {
        m_messageText.paint(painter, colors);
        return;
    }
    if (m_notice)
        m_noticeText.paint(painter, colors);
    if (m_pieces.empty())
        return;
    const QRectF box(kPadding, m_boxTop, viewport()->width() - 2 * kPadding, m_boxBottom - m_boxTop);
    painter.save();
    ToolDetailBox::paint(painter, box, dark, true);
    for (int i = 0; i < int(m_pieces.size()); ++i) {
        const Piece &piece = m_pieces[size_t(i)];
        // Skips pieces outside the viewport, and those never laid out, which have only an
        // estimated height.
        if (piece.top + piece.height < top || piece.top > bottom || piece.laidOutWidth < 0)
            continue;
        const int length = piece.text.text() ? int(piece.text.text()->text().size()) : 0;
        piece.text.paint(painter, colors, m_selection.rangeIn(i, 0, length));
    }
    painter.restore();
}

std::optional<TextSpanCaret> ScriptOutputView::positionAt(QPointF p) const
{
    if (m_message || m_pieces.empty())
        return std::nullopt;
    for (int i = 0; i < int(m_pieces.size()); ++i) {
        const Piece &piece = m_pieces[size_t(i)];
        // Takes the first piece whose bottom lies below the point. The last piece also takes
        // points beneath it, so a drag past the end still reaches its text.
        if (p.y() < piece.top + piece.height || i == int(m_pieces.size()) - 1) {
            // Without a layout a point cannot be mapped to a character, so the caret goes to the
            // start of the piece. A point above the first piece gets the same answer.
            if (piece.laidOutWidth < 0)
                return TextSpanCaret { i, 0, 0 };
            if (p.y() < piece.top)
                return TextSpanCaret { i, 0, 0 };
            return TextSpanCaret { i, 0, piece.text.cursorPosition(p) };
        }
    }
    return std::nullopt;
}

QString ScriptOutputView::selectedText() const
{
    if (m_selection.isEmpty())
        return {};
    const auto [from, to] = m_selection.ordered();
    QString out;
    // The upper bound also guards against rows beyond the current pieces. The first and last rows
    // may give part of their text, the rows between give all of it.
    for (int i = from.row; i <= to.row && i < int(m_pieces.size()); ++i) {
        const QString text = m_pieces[size_t(i)].text.text() ? m_pieces[size_t(i)].text.text()->text() : QString();
        const auto [start, length] = m_selection.rangeIn(i, 0, int(text.size()));
        // A piece's text leaves out its closing line feed, so one is put back between pieces; the
        // copied text then has the same line breaks as the output.
        if (i > from.row)
            out += u'\n';
        out += text.mid(start, length);
    }
    return out;
}

void ScriptOutputView::selectAll()
{
    if (m_pieces.empty())
        return;
    const Piece &last = m_pieces.back();
    // Runs from the default caret to the length of the last piece's text, whether or not the
    // pieces between have been laid out.
    m_selection.set(TextSpanCaret {},
        TextSpanCaret { int(m_pieces.size()) - 1, 0, last.text.text() ? int(last.text.text()->text().size()) : 0 });
    viewport()->update();
}

void ScriptOutputView::copySelection() const
{
    const QString text = selectedText();
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty())
        Clipboard::copyText(text);
}

void ScriptOutputView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copySelection();
        event->accept();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
        return;
    }
    // Option-arrows and Escape belong to the run panel.
    if (event->modifiers() & Qt::AltModifier || event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // Other keys go to the base class, which scrolls with the arrow and page keys.
    QAbstractScrollArea::keyPressEvent(event);
}

void ScriptOutputView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // Event positions are relative to the viewport; adding the scroll value gives the content
    // point that positionAt expects. A press at y 50 with the view scrolled by 700 looks up y 750.
    const QPointF p = event->position() + QPointF(0, verticalScrollBar()->value());
    // Shift is passed on to the selection with the press. Where there is no output text to hit,
    // such as under a message, the press clears the selection.
    if (const std::optional<TextSpanCaret> at = positionAt(p))
        m_selection.press(p, *at, event->modifiers() & Qt::ShiftModifier);
    else
        m_selection = TextSpanSelection {};
    viewport()->update();
}

void ScriptOutputView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selection.isDragging())
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPointF p = event->position() + QPointF(0, verticalScrollBar()->value());
    // Repaints only when drag reports true, not for each mouse move.
    if (const std::optional<TextSpanCaret> at = positionAt(p); at && m_selection.drag(p, *at))
        viewport()->update();
}

void ScriptOutputView::mouseReleaseEvent(QMouseEvent *event)
{
    // Ends the drag but leaves the selected range in place for copying.
    if (event->button() == Qt::LeftButton && m_selection.isDragging()) {
        m_selection.release();
        viewport()->update();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

} // namespace halvery
