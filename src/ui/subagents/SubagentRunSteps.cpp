#include "ui/subagents/SubagentRunSteps.h"

#include "store/subagents/SubagentRunText.h"
#include "ui/kit/Symbols.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/subagents/NestedRunRow.h"
#include "ui/subagents/SubagentPromptCard.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/ToolRow.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace halvery {

namespace {

// A tool call among the steps: its symbol and title on one line, as the
// tool rows' fold lines show it.
class ToolStepLine final : public QWidget
{
public:
    ToolStepLine(const ChatItem &child, QWidget *parent)
        : QWidget(parent)
        , m_symbol(ToolRow::symbolName(child.tool ? std::optional(child.tool->name) : std::nullopt,
              child.tool && child.tool->isError.value_or(false)))
        , m_title(ToolRow::headerTitle(child))
        , m_running(child.tool && child.tool->isRunning())
    {
        setObjectName(QStringLiteral("subagent.step.tool"));
        setAccessibleName(m_title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
            updateGeometry();
            update();
        });
    }
    QSize sizeHint() const override
    {
        return { 200, int(std::ceil(QFontMetricsF(appFont(TextStyle::callout)).height())) + 4 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppLook::current().isDark();
        const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
        Symbols::paint(painter, QRectF(0, (height() - 12) / 2.0, 13, 12), m_symbol, secondary);
        const QFont font = appFont(TextStyle::callout);
        painter.setFont(font);
        painter.setPen(m_running ? AppPalette::system(SystemColor::label, dark) : secondary);
        const QRectF text(21, 0, width() - 21, height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(font).elidedText(m_title, Qt::ElideMiddle, text.width()));
    }

private:
    QString m_symbol;
    QString m_title;
    bool m_running = false;
};

MarkdownText *markdown(const QString &text, const std::optional<QString> &findKey, QWidget *parent)
{
    auto *view = new MarkdownText(text, MarkdownText::Look::chat, parent);
    view->setSelectable(true);
    view->setFindKey(findKey);
    view->setBaseFont(appFont(TextStyle::callout));
    if (findKey)
        view->setObjectName(QStringLiteral("find-") + *findKey);
    return view;
}

QLabel *smallLabel(const QString &text, TextStyle style, SystemColor color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = appFont(style);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppPalette::system(color, AppLook::current().isDark()));
    label->setPalette(palette);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

QString SubagentRunSteps::callID(const ChatItem &item)
{
    return item.tool ? item.tool->useId : item.id;
}

QList<ChatItem> SubagentRunSteps::shownChildren(const ChatItem &item, const QList<ChatItem> &children)
{
    const QString id = callID(item);
    QList<ChatItem> direct;
    for (const ChatItem &child : children) {
        if (child.parentToolUseId == id)
            direct.append(child);
    }
    return SubagentRunText::shownChildren(direct, SubagentRunText::report(item));
}

SubagentRunSteps::SubagentRunSteps(
    const ChatItem &item, const QList<ChatItem> &children, const Context &context, bool isNested, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(isNested ? QStringLiteral("subagent.steps.nested") : QStringLiteral("subagent.steps"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(isNested ? kNestedIndent : 0, 0, 0, 0);
    column->setSpacing(kSpacing);

    for (const ChatItem &child : shownChildren(item, children)) {
        const QString findKey = QStringLiteral("c:") + child.id;
        if (child.subagent) {
            column->addWidget(new NestedRunRow(child, children, context, this));
        } else if (const std::optional<QString> sender = SubagentRunText::receivedSender(child)) {
            column->addWidget(new SubagentPromptCard(child.text, *sender, findKey, this));
        } else if (child.tool) {
            column->addWidget(new ToolStepLine(child, this));
        } else {
            MarkdownText *text = markdown(child.text, findKey, this);
            text->setAccessibleName(QStringLiteral("Subagent"));
            column->addWidget(text);
        }
    }

    if (const std::optional<QString> report = SubagentRunText::report(item)) {
        const bool isError = item.tool && item.tool->isError.value_or(false);
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("subagent.report"));
        auto *stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        stack->addWidget(smallLabel(isError ? QStringLiteral("Error") : QStringLiteral("Result"), TextStyle::caption2,
            SystemColor::secondaryLabel, box));
        MarkdownText *text = markdown(*report, QStringLiteral("c:") + item.id + QStringLiteral(":report"), box);
        if (isError) {
            MarkdownColors colors = MarkdownColors::current();
            colors.label = AppPalette::color(PaletteColor::red, AppLook::current().isDark());
            text->setColors(colors);
        }
        stack->addWidget(text);
        column->addWidget(box);
    }

    if (item.subagent) {
        QLabel *stats = smallLabel(SubagentRunText::statsText(*item.subagent), TextStyle::caption,
            SystemColor::tertiaryLabel, this);
        stats->setObjectName(QStringLiteral("subagent.stats"));
        column->addWidget(stats);
    }
}

} // namespace halvery
