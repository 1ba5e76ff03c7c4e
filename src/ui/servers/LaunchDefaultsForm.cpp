/*
 * Edits the default permission mode through m_edit, which holds the working copy, the save state
 * and the messages. Loads and saves are handed to it as functions that call the store's workspace,
 * and its changed hook leads back to refresh(), which redraws the form. A pick changes the working
 * copy first and saves afterwards. The picker's indexes and the list from entries() must stay in
 * step.
 */
#include "ui/servers/LaunchDefaultsForm.h"

#include "store/app/AppStore.h"
#include "store/newsession/LaunchChoices.h"
#include "store/newsession/StoreWorkspace.h"
#include "ui/kit/LaunchOptionRow.h"
#include "ui/kit/SettingsSaveStatusLine.h"
#include "ui/servers/FormText.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// Puts back only the permission mode. With a saved copy holding bypassPermissions the working copy
// gets that mode again; without a saved copy it gets none, the first entry.
void revertMode(LaunchDefaultsSetting &working, const std::optional<LaunchDefaultsSetting> &saved)
{
    working.permissionMode = saved ? saved->permissionMode : std::nullopt;
}

} // namespace

// The position in this list is the picker's index: 0 is no default, and the offered modes follow
// from 1. The constructor, the activated handler and refresh() each call this and rely on the same
// order.
QList<std::optional<PermissionMode>> LaunchDefaultsForm::entries()
{
    QList<std::optional<PermissionMode>> list { std::nullopt };
    for (const PermissionMode mode : LaunchChoices::permissionModes())
        list.append(mode);
    return list;
}

LaunchDefaultsForm::LaunchDefaultsForm(QWidget *parent)
    : ServerSettingSection(QStringLiteral("New sessions"), parent)
    , m_picker(new QComboBox)
    , m_bypassNote(nullptr)
{
    setObjectName(QStringLiteral("launchDefaultsForm"));
    m_picker->setObjectName(QStringLiteral("default-permission-mode"));
    for (const std::optional<PermissionMode> &mode : entries()) {
        m_picker->addItem(mode ? LaunchChoices::permissionLabel(*mode)
                               : LaunchChoices::defaultPermissionLabel(PermissionMode::default_));
    }
    auto *row = new LaunchOptionRow(QStringLiteral("Default permission mode"));
    row->addContent(m_picker);
    formColumn()->addWidget(row);
    m_bypassNote
        = formCaption(QStringLiteral("Bypass runs every tool without asking; the app shows no permission prompts"),
            TextTone::secondary, this);
    m_bypassNote->setObjectName(QStringLiteral("launchDefaults.bypassNote"));
    formColumn()->addWidget(m_bypassNote);
    formColumn()->addWidget(formCaption(
        QStringLiteral("New sessions start in this mode unless the folder or the New Session sheet picks another."),
        TextTone::secondary, this));
    formColumn()->addWidget(statusLine());
    // Runs for a user's choice only, so setCurrentIndex() in refresh() does not cause a save.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QList<std::optional<PermissionMode>> list = entries();
        if (index >= 0 && index < list.size())
            pick(list[index]);
    });
    m_edit.changed = [this] { refresh(); };
    refresh();
}

QCoro::Task<void> LaunchDefaultsForm::load()
{
    AppStore *owner = store();
    if (!owner)
        co_return;
    // Named, not temporaries of the awaited call: the compiler destroys
    // temporaries of a co_await expression twice.
    const QPointer<AppStore> guard(owner);
    const QPointer<QObject> self(this);
    // The store may go away before this runs, hence the guard, which turns the case into an
    // unreachable error. The guard is held by the lambda object, not by the coroutine it starts,
    // and is read only before the wait.
    ServerSettingEdit<LaunchDefaultsSetting>::Fetch fetch = [guard]() -> QCoro::Task<LaunchDefaultsSetting> {
        if (!guard)
            throw ServerError::unreachable();
        QCoro::Task<LaunchDefaultsSetting> call = workspaceOf(*guard)->launchDefaults();
        co_return co_await std::move(call);
    };
    QCoro::Task<void> loading = m_edit.load(self, std::move(fetch));
    co_await std::move(loading);
}

// Before the first load there is no working copy to change, so a pick does nothing.
void LaunchDefaultsForm::pick(std::optional<PermissionMode> mode)
{
    if (!m_edit.setting)
        return;
    // A save under way takes no other choice: the picker shows the mode being saved.
    if (m_edit.isSaving) {
        // The combo box already shows the refused entry; this moves it back to the working copy's
        // mode.
        refresh();
        return;
    }
    m_edit.setting->permissionMode = mode;
    refresh();
    save();
}

QCoro::Task<void> LaunchDefaultsForm::save()
{
    // The store is fixed at this point, so the write goes to it even if the form is given another
    // one before the write ends.
    const QPointer<AppStore> guard(store());
    const QPointer<QObject> self(this);
    ServerSettingEdit<LaunchDefaultsSetting>::Send send
        = [guard](LaunchDefaultsSetting setting) -> QCoro::Task<LaunchDefaultsSetting> {
        if (!guard)
            throw ServerError::unreachable();
        QCoro::Task<LaunchDefaultsSetting> call = workspaceOf(*guard)->saveLaunchDefaults(setting);
        co_return co_await std::move(call);
    };
    QCoro::Task<void> saving = m_edit.save(self, isReadOnly(), std::move(send), revertMode);
    co_await std::move(saving);
}

void LaunchDefaultsForm::refresh()
{
    showState(m_edit.setting.has_value(), m_edit.errorMessage, m_edit.statusMessage);
    const std::optional<PermissionMode> mode = m_edit.setting ? m_edit.setting->permissionMode : std::nullopt;
    // A mode the app does not know matches no entry.
    m_picker->setCurrentIndex(m_edit.setting ? int(entries().indexOf(mode)) : -1);
    m_bypassNote->setVisible(mode == PermissionMode::bypassPermissions);
}

// Changes the enabled state alone and leaves the selected entry as refresh() set it.
void LaunchDefaultsForm::refreshControls()
{
    // Not while a save is under way (pick() refuses then): a picker disabled
    // under the keyboard would send the focus on as the arrow keys choose.
    m_picker->setEnabled(!isReadOnly());
}

} // namespace halvery
