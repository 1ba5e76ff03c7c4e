#include "ui/markdown/ChatMarkdownCodeBlockView.h"

#include "ui/kit/CopyCornerButton.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/MarkdownTextView.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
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
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a horizontal scroll gesture on most Linux mice the bar shows when the code is wider than the panel.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_content = new QWidget;
    m_text = new MarkdownTextView(m_content);
    m_text->move(kPadding, kPadding);
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false); // setWidget turns it on; the panel shows through
    makeCopyButton();
}

void ChatMarkdownCodeBlockView::makeCopyButton()
{
    delete m_copy;
    CopyCornerButton::Options options;
    options.text = [this] { return m_block.code; };
    options.rowHover = m_rowHover;
    options.isCopyBox = false;
    options.accessibilityLabel = tr("Copy code");
    options.copiedAccessibilityLabel = tr("Copied");
    options.isOneLine = isOneLine();
    m_copy = new CopyCornerButton(this, std::move(options), m_clock);
    m_copy->show();
}

void ChatMarkdownCodeBlockView::setBlock(const ChatMarkdownCodeBlock &block, const QList<FindTextMatch> &matches,
    bool isSelectable, const std::optional<QString> &findKey, const MarkdownMouseConfig &mouse,
    const MarkdownColors &colors)
{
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
    return QSize(0, contentSize().height());
}

int ChatMarkdownCodeBlockView::heightForWidth(int width) const
{
    const QSize content = contentSize();
    const int bar = content.width() > width ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    return content.height() + bar;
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
    m_rowHover = rowHover;
    m_copy->setRowHover(rowHover);
}

bool ChatMarkdownCodeBlockView::isCopyButtonShown() const
{
    return m_copy->isShown();
}

} // namespace halvery
