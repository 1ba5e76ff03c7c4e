// The settings catalog: page identities, the menu, the row table's entries,
// the two-part search and the selection with its fallbacks.

#include "store/settings/SettingsCatalog.h"
#include "support/TestMain.h"

#include <QtCore/QSet>

using namespace halvery;

namespace {

// One server, with push and updater on unless told otherwise. The expected ids, titles and counts
// in this file depend on "e1", "Studio" and there being a single server.
SettingsCatalogInput studio(bool canPush = true, bool updater = true)
{
    SettingsCatalogInput input;
    input.servers = { { QStringLiteral("e1"), QStringLiteral("Studio") } };
    input.canPush = canPush;
    input.updaterRuns = updater;
    return input;
}

QStringList titles(const QList<SettingsCatalogEntry> &entries)
{
    QStringList out;
    for (const SettingsCatalogEntry &e : entries)
        out.append(e.title);
    return out;
}

} // namespace

class SettingsCatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A server page's id is the prefix "server:" and the raw server id, with slashes and colons
    // left as they are. The prefix keeps a server called "servers" apart from the section of that
    // name. Server ids and raw values are matched with regard to case.
    void pageIdentities()
    {
        QCOMPARE(SettingsPage::server(QStringLiteral("a/b:c")).id(), QStringLiteral("server:a/b:c"));
        QCOMPARE(SettingsPage::addServer().id(), QStringLiteral("add-server"));
        QCOMPARE(SettingsPage::section(SettingsSection::chat).id(), QStringLiteral("chat"));
        QVERIFY(SettingsPage::section(SettingsSection::servers) != SettingsPage::server(QStringLiteral("servers")));
        QVERIFY(SettingsPage::section(SettingsSection::pairing) != SettingsPage::addServer());
        QVERIFY(SettingsPage::server(QStringLiteral("a")) != SettingsPage::server(QStringLiteral("A")));
        QCOMPARE(qHash(SettingsPage::addServer()), qHash(SettingsPage::addServer()));
        // Add Server is listed twice and collapses to one, which needs equal pages to have equal
        // hashes.
        const QSet<SettingsPage> pages { SettingsPage::addServer(), SettingsPage::server(QStringLiteral("x")),
            SettingsPage::section(SettingsSection::chat), SettingsPage::addServer() };
        QCOMPARE(pages.size(), 3);
        QVERIFY(!settingsSectionFromRawValue(QStringLiteral("Servers")));
        QVERIFY(!settingsGroupFromRawValue(QStringLiteral("Servers")));
        QCOMPARE(settingsSectionFromRawValue(QStringLiteral("servers")), std::optional(SettingsSection::servers));
        QCOMPARE(settingsGroupFromRawValue(QStringLiteral("about")), std::optional(SettingsGroup::about));
    }

    // The menu starts with the servers, followed by Add Server and the sections. Notifications
    // needs canPush and Updates needs updaterRuns. The sections "servers" and "pairing" have no
    // row, which the selection fallbacks rely on.
    void menuFollowsTheInput()
    {
        QStringList ids;
        for (const SettingsMenuRow &row : SettingsCatalog::menuRows(studio()))
            ids.append(row.page.id());
        QCOMPARE(ids,
            QStringList({ "server:e1", "add-server", "notifications", "sessions", "chat", "keyboard", "appearance",
                "screenshots", "setup", "updates", "privacy", "acknowledgements" }));
        ids.clear();
        for (const SettingsMenuRow &row : SettingsCatalog::menuRows(studio(false, false)))
            ids.append(row.page.id());
        QVERIFY(!ids.contains(QStringLiteral("notifications")));
        QVERIFY(!ids.contains(QStringLiteral("updates")));
        QCOMPARE(SettingsCatalog::menuRows({}).first().title, QStringLiteral("Add Server"));
    }

    void entriesCount()
    {
        const QList<SettingsCatalogEntry> one = SettingsCatalog::entries(studio());
        // A server page has 16 entries and the remaining 40 do not depend on the servers, so a
        // second server gives 72. A row added to the server page changes 56, 55 and 16 here and
        // the count in serverNameFindsItsPage.
        QCOMPARE(one.size(), 56);
        QSet<QString> ids;
        for (const SettingsCatalogEntry &e : one)
            ids.insert(e.id);
        // Ids are page id, slash and row key. A set as large as the list proves that none repeats,
        // which matters because a search selection is found again by id.
        QCOMPARE(ids.size(), one.size());
        QCOMPARE(one.first().id, QStringLiteral("server:e1/name"));
        SettingsCatalogInput two = studio();
        two.servers.append({ QStringLiteral("e2"), QStringLiteral("Lab") });
        QCOMPARE(SettingsCatalog::entries(two).size(), 56 + 16);
        QVERIFY(ids.contains(QStringLiteral("chat/nerd-mode")));
        // The demo's page offers no Reconnect, and a search finds none there.
        SettingsCatalogInput demo = studio();
        demo.servers.first().isDemo = true;
        const QList<SettingsCatalogEntry> shown = SettingsCatalog::entries(demo);
        QCOMPARE(shown.size(), 55);
        QVERIFY(SettingsCatalog::filtered(shown, QStringLiteral("reconnect")).isEmpty());
        QCOMPARE(SettingsCatalog::filtered(one, QStringLiteral("reconnect")).size(), 1);
    }

    // The switches and buttons that consent to sending something say what happens on
    // Linux, where push notifications and crash reports have no service.
    void consentsSayWhatHappensOnLinux_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("says");
        QTest::newRow("usage and crash reports")
            << int(SettingsSection::privacy) << "share-anonymous-usage-and-crash-reports"
            << "Halvery for Linux sends no crash reports.";
        // The section travels through the table as an int and is cast back in the test.
        QTest::newRow("push test") << int(SettingsSection::notifications) << "send-test-notification"
                                   << "it receives no push notifications.";
    }
    void consentsSayWhatHappensOnLinux()
    {
        QFETCH(int, section);
        QFETCH(QString, key);
        QFETCH(QString, says);
        // If no row has the key, the caption stays empty and the check below fails, so a renamed
        // key does not pass unnoticed.
        QString caption;
        for (const SettingsRowSpec &row :
            SettingsCatalog::rows(SettingsPage::section(SettingsSection(section)), studio()))
            if (row.key == key)
                caption = row.caption;
        QVERIFY2(caption.endsWith(says), qPrintable(caption));
    }

    // Results come in two parts, with caption matches after the others. For "chat" the entries of
    // the chat page come first and Vim keys, from the keyboard page, comes last. Queries are
    // trimmed and compared without case or accents, so " FONT " and "NÉRD" both match.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected"); // titles, in order; "*16" = the server page
        QTest::newRow("chat: page then caption")
            << QStringLiteral("chat")
            << QStringList { "Nerd mode", "Show turn cost in chat", "Show tokens", "Copy on select",
                   "Paste on middle click", "Expand board updates", "Expand hidden messages",
                   "Split tool runs by API call", "Vim keys" };
        QTest::newRow("computer awake") << QStringLiteral("computer awake")
                                        << QStringList { "Keep computer awake · Studio" };
        QTest::newRow("awake mac") << QStringLiteral("awake mac") << QStringList {};
        QTest::newRow("font") << QStringLiteral(" FONT ")
                              << QStringList { "Text font", "Code font", "Font size", "Reset" };
        QTest::newRow("case and accents fold")
            << QStringLiteral("NÉRD") << QStringList { "Nerd mode", "Expand hidden messages" };
        // A blank query finds nothing instead of listing the whole catalog.
        QTest::newRow("blanks") << QStringLiteral("  \n ") << QStringList {};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const QList<SettingsCatalogEntry> found = SettingsCatalog::filtered(SettingsCatalog::entries(studio()), query);
        QCOMPARE(titles(found), expected);
        // The title "Reset" does not say what it resets, so the row key is checked as well. The
        // query keeps its original case here, hence the two spellings.
        if (query.contains(QLatin1String("font")) || query.contains(QLatin1String("FONT")))
            QCOMPARE(found.last().rowKey, QStringLiteral("reset-font-size"));
    }

    // A server's name is part of its entries' titles, so searching for it gives the 16 entries of
    // its page and nothing from other pages.
    void serverNameFindsItsPage()
    {
        const QList<SettingsCatalogEntry> found
            = SettingsCatalog::filtered(SettingsCatalog::entries(studio()), QStringLiteral("studio"));
        QCOMPARE(found.size(), 16);
        for (const SettingsCatalogEntry &e : found) {
            QVERIFY(e.title.endsWith(QStringLiteral(" · Studio")));
            QCOMPARE(e.pageTitle, QStringLiteral("Studio"));
            QCOMPARE(e.group, SettingsGroup::servers);
        }
    }

    // A requested page that the menu does not list is replaced by the first menu page: the server
    // if there is one, else Add Server. That covers a removed server, Notifications without push,
    // and the two sections that have no menu row.
    void selectionFallbacks_data()
    {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<bool>("canPush");
        QTest::addColumn<QString>("requested"); // a page id; empty: none
        QTest::addColumn<QString>("shown");
        QTest::newRow("listed page") << true << true << QStringLiteral("chat") << QStringLiteral("chat");
        QTest::newRow("notifications without push")
            << true << false << QStringLiteral("notifications") << QStringLiteral("server:e1");
        QTest::newRow("removed server") << true << true << QStringLiteral("server:gone") << QStringLiteral("server:e1");
        QTest::newRow("servers section") << true << true << QStringLiteral("servers") << QStringLiteral("server:e1");
        QTest::newRow("pairing section") << true << true << QStringLiteral("pairing") << QStringLiteral("server:e1");
        QTest::newRow("none requested") << true << true << QString() << QStringLiteral("server:e1");
        QTest::newRow("no server") << false << true << QStringLiteral("server:e1") << QStringLiteral("add-server");
    }
    void selectionFallbacks()
    {
        QFETCH(bool, withServer);
        QFETCH(bool, canPush);
        QFETCH(QString, requested);
        QFETCH(QString, shown);
        SettingsCatalogInput input = studio(canPush);
        if (!withServer)
            input.servers.clear();
        std::optional<SettingsPage> page;
        // The prefix has seven characters, so "server:gone" gives the id "gone". An empty request
        // leaves the page unset.
        if (requested.startsWith(QLatin1String("server:")))
            page = SettingsPage::server(requested.mid(7));
        else if (!requested.isEmpty())
            page = SettingsPage::section(requested);
        // A query of blanks counts as no search, so the requested page or its fallback decides and
        // there are no results.
        const SettingsSelection sel = SettingsCatalog::selection(page, QStringLiteral("   "), std::nullopt, input);
        QVERIFY(sel.page);
        QCOMPARE(sel.page->id(), shown);
        QVERIFY(sel.results.isEmpty());
        QVERIFY(!sel.result);
    }

    // During a search the page follows the highlighted result and not the request: Chat is asked
    // for, but the font size entry brings up Appearance.
    void selectionFollowsTheHighlightedResult()
    {
        const SettingsCatalogInput input = studio();
        SettingsSelection sel = SettingsCatalog::selection(SettingsPage::section(SettingsSection::chat),
            QStringLiteral("font"), QStringLiteral("appearance/font-size"), input);
        QCOMPARE(sel.result->id, QStringLiteral("appearance/font-size"));
        QCOMPARE(sel.page, std::optional(SettingsPage::section(SettingsSection::appearance)));
        // A stale id gives the first result.
        sel = SettingsCatalog::selection(
            std::nullopt, QStringLiteral("vim"), QStringLiteral("appearance/font-size"), input);
        QCOMPARE(sel.result->id, QStringLiteral("keyboard/vim-keys"));
        // No match: no page.
        sel = SettingsCatalog::selection(SettingsPage::addServer(), QStringLiteral("zzzz"), std::nullopt, input);
        // The fallback to the first menu page does not apply to a search without matches: Add
        // Server is requested and listed, and still no page is given.
        QVERIFY(sel.results.isEmpty());
        QVERIFY(!sel.result);
        QVERIFY(!sel.page);
    }
};

HALVERY_TEST(SettingsCatalogTest);
#include "tst_settingscatalog.moc"
