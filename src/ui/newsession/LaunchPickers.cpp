/*
 * Lays out four labelled option rows and fills their menus from the window's shell state and the
 * folder's models. The widget keeps no choice of its own: a menu entry writes to the shell state,
 * whose change signal leads back to refresh(), and that rebuilds the titles, menus, note and
 * caption. A change in the folder's defaults or agents takes the same way, so a value loaded late
 * still reaches the buttons.
 */
#include "ui/newsession/LaunchPickers.h"

#include "store/app/AppStore.h"
#include "store/composer/ModelEffortChoices.h"
#include "store/newsession/FolderAgentsModel.h"
#include "store/newsession/FolderDefaultsModel.h"
#include "store/newsession/LaunchChoices.h"
#include "store/shell/ShellState.h"
#include "ui/kit/LaunchOptionRow.h"
#include "ui/newsession/AgentPicker.h"
#include "ui/newsession/LaunchPickerButton.h"
#include "ui/servers/FormText.h"
#include "ui/shell/ColumnFrameReporter.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// The id ends up in the object names of both the button and its menu, and the button's name is
// also the one its frame is reported under. QToolButton::setMenu takes no ownership, so the menu
// is made a child of the button.
LaunchPickerButton *menuButton(const QString &id, const QString &title, QWidget *parent)
{
    auto *button = new LaunchPickerButton(parent);
    button->setObjectName(QStringLiteral("newSessionPicker.") + id);
    button->setAccessibleName(title);
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("newSessionMenu.") + id);
    menu->setTitle(title);
    button->setMenu(menu);
    return button;
}

// Fills the menu: the folder-default entry, then the choices; the current
// one checked.
template <typename T>
void fillMenu(QMenu *menu, const QString &defaultText, const QList<T> &values, const std::optional<T> &current,
    const std::function<QString(const T &)> &text, const std::function<void(const std::optional<T> &)> &choose)
{
    // Refilled from scratch on each refresh: the old entries go first, or the lists would pile up.
    menu->clear();
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    QAction *first = menu->addAction(defaultText);
    first->setCheckable(true);
    // No current value means the folder default, so this entry carries the check mark then.
    first->setChecked(!current);
    group->addAction(first);
    // choose is captured by copy, as the reference passed in is gone by the time an entry is
    // picked. triggered comes from a user's pick and not from setChecked, so filling the menu
    // writes nothing back.
    QObject::connect(first, &QAction::triggered, menu, [choose] { choose(std::nullopt); });
    for (const T &value : values) {
        QAction *action = menu->addAction(text(value));
        action->setCheckable(true);
        // An empty optional equals no value. A current value missing from the list would leave no
        // entry checked; modelChoices() prevents that for models.
        action->setChecked(current == value);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, menu, [choose, value] { choose(value); });
    }
}

QString effortDisplay(EffortLevel effort)
{
    return ModelEffortChoices::effortTitle(effort);
}

} // namespace

// The shell and the models are held by reference and have to outlive this widget's use of them.
// store is copied, not moved, because the agent picker below takes it too.
LaunchPickers::LaunchPickers(ShellState &shell, FolderDefaultsModel &defaults, FolderAgentsModel &agents,
    AgentPickerModel &picker, std::function<AppStore *()> store, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_defaults(defaults)
    , m_agents(agents)
    , m_store(store)
{
    setObjectName(QStringLiteral("newSessionLaunchPickers"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(LaunchOptionRow::kRowSpacing);

    auto *modelRow = new LaunchOptionRow(QStringLiteral("Model"), QStringLiteral("model"), this);
    m_model = menuButton(QStringLiteral("model"), QStringLiteral("Model"), modelRow);
    modelRow->addContent(m_model);
    layout->addWidget(modelRow);

    auto *effortRow = new LaunchOptionRow(QStringLiteral("Effort"), QStringLiteral("effort"), this);
    m_effort = menuButton(QStringLiteral("effort"), QStringLiteral("Effort"), effortRow);
    effortRow->addContent(m_effort);
    layout->addWidget(effortRow);

    auto *permissionRow
        = new LaunchOptionRow(QStringLiteral("Permission mode"), QStringLiteral("permissionMode"), this);
    m_permission = menuButton(QStringLiteral("permissionMode"), QStringLiteral("Permission mode"), permissionRow);
    permissionRow->addContent(m_permission);
    // Shown or hidden by fillPermissionMenu(), which the refresh() at the end of the constructor
    // runs for the first time.
    m_bypassNote
        = formCaption(QStringLiteral("Bypass runs every tool without asking; the app shows no permission prompts"),
            TextTone::secondary, permissionRow);
    m_bypassNote->setObjectName(QStringLiteral("newSessionBypassNote"));
    permissionRow->addContent(m_bypassNote);
    layout->addWidget(permissionRow);

    auto *agentRow = new LaunchOptionRow(QStringLiteral("Agent"), QStringLiteral("agent"), this);
    m_agent = new AgentPicker(agents, picker, shell, store, agentRow);
    agentRow->addContent(m_agent);
    m_agentCaption = formCaption(QString(), TextTone::secondary, agentRow);
    m_agentCaption->setObjectName(QStringLiteral("newSessionAgentCaption"));
    // A description with a word longer than the column wraps within it,
    // the word cut at the column's edge, rather than widening the column.
    m_agentCaption->setSizePolicy(QSizePolicy::Ignored, m_agentCaption->sizePolicy().verticalPolicy());
    agentRow->addContent(m_agentCaption);
    layout->addWidget(agentRow);
    // Each row's label and its button report their frames under their names.
    for (LaunchOptionRow *row : { modelRow, effortRow, permissionRow, agentRow })
        new ColumnFrameReporter(row->label(), &m_shell, row->label()->objectName());
    for (QWidget *button : std::initializer_list<QWidget *> { m_model, m_effort, m_permission, m_agent->button() })
        new ColumnFrameReporter(button, &m_shell, button->objectName());

    // The shell state has other fields too; filtering keeps their changes from rebuilding the
    // menus. The folder is in the list although the widget does not read it here.
    connect(&m_shell, &ShellState::changed, this, [this](ShellState::Field field) {
        switch (field) {
        case ShellState::Field::newSessionModel:
        case ShellState::Field::newSessionEffort:
        case ShellState::Field::newSessionPermissionMode:
        case ShellState::Field::newSessionAgent:
        case ShellState::Field::newSessionFolder:
            refresh();
            break;
        default:
            break;
        }
    });
    connect(&m_defaults, &FolderDefaultsModel::changed, this, &LaunchPickers::refresh);
    connect(&m_agents, &FolderAgentsModel::changed, this, &LaunchPickers::refresh);
    // The signals report later changes, so the first fill has to be made by hand.
    refresh();
}

// Reads the models of the server's sessions, whatever their folder, and lets the defaults model
// work out the name with them. An unset store function and one that returns null both give an
// empty list.
std::optional<QString> LaunchPickers::folderDefaultModel() const
{
    QStringList sessionModels;
    if (AppStore *store = m_store ? m_store() : nullptr) {
        for (const SessionInfo &session : store->sessions())
            sessionModels.append(session.model);
    }
    return m_defaults.defaultModel(sessionModels);
}

// A chosen model outside the known list goes to the front, so that the menu can show it checked.
// With A and B known, choosing C gives C, A, B, while choosing B leaves A, B. The comparison is on
// the exact string.
QStringList LaunchPickers::modelChoices() const
{
    QStringList list = LaunchChoices::knownModels();
    const std::optional<QString> &chosen = m_shell.newSessionModel();
    if (chosen && !list.contains(*chosen))
        list.prepend(*chosen);
    return list;
}

void LaunchPickers::fillModelMenu()
{
    // Used twice: as the button's title while nothing is chosen, and as the menu's first entry in
    // either case.
    const LaunchPickerTitle defaultTitle = folderDefaultText(folderDefaultModel());
    const std::optional<QString> &chosen = m_shell.newSessionModel();
    m_model->setTitle(
        chosen ? LaunchPickerTitle { MarkedText::name(LaunchChoices::modelText(*chosen)), {} } : defaultTitle);
    // The entries' callbacks live as long as the menu does and may outlast the shell state; the
    // QPointer then reads null and the pick does nothing. The callback writes the raw model
    // string, not the marked text that the entry displays.
    QPointer<ShellState> shell(&m_shell);
    fillMenu<QString>(
        m_model->menu(), defaultTitle.plain(), modelChoices(), chosen,
        [](const QString &model) { return MarkedText::name(LaunchChoices::modelText(model)).shown(); },
        [shell](const std::optional<QString> &model) {
            if (shell)
                shell->setNewSessionModel(model);
        });
}

void LaunchPickers::fillEffortMenu()
{
    // The level is turned into its title before folderDefaultText, which takes text. A folder
    // without a default effort gives "Folder default".
    const std::optional<EffortLevel> folderEffort = m_defaults.defaultEffort();
    const LaunchPickerTitle defaultTitle
        = folderDefaultText(folderEffort ? std::optional<QString>(effortDisplay(*folderEffort)) : std::nullopt);
    const std::optional<EffortLevel> &chosen = m_shell.newSessionEffort();
    m_effort->setTitle(chosen ? LaunchPickerTitle { MarkedText::name(effortDisplay(*chosen)), {} } : defaultTitle);
    QPointer<ShellState> shell(&m_shell);
    fillMenu<EffortLevel>(
        m_effort->menu(), defaultTitle.plain(), ModelEffortChoices::effortChoices(), chosen,
        [](const EffortLevel &effort) { return effortDisplay(effort); },
        [shell](const std::optional<EffortLevel> &effort) {
            if (shell)
                shell->setNewSessionEffort(effort);
        });
}

void LaunchPickers::fillPermissionMenu()
{
    const std::optional<PermissionMode> folderMode = m_defaults.defaultPermissionMode();
    // Same pattern as the effort: a label L becomes "L default", no mode becomes "Folder default".
    const LaunchPickerTitle defaultTitle = folderDefaultText(
        folderMode ? std::optional<QString>(LaunchChoices::permissionLabel(*folderMode)) : std::nullopt);
    const std::optional<PermissionMode> &chosen = m_shell.newSessionPermissionMode();
    m_permission->setTitle(
        chosen ? LaunchPickerTitle { MarkedText::name(LaunchChoices::permissionLabel(*chosen)), {} } : defaultTitle);
    QPointer<ShellState> shell(&m_shell);
    fillMenu<PermissionMode>(
        m_permission->menu(), defaultTitle.plain(), LaunchChoices::permissionModes(), chosen,
        [](const PermissionMode &mode) { return LaunchChoices::permissionLabel(mode); },
        [shell](const std::optional<PermissionMode> &mode) {
            if (shell)
                shell->setNewSessionPermissionMode(mode);
        });
    // Follows the explicit choice alone. With nothing chosen the optional is empty and the note is
    // hidden, whatever the folder's default mode is.
    m_bypassNote->setVisible(chosen == PermissionMode::bypassPermissions);
}

// Rebuilds everything, whichever value changed. That stays cheap for the buttons, as setTitle
// returns early on an equal title.
void LaunchPickers::refresh()
{
    fillModelMenu();
    fillEffortMenu();
    fillPermissionMenu();
    const std::optional<MarkedText> caption = m_agents.caption(m_shell.newSessionAgent());
    // Without a caption the text is emptied as well as hidden, so no earlier agent's description
    // lingers.
    m_agentCaption->setText(caption.value_or(MarkedText()).shown());
    m_agentCaption->setVisible(caption.has_value());
    // Room for three lines and 2 more: a line spacing of 16 gives 50. Measured at each refresh
    // from the font the label has then.
    m_agentCaption->setMaximumHeight(QFontMetrics(m_agentCaption->font()).lineSpacing() * 3 + 2);
}

} // namespace halvery
