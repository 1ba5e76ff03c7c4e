#include "ui/subagents/SubagentPromptCard.h"

#include "ui/chat/rows/FoldToggleButton.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <cmath>

namespace halvery {

namespace {
constexpr int kCaptionSpacing = 2;
constexpr int kToggleSpacing = 4;
} // namespace

SubagentPromptCard::SubagentPromptCard(
    const QString &prompt, const QString &label, const std::optional<QString> &findKey, QWidget *parent)
    : QWidget(parent)
    , m_findKey(findKey)
    , m_clip(new QWidget(this))
    , m_caption(new QLabel(label, m_clip))
    , m_body(new MarkdownText(m_clip))
    , m_toggle(new FoldToggleButton(this))
{
    setObjectName(QStringLiteral("subagent.prompt"));
    m_toggle->setObjectName(QStringLiteral("subagent.prompt.fold"));
    m_body->setObjectName(findKey ? QStringLiteral("find-") + *findKey : QStringLiteral("subagent.prompt.text"));
    m_body->setSelectable(true);
    m_body->setFindKey(findKey);
    m_caption->setTextInteractionFlags(Qt::NoTextInteraction);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { setExpanded(!m_isExpanded); });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        applyLook();
        place();
    });
    applyLook();
    setPrompt(prompt);
}

void SubagentPromptCard::setPrompt(const QString &prompt)
{
    m_body->setMarkdown(prompt);
    place();
}

void SubagentPromptCard::setExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    m_toggle->setExpanded(expanded);
    place();
}

double SubagentPromptCard::foldedHeight()
{
    const AppTypography &type = AppLook::current().typography();
    return std::round(kFoldedHeight * type.pointSize(TextStyle::body) / AppTypography::defaultBodySize);
}

int SubagentPromptCard::captionHeight() const
{
    return std::max(m_caption->sizeHint().height(), m_caption->minimumHeight());
}

double SubagentPromptCard::contentHeight(int width) const
{
    const int inner = std::max(1, width - 2 * kPaddingH);
    return std::ceil(captionHeight() + kCaptionSpacing + m_body->heightForWidth(inner));
}

int SubagentPromptCard::bubbleHeight(int width) const
{
    const double full = contentHeight(width);
    const double shown = (full > foldedHeight() && !m_isExpanded) ? foldedHeight() : full;
    return int(std::ceil(shown)) + 2 * kPaddingV;
}

int SubagentPromptCard::heightForWidth(int width) const
{
    const bool foldable = contentHeight(width) > foldedHeight();
    return bubbleHeight(width) + (foldable ? kToggleSpacing + m_toggle->sizeHint().height() : 0);
}

QSize SubagentPromptCard::sizeHint() const
{
    const int w = width() > 0 ? width() : 320;
    return { w, heightForWidth(w) };
}

QSize SubagentPromptCard::minimumSizeHint() const
{
    return { 2 * kPaddingH + 20, heightForWidth(std::max(width(), 2 * kPaddingH + 20)) };
}

void SubagentPromptCard::applyLook()
{
    const AppLook &look = AppLook::current();
    m_caption->setFont(look.font(TextStyle::caption2));
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, AppPalette::system(SystemColor::secondaryLabel, look.isDark()));
    m_caption->setPalette(palette);
    m_body->setBaseFont(look.font(TextStyle::callout));
}

void SubagentPromptCard::place()
{
    const int w = std::max(1, width());
    const int inner = std::max(1, w - 2 * kPaddingH);
    m_fullHeight = contentHeight(w);
    const int bubble = bubbleHeight(w);
    const int captionHeight = this->captionHeight();
    m_clip->setGeometry(kPaddingH, kPaddingV, inner, bubble - 2 * kPaddingV);
    m_caption->setGeometry(0, 0, inner, captionHeight);
    m_body->setGeometry(0, captionHeight + kCaptionSpacing, inner, m_body->heightForWidth(inner));
    m_toggle->setVisible(isFoldable());
    if (isFoldable()) {
        const QSize toggle = m_toggle->sizeHint();
        m_toggle->setGeometry(0, bubble + kToggleSpacing, toggle.width(), toggle.height());
    }
    updateGeometry();
    update();
}

void SubagentPromptCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void SubagentPromptCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppLook::current().accent();
    fill.setAlphaF(0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, width(), bubbleHeight(width())), kCornerRadius, kCornerRadius);
}

} // namespace halvery
