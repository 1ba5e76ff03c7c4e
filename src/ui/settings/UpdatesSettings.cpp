/*
 * Builds the updates page and keeps it in step with an UpdaterControls object that it does not
 * own. The constructor lays out the widgets, connects them and fills them once through refresh();
 * later changes of the updater run refresh() again, which rereads every value. Clicks and toggles
 * travel the other way, into the updater, so the page keeps no setting of its own.
 */
#include "ui/settings/UpdatesSettings.h"

#include "store/settings/UpdaterControls.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/settings/SettingsForm.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

UpdatesSettings::UpdatesSettings(UpdaterControls &updater, QWidget *parent)
    : QWidget(parent)
    , m_updater(&updater)
{
    setObjectName(QStringLiteral("updates"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *section = new SettingsFormSection(QStringLiteral("Updates"), QStringLiteral("updates"), this);
    layout->addWidget(section);

    m_version = new QLabel;
    m_version->setObjectName(QStringLiteral("updates.version"));
    selectableByPointer(m_version);
    section->add(new SettingsFormRow(QStringLiteral("version"), QStringLiteral("Version"), m_version));

    m_check = new QPushButton;
    m_check->setObjectName(QStringLiteral("check-for-updates"));
    section->add(m_check);
    SettingsRowTag::tag(m_check, QStringLiteral("check-for-updates"));
    m_status = section->addCaption(QString());
    m_status->setObjectName(QStringLiteral("updates.status"));

    m_daily = section->addToggle(
        QStringLiteral("check-for-updates-every-day"), QStringLiteral("Check for updates every day"));

    // The lambdas hold a QPointer, which becomes null when the updater is destroyed, so a later
    // click or toggle finds null instead of a dangling pointer.
    const QPointer<UpdaterControls> guarded(&updater);
    connect(m_check, &QPushButton::clicked, this, [guarded] {
        if (!guarded)
            return;
        Q_EMIT guarded->changed();
        guarded->checkForUpdates();
    });
    connect(m_daily, &QCheckBox::toggled, this, [guarded](bool on) {
        if (guarded)
            guarded->setAutomaticallyChecksForUpdates(on);
    });
    connect(&updater, &UpdaterControls::changed, this, &UpdatesSettings::refresh);
    refresh();
}

void UpdatesSettings::refresh()
{
    if (!m_updater)
        return;
    m_version->setText(m_updater->currentVersion());
    // With version 2.1 available the button reads "Update to 2.1…"; without one it falls back to
    // the plain check text.
    const std::optional<QString> available = m_updater->availableVersion();
    m_check->setText(available ? QStringLiteral("Update to ") + *available + QStringLiteral("…")
                               : QStringLiteral("Check for Updates…"));
    m_check->setEnabled(m_updater->canCheckForUpdates());
    m_status->setText(m_updater->statusText());
    // setChecked() emits toggled when the value differs, which would send the updater's own value
    // back to it as if the user had switched it. The blocker silences the box until this function
    // returns.
    const QSignalBlocker block(m_daily);
    m_daily->setChecked(m_updater->automaticallyChecksForUpdates());
}

} // namespace halvery
