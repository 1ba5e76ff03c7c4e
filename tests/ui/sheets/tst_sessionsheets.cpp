// The hooks and MCP servers sheets over a real store in virtual time: their
// states (loading, unreachable, failure with "Try again", data), banners
// and captions, rows that open by position, MCP polling and reconnects, the
// presenter that opens a sheet when its state says shown and writes only
// that back on dismissal; and renders of both sheets, light and dark.

#include "platform/DesktopColorScheme.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/prefs/SettingsFile.h"
#include "support/TestMain.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/TitledSheet.h"
#include "ui/sheets/HooksSheet.h"
#include "ui/sheets/MCPServersSheet.h"
#include "ui/sheets/SessionSheetsPresenter.h"
#include "ui/sheets/SheetParts.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

using namespace halvery;
using namespace halvery::test;

namespace {

using A = AppToServer;

// The type decides the shape: "command" gives a script path, anything else gives bold Markdown
// under the label "Prompt". So hook("lint.sh") has the command text "./scripts/lint.sh", and
// hook("Check the work", "prompt") has "**Check the work**".
HooksListingHook hook(const QString &text, const QString &type = QStringLiteral("command"))
{
    HooksListingHook h;
    h.matcher = QStringLiteral("Bash");
    h.sourceLabel = QStringLiteral("Project");
    h.type = type;
    h.displayText = text;
    h.commandText = type == QLatin1String("command") ? QString(QStringLiteral("./scripts/") + text)
                                                     : QString(u"**" + text + u"**");
    h.contentLabel = type == QLatin1String("command") ? QStringLiteral("Command") : QStringLiteral("Prompt");
    return h;
}

// Tests address these hooks by event and position: PreToolUse 0 is guard.sh, PreToolUse 1 is the
// disabled lint.sh, and Stop 0 is the prompt. Changing the order here changes which hook those
// tests open.
HooksListing listing()
{
    HooksListing l;
    HooksListingHook disabled = hook("lint.sh");
    disabled.disabled = true;
    // The plugin name is present but empty, which is a different case from having no value at all.
    disabled.pluginName = QString();
    // Just under a minute, to tell cutting from rounding: the sheet must show "59 s", where
    // rounding would give "60 s".
    disabled.timeout = 59.9;
    l.events = { HooksListingEvent { "PreToolUse", "Before a tool runs", { hook("guard.sh"), disabled } },
        HooksListingEvent { "Stop", "", { hook("Check the work", "prompt") } } };
    return l;
}

// Builds a server without an error; a test that needs one sets it on the result. The tool count
// defaults to 3, which gives the plural caption.
McpServerInfo server(const QString &name, McpServerState status, qint64 tools = 3)
{
    return McpServerInfo { name, status, std::nullopt, tools, QStringLiteral("project") };
}

// Collects whole label texts, so a contains() check on the result needs an exact match.
// isVisibleTo(root) is used because the sheets in these tests are often never shown: isVisible()
// would be false for their labels, while this still leaves out the ones hidden inside the sheet.
QStringList labelTexts(const QWidget *root)
{
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root))
            out << label->text();
    return out;
}

// Tells a drawn sheet from a blank one. The pixel three in from the bottom right corner is taken
// as the background, and every second pixel in both directions is compared with it. A difference
// of 20 in each channel sums to 60 and does not count, 21 in each sums to 63 and does; more than
// 20 such samples are needed. The image must be at least three pixels wide and high.
bool hasContent(const QImage &image)
{
    const QColor background = image.pixelColor(image.width() - 3, image.height() - 3);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ++differing;
        }
    }
    return differing > 20;
}

// Starts the store, takes it online and gives it the one session "s" that the tests use.
struct Fixture
{
    Fixture()
    {
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
        f.drain();
        // Forgets what was sent while connecting, so that the request counts in the tests begin at
        // zero. This has to come after the drain, or messages caused by the session list could
        // still be added.
        f.source.sent.clear();
    }
    SessionState &state() { return f.store->state("s"); }
    // Handling one round of events can queue another, so a single pass might leave a sheet half
    // updated. This does not move the virtual clock; tests advance that themselves.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    StoreFixture f;
};

} // namespace

class SessionSheetsTest : public QObject
{
    Q_OBJECT

    MemoryAppearancePreferences m_prefs;
    MemoryColorScheme m_scheme;
    // Declared after the preferences and the scheme it is given pointers to, so that it is
    // destroyed before them.
    std::unique_ptr<AppLook> m_look;
    QString m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Without animations, a check or a grab right after a change does not catch a widget
        // halfway through a transition.
        m_prefs.setAnimationsEnabled(false);
        m_look = std::make_unique<AppLook>(&m_prefs, &m_scheme);
        AppLook::setCurrent(m_look.get());
        m_look->applyToApplication();
        m_dir = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/sheets");
        QDir().mkpath(m_dir);
    }
    // The current look is a plain pointer to the object m_look owns, so it is cleared before that
    // object goes away with the test.
    void cleanupTestCase() { AppLook::setCurrent(nullptr); }

    void hooksStates()
    {
        Fixture x;
        x.f.store->openHooks("s");
        HooksSheet sheet(*x.f.store, "s");
        QVERIFY(sheet.findChild<QWidget *>("sheet.progress"));
        // A failure with nothing listed: the row with "Try again", which reopens.
        x.f.clock.advance(AppStore::kSheetReplyTimeoutMs);
        x.settle();
        QVERIFY(labelTexts(&sheet).contains(QString::fromLatin1(AppStore::kSheetNoReply)));
        sheet.findChild<KitButton *>("sheet.tryAgain")->click();
        // The first request came from openHooks(), the second from the click. The failure is gone
        // as soon as the retry starts, whereas the MCP sheet keeps its failure until a reply.
        QCOMPARE(x.f.source.sentOf<A::HooksListingGet>().size(), 2);
        QCOMPARE(x.state().hooks().failure, std::nullopt);
        // A listing with no events, under a policy: banner and "No Hooks".
        HooksListing empty;
        empty.policy.disabledByPolicy = true;
        // Both flags are set, and the banner is expected to name the policy.
        empty.policy.allDisabled = true;
        x.f.store->applyHooksListing("s", empty);
        x.settle();
        QVERIFY(sheet.banner()->isVisibleTo(&sheet));
        QVERIFY(labelTexts(&sheet).contains("Hooks are turned off by your organization's policy"));
        QVERIFY(labelTexts(&sheet).contains("No Hooks"));
        QVERIFY(labelTexts(&sheet).contains("This session has no hooks configured."));
        // Offline with a listing: the listing stays.
        x.f.goOffline();
        x.settle();
        QVERIFY(labelTexts(&sheet).contains("No Hooks"));
    }

    void hooksUnreachable()
    {
        Fixture x;
        x.f.goOffline();
        x.f.store->openHooks("s");
        HooksSheet sheet(*x.f.store, "s");
        QVERIFY(sheet.findChild<QWidget *>("sheet.unreachable"));
        // The fixture emptied the sent list, so this shows that opening the sheet offline asks for
        // nothing.
        QVERIFY(x.f.source.sent.isEmpty());
    }

    void hooksTexts()
    {
        HooksListing l;
        l.safeMode = HooksListingMode { QString() };
        l.bareMode = HooksListingMode { "x" };
        // With both modes set, safe mode wins. Its detail is empty and adds nothing to the
        // sentence; the "x" of bare mode is appended after a space once safe mode is reset.
        QCOMPARE(HooksSheet::bannerText(l), QStringLiteral("Safe mode: hooks do not run."));
        l.safeMode.reset();
        QCOMPARE(HooksSheet::bannerText(l), QStringLiteral("Bare mode: only session and managed plugin hooks run. x"));
        HooksListingHook h = hook("a");
        h.pluginName = QStringLiteral("guard");
        // The plugin's name takes the place of the source label "Project" that hook() sets.
        QCOMPARE(HooksSheet::caption(h), QStringLiteral("guard"));
        h.pluginName = QString();
        h.disabled = true;
        // An empty plugin name adds no text, and "Project" does not come back in its place.
        QCOMPARE(HooksSheet::caption(h), QStringLiteral("Disabled"));
        h.pluginName.reset();
        h.sourceLabel.clear();
        h.disabled = false;
        QCOMPARE(HooksSheet::caption(h), QString());
        // The store uses this "event#position" form for the open row and in toggleHookRow(), while
        // the row widgets are named with dots, as in "hooks.row.Stop.2".
        QCOMPARE(HooksSheet::rowID("Stop", 2), QStringLiteral("Stop#2"));
    }

    void hookRowsOpenByPosition()
    {
        Fixture x;
        x.f.store->openHooks("s");
        x.f.store->applyHooksListing("s", listing());
        HooksSheet sheet(*x.f.store, "s");
        sheet.resize(600, 500);
        QVERIFY(!sheet.findChild<QWidget *>("hooks.detail"));
        sheet.findChild<QAbstractButton *>("hooks.row.PreToolUse.1")->click();
        x.settle();
        // The open row is kept in the store's state for the session, not just in the sheet, and a
        // disabled hook such as this one can be opened too.
        QCOMPARE(x.state().hooks().expandedRow, QStringLiteral("PreToolUse#1"));
        QCOMPARE(sheet.findChildren<QWidget *>("hooks.detail").size(), 1);
        QCOMPARE(sheet.findChild<QLabel *>("hooks.command")->text(), QStringLiteral("./scripts/lint.sh"));
        QCOMPARE(sheet.findChild<QLabel *>("hooks.timeout")->text(), QStringLiteral("59 s"));
        // Another row folds the first.
        sheet.findChild<QAbstractButton *>("hooks.row.Stop.0")->click();
        x.settle();
        QCOMPARE(sheet.findChildren<QWidget *>("hooks.detail").size(), 1);
        QVERIFY(sheet.findChild<QWidget *>("hooks.markdown")); // a prompt hook shows Markdown
        // A refresh that reorders keeps the position open, now showing another hook.
        sheet.findChild<QAbstractButton *>("hooks.row.PreToolUse.0")->click();
        x.settle();
        HooksListing reordered = listing();
        // After the swap lint.sh is at position 0. The open key is still "PreToolUse#0", so the
        // detail moves from guard.sh to lint.sh without a click.
        std::swap(reordered.events[0].hooks[0], reordered.events[0].hooks[1]);
        x.f.store->applyHooksListing("s", reordered);
        x.settle();
        QCOMPARE(sheet.findChild<QLabel *>("hooks.command")->text(), QStringLiteral("./scripts/lint.sh"));
        // A click on the row that is already open folds it and leaves no detail at all.
        sheet.findChild<QAbstractButton *>("hooks.row.PreToolUse.0")->click();
        x.settle();
        QVERIFY(!sheet.findChild<QWidget *>("hooks.detail"));
    }

    void mcpStatesAndRows()
    {
        Fixture x;
        x.f.store->openMCPServers("s");
        MCPServersSheet sheet(*x.f.store, "s");
        QVERIFY(sheet.findChild<QWidget *>("sheet.progress"));
        x.f.clock.advance(AppStore::kSheetReplyTimeoutMs);
        x.settle();
        sheet.findChild<KitButton *>("sheet.tryAgain")->click();
        QCOMPARE(x.f.source.sentOf<A::McpServersGet>().size(), 2);
        QCOMPARE(x.state().mcp().failure, QString::fromLatin1(AppStore::kSheetNoReply)); // stays until a reply
        // The last argument carries the outcome of a reconnect; std::nullopt means this reply is a
        // plain list.
        x.f.store->applyMCPServers("s", {}, std::nullopt);
        x.settle();
        QVERIFY(labelTexts(&sheet).contains("No MCP Servers"));

        McpServerInfo broken = server("db", McpServerState::failed, 1);
        broken.error = QStringLiteral("exited with 1");
        x.f.store->applyMCPServers("s",
            { server("github", McpServerState::connected), broken, server("old", McpServerState::disabled, 0) },
            std::nullopt);
        x.settle();
        QCOMPARE(sheet.findChildren<KitButton *>("mcp.reconnect").size(), 2); // none for the disabled server
        const QStringList texts = labelTexts(&sheet);
        // The three servers cover the wordings of the tool count: 3 is plural, 1 is singular and 0
        // is spelled "No tools".
        QVERIFY(texts.contains(QStringLiteral("3 tools \u00B7 project")));
        QVERIFY(texts.contains(QStringLiteral("1 tool \u00B7 project")));
        QVERIFY(texts.contains(QStringLiteral("No tools \u00B7 project")));
        QVERIFY(texts.contains("exited with 1"));
        QVERIFY(texts.contains("Needs authentication") == false);
        const MCPServerLight unknown(McpServerState::unknown);
        QCOMPARE(unknown.text, QStringLiteral("Unknown"));
        QVERIFY(!unknown.isHollow);
        QVERIFY(MCPServerLight(McpServerState::pending).isHollow);

        // One reconnect per double click; its spinner stands in for the button.
        KitButton *reconnect = sheet.findChild<QWidget *>("mcp.row.github")->findChild<KitButton *>("mcp.reconnect");
        // No events run between the two clicks, so the second must be ignored without waiting for
        // the sheet to redraw.
        reconnect->click();
        reconnect->click();
        x.settle();
        QCOMPARE(x.f.source.sentOf<A::McpReconnect>().size(), 1);
        QWidget *row = sheet.findChild<QWidget *>("mcp.row.github");
        QVERIFY(row->findChild<QWidget *>("mcp.spinner"));
        // The button is hidden, not removed, so it can still be found in the row while the spinner
        // shows.
        QVERIFY(row->findChild<KitButton *>("mcp.reconnect")->isHidden());
        // A failed reconnect shows its error under the row, in place of the server's own.
        x.f.store->applyMCPServers("s", { server("github", McpServerState::failed) },
            McpReconnectResult { "github", QStringLiteral("auth expired") });
        x.settle();
        // The result names github, which also ends the reconnect begun above, so its spinner must
        // be gone.
        QVERIFY(labelTexts(&sheet).contains("auth expired"));
        QVERIFY(!sheet.findChild<QWidget *>("mcp.spinner"));
        // While a list request is outstanding every Reconnect is off.
        x.f.store->refreshMCPServers("s");
        x.settle();
        // The last reply listed only github, so the button found here is that server's.
        QVERIFY(!sheet.findChild<KitButton *>("mcp.reconnect")->isEnabled());
    }

    // Nothing here runs the event loop: polling has to start and stop within the store calls
    // themselves, and the waits run on the virtual clock.
    void mcpPolling()
    {
        Fixture x;
        x.f.store->openMCPServers("s");
        MCPServersSheet sheet(*x.f.store, "s");
        x.f.store->applyMCPServers("s", { server("a", McpServerState::pending) }, std::nullopt);
        QVERIFY(sheet.isPolling());
        // Stopping one millisecond short and then adding it pins the wait at exactly 2000 ms. The
        // single request before that is the one from openMCPServers().
        x.f.clock.advance(1999);
        QCOMPARE(x.f.source.sentOf<A::McpServersGet>().size(), 1);
        x.f.clock.advance(1);
        QCOMPARE(x.f.source.sentOf<A::McpServersGet>().size(), 2);
        // Still pending after the reply: once more 2 s later.
        x.f.store->applyMCPServers("s", { server("a", McpServerState::pending) }, std::nullopt);
        // A reconnect meanwhile cancels the wait; a cancelled wait never asks.
        x.f.store->reconnectMCPServer("s", "a");
        QVERIFY(!sheet.isPolling());
        // Long enough for two more polls at 2 s each, so a wait that was not cancelled would raise
        // the count above 2.
        x.f.clock.advance(5000);
        QCOMPARE(x.f.source.sentOf<A::McpServersGet>().size(), 2);
        // The reconnect's answer: nothing pending any more, no polling.
        x.f.store->applyMCPServers("s", { server("a", McpServerState::connected) }, McpReconnectResult { "a", {} });
        QVERIFY(!sheet.isPolling());
        x.f.clock.advance(5000);
        QCOMPARE(x.f.source.sentOf<A::McpServersGet>().size(), 2);
    }

    void presenterOpensAndDismisses()
    {
        Fixture x;
        QWidget host;
        host.show();
        QTemporaryDir dir;
        // Sheet sizes go to a file in a temporary directory, so the test neither reads nor changes
        // the user's own settings. The directory is declared first and therefore outlives the
        // settings object.
        SettingsFile settings(dir.filePath("sizes.ini"), SettingsFile::Format::ini);
        SessionSheetsPresenter presenter(*x.f.store, "s", &host, &settings);
        QVERIFY(!presenter.hooksSheet());
        x.f.store->openHooks("s");
        // No events are processed in between, so the presenter must open the sheet during
        // openHooks() itself.
        QVERIFY(presenter.hooksSheet());
        QCOMPARE(presenter.hooksSheet()->titleLabel()->text(), QStringLiteral("Hooks"));
        QVERIFY(presenter.hooksSheet()->width() >= 460 && presenter.hooksSheet()->height() >= 560);
        x.f.store->applyHooksListing("s", listing());
        // An open row and a listing give the state something to lose. Comparing the whole state
        // afterwards then proves that dismissal changed isShown and nothing else.
        x.f.store->toggleHookRow("s", "Stop#0");
        const HooksListingState before = x.state().hooks();
        presenter.hooksSheet()->reject();
        QCoreApplication::processEvents();
        HooksListingState expected = before;
        expected.isShown = false;
        QCOMPARE(x.state().hooks(), expected);
        QVERIFY(!presenter.hooksSheet());

        x.f.store->openMCPServers("s");
        QVERIFY(presenter.mcpSheet());
        QCOMPARE(presenter.mcpSheet()->titleLabel()->text(), QStringLiteral("MCP Servers"));
        // The hooks sheet was dismissed with reject(); this one goes through its Done button,
        // which must also write back to the store.
        presenter.mcpSheet()->doneButton()->click();
        QCoreApplication::processEvents();
        QVERIFY(!x.state().mcp().isShown);
    }

    void renders_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void renders()
    {
        QFETCH(QString, appearance);
        m_prefs.setAppearance(appearance);
        // The look is refreshed before any sheet is built, so that the widgets below are created
        // with the appearance of this row.
        m_look->refresh();
        // Puts the content in a titled sheet of fixed size, saves a picture of it and checks the
        // result. The appearance is part of the file name, so the light and dark runs do not
        // overwrite each other.
        const auto render = [this, &appearance](QWidget &content, const QString &title, const QString &name) {
            TitledSheet sheet(title);
            sheet.setContent(&content);
            sheet.resize(720, 560);
            sheet.show();
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            const QPixmap pixmap = sheet.grab();
            const QString file = m_dir + u'/' + name + u'-' + appearance + ".png";
            QVERIFY2(pixmap.save(file), qPrintable(file));
            // The pixmap is measured in device pixels: at a ratio of 2 it is 1440 by 1120, and
            // dividing gives back 720 by 560.
            QCOMPARE(pixmap.size() / pixmap.devicePixelRatio(), QSize(720, 560));
            // Checked after saving, so a picture that turns out blank is still on disk to look at.
            QVERIFY2(hasContent(pixmap.toImage()), qPrintable(name));
            content.setParent(nullptr); // the content lives on the caller's stack
        };
        {
            Fixture x;
            x.f.store->openHooks("s");
            HooksSheet loading(*x.f.store, "s");
            render(loading, "Hooks", "hooks-loading");
            x.f.clock.advance(AppStore::kSheetReplyTimeoutMs);
            // Each state gets a new sheet that reads the store as it is now, so no events need to
            // run to bring an older sheet up to date.
            HooksSheet failed(*x.f.store, "s");
            render(failed, "Hooks", "hooks-failed");
            HooksListing data = listing();
            data.safeMode = HooksListingMode { "Restart without --safe to run them." };
            x.f.store->applyHooksListing("s", data);
            // Opens guard.sh, so the picture also shows a hook's detail, together with the safe
            // mode banner.
            x.f.store->toggleHookRow("s", "PreToolUse#0");
            HooksSheet listed(*x.f.store, "s");
            render(listed, "Hooks", "hooks-listed");
        }
        {
            Fixture x;
            x.f.goOffline();
            x.f.store->openHooks("s");
            HooksSheet offline(*x.f.store, "s");
            render(offline, "Hooks", "hooks-unreachable");
            x.f.store->openMCPServers("s");
            MCPServersSheet mcpOffline(*x.f.store, "s");
            render(mcpOffline, "MCP Servers", "mcp-unreachable");
        }
        {
            Fixture x;
            x.f.store->openMCPServers("s");
            MCPServersSheet loading(*x.f.store, "s");
            render(loading, "MCP Servers", "mcp-loading");
            x.f.clock.advance(AppStore::kSheetReplyTimeoutMs);
            MCPServersSheet failed(*x.f.store, "s");
            render(failed, "MCP Servers", "mcp-failed");
            McpServerInfo broken = server("postgres", McpServerState::failed, 1);
            broken.error = QStringLiteral("Connection refused on port 5432");
            // One server for each of five states, with tool counts from 0 to 26, puts the
            // different row forms into a single picture.
            x.f.store->applyMCPServers("s",
                { server("github", McpServerState::connected, 26), broken,
                    server("figma", McpServerState::needsAuth, 0), server("search", McpServerState::pending, 2),
                    server("legacy", McpServerState::disabled, 0) },
                std::nullopt);
            // Started before the sheet is built, so that github's row is drawn with a reconnect
            // under way.
            x.f.store->reconnectMCPServer("s", "github");
            MCPServersSheet listed(*x.f.store, "s");
            render(listed, "MCP Servers", "mcp-listed");
            // Reports github's reconnect as finished without an error along with an empty list, so
            // the last picture has neither rows nor a failure left over.
            x.f.store->applyMCPServers("s", {}, McpReconnectResult { "github", {} });
            MCPServersSheet empty(*x.f.store, "s");
            render(empty, "MCP Servers", "mcp-empty");
        }
    }
};

HALVERY_TEST(SessionSheetsTest);
#include "tst_sessionsheets.moc"
