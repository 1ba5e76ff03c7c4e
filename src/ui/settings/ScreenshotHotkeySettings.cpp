/*
 * Shows the state of a ScreenshotControls object and passes edits on to it. The switches and the
 * folder button call its setters, and its changed signal runs refresh(), which copies the state
 * back into the widgets. The page stores none of the settings itself. It holds the controls
 * through a guarded pointer, so its handlers do nothing once that object is gone.
 */
#include "ui/settings/ScreenshotHotkeySettings.h"

#include "store/newsession/FolderPathDisplay.h"
#include "store/settings/ScreenshotControls.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/servers/FormText.h"
#include "ui/settings/SettingsForm.h"
#include "ui/theme/AppLook.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

ScreenshotHotkeySettings::ScreenshotHotkeySettings(ScreenshotControls &hotkey, QWidget *parent)
    : QWidget(parent)
    , m_hotkey(&hotkey)
    , m_chooser([](QWidget *parent, const QString &start) {
        // Returns an empty string when the dialog is cancelled, which choose() takes as no choice.
        // Holding the dialog as a callable keeps choose() independent of how a folder is picked.
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Choose a Folder"), start);
    })
{
    setObjectName(QStringLiteral("screenshots"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *section = new SettingsFormSection(QStringLiteral("Screenshots"), QStringLiteral("screenshots"), this);
    layout->addWidget(section);

    // The switch, titled with the chord under its title.
    auto *switchRow = new QWidget;
    auto *switchColumn = new QVBoxLayout(switchRow);
    switchColumn->setContentsMargins(0, 0, 0, 0);
    switchColumn->setSpacing(2);
    m_enabled = new QCheckBox(QStringLiteral("Screenshot hotkey"), switchRow);
    m_enabled->setObjectName(QStringLiteral("screenshot-hotkey"));
    switchColumn->addWidget(m_enabled);
    // The chord is read here and once more for the caption below; refresh() does not rewrite
    // either text.
    m_chord = formCaption(hotkey.shortcutDisplay(), TextTone::secondary, switchRow, false);
    m_chord->setObjectName(QStringLiteral("screenshots.chord"));
    m_chord->setTextInteractionFlags(Qt::NoTextInteraction);
    m_chord->setContentsMargins(24, 0, 0, 0);
    switchColumn->addWidget(m_chord);
    SettingsRowTag::tag(switchRow, QStringLiteral("screenshot-hotkey"));
    section->add(switchRow);
    m_caption = section->addCaption(hotkey.shortcutDisplay()
        + QStringLiteral(" in any app takes a picture of the front Halvery window, saves the image and copies it to "
                         "the clipboard."));
    // Both error lines start empty, and the refresh() at the end of the constructor hides them
    // unless there is an error to show.
    m_registration = formCaption(QString(), TextTone::red, nullptr);
    m_registration->setObjectName(QStringLiteral("screenshots.registrationError"));
    section->add(m_registration);
    m_capture = formCaption(QString(), TextTone::red, nullptr);
    m_capture->setObjectName(QStringLiteral("screenshots.captureError"));
    section->add(m_capture);

    // While on: the folder and the attach switch, 16 points in.
    m_options = new QWidget;
    m_options->setObjectName(QStringLiteral("screenshots.options"));
    auto *options = new QVBoxLayout(m_options);
    options->setContentsMargins(0, 0, 0, 0);
    auto *folderLine = new QWidget(m_options);
    auto *folder = new QHBoxLayout(folderLine);
    folder->setContentsMargins(0, 0, 0, 0);
    folder->setSpacing(8);
    folder->addWidget(new QLabel(QStringLiteral("Folder"), folderLine));
    folder->addStretch(1);
    // Left empty here; refresh() fills in the path.
    m_folder = formCaption(QString(), TextTone::secondary, folderLine, false);
    m_folder->setObjectName(QStringLiteral("screenshots.folder"));
    m_folder->setTextInteractionFlags(Qt::NoTextInteraction);
    folder->addWidget(m_folder);
    m_choose = new QPushButton(QStringLiteral("Choose…"), folderLine);
    m_choose->setObjectName(QStringLiteral("screenshots.choose"));
    folder->addWidget(m_choose);
    SettingsRowTag::tag(folderLine, QStringLiteral("folder"));
    options->addWidget(folderLine);
    m_attach = new QCheckBox(QStringLiteral("Attach to the shown session"), m_options);
    m_attach->setObjectName(QStringLiteral("attach-to-the-shown-session"));
    SettingsRowTag::tag(m_attach, QStringLiteral("attach-to-the-shown-session"));
    options->addWidget(m_attach);
    options->addWidget(settingsCaptionText(
        QStringLiteral("Adds the screenshot to the message field of the session in the front Halvery window, like a "
                       "pasted image."),
        m_options));
    section->add(m_options, 16);

    // The lambdas capture this guarded copy by value, so a click after the controls are destroyed
    // is ignored.
    const QPointer<ScreenshotControls> guarded(&hotkey);
    connect(m_enabled, &QCheckBox::toggled, this, [guarded](bool on) {
        if (guarded)
            guarded->setEnabled(on);
    });
    connect(m_attach, &QCheckBox::toggled, this, [guarded](bool on) {
        if (guarded)
            guarded->setAttachesToSession(on);
    });
    connect(m_choose, &QPushButton::clicked, this, &ScreenshotHotkeySettings::choose);
    connect(&hotkey, &ScreenshotControls::changed, this, &ScreenshotHotkeySettings::refresh);
    // Runs last, since refresh() fills widgets created throughout the constructor.
    refresh();
}

// Opens the chooser at the current folder and hands a picked one to the controls. The label is not
// set here: it follows when the controls emit changed.
void ScreenshotHotkeySettings::choose()
{
    if (!m_hotkey || !m_chooser)
        return;
    const QString picked = m_chooser(this, m_hotkey->folderPath());
    // The pointer is tested again because a modal dialog runs its own event loop, during which the
    // controls can be destroyed.
    if (picked.isEmpty() || !m_hotkey)
        return;
    m_hotkey->chooseFolder(picked);
}

// Safe to repeat, since each widget is set from the controls' present state and not from what it
// showed before.
void ScreenshotHotkeySettings::refresh()
{
    if (!m_hotkey)
        return;
    {
        // With signals on, a check that changes here would emit toggled and call setEnabled() on
        // the controls with the value just read from them. The attach switch is blocked for the
        // same reason.
        const QSignalBlocker block(m_enabled);
        m_enabled->setChecked(m_hotkey->isEnabled());
    }
    {
        const QSignalBlocker block(m_attach);
        m_attach->setChecked(m_hotkey->attachesToSession());
    }
    const std::optional<QString> registration = m_hotkey->registrationError();
    // An absent error clears the text as well as hiding the line, so an earlier message does not
    // linger in the label.
    m_registration->setText(registration.value_or(QString()));
    m_registration->setVisible(registration.has_value());
    const std::optional<QString> capture = m_hotkey->captureError();
    m_capture->setText(capture.value_or(QString()));
    m_capture->setVisible(capture.has_value());
    // Follows the controls' state, not the check box, so the options appear only once the hotkey
    // counts as enabled there.
    m_options->setVisible(m_hotkey->isEnabled());
    // The shortened form is for display only; choose() starts the dialog from the unshortened
    // folderPath().
    m_folder->setText(FolderPathDisplay::tilde(m_hotkey->folderPath()));
}

} // namespace halvery
