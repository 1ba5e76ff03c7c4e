// Drafts in step between the composer, the server and the draft file: the
// delayed send, the conflict rules for drafts from the server, appended and
// restored text, the offline flush once per connection, and the quit flush.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/images/ChatImageCache.h"
#include "support/TestMain.h"

#include <QtCore/QFile>

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;

namespace {

// Each test gets a store that is already connected, with session "s" listed and an empty send
// record. Time moves only when a test advances the clock, so a test can stop one millisecond
// before a send is due.
struct DraftFixture : StoreFixture
{
    DraftFixture()
    {
        store->start();
        goOnline();
        listSessions();
        // Cleared last, so that whatever connecting and listing made the store send does not count
        // in a test's expectations.
        source.sent.clear();
    }
    // The list replaces the earlier one: a session left out of it is dropped by the store, so a
    // test that needs several sessions has to name them all in each call.
    void listSessions(QList<SessionInfo> list = { sampleInfo("s") })
    {
        source.yield(M { M::Sessions { std::move(list) } });
        drain();
    }
    SessionState &st() { return store->state("s"); }
    std::optional<CachedDraft> cached() const { return store->cache().loadDraft("s"); }
    // A draft message from the server. A sender equal to the store's client id makes it an echo of
    // the store's own send; nullopt stands for a message that names no sender. The updatedAt given
    // here is what a later send should carry as baseUpdatedAt.
    void draft(const QString &text, double updatedAt, std::optional<QString> sender, QList<ChatImage> images = {},
        QList<ChatFile> files = {})
    {
        source.yield(M { M::Draft { "s", text, updatedAt, std::move(sender), std::move(images), std::move(files) } });
        drain();
    }
    // Sets the text, then tells the store of the edit, which starts the delayed send. A test that
    // calls a setter on the state without draftEdited changes the composer behind the store's
    // back, and some do so on purpose.
    void type(const QString &text)
    {
        st().setDraftText(text);
        store->draftEdited("s");
    }
    // Holds everything since source.sent was last cleared, so counts depend on where a test clears
    // it.
    QList<AppToServer::DraftSet> drafts() const { return source.sentOf<AppToServer::DraftSet>(); }
};

} // namespace

// Qt Test runs each slot as a test and calls a slot ending in _data first to fill the rows for its
// namesake. Every test builds its own fixture, so no draft or clock state passes from one to the
// next.
class AppStoreDraftsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsGoOutOncePerBurst()
    {
        DraftFixture f;
        f.type("h");
        f.clock.advance(300);
        f.type("hi");
        // "h" is typed at 0 ms and "hi" at 300 ms, so this reaches 799 ms. A wait counted from the
        // first edit would have ended at 500; the empty list shows that the second edit restarted
        // it, and it ends at 800.
        f.clock.advance(499);
        QVERIFY(f.drafts().isEmpty());
        f.clock.advance(1);
        // The three nullopts are images, files and baseUpdatedAt: neither attachment list changed,
        // and no server draft has arrived yet to base the text on.
        QCOMPARE(f.drafts(),
            (QList<AppToServer::DraftSet> {
                { "s", "hi", f.store->clientId(), std::nullopt, std::nullopt, std::nullopt } }));
        QCOMPARE(f.cached()->text, QStringLiteral("hi"));
        QVERIFY(!f.cached()->typedOffline);
        // Until the echo, each edit sends again, images only when their ids changed.
        f.st().setDraftImages({ DraftImage { "i1", ImageMediaType::png, "AAAA", 1, 1 } });
        f.store->draftEdited("s");
        f.clock.advance(500);
        QCOMPARE(f.drafts().last().images, std::optional(QList<PromptImage> { { ImageMediaType::png, "AAAA" } }));
        // The echo matches the composer in text and image id, so the server has everything and the
        // draft file goes. Its stamp, 7, becomes the base of the next send.
        f.draft("hi", 7, f.store->clientId(), { ChatImage { "i1", ImageMediaType::png } });
        QVERIFY(!f.cached());
        f.type("hi!");
        f.clock.advance(500);
        // An absent image list means unchanged, which differs from an empty list. The image is
        // still in the composer here, but the echo has already confirmed its id.
        QCOMPARE(f.drafts().last().images, std::optional<QList<PromptImage>>());
        QCOMPARE(f.drafts().last().baseUpdatedAt, std::optional(7.0));
    }

    void typingBackToTheAcknowledgedTextSendsNothing()
    {
        DraftFixture f;
        f.draft("base", 1, "other");
        f.store->saveOpenDrafts();
        f.type("base!");
        f.clock.advance(100);
        // The edit at 100 ms restarts the wait, which ends at 600 ms. The text is compared with
        // the acknowledged one at that point, not at each keystroke, so the detour over "base!"
        // leaves no send and no file.
        f.type("base");
        f.clock.advance(500);
        QVERIFY(f.drafts().isEmpty());
        QVERIFY(!f.cached());
    }

    void readOnlyCachesInsteadOfSending()
    {
        DraftFixture f;
        f.goOffline();
        f.type("offline words");
        // The same 500 ms wait runs offline but ends in the draft file. The typedOffline mark set
        // there matters later, when a server draft meets this text.
        f.clock.advance(500);
        QVERIFY(f.drafts().isEmpty());
        QCOMPARE(f.cached()->text, QStringLiteral("offline words"));
        QVERIFY(f.cached()->typedOffline);
    }

    // One row per line of the conflict rules. Every row starts from an
    // acknowledged draft "base" (updatedAt 1), then the user's state, then a
    // draft from the server (updatedAt 2).
    void conflictRules_data()
    {
        QTest::addColumn<QString>("local"); // composer text before the message
        QTest::addColumn<bool>("localImage"); // an image added without a sync
        QTest::addColumn<bool>("typedOffline"); // the local text was typed offline
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("sender"); // "own", "other" or "none"
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("composer"); // expected afterwards
        // An empty cell means that nothing is parked, since the test reads an absent parked draft
        // as an empty string.
        QTest::addColumn<QString>("parked");
        QTest::addColumn<bool>("fileKept");
        QTest::addColumn<bool>("resent"); // a draft.set 0.5 s later

        // The echo confirms an older text than the composer holds. It must not overwrite the newer
        // one, and the file stays because "mine2" is still unconfirmed.
        QTest::newRow("own echo, typed on since") << "mine2" << false << false << false << "own"
                                                  << "mine"
                                                  << "mine2"
                                                  << "" << true << false;
        // The texts agree, but the composer has an image the echo lacks, so equal text alone is
        // not enough to drop the file.
        QTest::newRow("own echo, images differ") << "mine" << true << false << false << "own"
                                                 << "mine"
                                                 << "mine"
                                                 << "" << true << false;
        QTest::newRow("own echo, all equal") << "mine" << false << false << false << "own"
                                             << "mine"
                                             << "mine"
                                             << "" << false << false;
        // Text typed offline gives way even while the user is editing, and nothing is parked.
        // Compare "no sender while editing", where the text was typed online and the server's
        // draft is parked instead.
        QTest::newRow("server wins over typed offline") << "offline" << false << true << true << "none"
                                                        << "server"
                                                        << "server"
                                                        << "" << false << false;
        // The composer still holds the acknowledged text, so there is nothing of the user's to
        // keep in a file. The new draft is still parked, so that the text does not change under
        // the user's hands.
        QTest::newRow("editing parks the text") << "base" << false << false << true << "other"
                                                << "other"
                                                << "base"
                                                << "other" << false << false;
        QTest::newRow("no sender while editing") << "mine" << false << false << true << "none"
                                                 << "server"
                                                 << "mine"
                                                 << "server" << true << false;
        // "mine" differs from the acknowledged "base" and nobody is editing, so the composer keeps
        // it and sends it again, now based on the draft that just arrived.
        QTest::newRow("local changes win") << "mine" << false << false << false << "other"
                                           << "other"
                                           << "mine"
                                           << "" << true << true;
        // An empty server draft does not wipe text typed offline, as a non-empty one would. The
        // text is treated as a local change: it stays and is sent again.
        QTest::newRow("empty server text follows the rules") << "offline" << false << true << false << "none"
                                                             << ""
                                                             << "offline"
                                                             << "" << true << true;
        QTest::newRow("clean composer takes it") << "base" << false << false << false << "other"
                                                 << "other"
                                                 << "other"
                                                 << "" << false << false;
    }
    void conflictRules()
    {
        QFETCH(QString, local);
        QFETCH(bool, localImage);
        QFETCH(bool, typedOffline);
        QFETCH(bool, editing);
        QFETCH(QString, sender);
        QFETCH(QString, incoming);
        QFETCH(QString, composer);
        QFETCH(QString, parked);
        QFETCH(bool, fileKept);
        QFETCH(bool, resent);

        DraftFixture f;
        f.draft("base", 1, "other");
        QCOMPARE(f.st().draftText(), QStringLiteral("base"));
        if (typedOffline)
            f.goOffline();
        if (local != QLatin1String("base")) {
            f.type(local);
            // Lets the wait run out before the server's message, so the text has already been sent
            // or, offline, written to the file. With the record cleared below, a draft.set found
            // at the end is a resend and not this first send.
            f.clock.advance(500);
        }
        if (typedOffline) {
            f.goOnline();
            f.listSessions(); // the flush sends the offline draft
        }
        // Without draftEdited no send is scheduled, so the image is a difference that the store
        // meets when the message arrives.
        if (localImage)
            f.st().setDraftImages({ DraftImage { "i1", ImageMediaType::png, "AAAA", 1, 1 } });
        f.st().setIsComposerEditing(editing);
        f.source.sent.clear();

        std::optional<QString> from;
        if (sender == QLatin1String("own"))
            from = f.store->clientId();
        else if (sender == QLatin1String("other"))
            from = QStringLiteral("another-client");
        f.draft(incoming, 2, from);
        f.clock.advance(500);

        QCOMPARE(f.st().draftText(), composer);
        QCOMPARE(f.st().receivedDraftWhileEditing().value_or(QString()), parked);
        QCOMPARE(f.cached().has_value(), fileKept);
        QCOMPARE(!f.drafts().isEmpty(), resent);
        if (resent)
            QCOMPARE(f.drafts().last().baseUpdatedAt, std::optional(2.0));
        // Holds for every row, whoever wins: the store records the server's text and stamp even
        // when the composer keeps its own text or the draft is parked. Later edits are compared
        // with and based on these.
        QCOMPARE(f.store->sessionSync("s").syncedDraft, std::optional(incoming));
        QCOMPARE(f.store->sessionSync("s").serverDraftUpdatedAt, std::optional(2.0));
    }

    // A draft parked while the user edits: typing on never drops it and
    // nothing is sent over it (the typed text waits in the draft file); when
    // editing ends it lands, in place of a text the user did not change, or
    // above text of the user's own, which then goes out.
    void parkedTextWaitsForTheEndOfEditing()
    {
        DraftFixture f;
        f.st().setIsComposerEditing(true);
        f.draft("other", 1, "another");
        QCOMPARE(*f.st().receivedDraftWhileEditing(), QStringLiteral("other"));
        // The composer was empty when editing began and is still unchanged, so the parked text
        // simply takes its place.
        f.st().setIsComposerEditing(false);
        QCOMPARE(f.st().draftText(), QStringLiteral("other"));

        f.st().setIsComposerEditing(true);
        f.draft("again", 2, "another");
        f.type("other, mine");
        // The wait runs out while "again" is parked. Sending now would overwrite a draft the user
        // has not seen, so the text goes to the file instead.
        f.clock.advance(500);
        f.drain();
        QCOMPARE(*f.st().receivedDraftWhileEditing(), QStringLiteral("again"));
        QVERIFY(f.drafts().isEmpty());
        QCOMPARE(f.cached()->text, QStringLiteral("other, mine"));
        f.st().setIsComposerEditing(false);
        // "other, mine" is no longer the acknowledged "other", so both texts are kept: the parked
        // one first, then a blank line, then the user's.
        QCOMPARE(f.st().draftText(), QStringLiteral("again\n\nother, mine"));
        f.store->draftEdited("s"); // as the composer does for every change of the text
        f.clock.advance(500);
        QCOMPARE(f.drafts().size(), 1);
        QCOMPARE(f.drafts().last().text, QStringLiteral("again\n\nother, mine"));
        QCOMPARE(f.drafts().last().baseUpdatedAt, std::optional(2.0));
    }

    void appendedText()
    {
        DraftFixture f;
        f.source.yield(M { M::DraftAppend { "s", "first", 1 } });
        f.drain();
        QCOMPARE(f.st().draftText(), QStringLiteral("first"));
        f.st().setIsComposerEditing(true);
        f.source.yield(M { M::DraftAppend { "s", "second", 2 } });
        f.drain();
        // Appended text lands even during editing, where a whole draft would be parked, because it
        // adds below the existing text and replaces nothing.
        QCOMPARE(f.st().draftText(), QStringLiteral("first\n\nsecond"));
        // The joined text counts as acknowledged at once. Otherwise the store would take the
        // addition for a local change and send it back.
        QCOMPARE(f.store->sessionSync("s").syncedDraft, std::optional<QString>("first\n\nsecond"));
        f.clock.advance(500);
        QVERIFY(f.drafts().isEmpty());
    }

    void restoredPrompts_data()
    {
        QTest::addColumn<QString>("composer");
        QTest::addColumn<QString>("restored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty restored text") << "typed"
                                             << ""
                                             << "typed";
        // A composer with nothing but whitespace counts as empty, so the blanks are dropped and
        // not joined below the restored text.
        QTest::newRow("blank composer") << "  \n"
                                        << "back"
                                        << "back";
        QTest::newRow("above the composer") << "typed"
                                            << "back"
                                            << "back\n\ntyped";
    }
    void restoredPrompts()
    {
        QFETCH(QString, composer);
        QFETCH(QString, restored);
        QFETCH(QString, expected);
        DraftFixture f;
        f.st().setDraftText(composer);
        const ChatFile file { "f1", "a.txt", 3 };
        f.st().setDraftFiles({ DraftFile { "d", "a.txt", 3, file } });
        const qint64 caretRequests = f.st().draftCaretRequest();
        f.source.yield(M { M::PromptRestored { "s", restored, {}, { file, ChatFile { "f2", "b.txt", 4 } } } });
        f.drain();
        QCOMPARE(f.st().draftText(), expected);
        // The request is a counter, so a repeated request is still a change. It rises even in the
        // row where the restored text is empty.
        QCOMPARE(f.st().draftCaretRequest(), caretRequests + 1);
        QCOMPARE(f.st().draftFiles().size(), 2); // f1 is not added twice
        QCOMPARE(f.st().draftFiles().last().file, std::optional(ChatFile { "f2", "b.txt", 4 }));
        f.clock.advance(500);
        // The test never calls draftEdited: restoring schedules the send itself, also when the
        // text stays the same, as the composer now holds content the server's draft lacks.
        QCOMPARE(f.drafts().size(), 1);
    }

    void offlineDraftsFlushOncePerConnection()
    {
        DraftFixture f;
        f.listSessions({ sampleInfo("s"), sampleInfo("gone") });
        f.draft("base", 5, "other");
        f.goOffline();
        f.type("typed offline");
        f.clock.advance(500);
        // After text, images and files come the base stamp, the unsent flag and the typedOffline
        // flag. This one is unsent but its session will be missing from the next list; the one
        // below is for a draft with nothing left to send.
        f.store->cache().saveDraft(CachedDraft { "orphan", {}, {}, 3.0, true, true }, "gone");
        f.store->cache().saveDraft(CachedDraft { "sent before", {}, {}, std::nullopt, false, true }, "old");
        f.source.sent.clear();

        f.goOnline();
        QVERIFY(f.drafts().isEmpty()); // waits for the session list
        f.listSessions();
        // The base 5.0 is the stamp of the last server draft before the connection was lost. The
        // flush sends an explicit empty image list, where an ordinary edit leaves unchanged images
        // out.
        QCOMPARE(f.drafts(),
            (QList<AppToServer::DraftSet> {
                { "s", "typed offline", f.store->clientId(), QList<PromptImage> {}, std::nullopt, 5.0 } }));
        QVERIFY(f.store->cache().loadDraft("gone")); // kept while the server does not list it
        QVERIFY(f.store->cache().loadDraft("old")); // not unsent: left alone
        QVERIFY(f.cached()); // stays until the echo
        // No echo has come and the file is still there, yet a second list on the same connection
        // must not send the draft again.
        f.listSessions();
        QCOMPARE(f.drafts().size(), 1);

        // The next connection flushes again; a draft cached online goes without its base.
        f.goOffline();
        f.store->cache().saveDraft(
            CachedDraft { "online copy", {}, { ChatFile { "f", "f", 1 } }, 9.0, true, false }, "s");
        f.source.sent.clear();
        f.goOnline();
        f.listSessions();
        QCOMPARE(f.drafts().size(), 1);
        QCOMPARE(f.drafts().first().baseUpdatedAt, std::optional<double>());
        QCOMPARE(f.drafts().first().files, std::optional(QList<ChatFile> { ChatFile { "f", "f", 1 } }));
    }

    void cachedDraftFillsOnlyAnEmptyComposer()
    {
        DraftFixture f;
        f.goOffline();
        // Written straight to the cache, so the composer stays empty until the next session list
        // loads the file.
        f.store->cache().saveDraft(
            CachedDraft { "cached", { CachedDraftImage { ImageMediaType::png, "AAAA", 1, 1 } }, {}, 4.0, true, true },
            "s");
        f.st().setDraftPicks({ Pick { "A", "" } }); // picks do not count
        f.goOnline();
        f.listSessions();
        QCOMPARE(f.st().draftText(), QStringLiteral("cached"));
        // The cached image carries no id, so the id is computed from its base64 text. That gives
        // the same image the same id after each load.
        QCOMPARE(f.st().draftImages().first().id, DraftImage::imageID("AAAA"));
        // Its bytes, decoded from the text while the file was read, are seeded.
        QCOMPARE(f.store->imageCache().seededIDs(), QStringList { DraftImage::imageID("AAAA") });
        // Four base64 characters hold 4 × 6 = 24 bits, so "AAAA" decodes to 3 bytes.
        QCOMPARE(f.store->imageCache().seededTotal(), qint64(3));

        DraftFixture g;
        g.st().setDraftText("mine");
        g.goOffline();
        g.store->cache().saveDraft(CachedDraft { "cached", {}, {}, 4.0, true, true }, "s");
        g.goOnline();
        g.listSessions();
        QCOMPARE(g.st().draftText(), QStringLiteral("mine"));
        // The cached text is not shown, but the store still notes that a draft file exists for the
        // session.
        QVERIFY(g.store->sessionSync("s").hasCachedDraft);
    }

    // A list that lacks a session (a server that has just restarted) drops
    // the session but keeps its draft file with what was typed, and the
    // draft comes back with the session.
    void draftOfASessionMissingFromAListIsKept()
    {
        DraftFixture f;
        f.listSessions({ sampleInfo("s"), sampleInfo("t") });
        // The 500 ms wait is still running when the next list drops the session, so the text must
        // be written at that moment or it would be lost with the session's state.
        f.type("unsent words");
        f.listSessions({ sampleInfo("t") });
        QVERIFY(!f.store->session("s"));
        QCOMPARE(f.cached()->text, QStringLiteral("unsent words"));
        QVERIFY(f.cached()->unsent);
        f.clock.advance(500);
        QVERIFY(f.drafts().isEmpty()); // nowhere to go yet

        f.listSessions({ sampleInfo("s"), sampleInfo("t") });
        QCOMPARE(f.st().draftText(), QStringLiteral("unsent words"));
        // Sent as soon as the session is listed again, with no further wait and on the same
        // connection that has already handled several lists.
        QCOMPARE(f.drafts().size(), 1);
        QCOMPARE(f.drafts().first().text, QStringLiteral("unsent words"));
    }

    void quitFlushWritesWhatTheServerLacks()
    {
        DraftFixture f;
        f.type("unsaved");
        // Called with the send still pending: the text must be in the file when the call returns,
        // since no timer would run after a quit.
        f.store->saveOpenDrafts();
        QCOMPARE(f.cached()->text, QStringLiteral("unsaved"));
        f.clock.advance(500);
        QVERIFY(f.drafts().isEmpty()); // the pending send was cancelled
    }
};

HALVERY_TEST(AppStoreDraftsTest);
#include "tst_appstoredrafts.moc"
