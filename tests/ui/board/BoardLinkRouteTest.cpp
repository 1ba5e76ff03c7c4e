/*
 * Checks where a clicked board link goes, first as a pure mapping from URL to route, then through
 * a real store. The table tests compare the route computed for a URL; the opening tests send the
 * same kind of URL through openBoardLink and look at its result, the messages left in the scripted
 * source, the session's draft and the store's last error. One test follows a single link from
 * markdown source through both readers to the message sent, because the spelling of its scheme has
 * to survive the whole way.
 */
#include "ui/board/BoardLinkRoute.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/session/SessionState.h"
#include "support/TestMain.h"
#include "ui/board/BoardLinkTargets.h"
#include "ui/board/BoardMarkdown.h"
#include "ui/markdown/MarkdownText.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

// The route is a column type of the data table below, and QTest hands column values over as
// meta-typed data.
Q_DECLARE_METATYPE(BoardLinkRoute)

namespace {

using R = BoardLinkRoute;

struct LinkFixture : StoreFixture
{
    // Whatever the store sent while starting and going online is cleared, so opened() holds just
    // the messages a test causes itself.
    LinkFixture()
    {
        store->start();
        goOnline();
        source.sent.clear();
    }
    // Clicks without a modifier key, in session "s"; a test that checks the draft, the hooks or
    // the message id has to look at that same session.
    BoardLinkOpened open(const QString &url, BoardLinkScope scope = BoardLinkScope::all)
    {
        return openBoardLink(QUrl(url), *store, QStringLiteral("s"), scope, Qt::NoModifier, nullptr);
    }
    QList<app_to_server::BoardOpenLink> opened() const { return source.sentOf<app_to_server::BoardOpenLink>(); }
};

} // namespace

class BoardLinkRouteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<BoardLinkRoute>("route");
        QTest::newRow("web") << "https://example.com/a" << R { R::System { QUrl("https://example.com/a") } };
        QTest::newRow("mail") << "mailto:a@b.c" << R { R::System { QUrl("mailto:a@b.c") } };
        QTest::newRow("file") << "file:///tmp/x/y.txt" << R { R::Mac { "/tmp/x/y.txt" } };
        QTest::newRow("system settings, on the server's computer")
            << "x-apple.systempreferences:com.apple.preference" << R { R::Mac { "x-apple.systempreferences:com.apple.preference" } };
        QTest::newRow("a command") << "quorvane-command:/compact" << R { R::Command { "/compact" } };
        // The mcp and hooks commands become commands of the app itself, while "/compact" above
        // stays text for the session.
        QTest::newRow("mcp") << "quorvane-command:/mcp" << R { R::App { AppCommand::mcp } };
        QTest::newRow("hooks") << "quorvane-command:/hooks" << R { R::App { AppCommand::hooks } };
        // The host matches in any case, but the session id keeps its capitals: "Session/ABC" gives
        // "ABC".
        QTest::newRow("a session") << "halvery://Session/ABC" << R { R::Session { "ABC" } };
        // A session link holds exactly one path component; with two it is ignored instead of being
        // cut to the first.
        QTest::newRow("two components") << "halvery://session/a/b" << R { R::Ignored {} };
        QTest::newRow("another host") << "halvery://settings/a" << R { R::Ignored {} };
        QTest::newRow("unknown scheme") << "ftp://host/x" << R { R::System { QUrl("ftp://host/x") } };
    }
    void routes()
    {
        QFETCH(QString, url);
        QFETCH(BoardLinkRoute, route);
        QCOMPARE(BoardLinkRoute::route(QUrl(url)), route);
    }

    void codeAndBarePaths()
    {
        QCOMPARE(BoardLinkTargets::url(QStringLiteral("/compact")), std::optional(QUrl(QStringLiteral("quorvane-command:/compact"))));
        // A slash word with a dot in it is no command, and with a single component it is not taken
        // for a file path either.
        QVERIFY(!BoardLinkTargets::url(QStringLiteral("/a.b")));
        QCOMPARE(BoardLinkTargets::url(QStringLiteral("/tmp/x"))->scheme(), QStringLiteral("file"));
        const auto found = BoardLinkTargets::barePaths(QStringLiteral("see (/tmp/x/y.txt)."));
        QCOMPARE(found.size(), 1);
        // "see (" takes places 0 to 4, so the path starts at 5; its 12 characters end before the
        // ")." that closes the sentence.
        QCOMPARE(found.first().start, 5);
        QCOMPARE(found.first().length, 12);
    }

    // What a click does: only web and mail go to the desktop at once; the rest is routed here.
    void opening()
    {
        LinkFixture f;
        QCOMPARE(f.open(QStringLiteral("https://example.com")), BoardLinkOpened::system);
        QCOMPARE(f.open(QStringLiteral("app-settings:")), BoardLinkOpened::discarded);
        QCOMPARE(f.open(QStringLiteral("halvery://session/a/b")), BoardLinkOpened::discarded);
        QCOMPARE(f.open(QStringLiteral("file:///tmp/x/y.txt")), BoardLinkOpened::handled);
        // One message so far: neither the web link nor the two discarded ones reached the server.
        QCOMPARE(f.opened().size(), 1);
        QCOMPARE(f.opened().first().target, QStringLiteral("/tmp/x/y.txt"));
        QCOMPARE(f.opened().first().id, QStringLiteral("s"));

        f.store->state(QStringLiteral("s")).setDraftText(QStringLiteral("old"));
        QCOMPARE(f.open(QStringLiteral("quorvane-command:/compact")), BoardLinkOpened::handled);
        // The command goes in front of the draft with a space between, so text the user has
        // already typed is kept.
        QCOMPARE(f.store->state(QStringLiteral("s")).draftText(), QStringLiteral("/compact old"));
        QCOMPARE(f.open(QStringLiteral("quorvane-command:/hooks")), BoardLinkOpened::handled);
        QVERIFY(f.store->state(QStringLiteral("s")).hooks().isShown);
        // Hooks opens its own view and must leave the draft as the command before it left it.
        QCOMPARE(f.store->state(QStringLiteral("s")).draftText(), QStringLiteral("/compact old"));

        QCOMPARE(f.open(QStringLiteral("halvery://session/XYZ")), BoardLinkOpened::handled);
        // An unknown session still counts as handled, so the URL is not passed on to the desktop;
        // the user learns of it through the store's error.
        QCOMPARE(f.store->lastError(), std::optional(QStringLiteral("No paired server knows session XYZ")));

        // The chat's scope routes only the app's own links.
        QCOMPARE(f.open(QStringLiteral("file:///tmp/x/y.txt"), BoardLinkScope::sessionLinksOnly), BoardLinkOpened::system);
        // Still the one message from above: in this scope the file link went to the desktop and
        // not to the server.
        QCOMPARE(f.opened().size(), 1);
    }

    // A file link whose scheme is not written in lower case goes to the
    // server whole, as written; in lower case, as its path. Both of the
    // board's readers (its own, and the one of flowed text) keep that form.
    void fileSchemeAsWritten_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("target");
        QTest::newRow("lower case") << "file:///tmp/x/y.txt"
                                    << "/tmp/x/y.txt";
        QTest::newRow("capitals") << "FILE:///tmp/x/y.txt"
                                  << "FILE:///tmp/x/y.txt";
        QTest::newRow("one capital") << "File:///tmp/x/y.txt"
                                     << "File:///tmp/x/y.txt";
    }
    void fileSchemeAsWritten()
    {
        QFETCH(QString, destination);
        QFETCH(QString, target);
        // The link's text is the single letter y, which appears nowhere else in the sentence, so
        // the search further down finds the link by it.
        const QString markdown = QStringLiteral("see [y](") + destination + u')';
        std::optional<BoardInlineSpan> linked;
        for (const BoardInlineSpan &span :
            BoardMarkdown::spans(BoardMarkdown::parseInlineUncached(markdown), markdown)) {
            if (span.link)
                linked = span;
        }
        QVERIFY(linked);
        // QUrl turns a scheme into lower case, so the URL alone cannot tell "FILE:" from "file:".
        // The written form travels beside it in linkWritten, and without it all three rows would
        // give the bare path.
        QCOMPARE(BoardLinkRoute::route(*linked->link, false, linked->linkWritten), (R { R::Mac { target } }));
        // Copied, the scheme counts as written: with capitals it is no file link and copies whole.
        QCOMPARE(BoardLinkTargets::copyText(*linked->link, linked->linkWritten), target);
        MarkdownText flowed(markdown, MarkdownText::Look::board);
        // value(0) gives an empty segment when nothing was rendered, so the check below fails
        // cleanly instead of reading past the list.
        const ChatMarkdownSegment segment = flowed.shownRendering().segments.value(0);
        const ChatMarkdownSegment::Text *text = segment.text();
        QVERIFY(text && text->text);
        const int at = int(text->text->text().indexOf(u'y'));
        QVERIFY(at >= 0);
        QCOMPARE(text->text->attributesAt(at).linkWritten, linked->linkWritten);
        LinkFixture f;
        // The written form has to be passed on here too; the message must carry the same target as
        // the route above.
        QCOMPARE(openBoardLink(*linked->link, *f.store, QStringLiteral("s"), BoardLinkScope::all, Qt::NoModifier,
                     nullptr, linked->linkWritten),
            BoardLinkOpened::handled);
        QCOMPARE(f.opened().size(), 1);
        QCOMPARE(f.opened().first().target, target);
    }

    void aReadOnlyStoreSendsNoFileLink()
    {
        LinkFixture f;
        f.goOffline();
        QVERIFY(f.store->isReadOnly());
        // Handled although nothing is sent: a file link that cannot reach the server is not handed
        // to the desktop instead, where the path would mean another computer's file.
        QCOMPARE(f.open(QStringLiteral("file:///tmp/x/y.txt")), BoardLinkOpened::handled);
        QVERIFY(f.opened().isEmpty());
    }
};

HALVERY_TEST(BoardLinkRouteTest);
#include "BoardLinkRouteTest.moc"
