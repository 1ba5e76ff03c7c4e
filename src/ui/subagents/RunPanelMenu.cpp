/*
 * Shows a panel's copy menu as a small icon button that is hidden while there is nothing to offer.
 * setMenu hands the key and source to the snapshot host, the host calls build to fill the QMenu,
 * and opening the menu refreshes the snapshot first. Both setMenu and build end in applyOffered,
 * so the button's visibility follows the entries.
 */
#include "ui/subagents/RunPanelMenu.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/MenuButtonAccess.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

namespace halvery {

namespace {
constexpr int kSide = 24;
constexpr double kSymbolSide = 15;
} // namespace

RunPanelMenuButton::RunPanelMenuButton(QWidget *parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
    , m_host(m_menu, [this](QMenu *menu, const QList<RunPanelMenuItem> &entries) { build(menu, entries); })
{
    // An instant pop-up before anything names it: its interface is made then.
    MenuButtonAccess::install();
    setPopupMode(QToolButton::InstantPopup);
    setObjectName(QStringLiteral("runPanel.menu"));
    setAccessibleName(QStringLiteral("More"));
    hoverHelp(this, ButtonHelp::toolMore);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    // Qualified, since this class's own setMenu hides the base method that takes a QMenu.
    QToolButton::setMenu(m_menu);
    m_menu->setObjectName(QStringLiteral("runPanel.menu.entries"));
    // The snapshot is fresh whenever the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (auto *model = m_host.model())
            model->refresh();
    });
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
    applyOffered();
}

void RunPanelMenuButton::setMenu(const RunPanelMenu &menu)
{
    // A menu without a source gets one that gives no entries, so a default RunPanelMenu hides the
    // button.
    m_host.setSource(
        menu.key, menu.source ? menu.source : [] { return QList<RunPanelMenuItem>(); });
    applyOffered();
}

void RunPanelMenuButton::invalidate()
{
    if (auto *model = m_host.model())
        model->invalidate();
}

QList<RunPanelMenuItem> RunPanelMenuButton::entries() const
{
    // No model counts as no entries, so isOffered is false then.
    if (auto *model = m_host.model())
        return model->value();
    return {};
}

QSize RunPanelMenuButton::sizeHint() const
{
    return { kSide, kSide };
}

void RunPanelMenuButton::build(QMenu *menu, const QList<RunPanelMenuItem> &entries)
{
    const QColor color = AppPalette::system(SystemColor::label, AppLook::current().isDark());
    for (const RunPanelMenuItem &entry : entries) {
        QAction *action = menu->addAction(entry.title);
        action->setObjectName(QStringLiteral("runPanel.menu.") + entry.id);
        if (Symbols::has(entry.systemImage))
            action->setIcon(QIcon(Symbols::pixmap(entry.systemImage, QSizeF(14, 14), color, devicePixelRatioF())));
        // Copied into the connection, as the entry belongs to a list that may be gone when the
        // action is triggered.
        const std::function<void()> run = entry.action;
        connect(action, &QAction::triggered, this, [run] {
            if (run)
                run();
        });
    }
    applyOffered();
}

void RunPanelMenuButton::applyOffered()
{
    // A button without entries keeps its place (its size policy retains it) but
    // draws nothing, takes no clicks or focus and is left out of accessibility.
    const bool offered = isOffered();
    setEnabled(offered);
    // Without a parent, setVisible(true) would open the button as a window of its own.
    if (parentWidget())
        setVisible(offered);
}

void RunPanelMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    QColor color = AppPalette::system(SystemColor::secondaryLabel, dark);
    // While pressed, the symbol has half its opacity: an alpha of 0.8 becomes 0.4. The base
    // class's painting is not called, so no frame or menu arrow appears.
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.5);
    const QRectF box((width() - kSymbolSide) / 2, (height() - kSymbolSide) / 2, kSymbolSide, kSymbolSide);
    Symbols::paint(painter, box, QStringLiteral("ellipsis.circle"), color);
}

} // namespace halvery
