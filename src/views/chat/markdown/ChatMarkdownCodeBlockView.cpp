/*
 * Shows a code block at its natural size inside a sideways scroll area, over a painted panel, with
 * a copy button on top. setBlock() sizes the text and the scrolled content, and contentSize()
 * feeds the size hints from the same measure. Hover events, setRowHover() and copyCode() change
 * the state that isCopyButtonShown() combines, and each then calls updateButton() to apply it.
 * Copying starts a state that a callback on the clock ends later.
 */
#include "views/chat/markdown/ChatMarkdownCodeBlockView.h"

#include "views/chat/markdown/MarkdownTextLayout.h"
#include "views/chat/markdown/MarkdownTextView.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

namespace halvery {

ChatMarkdownCodeBlockView::ChatMarkdownCodeBlockView(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No vertical bar is needed because heightForWidth() asks for the full height of the code,
    // plus the horizontal bar where there is one.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a horizontal scroll gesture on most Linux mice the bar shows when the code is wider than the panel.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content keeps the size setBlock() gives it. If it were resized to the viewport, long
    // lines would be cut off rather than scrolled to.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent; setWidget() below passes ownership to the scroll area.
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_text = new MarkdownTextView(m_content);
    m_text->move(kPadding, kPadding);
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false); // setWidget turns it on; the panel shows through
    m_copy = new QToolButton(this);
    m_copy->setAutoRaise(true);
    m_copy->setFixedSize(kButtonSize, kButtonSize);
    m_copy->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    if (m_copy->icon().isNull())
        m_copy->setText(QStringLiteral("\u2398"));
    m_copy->setToolTip(tr("Copy code"));
    m_copy->setAccessibleName(tr("Copy code"));
    connect(m_copy, &QToolButton::clicked, this, &ChatMarkdownCodeBlockView::copyCode);
    m_copy->installEventFilter(this);
    setMouseTracking(true);
    updateButton();
}

void ChatMarkdownCodeBlockView::setBlock(const ChatMarkdownCodeBlock &block, const QList<FindTextMatch> &matches,
                                         bool isSelectable, const std::optional<QString> &findKey,
                                         const MarkdownMouseConfig &mouse, const MarkdownColors &colors)
{
    m_block = block;
    m_colors = colors;
    m_text->setColors(colors);
    MarkdownTextBlock{block.highlighted, matches, isSelectable, false, false, false, findKey}.refresh(m_text, mouse);
    const QSize natural = MarkdownTextLayout::naturalSize(block.highlighted).toSize();
    m_text->resize(natural);
    m_content->resize(contentSize());
    // The size hints depend on the block, so the enclosing layout has to ask for them again.
    updateGeometry();
    updateButton();
    update();
}

QSize ChatMarkdownCodeBlockView::contentSize() const
{
    const QSize natural = MarkdownTextLayout::naturalSize(m_block.highlighted).toSize();
    // Padding counts on both sides: code of 200 by 17 makes content of 220 by 37.
    return QSize(natural.width() + 2 * kPadding, natural.height() + 2 * kPadding);
}

QSize ChatMarkdownCodeBlockView::sizeHint() const
{
    return contentSize();
}

QSize ChatMarkdownCodeBlockView::minimumSizeHint() const
{
    // A minimum width of 0 lets the column become narrower than the code, which then scrolls; the
    // height may not shrink.
    return QSize(0, contentSize().height());
}

int ChatMarkdownCodeBlockView::heightForWidth(int width) const
{
    const QSize content = contentSize();
    // The horizontal bar takes height from the viewport, so its height is added when it will show.
    // Content 500 wide adds it at a width of 400 but not at 500.
    const int bar = content.width() > width ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    return content.height() + bar;
}

void ChatMarkdownCodeBlockView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    updateButton();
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
    m_rowHover = rowHover;
    updateButton();
}

bool ChatMarkdownCodeBlockView::isCopyButtonShown() const
{
    // The row's hover, when given, overrides the block's own, even when it is false. The copied
    // state keeps the button up after the pointer has left.
    return m_rowHover.value_or(m_hovering) || m_copied;
}

void ChatMarkdownCodeBlockView::updateButton()
{
    // A single line gets the button centred: at a height of 37, y is (37 - 30) / 2 = 3. Longer
    // code has it in the top corner. The clamp below keeps it from starting above a block lower
    // than the button.
    const int y = isOneLine() ? (height() - kButtonSize) / 2 : 0;
    m_copy->move(width() - kButtonSize, std::max(0, y));
    const bool shown = isCopyButtonShown();
    m_copy->setVisible(shown);
    m_copy->setEnabled(shown);
    m_copy->setAccessibleName(m_copied ? tr("Copied") : tr("Copy code"));
    // The button and the scroll area are siblings, and the scroll area covers the whole block, so
    // the button must be on top to be seen and clicked.
    m_copy->raise();
}

void ChatMarkdownCodeBlockView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // While a row supplies the hover, m_hovering is left as it was.
    if (!m_rowHover) {
        m_hovering = true;
        updateButton();
    }
}

void ChatMarkdownCodeBlockView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!m_rowHover && !underMouse()) {
        m_hovering = false;
        updateButton();
    }
}

bool ChatMarkdownCodeBlockView::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void ChatMarkdownCodeBlockView::copyCode()
{
    // Copies the block's plain code, not the highlighted text on display.
    QGuiApplication::clipboard()->setText(m_block.code);
    m_copied = true;
    m_copy->setIcon(QIcon::fromTheme(QStringLiteral("object-select")));
    updateButton();
    // Each click gets a new number, so only the latest callback ends the copied state. With a
    // second click before the first callback, that callback holds 1, finds 2 and returns, and the
    // state lasts its full time from the second click.
    const int generation = ++m_copyGeneration;
    // The view may be destroyed before the clock fires; the QPointer is then null and the callback
    // does nothing.
    QPointer<ChatMarkdownCodeBlockView> guard(this);
    m_clock->schedule(1500, [guard, generation] {
        if (!guard || generation != guard->m_copyGeneration)
            return;
        ChatMarkdownCodeBlockView *self = guard.data();
        auto &m_copied = self->m_copied;
        auto *m_copy = self->m_copy;
        m_copied = false;
        m_copy->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
        self->updateButton();
    });
}

} // namespace halvery
