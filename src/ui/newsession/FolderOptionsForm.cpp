/*
 * Builds and runs a widget that loads one folder's launch options from the server, lets the user
 * edit them and saves them back as a whole. The optional model decides what is visible: no model
 * and no error shows the spinner, no model with an error shows the retry row, and a model shows
 * the controls. Edits go from a control through edit() into the model, and refresh() then writes
 * the model back into the controls, so the model stays the one source of what is shown. load() and
 * save() are coroutines that outlast the call starting them, so both check after waiting that the
 * widget still exists. build() has to run before the first refresh(), which uses the child widgets
 * without null checks.
 */
#include "ui/newsession/FolderOptionsForm.h"

#include "net/ServerError.h"
#include "net/api/WorkspaceAPI.h"
#include "store/app/AppStore.h"
#include "store/composer/ModelEffortChoices.h"
#include "store/newsession/LaunchChoices.h"
#include "ui/kit/LaunchOptionRow.h"
#include "ui/kit/MarkedTextLabel.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/RetryErrorRow.h"
#include "ui/kit/SettingsSaveStatusLine.h"
#include "ui/servers/FormText.h"
#include "ui/sheets/SheetParts.h"
#include "ui/theme/AppLook.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// Shown under the permission picker in the plain layout and as the footer of the pickers' section
// in the sectioned one.
const QString kBypassNote
    = QStringLiteral("Bypass runs every tool without asking; the app shows no permission prompts");
const QString kBoardNote = QStringLiteral("Off: sessions here start without the board; replies come in the chat.");
const QString kReadOnlyNote = QStringLiteral("Edit these in folder-options.json in the server's state folder");

QCheckBox *toggle(const QString &title, const QString &name, QWidget *parent)
{
    auto *box = new QCheckBox(title, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// Starts no request: the first load waits for showEvent() or a direct call to load(). The refresh
// at the end puts the new widget into its loading state. Without a store there is no read-only
// signal to follow, and isReadOnly() stays false.
FolderOptionsForm::FolderOptionsForm(std::shared_ptr<WorkspaceAPI> workspace, QString path, bool usesFormSections,
    QPointer<AppStore> store, QWidget *parent)
    : QWidget(parent)
    , m_workspace(std::move(workspace))
    , m_path(std::move(path))
    , m_usesFormSections(usesFormSections)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("folderOptionsForm"));
    build();
    if (m_store) {
        connect(m_store, &AppStore::changed, this, [this](AppStore::Field field) {
            if (field == AppStore::Field::isReadOnly)
                refresh();
        });
    }
    refresh();
}

// Position in this list equals position in the picker, with nullopt ("Default") at 0. A model the
// server sent that is not among the known ones is put before them, so it can still be shown and
// selected: known A and B with X loaded give Default, X, A, B. The list follows the current model,
// so X drops out once another entry is chosen.
QList<std::optional<QString>> FolderOptionsForm::modelEntries() const
{
    QList<std::optional<QString>> list { std::nullopt };
    QStringList models = FolderOptionsModel::knownModels();
    if (m_model && m_model->model && !models.contains(*m_model->model))
        models.prepend(*m_model->model);
    for (const QString &model : models)
        list.append(model);
    return list;
}

// Index 0 is nullopt, so a launch mode at position n of permissionModes() is at n + 1 here and in
// the picker.
QList<std::optional<PermissionMode>> FolderOptionsForm::permissionEntries()
{
    QList<std::optional<PermissionMode>> list { std::nullopt };
    for (const PermissionMode mode : LaunchChoices::permissionModes())
        list.append(mode);
    return list;
}

QList<std::optional<EffortLevel>> FolderOptionsForm::effortEntries()
{
    QList<std::optional<EffortLevel>> list { std::nullopt };
    for (const EffortLevel effort : ModelEffortChoices::effortChoices())
        list.append(effort);
    return list;
}

// Returns the box and hands back, through the reference, the inner layout that refresh() later
// fills with one line per value. The title and note are added just for the plain layout, because
// section() supplies both in the sectioned one.
QWidget *FolderOptionsForm::readOnlyList(const QString &title, QVBoxLayout *&values)
{
    auto *box = new QWidget(m_form);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!m_usesFormSections)
        column->addWidget(new QLabel(title, box));
    values = new QVBoxLayout;
    values->setContentsMargins(0, 0, 0, 0);
    values->setSpacing(2);
    column->addLayout(values);
    if (!m_usesFormSections) {
        QLabel *note = formCaption(kReadOnlyNote, TextTone::secondary, box);
        note->setFont(appFont(TextStyle::caption2));
        column->addWidget(note);
    }
    return box;
}

// Adding the content to the group's layout also makes the group its parent, so hiding the group
// hides header, content and footer together. An empty footer adds no label.
QWidget *FolderOptionsForm::section(const QString &header, QWidget *content, const QString &footer)
{
    auto *group = new QGroupBox(header, m_form);
    auto *column = new QVBoxLayout(group);
    column->setSpacing(6);
    column->addWidget(content);
    if (!footer.isEmpty())
        column->addWidget(formCaption(footer, TextTone::secondary, group));
    return group;
}

// Creates the widgets once; later changes go through refresh(). The control blocks are made the
// same way for both layouts, then either wrapped in sections or added directly.
void FolderOptionsForm::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_loading = new QWidget(this);
    auto *loading = new QHBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->addWidget(new SheetSpinner(16, m_loading));
    loading->addStretch();
    layout->addWidget(m_loading);

    m_retry = new RetryErrorRow(QString(), this);
    m_retry->setObjectName(QStringLiteral("folderOptions.retry"));
    // The returned task can be dropped: a QCoro task starts at once and keeps running without its
    // handle.
    connect(m_retry, &RetryErrorRow::retry, this, [this] { load(); });
    layout->addWidget(m_retry);

    m_form = new QWidget(this);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    layout->addWidget(m_form);

    // The pickers.
    m_modelPicker = new QComboBox(m_form);
    m_modelPicker->setObjectName(QStringLiteral("folderOptions.model"));
    m_modelPicker->setAccessibleName(QStringLiteral("Model"));
    m_permissionPicker = new QComboBox(m_form);
    m_permissionPicker->setObjectName(QStringLiteral("folderOptions.permissionMode"));
    m_permissionPicker->setAccessibleName(QStringLiteral("Permission mode"));
    m_effortPicker = new QComboBox(m_form);
    m_effortPicker->setObjectName(QStringLiteral("folderOptions.effort"));
    m_effortPicker->setAccessibleName(QStringLiteral("Effort"));
    auto *pickers = new QWidget(m_form);
    auto *pickerRows = new QVBoxLayout(pickers);
    pickerRows->setContentsMargins(0, 0, 0, 0);
    pickerRows->setSpacing(LaunchOptionRow::kRowSpacing);
    auto *modelRow = new LaunchOptionRow(QStringLiteral("Model"), QString(), pickers);
    modelRow->addContent(m_modelPicker);
    pickerRows->addWidget(modelRow);
    auto *permissionRow = new LaunchOptionRow(QStringLiteral("Permission mode"), QString(), pickers);
    permissionRow->addContent(m_permissionPicker);
    if (!m_usesFormSections)
        permissionRow->addContent(formCaption(kBypassNote, TextTone::secondary, permissionRow));
    pickerRows->addWidget(permissionRow);
    auto *effortRow = new LaunchOptionRow(QStringLiteral("Effort"), QString(), pickers);
    effortRow->addContent(m_effortPicker);
    pickerRows->addWidget(effortRow);

    // Settings files.
    auto *sources = new QWidget(m_form);
    auto *sourceColumn = new QVBoxLayout(sources);
    sourceColumn->setContentsMargins(0, 0, 0, 0);
    sourceColumn->setSpacing(4);
    if (!m_usesFormSections)
        sourceColumn->addWidget(new QLabel(QStringLiteral("Settings files to load"), sources));
    m_user = toggle(QStringLiteral("User"), QStringLiteral("folderOptions.user"), sources);
    m_project = toggle(QStringLiteral("Project"), QStringLiteral("folderOptions.project"), sources);
    m_local = toggle(QStringLiteral("Local"), QStringLiteral("folderOptions.local"), sources);
    sourceColumn->addWidget(m_user);
    sourceColumn->addWidget(m_project);
    sourceColumn->addWidget(m_local);

    // Board.
    auto *board = new QWidget(m_form);
    auto *boardColumn = new QVBoxLayout(board);
    boardColumn->setContentsMargins(0, 0, 0, 0);
    boardColumn->setSpacing(2);
    m_board = toggle(QStringLiteral("Board"), QStringLiteral("folderOptions.board"), board);
    boardColumn->addWidget(m_board);
    if (!m_usesFormSections)
        boardColumn->addWidget(formCaption(kBoardNote, TextTone::secondary, board));

    m_mcpStrict = toggle(
        QStringLiteral("Only use the MCP servers listed here"), QStringLiteral("folderOptions.mcpStrict"), m_form);
    m_mcpConfigs = readOnlyList(QStringLiteral("MCP config files"), m_mcpConfigValues);
    m_rawArgs = readOnlyList(QStringLiteral("Raw arguments"), m_rawArgValues);

    m_save = new QPushButton(QStringLiteral("Save"), m_form);
    m_save->setObjectName(QStringLiteral("folderOptions.save"));
    // Inside a dialog an auto-default button can be triggered by Enter pressed in another control;
    // this keeps Enter from saving.
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_status = new SettingsSaveStatusLine(m_form);
    m_status->setObjectName(QStringLiteral("folderOptions.status"));
    auto *saveRow = new QHBoxLayout;
    saveRow->setSpacing(8);
    if (m_usesFormSections) {
        saveRow->addStretch();
        saveRow->addWidget(m_status);
        saveRow->addWidget(m_save);
    } else {
        saveRow->addWidget(m_save);
        saveRow->addWidget(m_status, 1);
    }

    if (m_usesFormSections) {
        form->addWidget(section(QString(), pickers, kBypassNote));
        form->addWidget(section(QStringLiteral("Settings files to load"), sources, QString()));
        form->addWidget(section(QString(), board, kBoardNote));
        form->addWidget(section(QString(), m_mcpStrict, QString()));
        // The member now points at the section instead of the inner box, so refresh() hides the
        // title and note too when the list is empty. The values layout still belongs to the inner
        // box.
        m_mcpConfigs = section(QStringLiteral("MCP config files"), m_mcpConfigs, kReadOnlyNote);
        m_rawArgs = section(QStringLiteral("Raw arguments"), m_rawArgs, kReadOnlyNote);
    } else {
        form->addWidget(pickers);
        form->addWidget(sources);
        form->addWidget(board);
        form->addWidget(m_mcpStrict);
    }
    m_mcpConfigs->setObjectName(QStringLiteral("folderOptions.mcpConfigs"));
    m_rawArgs->setObjectName(QStringLiteral("folderOptions.rawArgs"));
    form->addWidget(m_mcpConfigs);
    form->addWidget(m_rawArgs);
    // Sectioned, the button row stays while loading (Save disabled then).
    if (m_usesFormSections) {
        layout->addStretch();
        // Adding the row to the outer layout moves the button and status line from m_form to this
        // widget, which is why they stay visible while m_form is hidden. In the plain layout they
        // remain inside m_form and hide with it.
        layout->addLayout(saveRow);
    } else
        form->addLayout(saveRow);

    // Every control writes one property of the loaded model.
    connect(m_modelPicker, &QComboBox::activated, this, [this](int index) {
        // The list is built again from the same function that filled the picker, and the model has
        // not changed since, so the index names the same entry. activated fires on a user's choice
        // and not on setCurrentIndex(), so the pickers need no m_refreshing check. The value is
        // copied before edit() refills the picker.
        const QList<std::optional<QString>> entries = modelEntries();
        if (index >= 0 && index < entries.size())
            edit([value = entries[index]](FolderOptionsModel &m) { m.model = value; });
    });
    connect(m_permissionPicker, &QComboBox::activated, this, [this](int index) {
        const QList<std::optional<PermissionMode>> entries = permissionEntries();
        if (index >= 0 && index < entries.size())
            edit([value = entries[index]](FolderOptionsModel &m) { m.permissionMode = value; });
    });
    connect(m_effortPicker, &QComboBox::activated, this, [this](int index) {
        const QList<std::optional<EffortLevel>> entries = effortEntries();
        if (index >= 0 && index < entries.size())
            edit([value = entries[index]](FolderOptionsModel &m) { m.effort = value; });
    });
    const auto bindToggle = [this](QCheckBox *box, bool FolderOptionsModel::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            // toggled also fires when refresh() calls setChecked(). Without this check that would
            // go back into edit() and start a nested refresh.
            if (!m_refreshing)
                edit([field, on](FolderOptionsModel &m) { m.*field = on; });
        });
    };
    bindToggle(m_user, &FolderOptionsModel::isUserSourceOn);
    bindToggle(m_project, &FolderOptionsModel::isProjectSourceOn);
    bindToggle(m_local, &FolderOptionsModel::isLocalSourceOn);
    bindToggle(m_board, &FolderOptionsModel::isBoardOn);
    bindToggle(m_mcpStrict, &FolderOptionsModel::isMCPStrict);
}

// Loads on the first show only. Hiding and showing again keeps the model with its unsaved edits.
void FolderOptionsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        load();
    }
}

void FolderOptionsForm::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    // Makes the outcome of a load still running for the old folder stale.
    ++m_generation;
    // Before the first load only the path is stored; showEvent() then loads the newest one.
    if (m_loadedOnce)
        load();
}

bool FolderOptionsForm::isReadOnly() const
{
    // A store that was never given, or has since been destroyed, counts as not read-only.
    return m_store && m_store->isReadOnly();
}

// The refresh after the change brings the controls in line with the model. Nothing is sent to the
// server until save().
void FolderOptionsForm::edit(const std::function<void(FolderOptionsModel &)> &change)
{
    if (!m_model)
        return;
    change(*m_model);
    refresh();
}

QCoro::Task<void> FolderOptionsForm::load()
{
    // Also set here so that a direct call before the first show is not followed by a second load
    // from showEvent().
    m_loadedOnce = true;
    // Each load takes its own number. If folder A loads as 1, setPath() raises the counter to 2
    // and the load for B takes 3; A's reply then finds 1 against 3 and is dropped.
    const quint64 generation = ++m_generation;
    // Clearing the model discards unsaved edits, and clearing the error as well is what brings the
    // spinner back.
    m_model.reset();
    m_serverDefaults.reset();
    m_statusMessage.reset();
    m_errorMessage.reset();
    refresh();
    // The widget may be destroyed while the call is pending, so members are read again only after
    // this pointer is checked. The shared pointer copy keeps the API object alive for the call.
    QPointer<FolderOptionsForm> self(this);
    const std::shared_ptr<WorkspaceAPI> workspace = m_workspace;
    const QString path = m_path;
    std::optional<FolderLaunchInfo> info;
    std::exception_ptr failure;
    try {
        QCoro::Task<FolderLaunchInfo> call = workspace->folderLaunchInfo(path);
        info = co_await std::move(call);
    } catch (...) {
        // Held rather than handled here, so the check for a stale load comes before either outcome
        // is used.
        failure = std::current_exception();
    }
    // A load for a folder the form has left shows nothing of its outcome.
    if (!self || generation != m_generation)
        co_return;
    if (info) {
        m_model = FolderOptionsModel(info->options);
        m_serverDefaults = info->serverDefaults;
    } else {
        m_errorMessage = userFacingMessage(failure);
    }
    refresh();
}

QCoro::Task<void> FolderOptionsForm::save()
{
    // The button is disabled in these cases too, but save() can also be called directly.
    if (!m_model || m_isSaving || isReadOnly())
        co_return;
    // A snapshot: edits made while the call runs change the model but not what is sent or what
    // saved() reports.
    const FolderOptions options = m_model->makeOptions();
    m_isSaving = true;
    m_statusMessage.reset();
    m_errorMessage.reset();
    refresh();
    QPointer<FolderOptionsForm> self(this);
    const std::shared_ptr<WorkspaceAPI> workspace = m_workspace;
    const QString path = m_path;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> call = workspace->saveFolderOptions(path, options);
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_errorMessage = userFacingMessage(failure);
    } else {
        m_statusMessage = QStringLiteral("Saved");
        Q_EMIT saved(options);
    }
    // A slot connected to saved() may have deleted the widget, so it is checked a second time
    // before members are touched.
    if (!self)
        co_return;
    m_isSaving = false;
    refresh();
}

// Clears and refills all three pickers, since the model list and the default permission label
// depend on what was loaded. Item order must match the entry functions, because indexes are
// translated both ways.
void FolderOptionsForm::fillPickers()
{
    m_modelPicker->clear();
    for (const std::optional<QString> &model : modelEntries())
        m_modelPicker->addItem(model.value_or(QStringLiteral("Default")));
    m_permissionPicker->clear();
    // Stays nullopt until a load has brought the server's defaults, so the label is made without a
    // known mode.
    const std::optional<PermissionMode> serverMode
        = m_serverDefaults ? std::optional<PermissionMode>(m_serverDefaults->permissionMode) : std::nullopt;
    for (const std::optional<PermissionMode> &mode : permissionEntries()) {
        m_permissionPicker->addItem(
            mode ? LaunchChoices::permissionLabel(*mode) : LaunchChoices::defaultPermissionLabel(serverMode));
    }
    m_effortPicker->clear();
    // The dereference relies on effortText() having a text for every level that effortChoices()
    // lists.
    for (const std::optional<EffortLevel> &effort : effortEntries())
        m_effortPicker->addItem(effort ? *ModelEffortChoices::effortText(*effort) : QStringLiteral("Default"));
    if (!m_model)
        return;
    // With Default, X, A, B and X loaded this selects 1; a model left unset matches nullopt at 0.
    // A value missing from its list would give -1, which leaves the picker with nothing selected.
    m_modelPicker->setCurrentIndex(int(modelEntries().indexOf(m_model->model)));
    m_permissionPicker->setCurrentIndex(int(permissionEntries().indexOf(m_model->permissionMode)));
    m_effortPicker->setCurrentIndex(int(effortEntries().indexOf(m_model->effort)));
}

// Safe to call in any state and repeated after every change; it derives the whole display from the
// members. The flag covers the full run so that the setChecked() calls below are not taken for
// user edits.
void FolderOptionsForm::refresh()
{
    m_refreshing = true;
    m_loading->setVisible(!m_model && !m_errorMessage);
    m_retry->setVisible(!m_model && m_errorMessage);
    if (!m_model && m_errorMessage)
        m_retry->setMessage(*m_errorMessage);
    m_form->setVisible(m_model.has_value());
    fillPickers();
    if (m_model) {
        m_user->setChecked(m_model->isUserSourceOn);
        m_project->setChecked(m_model->isProjectSourceOn);
        m_local->setChecked(m_model->isLocalSourceOn);
        m_board->setChecked(m_model->isBoardOn);
        m_mcpStrict->setChecked(m_model->isMCPStrict);
        const auto fillList = [this](QWidget *box, QVBoxLayout *values, const std::optional<QStringList> &list) {
            // Deleting a layout item does not delete its widget, so both go. The lines are rebuilt
            // on each refresh and would otherwise pile up.
            while (QLayoutItem *item = values->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            // A list that is absent and one that is empty both hide the box.
            box->setVisible(list && !list->isEmpty());
            if (!list)
                return;
            // The server's paths and arguments, marked, each on one line cut
            // in its middle to the column's width.
            for (const QString &value : *list) {
                auto *line = new MarkedTextLabel(box);
                selectableByPointer(line);
                line->setFont(appFont(TextStyle::caption, std::nullopt, FontDesign::monospaced));
                line->setElideMode(Qt::ElideMiddle);
                line->setMarkedText(MarkedText::name(value));
                setTone(line, TextTone::secondary);
                // With the line as context, the connection ends when the next refresh deletes it.
                connect(&LookNotifier::instance(), &LookNotifier::changed, line,
                    [line] { setTone(line, TextTone::secondary); });
                values->addWidget(line);
            }
        };
        fillList(m_mcpConfigs, m_mcpConfigValues, m_model->mcpConfigs);
        fillList(m_rawArgs, m_rawArgValues, m_model->rawArgs);
    }
    m_save->setEnabled(m_model && !m_isSaving && !isReadOnly());
    // An error with a model present comes from saving and belongs beside the button; a failed load
    // has no model and is shown in the retry row instead.
    m_status->setMessages(m_errorMessage && m_model ? m_errorMessage : std::nullopt, m_statusMessage);
    m_refreshing = false;
}

} // namespace halvery
