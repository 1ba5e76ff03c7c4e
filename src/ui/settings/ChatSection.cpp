/*
 * Ties a column of check boxes to stored boolean preferences in both directions. Flipping a box
 * writes its preference through SettingsPreferences, and the notifier's changed signal runs
 * sync(), which reads each listed preference back into its box. The preferences are the one source
 * of truth, so a change made elsewhere shows here too.
 */
#include "ui/settings/ChatSection.h"

#include "store/prefs/AppPreferences.h"
#include "store/settings/SettingsCatalog.h"
#include "store/settings/SettingsPreferences.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/session/CostDisplayToggles.h"
#include "ui/settings/SettingsForm.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

ChatSection::ChatSection(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settings.chat"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *section = new SettingsFormSection(QStringLiteral("Chat"), QStringLiteral("chat"), this);
    layout->addWidget(section);

    // Takes two names because the row and the preference differ: the row "nerd-mode" stores under
    // "nerdMode". The m_toggles entry is what lets sync() find the box again, and pref is captured
    // by value because it is gone once the lambda returns.
    auto toggle = [&](const char *key, const char *title, const char *prefKey) {
        QCheckBox *box = section->addToggle(QString::fromUtf8(key), QString::fromUtf8(title));
        const QString pref = QString::fromUtf8(prefKey);
        m_toggles.append({ pref, box });
        connect(box, &QCheckBox::toggled, this, [pref](bool on) { SettingsPreferences::setBool(pref, on); });
        return box;
    };
    // The captions are the catalog's, so that the key names in them match.
    const QList<SettingsRowSpec> rows
        = SettingsCatalog::rows(SettingsPage::section(SettingsSection::chat), SettingsCatalogInput {});
    // A key that matches no catalog row adds no caption.
    auto caption = [&](const char *key) {
        for (const SettingsRowSpec &row : rows) {
            if (row.key == QLatin1String(key))
                section->addCaption(row.caption);
        }
    };

    toggle("nerd-mode", "Nerd mode", "nerdMode");
    caption("nerd-mode");
    m_cost = new CostDisplayToggles(SettingsPreferences::app()->defaults());
    SettingsRowTag::tag(m_cost->turnCost(), QStringLiteral("show-turn-cost-in-chat"));
    SettingsRowTag::tag(m_cost->tokens(), QStringLiteral("show-tokens"));
    section->add(m_cost, 16);
    toggle("copy-on-select", "Copy on select", "copyOnSelect");
    caption("copy-on-select");
    toggle("paste-on-middle-click", "Paste on middle click", "pasteOnMiddleClick");
    caption("paste-on-middle-click");
    toggle("expand-board-updates", "Expand board updates", "expandBoardUpdates");
    caption("expand-board-updates");
    toggle("expand-hidden-messages", "Expand hidden messages", "expandHiddenMessages");
    caption("expand-hidden-messages");
    toggle("split-tool-runs", "Split tool runs by API call", "splitToolRunsByAPICall");
    caption("split-tool-runs");

    connect(&SettingsPreferences::notifier(), &SettingsPreferences::changed, this, &ChatSection::sync);
    // Has to come after m_cost is created, since sync() uses it unchecked.
    sync();
}

void ChatSection::sync()
{
    for (const auto &[key, box] : std::as_const(m_toggles)) {
        // Without the blocker setChecked() would emit toggled and write the value just read back
        // to the preferences.
        const QSignalBlocker block(box);
        box->setChecked(SettingsPreferences::boolValue(key));
    }
    m_cost->setVisible(SettingsPreferences::boolValue(QStringLiteral("nerdMode")));
}

} // namespace halvery
