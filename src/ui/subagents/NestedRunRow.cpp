#include "ui/subagents/NestedRunRow.h"

#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/subagents/SubagentRunText.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/FocusRing.h"
#include "ui/subagents/SubagentRunSteps.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QBoxLayout>

#include <cmath>

namespace halvery {

namespace {

constexpr double kSpacing = 8;
constexpr double kBadgePadH = 8;
constexpr double kBadgePadV = 2;
constexpr double kRingRadius = 6;

QString costText(double usd)
{
    if (usd < 0.005)
        return QStringLiteral("<$0.01");
    return QString::asprintf("$%.2f", usd);
}

QStringList titleLines(const QString &text, const QFont &font, double width)
{
    QStringList out;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width));
        if (out.size() == 1) {
            out << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, int(std::max(1.0, width)));
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (out.isEmpty())
        out << QString();
    return out;
}

} // namespace

NestedRunHeader::NestedRunHeader(const ChatItem &child, const SubagentRunSteps::Context &context, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_shell(context.shell)
{
    setObjectName(QStringLiteral("subagent.nested.") + SubagentRunSteps::callID(child));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const SubagentRun &run = *child.subagent;
    m_badge = run.agentType;
    m_title = run.description.isEmpty() ? child.text : run.description;
    const double now = context.nowMs;
    QStringList parts;
    if (const std::optional<QString> times = SubagentRunText::timesText(run, now, false))
        parts << *times;
    const QString state = SubagentRunText::stateText(run, now);
    if (!state.isEmpty())
        parts << state;
    if (run.totalUsd && *run.totalUsd > 0)
        parts << costText(*run.totalUsd);
    m_status = parts.join(QStringLiteral(" · "));
    m_tone = isActive(run.state) ? 0 : run.state == SubagentState::failed ? 1 : 2;
    setAccessibleName(SubagentRunText::accessibilityLabel(child));
    setAccessibleDescription(QStringLiteral("Opens this run in the panel"));
    hoverHelp(this, ButtonHelp::subagentRun);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void NestedRunHeader::open()
{
    if (m_shell)
        m_shell->subagents().openNested(SubagentRunSteps::callID(m_child));
}

NestedRunHeader::Layout NestedRunHeader::layoutFor(double width) const
{
    const AppLook &look = AppLook::current();
    const QFont badgeFont = look.font(TextStyle::caption, FontWeight::medium);
    const QFont font = look.font(TextStyle::callout);
    const QFontMetricsF badge(badgeFont);
    const QFontMetricsF metrics(font);
    Layout l;
    const double line = std::ceil(metrics.height());
    l.badge = QRectF(0, 0, std::ceil(badge.horizontalAdvance(m_badge)) + 2 * kBadgePadH,
        std::ceil(badge.height()) + 2 * kBadgePadV);
    const double statusWidth = std::ceil(metrics.horizontalAdvance(m_status));
    l.status = QRectF(width - statusWidth, 0, statusWidth, line);
    const double titleLeft = l.badge.right() + kSpacing;
    const double titleWidth = std::max(20.0, l.status.left() - kSpacing - titleLeft);
    const int lines = int(titleLines(m_title, font, titleWidth).size());
    l.title = QRectF(titleLeft, 0, titleWidth, lines * line);
    l.height = std::max({ l.badge.height(), l.title.height(), line }) + 4;
    const double mid = l.height / 2;
    l.badge.moveTop(std::round(mid - l.badge.height() / 2));
    l.title.moveTop(std::round(mid - l.title.height() / 2));
    l.status.moveTop(std::round(mid - l.status.height() / 2));
    return l;
}

int NestedRunHeader::heightForWidth(int width) const
{
    return int(std::ceil(layoutFor(width).height));
}

QSize NestedRunHeader::sizeHint() const
{
    const int w = width() > 0 ? width() : 320;
    return { w, heightForWidth(w) };
}

void NestedRunHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppLook &look = AppLook::current();
    const bool dark = look.isDark();
    const Layout l = layoutFor(width());
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::color(PaletteColor::disclosureBorder, dark));
    painter.drawRoundedRect(l.badge, l.badge.height() / 2, l.badge.height() / 2);
    const QColor label = AppPalette::system(SystemColor::label, dark);
    painter.setFont(look.font(TextStyle::caption, FontWeight::medium));
    painter.setPen(label);
    painter.drawText(l.badge, Qt::AlignCenter, m_badge);
    const QFont font = look.font(TextStyle::callout);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    double y = l.title.top() + metrics.ascent();
    for (const QString &line : titleLines(m_title, font, l.title.width())) {
        painter.drawText(QPointF(l.title.left(), y), line);
        y += std::ceil(metrics.height());
    }
    QFont digits = font;
    painter.setFont(digits);
    painter.setPen(m_tone == 0   ? label
            : m_tone == 1        ? AppPalette::color(PaletteColor::errorText, dark)
                                 : AppPalette::system(SystemColor::secondaryLabel, dark));
    painter.drawText(l.status, Qt::AlignRight | Qt::AlignVCenter, m_status);
    if (hasFocus())
        paintKeyboardFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), look.accent(), kRingRadius);
}

void NestedRunHeader::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        open();
}

void NestedRunHeader::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_shell)
            m_shell->subagents().back();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NestedRunHeader::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void NestedRunHeader::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

NestedRunRow::NestedRunRow(
    const ChatItem &child, const QList<ChatItem> &children, const SubagentRunSteps::Context &context, QWidget *parent)
    : QWidget(parent)
    , m_header(new NestedRunHeader(child, context, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_header);
    column->addWidget(new SubagentRunSteps(child, children, context, true, this));
}

} // namespace halvery
