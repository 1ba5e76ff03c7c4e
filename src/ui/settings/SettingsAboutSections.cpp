/*
 * Builds four small settings sections, each returned as a new widget without a parent, so the
 * caller has to take it over. A switch gets its value from a sync lambda, run once at the start
 * and again on the change signal of the value's owner, and writes it back from toggled. The
 * buttons open a checklist, a web address or a page in the page view's stack. The signal links use
 * the section as their context, so they end with it.
 */
#include "ui/settings/SettingsAboutSections.h"

#include "store/hub/ServerHub.h"
#include "store/settings/Acknowledgements.h"
#include "store/settings/SettingsCatalog.h"
#include "store/settings/SettingsPreferences.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/settings/AcknowledgementsView.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/SettingsPageSections.h"
#include "ui/settings/SettingsPageView.h"

#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace halvery {

namespace {

// Looks the row up in the catalog made from an empty input, so no server state is needed for a
// caption. An unknown key gives an empty string, which addCaption() still takes as a caption.
QString captionOf(SettingsSection section, const QString &key)
{
    for (const SettingsRowSpec &row : SettingsCatalog::rows(SettingsPage::section(section), SettingsCatalogInput {})) {
        if (row.key == key)
            return row.caption;
    }
    return {};
}

// A button on a line of its own, left-aligned, tagged with its row key.
QPushButton *buttonRow(SettingsFormSection *section, const QString &key, const QString &title)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(title, line);
    button->setObjectName(key);
    // In a dialog an auto-default button would take the Enter key pressed in another field.
    button->setAutoDefault(false);
    SettingsRowTag::tag(button, key);
    layout->addWidget(button);
    layout->addStretch(1);
    // add() moves the line into the section's panel, which then owns it together with the button.
    section->add(line);
    return button;
}

} // namespace

QWidget *SettingsAboutSections::keyboard()
{
    auto *section = new SettingsFormSection(QStringLiteral("Keyboard"), QStringLiteral("keyboard"));
    QCheckBox *vim = section->addToggle(QStringLiteral("vim-keys"), QStringLiteral("Vim keys"));
    section->setFooter({ captionOf(SettingsSection::keyboard, QStringLiteral("vim-keys")) });
    auto sync = [vim] {
        // Without the blocker setChecked() would emit toggled and write the value just read back
        // to the preferences.
        const QSignalBlocker block(vim);
        vim->setChecked(SettingsPreferences::boolValue(SettingsPreferences::kVimKeysKey));
    };
    QObject::connect(vim, &QCheckBox::toggled, section,
        [](bool on) { SettingsPreferences::setBool(SettingsPreferences::kVimKeysKey, on); });
    QObject::connect(&SettingsPreferences::notifier(), &SettingsPreferences::changed, section, sync);
    sync();
    return section;
}

QWidget *SettingsAboutSections::setup()
{
    auto *section = new SettingsFormSection(QStringLiteral("Setup"), QStringLiteral("setup"));
    QPushButton *open
        = buttonRow(section, QStringLiteral("open-setup-checklist"), QStringLiteral("Open Setup Checklist"));
    section->addCaption(captionOf(SettingsSection::setup, QStringLiteral("open-setup-checklist")));
    // The service is fetched at the click, not while the page is built, so one set later is used
    // too.
    QObject::connect(open, &QPushButton::clicked, section, [] {
        // Nothing happens without a server.
        if (const auto &openChecklist = SettingsPageSections::appServices().openSetupChecklist)
            openChecklist();
    });
    return section;
}

QWidget *SettingsAboutSections::privacy(ServerHub &hub)
{
    auto *section = new SettingsFormSection(QStringLiteral("Privacy"), QStringLiteral("privacy"));
    QCheckBox *share = section->addToggle(QStringLiteral("share-anonymous-usage-and-crash-reports"),
        QStringLiteral("Share anonymous usage and crash reports"));
    section->addCaption(captionOf(SettingsSection::privacy, QStringLiteral("share-anonymous-usage-and-crash-reports")));
    // The hub may go before the section does: the switch then syncs to off and a toggle is
    // dropped.
    QPointer<ServerHub> guarded(&hub);
    auto sync = [share, guarded] {
        // Following the hub must not count as the user's answer, which toggled would pass to
        // answerShareDiagnostics().
        const QSignalBlocker block(share);
        share->setChecked(guarded && guarded->shareDiagnostics());
    };
    QObject::connect(share, &QCheckBox::toggled, section, [guarded](bool on) {
        if (guarded)
            guarded->answerShareDiagnostics(on);
    });
    QObject::connect(&hub, &ServerHub::shareDiagnosticsChanged, section, sync);
    sync();
    // Asked once, while building: with no function or no address the link is left out and isn't
    // added later.
    const auto &policy = SettingsPageSections::appServices().privacyPolicyURL;
    if (const std::optional<QUrl> url = policy ? policy() : std::nullopt) {
        QPushButton *link = buttonRow(section, QStringLiteral("privacy-policy"), QStringLiteral("Privacy Policy"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        const QUrl address = *url;
        QObject::connect(link, &QPushButton::clicked, section, [address] { QDesktopServices::openUrl(address); });
    }
    return section;
}

QWidget *SettingsAboutSections::acknowledgements(SettingsPageView &page)
{
    auto *section = new SettingsFormSection(QStringLiteral("About"), QStringLiteral("acknowledgements"));
    QPushButton *link = buttonRow(section, QStringLiteral("licenses"), QStringLiteral("Acknowledgements"));
    // The chevron says the link opens a page; it is drawn, not read.
    link->setText(QStringLiteral("Acknowledgements  ›"));
    // Set apart from the text, which would otherwise be the accessible name, chevron included.
    link->setAccessibleName(QStringLiteral("Acknowledgements"));
    section->addCaption(captionOf(SettingsSection::acknowledgements, QStringLiteral("licenses")));
    QPointer<SettingsPageView> view(&page);
    QObject::connect(link, &QPushButton::clicked, section, [view] {
        if (!view)
            return;
        // Loaded each time the list opens.
        auto open = [view](const Acknowledgement &entry) {
            // This lambda is handed to the list and can run long after the click that made it, so
            // it checks the view again.
            if (view)
                view->push(new AcknowledgementLicensePage(entry), entry.name);
        };
        view->push(new AcknowledgementsView(Acknowledgements::load(), open), QStringLiteral("Acknowledgements"));
    });
    return section;
}

} // namespace halvery
