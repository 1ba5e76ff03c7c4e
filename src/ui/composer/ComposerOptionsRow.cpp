/*
 * Shows one session's permission mode, model, effort, surroundings and readings on a single line
 * and drops items as the width shrinks. refresh writes the session's values into the widgets and
 * calls fit, which measures the content steps through naturalWidth and apply until one is no wider
 * than the row. refreshPopover makes one reused choice list follow the popover recorded in the
 * session state. Picking something does not edit the row: the choice goes to the store, the shell
 * or a ComposerModel, and change signals lead back to refresh. Without session info the row is
 * hidden.
 */
#include "ui/composer/ComposerOptionsRow.h"

#include "store/app/AppStore.h"
#include "store/composer/CompactRules.h"
#include "store/composer/ComposerModel.h"
#include "store/composer/ModelEffortChoices.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/CacheClock.h"
#include "store/session/ContextBudget.h"
#include "store/session/ContextBudgetSettings.h"
#include "store/session/SessionState.h"
#include "store/session/SessionStats.h"
#include "store/shell/ShellState.h"
#include "ui/composer/CompactButton.h"
#include "ui/composer/ComposerSlots.h"
#include "ui/composer/EffortBars.h"
#include "ui/composer/OptionsChoiceList.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/LookColor.h"
#include "ui/kit/MarkedTextLabel.h"
#include "ui/kit/MenuButtonAccess.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/usage/ContextBudgetColor.h"

#include <QtGui/QActionGroup>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

namespace halvery {

namespace {

namespace Choices = ModelEffortChoices;

bool isDark()
{
    return AppLook::current().isDark();
}

QColor secondary()
{
    return AppPalette::system(SystemColor::secondaryLabel, isDark());
}

// Takes the darkness as a parameter so it can be handed to followLookColor as a rule, while
// secondary reads the current look at the moment of the call.
QColor secondaryIn(bool dark)
{
    return AppPalette::system(SystemColor::secondaryLabel, dark);
}

QString modeSymbol(PermissionMode mode)
{
    switch (mode) {
    case PermissionMode::default_:
        return QStringLiteral("checkmark.shield");
    case PermissionMode::acceptEdits:
        return QStringLiteral("pencil.line");
    case PermissionMode::bypassPermissions:
        return QStringLiteral("exclamationmark.shield.fill");
    case PermissionMode::plan:
        return QStringLiteral("list.bullet.clipboard");
    case PermissionMode::dontAsk:
        return QStringLiteral("hand.raised");
    case PermissionMode::auto_:
        return QStringLiteral("wand.and.stars");
    case PermissionMode::unknown:
        break;
    }
    return QStringLiteral("questionmark.circle");
}

// default_ and unknown have no tint; refresh then falls back to the secondary label colour.
std::optional<PaletteColor> modeTint(PermissionMode mode)
{
    switch (mode) {
    case PermissionMode::acceptEdits:
        return PaletteColor::modeAcceptEdits;
    case PermissionMode::bypassPermissions:
        return PaletteColor::modeBypass;
    case PermissionMode::plan:
        return PaletteColor::modePlan;
    case PermissionMode::dontAsk:
        return PaletteColor::modeDontAsk;
    case PermissionMode::auto_:
        return PaletteColor::modeAuto;
    default:
        return std::nullopt;
    }
}

QIcon symbolIcon(const QString &name, const QColor &color, int size)
{
    return QIcon(Symbols::pixmap(name, QSizeF(size, size), color, 2.0));
}

QToolButton *plainButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // A click must not take the keyboard away from the editor.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    followLookFont(button, TextStyle::callout);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    return button;
}

// A symbol and, when labels show, a one-line text, 4 or 5 px apart.
QWidget *symbolItem(QWidget *parent, const QString &name, const QString &symbol, int spacing, MarkedTextLabel *&text)
{
    auto *item = new QWidget(parent);
    item->setObjectName(name);
    auto *layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    auto *icon = new QLabel(item);
    icon->setObjectName(name + QStringLiteral(".icon"));
    // The pixmap has its size and colour baked in, so it is drawn again on every look change. The
    // label is the connection's context, which ends the connection together with the label.
    const auto paintIcon = [icon, symbol] {
        const int size = QFontMetrics(AppLook::current().font(TextStyle::callout)).height() - 3;
        icon->setPixmap(Symbols::pixmap(symbol, QSizeF(size, size), secondary(), 2.0));
    };
    paintIcon();
    QObject::connect(&LookNotifier::instance(), &LookNotifier::changed, icon, paintIcon);
    layout->addWidget(icon);
    // The caller receives the label through the reference, so it can set the text and later hide
    // it while the icon stays.
    text = new MarkedTextLabel(item);
    text->setObjectName(name + QStringLiteral(".text"));
    followLookFont(text, TextStyle::callout);
    followLookColor(text, QPalette::WindowText, secondaryIn);
    layout->addWidget(text);
    return item;
}

QWidget *divider(QWidget *parent, const QString &name)
{
    auto *line = new QWidget(parent);
    line->setObjectName(name);
    line->setFixedSize(1, 12);
    // Without the automatic fill the Window colour set below would not be painted and the line
    // would be invisible.
    line->setAutoFillBackground(true);
    followLookColor(line, QPalette::Window, [](bool dark) { return AppPalette::system(SystemColor::separator, dark); });
    return line;
}

} // namespace

// The state is looked up with m_id because id has already been moved from, so m_id must be
// declared ahead of m_state in the class. The widgets are built first, then the signals are
// connected, and refresh comes last because it writes to all of them.
ComposerOptionsRow::ComposerOptionsRow(AppStore &store, ShellState &shell, QString id, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_id(std::move(id))
    , m_state(&store.state(m_id))
{
    setObjectName(QStringLiteral("composer.optionsRow"));
    // The horizontal hint is ignored, so the row takes the width it is given and fit adapts the
    // content to it, instead of long texts pushing the surroundings wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The items live in a child that no layout of the row manages. fit places it by hand and may
    // make it wider than the row.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("composer.optionsRow.content"));
    m_layout = new QHBoxLayout(m_content);
    m_layout->setContentsMargins(4, 0, 4, 0);
    m_layout->setSpacing(8);

    // An instant pop-up before anything names it (its interface is made then),
    // so a screen reader opens its menu too.
    MenuButtonAccess::install();
    m_permission = plainButton(m_content, QStringLiteral("composer.permissionMode"));
    m_permission->setPopupMode(QToolButton::InstantPopup);
    m_permission->setAccessibleName(QStringLiteral("Permission mode"));
    m_permission->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_permissionMenu = new QMenu(m_permission);
    m_permissionMenu->setObjectName(QStringLiteral("composer.permissionMenu"));
    m_permissionMenu->setTitle(QStringLiteral("Permission mode"));
    m_permissionGroup = new QActionGroup(m_permissionMenu);
    m_permissionGroup->setExclusive(true);
    m_permission->setMenu(m_permissionMenu);
    m_permission->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; padding: 0px; } QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_layout->addWidget(m_permission);

    auto *modelGroup = new QWidget(m_content);
    auto *modelLayout = new QHBoxLayout(modelGroup);
    modelLayout->setContentsMargins(0, 0, 0, 0);
    modelLayout->setSpacing(6);
    m_model = plainButton(modelGroup, QStringLiteral("composer.model"));
    m_model->setAccessibleName(QStringLiteral("Model"));
    followLookColor(m_model, QPalette::ButtonText, secondaryIn);
    modelLayout->addWidget(m_model);
    m_effort = plainButton(modelGroup, QStringLiteral("composer.effort"));
    m_effort->setAccessibleName(QStringLiteral("Effort"));
    m_effortBars = new EffortBars(m_effort);
    // The bars are placed by hand, without a layout: 4 px of extra height and an offset of 2 leave
    // 2 px above and 2 px below them.
    m_effort->setFixedSize(m_effortBars->sizeHint() + QSize(0, 4));
    m_effortBars->move(0, 2);
    modelLayout->addWidget(m_effort);
    m_layout->addWidget(modelGroup);

    m_agent
        = symbolItem(m_content, QStringLiteral("composer.agent"), QStringLiteral("person.crop.square"), 5, m_agentText);
    m_agent->setAccessibleName(QStringLiteral("Agent"));
    m_agent->setMaximumWidth(160);
    // Selectable, not a stop of its own: Tab and a screen reader's focus
    // list skip it (the item around it says "Agent" and the agent's name).
    selectableByPointer(m_agentText);
    m_layout->addWidget(m_agent);
    m_readOnly
        = symbolItem(m_content, QStringLiteral("composer.readOnly"), QStringLiteral("lock.fill"), 4, m_readOnlyText);
    m_readOnly->setAccessibleName(QStringLiteral("Session is read-only"));
    m_readOnlyText->setText(QStringLiteral("Read-only"));
    hoverHelp(m_readOnly, ButtonHelp::composerReadOnly);
    m_layout->addWidget(m_readOnly);
    m_leftDivider = divider(m_content, QStringLiteral("composer.hostDivider"));
    m_layout->addWidget(m_leftDivider);
    m_host = symbolItem(m_content, QStringLiteral("composer.host"), QStringLiteral("laptopcomputer"), 5, m_hostText);
    selectableByPointer(m_hostText);
    m_layout->addWidget(m_host);
    m_worktree = symbolItem(
        m_content, QStringLiteral("composer.worktree"), QStringLiteral("arrow.triangle.branch"), 5, m_worktreeText);
    selectableByPointer(m_worktreeText);
    m_layout->addWidget(m_worktree);

    m_layout->addSpacing(8);
    m_layout->addStretch(1);
    // The cache clock, the cost and the ring are the session readings' views.
    const ComposerSlots &slots = ComposerSlots::shared();
    m_cacheClock = ComposerSlots::make(
        slots.cacheClock, { store, shell, m_id, m_content }, QStringLiteral("composer.cacheClock"));
    m_layout->addWidget(m_cacheClock);
    m_clockDivider = divider(m_content, QStringLiteral("composer.cacheClockDivider"));
    m_layout->addWidget(m_clockDivider);
    m_numbers = new QWidget(m_content);
    m_numbers->setObjectName(QStringLiteral("composer.sessionNumbers"));
    auto *numbersLayout = new QHBoxLayout(m_numbers);
    numbersLayout->setContentsMargins(0, 0, 0, 0);
    numbersLayout->setSpacing(8);
    m_cost = ComposerSlots::make(slots.costDisplay, { store, shell, m_id, m_numbers }, QStringLiteral("composer.cost"));
    m_cost->setAccessibleName(QStringLiteral("Session cost"));
    numbersLayout->addWidget(m_cost);
    m_contextText = new QLabel(m_numbers);
    m_contextText->setObjectName(QStringLiteral("composer.contextTokens"));
    followLookFont(m_contextText, TextStyle::callout);
    selectableByPointer(m_contextText);
    numbersLayout->addWidget(m_contextText);
    m_layout->addWidget(m_numbers);
    m_compact = new CompactButton(store, m_id, m_content);
    m_layout->addWidget(m_compact);
    m_ring = ComposerSlots::make(
        slots.contextRing, { store, shell, m_id, m_content }, QStringLiteral("composer.contextRing"));
    m_layout->addWidget(m_ring);
    // The clock's text changes on its own schedule; the fitting step may change with it.
    m_content->installEventFilter(this);

    // The click does not pop up the list itself. The list appears when the session state reports a
    // changed popover, the same path whatever opened it.
    connect(m_model, &QToolButton::clicked, this, [this] {
        if (m_store)
            ComposerModel(*m_store, m_id).openOptionsPopover(OptionsPopover::modelChoices, true);
    });
    connect(m_effort, &QToolButton::clicked, this, [this] {
        if (m_store)
            ComposerModel(*m_store, m_id).openOptionsPopover(OptionsPopover::effortChoices, true);
    });
    connect(m_permissionGroup, &QActionGroup::triggered, this,
        [this](QAction *action) { pickPermissionMode(action->data().toInt()); });

    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        using F = SessionState::Field;
        switch (field) {
        case F::info:
            refresh();
            break;
        case F::chat:
        case F::pendingCacheSend:
            refresh();
            break;
        case F::optionsPopover:
        case F::optionsHighlight:
            // These fields concern only the choice list, so the texts and the width fitting are
            // left alone.
            refreshPopover();
            break;
        default:
            break;
        }
    });
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::isReadOnly)
            refresh();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        // The row is as tall as its callout line.
        updateGeometry();
        refresh();
    });
    connect(&ContextBudgetSettings::notifier(), &ContextBudgetSettings::changed, this, &ComposerOptionsRow::refresh);
    refresh();
}

ComposerOptionsRow::~ComposerOptionsRow()
{
    // The list is a child of the window, not of the row, so it would outlive the row if it were
    // not deleted here.
    delete m_list;
}

// A value replaces the search for a fitting step, whatever the width; nullopt brings the search
// back.
void ComposerOptionsRow::setFixedContent(std::optional<OptionsRowContent> content)
{
    m_fixed = content;
    fit();
}

void ComposerOptionsRow::refresh()
{
    if (!m_state || !m_store)
        return;
    const std::optional<SessionInfo> &info = m_state->info();
    setVisible(info.has_value());
    if (!info)
        return;
    // An ended session or a read-only store disables the three buttons but leaves them showing
    // their values.
    const bool editable = info->status != SessionStatus::ended && !m_store->isReadOnly();

    // Permission menu.
    const PermissionMode mode = info->permissionMode;
    const std::optional<PaletteColor> tint = modeTint(mode);
    const QColor faceColor = tint ? AppPalette::color(*tint, isDark()) : secondary();
    const int iconSize = QFontMetrics(AppLook::current().font(TextStyle::callout)).height() - 2;
    m_permission->setIcon(symbolIcon(modeSymbol(mode), faceColor, iconSize));
    m_permission->setIconSize(QSize(iconSize, iconSize));
    m_permission->setEnabled(editable);
    m_permission->setAccessibleDescription(Choices::permissionModeTitle(mode));
    m_permission->setProperty("symbolName", modeSymbol(mode));
    m_permission->setProperty("semibold", mode == PermissionMode::bypassPermissions);
    hoverHelp(m_permission, ButtonHelpText::permissionMode(Choices::permissionModeTitle(mode)));
    const QList<PermissionMode> choices = Choices::permissionModeChoices(*info);
    if (choices != m_menuModes) {
        // Rebuilt only when the list changes (never while an entry is triggering).
        m_menuModes = choices;
        for (QAction *action : m_permissionGroup->actions())
            m_permissionGroup->removeAction(action);
        m_permissionMenu->clear(); // deletes the entries it owns
        for (const PermissionMode choice : choices) {
            QAction *action
                = new QAction(symbolIcon(modeSymbol(choice), AppPalette::system(SystemColor::label, isDark()), 16),
                    Choices::permissionModeTitle(choice), m_permissionMenu);
            action->setCheckable(true);
            // The mode travels as an int in the action's data; the triggered handler and the check
            // marks below cast it back.
            action->setData(int(choice));
            action->setObjectName(QStringLiteral("composer.permissionMode.") + Choices::permissionModeTitle(choice));
            m_permissionGroup->addAction(action);
            m_permissionMenu->addAction(action);
        }
    }
    // Runs on each refresh, not just after a rebuild, because a click has already checked the
    // picked entry and the mark must return to the reported mode. setChecked does not emit
    // triggered, so this does not lead back into pickPermissionMode.
    for (QAction *action : m_permissionGroup->actions())
        action->setChecked(PermissionMode(action->data().toInt()) == mode);

    // Model and effort.
    const QString modelName = Choices::modelTitle(Choices::pickerModel(info->model)).shown();
    m_model->setText(modelName);
    m_model->setEnabled(editable);
    m_model->setAccessibleDescription(modelName);
    const QString optionP = ShortcutCatalog::display(Qt::Key_P, ModOption);
    hoverHelp(m_model,
        QStringLiteral("Model: ") + modelName
            + (optionP.isEmpty() ? QString() : QStringLiteral(" (") + optionP + u')'));
    const std::optional<QString> effortText = Choices::effortText(info->effort);
    const std::optional<QString> effortTitle
        = effortText ? std::optional<QString>(Choices::effortTitle(*info->effort)) : std::nullopt;
    // A missing effort is drawn as unknown.
    m_effortBars->setEffort(info->effort.value_or(EffortLevel::unknown));
    m_effort->setEnabled(editable);
    m_effort->setAccessibleDescription(effortTitle.value_or(QString()));
    const QString optionO = ShortcutCatalog::display(Qt::Key_O, ModOption);
    hoverHelp(m_effort,
        OptionsRowTexts::effortHelp(effortTitle)
            + (optionO.isEmpty() ? QString() : QStringLiteral(" (") + optionO + u')'));

    // Agent, host, worktree.
    const MarkedText marked = MarkedText::name(info->agent.value_or(QString()));
    const QString &agent = marked.shown();
    // 160 is the item's maximum width; one line height is set aside for the icon and 5 for the
    // spacing. With a 20 px line the text gets 135 px, and with the 17 px icon and the gap the
    // item comes to 157. The full name stays available in the description and the hover help.
    m_agentText->setMarkedText(marked,
        m_agentText->fontMetrics().elidedText(agent, Qt::ElideRight, 160 - m_agentText->fontMetrics().height() - 5));
    m_agent->setAccessibleDescription(agent);
    hoverHelp(m_agent, QStringLiteral("Runs as agent ") + agent);
    const QString host = OptionsRowTexts::hostLabel(m_store->baseURL().toString());
    m_hostText->setText(host);
    m_host->setAccessibleName(QStringLiteral("Server host: ") + host);
    hoverHelp(m_host, QStringLiteral("Server host: ") + host);
    const std::optional<QString> worktree = OptionsRowTexts::worktreeName(info->cwd);
    // Outside a worktree the texts are emptied, and apply hides the item.
    m_worktreeText->setText(worktree.value_or(QString()));
    m_worktree->setAccessibleName(QStringLiteral("Git worktree: ") + worktree.value_or(QString()));
    hoverHelp(m_worktree, QStringLiteral("Git worktree: ") + worktree.value_or(QString()));

    // Session numbers: the cost, and the context size against the budget.
    const qint64 budget = budgetTokens();
    const SessionStats::StatusLineParts numbers = SessionStats::statusLineParts(*info, budget);
    m_cost->setAccessibleDescription(numbers.cost.value_or(QString()));
    m_contextText->setText(numbers.contextTokens.value_or(QString()));
    QPalette contextPalette = m_contextText->palette();
    // Without a known fraction the colour is that of an empty context.
    contextPalette.setColor(QPalette::WindowText, ContextBudget::color(numbers.budgetFraction.value_or(0), isDark()));
    m_contextText->setPalette(contextPalette);
    const QString contextHelp = info->context ? ContextBudget::helpText(*info->context, budget) : QString();
    m_contextText->setToolTip(contextHelp);
    m_contextText->setAccessibleName(contextHelp);

    // Visibility is decided here and not in apply, so no content step drops this button; its width
    // counts in every step that fit measures.
    m_compact->setVisible(CompactRules::isShown(info, *m_state));
    m_compact->refresh();
    // Fitting has to follow the texts above, since they decide the widths. The popover comes after
    // it, because its anchor depends on whether the effort button survived the fit.
    fit();
    refreshPopover();
}

// Puts one step on the widgets. An optional item needs both the step's permission and a value in
// the session, so a wide row still shows no effort, agent or worktree that the session lacks. The
// read-only mark depends on the store alone; the step can take away just its label.
void ComposerOptionsRow::apply(const OptionsRowContent &content)
{
    // The two branches differ in type, so the result is a temporary, which the const reference
    // keeps alive until the function returns.
    const std::optional<SessionInfo> &info = m_state ? m_state->info() : std::nullopt;
    if (!info)
        return;
    const bool hasEffort = Choices::effortText(info->effort).has_value();
    const bool hasAgent = info->agent && !info->agent->isEmpty();
    const bool hasWorktree = OptionsRowTexts::worktreeName(info->cwd).has_value();
    m_effort->setVisible(content.showsEffort && hasEffort);
    m_agent->setVisible(content.showsAgent && hasAgent);
    m_readOnly->setVisible(m_store && m_store->isReadOnly());
    m_readOnlyText->setVisible(content.showsLabels);
    // The divider introduces the host and the worktree, so it shows as soon as either of them
    // does.
    m_leftDivider->setVisible(content.showsHost || (content.showsWorktree && hasWorktree));
    m_host->setVisible(content.showsHost);
    m_hostText->setVisible(content.showsLabels);
    m_worktree->setVisible(content.showsWorktree && hasWorktree);
    m_worktreeText->setVisible(content.showsLabels);
    const bool showsClock = content.showsCacheClock && CacheClock::shown(*info).has_value();
    m_cacheClock->setVisible(showsClock);
    m_cacheClock->setProperty("showsReplyTime", content.showsReplyTime);
    m_clockDivider->setVisible(showsClock);
    // Cost and context: the cache writes are never shown here.
    const bool showsCost = content.showsCost && info->costUsd.has_value();
    const bool showsContext = content.showsContext && info->context.has_value();
    m_cost->setVisible(showsCost);
    m_contextText->setVisible(showsContext);
    m_numbers->setVisible(showsCost || showsContext);
    // The items' own layouts changed: their cached size hints go.
    for (QWidget *item : { m_agent, m_readOnly, m_host, m_worktree, m_numbers }) {
        item->layout()->invalidate();
        item->updateGeometry();
    }
}

// Measuring has a side effect: the step stays applied to the widgets afterwards. Hidden items take
// no room in the layout, so invalidating and activating it after apply gives a hint for exactly
// the items this step shows.
int ComposerOptionsRow::naturalWidth(const OptionsRowContent &content)
{
    apply(content);
    m_layout->invalidate();
    m_layout->activate();
    return m_layout->sizeHint().width();
}

// Takes the first step whose natural width is within the row, and the last step when none is, so
// the list has to run from the fullest content to the sparest. If three steps measured 420, 350
// and 280 px, a row of 300 would take the third and stretch the content to 300. A row of 250 would
// also take the third, leave the content at 280 and cut off the last 30 px.
void ComposerOptionsRow::fit()
{
    if (m_fitting || !m_state || !m_state->info())
        return;
    // Showing and hiding items can set off layout work that calls back into this object; the flag
    // keeps such a call from starting a nested fit.
    m_fitting = true;
    const QList<OptionsRowContent> &steps = OptionsRowContent::steps();
    OptionsRowContent chosen = m_fixed.value_or(steps.last());
    if (!m_fixed) {
        for (const OptionsRowContent &step : steps) {
            if (naturalWidth(step) <= width()) {
                chosen = step;
                break;
            }
        }
    }
    // Needed even after the loop: fixed content skipped it and has been neither applied nor
    // measured yet.
    const int natural = naturalWidth(chosen);
    m_shown = chosen;
    // Remembered so that eventFilter can tell a changed clock from the layout requests that
    // fitting itself causes.
    m_fittedClockHint = m_cacheClock->sizeHint();
    // At least its natural width from the leading edge; the row clips the rest.
    m_content->setGeometry(0, 0, std::max(natural, width()), height());
    m_fitting = false;
}

void ComposerOptionsRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

bool ComposerOptionsRow::eventFilter(QObject *watched, QEvent *event)
{
    // Layout requests posted during a fit arrive after m_fitting is false again. Comparing the
    // clock's hint with the fitted one stops them from starting fit after fit without end.
    if (watched == m_content && event->type() == QEvent::LayoutRequest && !m_fitting
        && m_cacheClock->sizeHint() != m_fittedClockHint)
        fit();
    return QWidget::eventFilter(watched, event);
}

qint64 ComposerOptionsRow::budgetTokens()
{
    // Read afresh on each call, so the refresh connected to ContextBudgetSettings::changed picks
    // up a new budget.
    return ContextBudget::budgetTokens(AppPreferences::shared()->defaults());
}

QSize ComposerOptionsRow::sizeHint() const
{
    // The height is the callout line plus 4, at least 18: a 13 px line gives 18 and a 16 px line
    // gives 20. The 200 is only nominal, as the horizontal policy ignores it.
    return QSize(200, std::max(18, QFontMetrics(AppLook::current().font(TextStyle::callout)).height() + 4));
}

QSize ComposerOptionsRow::minimumSizeHint() const
{
    // A zero width lets the row shrink below its content, which fit then reduces or the row clips.
    return QSize(0, sizeHint().height());
}

void ComposerOptionsRow::pickPermissionMode(int raw)
{
    if (!m_state || !m_store || !m_shell)
        return;
    const std::optional<SessionInfo> &info = m_state->info();
    if (!info)
        return;
    const auto mode = PermissionMode(raw);
    if (mode == info->permissionMode) {
        // Nothing to send, but the refresh puts the check mark and the face back in line with the
        // session.
        refresh();
        return;
    }
    // This mode is not sent from here. The shell receives the session as a candidate, and the
    // permission mode stays as it was until something else changes it.
    if (mode == PermissionMode::bypassPermissions)
        m_shell->setBypassCandidate(*info);
    else
        m_store->setPermissionMode(m_id, mode);
    // The menu shows the reported mode until the server reports a new one.
    refresh();
}

// Brings the choice list in line with the session state and can run at any time: it hides the
// list, opens it, moves it to another anchor or just repaints it. The session state decides what
// is open; m_listShows records only which popover the list was last shown for.
void ComposerOptionsRow::refreshPopover()
{
    if (!m_state || !m_store)
        return;
    const std::optional<OptionsPopover> open = m_state->optionsPopover();
    const std::optional<SessionInfo> &info = m_state->info();
    if (!open || !info || !isVisible()) {
        if (m_list && m_list->isVisible()) {
            // Reset before hiding: should the hide raise dismissed, the handler finds no value and
            // leaves the session's popover state alone.
            m_listShows.reset();
            m_list->hide();
        }
        return;
    }
    if (!m_list) {
        // Created on first need and parented to the window, so the row's narrow bounds do not clip
        // it.
        m_list = new OptionsChoiceList(window());
        m_list->setObjectName(QStringLiteral("composer.optionsList"));
        connect(m_list, &OptionsChoiceList::dismissed, this, [this] {
            // A click outside: closed without asking for the editor's focus.
            if (m_state && m_listShows && m_state->optionsPopover()
                && int(*m_state->optionsPopover()) == *m_listShows) {
                // Cleared before the state is changed, because those setters can signal a change
                // that runs refreshPopover at once.
                m_listShows.reset();
                m_state->setOptionsPopover(std::nullopt);
                m_state->setOptionsHighlight(std::nullopt);
            }
        });
    }
    // The callbacks below hold guarded pointers and a copy of the id instead of this, so each can
    // check that the session or the store still exists when the list calls it.
    QPointer<SessionState> state = m_state;
    QPointer<AppStore> store = m_store;
    const QString id = m_id;
    OptionsChoiceList::Inputs inputs;
    inputs.highlight = [state] { return state ? state->optionsHighlight() : std::nullopt; };
    inputs.setHighlight = [state](std::optional<qint64> row) {
        if (state)
            state->setOptionsHighlight(row);
    };
    inputs.close = [store, id] {
        if (store)
            ComposerModel(*store, id).closeOptionsPopover(true);
    };
    QWidget *anchor = nullptr;
    if (*open == OptionsPopover::modelChoices) {
        const QString current = Choices::pickerModel(info->model);
        const QStringList choices = Choices::modelChoices(current);
        for (const QString &choice : choices)
            inputs.titles.append(Choices::modelTitle(choice).shown());
        inputs.selected = choices.indexOf(current);
        // The list of choices is captured by value, so a row number refers to the titles that were
        // shown with it, even if the session's model has changed since.
        inputs.choose = [store, id, choices](qint64 row) {
            if (!store)
                return;
            const ComposerModel composer(*store, id);
            composer.requestModelEffortChange(ModelEffortChange { choices.at(row) });
            composer.closeOptionsPopover(true);
        };
        anchor = m_model;
    } else {
        const QList<EffortLevel> &levels = Choices::effortChoices();
        for (const EffortLevel level : levels)
            inputs.titles.append(Choices::effortTitle(level));
        // For a missing or unknown effort the selection keeps its default, since there is no level
        // to look up.
        if (info->effort && *info->effort != EffortLevel::unknown)
            inputs.selected = levels.indexOf(*info->effort);
        inputs.choose = [store, id](qint64 row) {
            if (!store)
                return;
            const ComposerModel composer(*store, id);
            composer.requestModelEffortChange(ModelEffortChange { Choices::effortChoices().at(row) });
            composer.closeOptionsPopover(true);
        };
        // The effort button may be hidden, by a narrow step or because the session has no effort
        // text, while its popover is asked for. The model button then serves as the anchor.
        anchor = m_effort->isVisible() ? static_cast<QWidget *>(m_effort) : m_model;
    }
    m_list->setInputs(std::move(inputs));
    // Pops up only when the list is hidden or switches between models and efforts, which also
    // moves it to the other anchor. A mere highlight change falls through to a repaint, so the
    // list does not reopen at every arrow key.
    if (!m_list->isVisible() || m_listShows != int(*open)) {
        m_listShows = int(*open);
        m_list->popUp(anchor);
    } else {
        m_list->update();
    }
}

} // namespace halvery
