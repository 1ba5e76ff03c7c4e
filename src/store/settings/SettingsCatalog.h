#pragma once

// Everything the settings sheet offers, as pure functions of a small input:
// the menu's pages (grouped, titled, each with a glyph), the rows of each
// page (a stable key, a title, a caption, search synonyms), the search over
// those rows, and which page and result a window's settings state selects.
// Every call answers from its input: a server added, renamed or removed, a
// change in push support or the updater starting shows on the next call (the
// search keeps the rows' folded texts for the last input it saw, so a typed
// key folds only the query). Main thread only.

#include "store/settings/SettingsGroup.h"
#include "store/settings/SettingsSection.h"
#include "store/shell/window/SettingsPage.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace halvery {

class ServerHub;

struct SettingsCatalogInput
{
    enum class Platform { mac, iOS };
    struct Server
    {
        QString id; // the server entry's id
        QString name; // the connection's display name
        bool isDemo = false; // the demo's: no computer to reconnect to
        bool operator==(const Server &) const = default;
    };

    Platform platform = Platform::mac;
    QList<Server> servers;
    bool canPush = false;
    bool updaterRuns = false;
    bool operator==(const SettingsCatalogInput &) const = default;
};

struct SettingsMenuRow
{
    SettingsPage page;
    QString title;
    QString symbol;
    SettingsGroup group = SettingsGroup::app;
    bool operator==(const SettingsMenuRow &) const = default;
};

// One row of a page as the catalog lists it.
struct SettingsRowSpec
{
    QString key; // unique within its page
    QString title;
    QString caption; // empty when the row has none
    QStringList synonyms; // lower case
    bool operator==(const SettingsRowSpec &) const = default;
};

struct SettingsCatalogEntry
{
    QString id; // page id, "/", row key
    QString rowKey;
    QString title; // on a server page followed by " · " and the server's name
    QString caption;
    QStringList synonyms;
    SettingsPage page;
    QString pageTitle;
    SettingsGroup group = SettingsGroup::app;
    bool operator==(const SettingsCatalogEntry &) const = default;
};

struct SettingsSelection
{
    std::optional<SettingsPage> page;
    QList<SettingsCatalogEntry> results;
    std::optional<SettingsCatalogEntry> result;
    bool operator==(const SettingsSelection &) const = default;
};

namespace SettingsCatalog {

// The hub's servers in order with their display names, and its push support.
[[nodiscard]] SettingsCatalogInput input(const ServerHub &hub, bool updaterRuns);
[[nodiscard]] QList<SettingsMenuRow> menuRows(const SettingsCatalogInput &input);
[[nodiscard]] QList<SettingsRowSpec> rows(const SettingsPage &page, const SettingsCatalogInput &input);
[[nodiscard]] QList<SettingsCatalogEntry> entries(const SettingsCatalogInput &input);
// Page-title matches first, then title, caption or synonym matches, each in
// catalog order; the trimmed query is one substring, compared folded.
[[nodiscard]] QList<SettingsCatalogEntry> filtered(const QList<SettingsCatalogEntry> &entries, const QString &query);
[[nodiscard]] SettingsSelection selection(const std::optional<SettingsPage> &page, const QString &query,
    const std::optional<QString> &resultID, const SettingsCatalogInput &input);
// The title of the first menu row showing `page`; "Settings" when none does.
[[nodiscard]] QString pageTitle(const SettingsPage &page, const SettingsCatalogInput &input);
// Whether the query, trimmed of white space and line breaks, is not empty.
[[nodiscard]] bool isSearching(const QString &query);

// Key names in row texts follow the app's shortcut table, which the view
// layer knows: it installs the text for a shortcut name here
// ("toggleAllChatDetails", "screenshotHotkey"). Unset, the name stands.
using ShortcutDisplay = std::function<QString(const QString &name)>;
void setShortcutDisplay(ShortcutDisplay display);
[[nodiscard]] QString shortcutDisplay(const QString &name);

} // namespace SettingsCatalog

} // namespace halvery
