/*
 * Builds the settings menu, makes its rows searchable and decides which page and search result are
 * selected. input takes a snapshot of the hub; menuRows turns it into the visible pages, and
 * entries joins each page with its rows. While a query is active, selection searches a cached
 * index of folded texts; otherwise it looks the requested page up in the menu. The shortcut hook,
 * the index and the last results live in function-local statics without a lock, so calls belong on
 * one thread.
 */
#include "store/settings/SettingsCatalog.h"

#include "store/composer/TextFold.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"

#include <QtCore/QSet>

#include <algorithm>

namespace halvery {

namespace {

// Constructed on first use, so it does not depend on the initialisation order of other globals.
// The setter and the reader share this one object.
SettingsCatalog::ShortcutDisplay &displayHook()
{
    static SettingsCatalog::ShortcutDisplay hook;
    return hook;
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

} // namespace

// The row table lives in SettingsCatalogRows.cpp.
QList<SettingsRowSpec> settingsCatalogRowsOf(const SettingsPage &page);

SettingsCatalogInput SettingsCatalog::input(const ServerHub &hub, bool updaterRuns)
{
    SettingsCatalogInput input;
    input.updaterRuns = updaterRuns;
    // Copies what the catalog needs of each server, so the functions below work from the snapshot
    // alone and can compare two inputs for equality.
    for (const ServerConnection *connection : hub.connections())
        input.servers.append({ connection->entry().id, connection->displayName(), connection->isDemo() });
    input.canPush = hub.anyServerCanPush();
    input.platform = SettingsCatalogInput::Platform::mac;
    return input;
}

QList<SettingsMenuRow> SettingsCatalog::menuRows(const SettingsCatalogInput &input)
{
    const bool desktop = input.platform == SettingsCatalogInput::Platform::mac;
    QList<SettingsMenuRow> rows;
    // The order matters beyond looks: selection falls back to the first row, which is the first
    // server, or Add Server when there is none.
    for (const SettingsCatalogInput::Server &server : input.servers)
        rows.append(
            { SettingsPage::server(server.id), server.name, QStringLiteral("server.rack"), SettingsGroup::servers });
    rows.append(
        { SettingsPage::addServer(), QStringLiteral("Add Server"), QStringLiteral("plus"), SettingsGroup::servers });
    auto section = [&](SettingsSection s, const char *title, const char *symbol, SettingsGroup group) {
        rows.append({ SettingsPage::section(s), QString::fromUtf8(title), QString::fromUtf8(symbol), group });
    };
    // A page left out here also disappears from the search, since entries walks these rows.
    if (input.canPush)
        section(SettingsSection::notifications, "Notifications", "bell", SettingsGroup::app);
    section(SettingsSection::sessions, "Sessions", "clock", SettingsGroup::app);
    section(SettingsSection::chat, "Chat", "bubble.left.and.bubble.right", SettingsGroup::app);
    section(SettingsSection::keyboard, "Keyboard", "keyboard", SettingsGroup::app);
    section(SettingsSection::appearance, "Appearance", "paintbrush", SettingsGroup::app);
    if (desktop)
        section(SettingsSection::screenshots, "Screenshots", "camera", SettingsGroup::app);
    if (desktop)
        section(SettingsSection::setup, "Setup", "checkmark.circle", SettingsGroup::about);
    if (input.updaterRuns)
        section(SettingsSection::updates, "Updates", "arrow.triangle.2.circlepath", SettingsGroup::about);
    section(SettingsSection::privacy, "Privacy", "hand.raised", SettingsGroup::about);
    section(SettingsSection::acknowledgements, "Acknowledgements", "doc.text", SettingsGroup::about);
    return rows;
}

QList<SettingsRowSpec> SettingsCatalog::rows(const SettingsPage &page, const SettingsCatalogInput &input)
{
    QList<SettingsRowSpec> rows = settingsCatalogRowsOf(page);
    // The demo's page offers no Reconnect: a search does not find one there.
    if (page.kind == SettingsPage::Kind::server) {
        for (const SettingsCatalogInput::Server &server : input.servers) {
            // The key must match the one in the row table; if it were renamed there, the demo's
            // row would stay.
            if (server.id == page.value && server.isDemo)
                rows.removeIf([](const SettingsRowSpec &row) { return row.key == QLatin1String("reconnect"); });
        }
    }
    return rows;
}

QList<SettingsCatalogEntry> SettingsCatalog::entries(const SettingsCatalogInput &input)
{
    QList<SettingsCatalogEntry> result;
    for (const SettingsMenuRow &row : menuRows(input)) {
        // Tells the same row of several servers apart: a row "X" of server "Home" is titled "X ·
        // Home". As part of the title, the server name is searched too.
        QString suffix;
        if (row.page.kind == SettingsPage::Kind::server) {
            for (const SettingsCatalogInput::Server &server : input.servers) {
                if (server.id == row.page.value) {
                    suffix = QStringLiteral(" · ") + server.name;
                    break;
                }
            }
        }
        // Prefixing the page id keeps a key that occurs on several pages unique. The taken set in
        // filtered and the resultID in selection both rely on that.
        const QString pageID = row.page.id();
        for (const SettingsRowSpec &spec : rows(row.page, input)) {
            result.append({ pageID + u'/' + spec.key, spec.key, spec.title + suffix, spec.caption, spec.synonyms,
                row.page, row.title, row.group });
        }
    }
    return result;
}

QList<SettingsCatalogEntry> SettingsCatalog::filtered(const QList<SettingsCatalogEntry> &entries, const QString &query)
{
    const QString folded = TextFold::folded(trimmed(query));
    if (folded.isEmpty())
        return {};
    // Two passes set the ranking: entries whose page title matches come first, then those matching
    // by title, caption or synonym, each group in menu order. The taken ids keep an entry from
    // appearing twice.
    QList<SettingsCatalogEntry> first;
    QSet<QString> taken;
    for (const SettingsCatalogEntry &entry : entries) {
        if (TextFold::folded(entry.pageTitle).contains(folded)) {
            first.append(entry);
            taken.insert(entry.id);
        }
    }
    auto matches = [&](const SettingsCatalogEntry &entry) {
        if (TextFold::folded(entry.title).contains(folded) || TextFold::folded(entry.caption).contains(folded))
            return true;
        for (const QString &synonym : entry.synonyms) {
            if (TextFold::folded(synonym).contains(folded))
                return true;
        }
        return false;
    };
    for (const SettingsCatalogEntry &entry : entries) {
        if (!taken.contains(entry.id) && matches(entry))
            first.append(entry);
    }
    return first;
}

bool SettingsCatalog::isSearching(const QString &query)
{
    return !trimmed(query).isEmpty();
}

namespace {

// The entries of the last input with their texts folded once: typing a query
// folds only the query. Rebuilt when the input or a key name in the row
// texts changes.
struct FoldedEntries
{
    // The first build makes this 1, so the 0 that selection starts with cannot match a built
    // index.
    quint64 generation = 0; // counts the rebuilds
    SettingsCatalogInput input;
    QStringList keyNames;
    QList<SettingsCatalogEntry> entries;
    // This list and texts run parallel to entries: index i means the same entry in all three, so
    // they must be rebuilt together.
    QStringList pageTitles;
    QList<QStringList> texts; // title, caption, then the synonyms
};

const FoldedEntries &foldedEntries(const SettingsCatalogInput &input)
{
    static FoldedEntries cache;
    static bool built = false;
    // Asking for the names on each call is how a hook replaced by setShortcutDisplay gets noticed.
    // A row text that shows another shortcut's name needs that shortcut added here, or the cached
    // texts go stale.
    const QStringList keyNames { SettingsCatalog::shortcutDisplay(QStringLiteral("toggleAllChatDetails")),
        SettingsCatalog::shortcutDisplay(QStringLiteral("screenshotHotkey")) };
    if (built && cache.input == input && cache.keyNames == keyNames)
        return cache;
    built = true;
    ++cache.generation;
    cache.input = input;
    cache.keyNames = keyNames;
    cache.entries = SettingsCatalog::entries(input);
    cache.pageTitles.clear();
    cache.texts.clear();
    for (const SettingsCatalogEntry &entry : std::as_const(cache.entries)) {
        cache.pageTitles.append(TextFold::folded(entry.pageTitle));
        QStringList texts { TextFold::folded(entry.title), TextFold::folded(entry.caption) };
        for (const QString &synonym : entry.synonyms)
            texts.append(TextFold::folded(synonym));
        cache.texts.append(texts);
    }
    return cache;
}

// As `filtered`, over the folded texts.
QList<SettingsCatalogEntry> filteredFolded(const FoldedEntries &index, const QString &query)
{
    const QString folded = TextFold::folded(trimmed(query));
    if (folded.isEmpty())
        return {};
    QList<SettingsCatalogEntry> first;
    // Flags by position do the work of the id set in filtered. The matching and ranking rules
    // exist in both functions, so a change to one has to be made in the other.
    QList<bool> taken(index.entries.size(), false);
    for (qsizetype i = 0; i < index.entries.size(); ++i) {
        if (index.pageTitles.at(i).contains(folded)) {
            first.append(index.entries.at(i));
            taken[i] = true;
        }
    }
    for (qsizetype i = 0; i < index.entries.size(); ++i) {
        if (taken.at(i))
            continue;
        const QStringList &texts = index.texts.at(i);
        if (std::any_of(texts.cbegin(), texts.cend(), [&](const QString &text) { return text.contains(folded); }))
            first.append(index.entries.at(i));
    }
    return first;
}

} // namespace

SettingsSelection SettingsCatalog::selection(const std::optional<SettingsPage> &page, const QString &query,
    const std::optional<QString> &resultID, const SettingsCatalogInput &input)
{
    SettingsSelection selection;
    if (isSearching(query)) {
        // A key asks for the same results several times (the menu, the
        // page pane): the last query's are kept with the entries they came from.
        static quint64 lastGeneration = 0;
        static QString lastQuery;
        static QList<SettingsCatalogEntry> lastResults;
        // Must come before the comparison below, because this call may rebuild the index and raise
        // its generation.
        const FoldedEntries &index = foldedEntries(input);
        // Both checks are needed: the same query over a rebuilt index would otherwise return
        // outdated entries. The raw query is compared, so an added trailing blank filters again
        // with the same outcome.
        if (lastGeneration != index.generation || lastQuery != query) {
            lastResults = filteredFolded(index, query);
            lastGeneration = index.generation;
            lastQuery = query;
        }
        selection.results = lastResults;
        // The chosen result survives further typing only while it is still among the hits;
        // otherwise the first hit takes its place.
        if (resultID) {
            for (const SettingsCatalogEntry &entry : selection.results) {
                if (entry.id == *resultID) {
                    selection.result = entry;
                    break;
                }
            }
        }
        if (!selection.result && !selection.results.isEmpty())
            selection.result = selection.results.first();
        // While searching, the page follows the result and the page argument is ignored. Without
        // hits neither of them is set.
        if (selection.result)
            selection.page = selection.result->page;
        return selection;
    }
    const QList<SettingsMenuRow> rows = menuRows(input);
    // A requested page counts only while the menu has a row for it. The page of a server that has
    // since been removed falls through to the first row.
    if (page) {
        for (const SettingsMenuRow &row : rows) {
            if (row.page == *page) {
                selection.page = row.page;
                return selection;
            }
        }
    }
    if (!rows.isEmpty())
        selection.page = rows.first().page;
    return selection;
}

QString SettingsCatalog::pageTitle(const SettingsPage &page, const SettingsCatalogInput &input)
{
    for (const SettingsMenuRow &row : menuRows(input)) {
        if (row.page == page)
            return row.title;
    }
    // Reached for a page without a menu row, such as Updates while updaterRuns is false.
    return QStringLiteral("Settings");
}

void SettingsCatalog::setShortcutDisplay(ShortcutDisplay display)
{
    displayHook() = std::move(display);
}

QString SettingsCatalog::shortcutDisplay(const QString &name)
{
    const ShortcutDisplay &hook = displayHook();
    // Until a hook is set, or after an empty one is set, the shortcut's internal name is returned
    // as it is.
    return hook ? hook(name) : name;
}

} // namespace halvery
