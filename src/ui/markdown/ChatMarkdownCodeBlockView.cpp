/*
 * Shows code in a text view that lies inside a padded content widget, which a scroll area moves
 * sideways over the painted panel. setBlock() sizes the text to its natural size, and
 * contentSize() adds the padding for both the content widget and the size hints. The height
 * therefore follows the code alone, whatever the width. The copy button floats above the scroll
 * area and has to be repositioned whenever the block or the view's size changes.
 */
#include "ui/markdown/ChatMarkdownCodeBlockView.h"

#include "ui/kit/CopyCornerButton.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/MarkdownTextView.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace halvery {

ChatMarkdownCodeBlockView::ChatMarkdownCodeBlockView(QWidget *parent, Clock &clock)
    : QWidget(parent)
    , m_clock(clock)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The code scrolls sideways without scroll indicators (a sideways wheel
    // or trackpad gesture, or Shift with the wheel): the panel is exactly as
    // high as the padded code and nothing covers its last line.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("codeBlockScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    m_content = new QWidget;
    m_text = new MarkdownTextView(m_content);
    m_text->move(kPadding, kPadding);
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false); // setWidget turns it on; the panel shows through
    makeCopyButton();
}

void ChatMarkdownCodeBlockView::makeCopyButton()
{
    // The button learns at construction whether the code is one line, so a change of that needs a
    // new button. Its text is asked for through the lambda, so other changes of the block reach it
    // without one. The first call deletes a null pointer, which does nothing.
    delete m_copy;
    CopyCornerButton::Options options;
    options.text = [this] { return m_block.copyText(); };
    options.rowHover = m_rowHover;
    options.isCopyBox = false;
    options.accessibilityLabel = tr("Copy code");
    options.copiedAccessibilityLabel = tr("Copied");
    options.isOneLine = isOneLine();
    m_copy = new CopyCornerButton(this, std::move(options), m_clock);
    // A child made after its parent became visible stays hidden until it is shown.
    m_copy->show();
}

void ChatMarkdownCodeBlockView::setBlock(const ChatMarkdownCodeBlock &block, const QList<FindTextMatch> &matches,
    bool isSelectable, const std::optional<QString> &findKey, const MarkdownMouseConfig &mouse,
    const MarkdownColors &colors)
{
    // Read before m_block is replaced, as isOneLine() looks at the current block.
    const bool wasOneLine = isOneLine();
    m_block = block;
    m_colors = colors;
    m_text->setColors(colors);
    MarkdownTextBlock { block.highlighted, matches, isSelectable, false, false, false, findKey }.refresh(m_text, mouse);
    m_text->resize(MarkdownTextLayout::naturalSize(block.highlighted).toSize());
    m_content->resize(contentSize());
    if (wasOneLine != isOneLine())
        makeCopyButton();
    m_copy->reposition();
    updateGeometry();
    update();
}

QSize ChatMarkdownCodeBlockView::contentSize() const
{
    const QSize natural = MarkdownTextLayout::naturalSize(m_block.highlighted).toSize();
    return QSize(natural.width() + 2 * kPadding, natural.height() + 2 * kPadding);
}

QSize ChatMarkdownCodeBlockView::sizeHint() const
{
    return contentSize();
}

QSize ChatMarkdownCodeBlockView::minimumSizeHint() const
{
    // No minimum width: a column narrower than the longest line is allowed and the code scrolls.
    // The height may not shrink, as there is no vertical scrolling by bar.
    return QSize(0, contentSize().height());
}

int ChatMarkdownCodeBlockView::heightForWidth(int) const
{
    return contentSize().height();
}

bool ChatMarkdownCodeBlockView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        // A wheel that already reports a sideways delta is left to the scroll area.
        if ((wheel->modifiers() & Qt::ShiftModifier) && delta.x() == 0 && delta.y() != 0) {
            // Shift turns the wheel sideways.
            QScrollBar *bar = m_scroll->horizontalScrollBar();
            const int before = bar->value();
            // With a single step of 20, a delta of 120 moves the code by 120 * 20 / 40 = 60 to the
            // left. The event is consumed only if the bar moved, so at either end it goes on to
            // the usual handling.
            bar->setValue(before - delta.y() * bar->singleStep() / 40);
            if (bar->value() != before)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatMarkdownCodeBlockView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    m_copy->reposition();
}

void ChatMarkdownCodeBlockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, m_colors.codeFill);
}

void ChatMarkdownCodeBlockView::setRowHover(std::optional<bool> rowHover)
{
    // Remembered for makeCopyButton(), which gives a rebuilt button the same hover.
    m_rowHover = rowHover;
    m_copy->setRowHover(rowHover);
}

bool ChatMarkdownCodeBlockView::isCopyButtonShown() const
{
    return m_copy->isShown();
}

} // namespace halvery
