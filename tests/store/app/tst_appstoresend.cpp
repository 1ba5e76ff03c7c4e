// The road of one prompt or command: the cache-confirmation hold, the send
// and its records, the echo that confirms it, and every way a send that did
// not go through comes back into the composer.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/composer/LastSentPreview.h"
#include "support/TestMain.h"

#include <QtCore/QFile>

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;

namespace {

// Images made here differ by id alone, so a test can build an equal one again to compare with what
// came back.
DraftImage image(const QString &id)
{
    return DraftImage { id, ImageMediaType::png, QStringLiteral("aGVsbG8="), 2, 3 };
}

// A listed session "s" on an online store.
struct SendFixture : StoreFixture
{
    // Lists the session the way a server would, by a message through the source. A test that needs
    // another status or cache age passes its own info, since the list sets what the store knows.
    explicit SendFixture(SessionInfo info = sampleInfo("s"))
    {
        store->start();
        goOnline();
        source.yield(M { M::Sessions { { info } } });
        drain();
        // Drops what starting and connecting sent, so tests can compare the sent list as a whole.
        source.sent.clear();
    }
    SessionState &st() { return store->state("s"); }
    QString draftFile() const { return dir.filePath(QStringLiteral("snapshots/s") + SnapshotCache::kDraftSuffix); }
    std::optional<CachedDraft> cachedDraft() const { return store->cache().loadDraft("s"); }
    // Confirms a send by a prompt with the given id. The text is not set to the sent one: a new id
    // is enough to confirm.
    void echo(const QString &personID)
    {
        source.yield(M { M::Chat { "s", { person(personID) }, false } });
        drain();
    }
    // Hands the prompt straight to the store and does not fill the composer. Tests that look at
    // the draft set it themselves, before or after.
    void prompt(const QString &text, QList<DraftImage> images = {}, QList<ChatFile> files = {}, QList<Pick> picks = {})
    {
        store->deliver(
            SendCall { SendCall::Prompt { std::move(picks), text, std::move(images), std::move(files) } }, "s");
    }
};

// The lifetime is in seconds and the touch time in milliseconds: touched at 1000 with 300 seconds
// to live, the cache ran out at 301'000.
SessionInfo expiredCache(SessionStatus status = SessionStatus::idle)
{
    SessionInfo info = sampleInfo("s");
    info.status = status;
    info.cacheTouchedAt = 1000.0; // long ago on any clock
    info.cacheTtlSeconds = 300;
    return info;
}

} // namespace

// Most checks weigh two records of a send against each other: the unconfirmed send, which can
// bring the prompt back, and the pending send, which is its preview. Both must go on an echo or a
// failure, and the clock moves only when a test advances it.
class AppStoreSendTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void promptGoesOutWithItsAttachmentsAndClearsTheDraft()
    {
        SendFixture f;
        const ChatFile file { "f1", "notes.txt", 12 };
        f.st().setDraftText("hello");
        f.st().setDraftImages({ image("i1") });
        f.st().setDraftFiles({ DraftFile { "d1", "notes.txt", 12, file } });
        // A composer that was browsing its history must leave it on a send, as checked below.
        f.st().setHistoryIndex(2);
        f.prompt("hello", { image("i1") }, { file }, { Pick { "Yes", "sure" } });

        QCOMPARE(f.source.sent.size(), 1);
        // The image goes out with its type and data only; its id and size stay in the draft. The
        // file goes as the uploaded file, without the draft's own id "d1".
        const AppToServer expected { AppToServer::Prompt {
            "s", { Pick { "Yes", "sure" } }, "hello", { PromptImage { ImageMediaType::png, "aGVsbG8=" } }, { file } } };
        QCOMPARE(f.source.sent.first(), expected);
        QCOMPARE(f.st().draftText(), QString());
        QVERIFY(f.st().draftImages().isEmpty());
        QVERIFY(f.st().draftFiles().isEmpty());
        QVERIFY(!f.st().historyIndex());
        QCOMPARE(f.st().sentPromptCount(), 1);
        QVERIFY(f.st().unconfirmedSend());
        QCOMPARE(f.st().pendingSend()->text, QStringLiteral("hello"));
        // Until the echo, the draft file keeps the prompt.
        QCOMPARE(f.cachedDraft()->text, QStringLiteral("hello"));
        QCOMPARE(f.cachedDraft()->files, QList<ChatFile> { file });

        f.echo("p1");
        QVERIFY(!f.st().unconfirmedSend());
        QVERIFY(!QFile::exists(f.draftFile()));
        // Running the full timeout after the echo shows that the timer no longer finds a send to
        // bring back.
        f.clock.advance(AppStore::kPendingSendTimeoutMs);
        QCOMPARE(f.st().draftText(), QString()); // confirmed: nothing comes back
        QVERIFY(!f.st().sendFailure());
        QVERIFY(!f.st().pendingSend());
    }

    void noEchoInTimeBringsThePromptBack()
    {
        SendFixture f;
        f.prompt("hello", { image("i1") }, { ChatFile { "f1", "a.txt", 3 } });
        // Text typed while the prompt is out must survive its return, so the two are merged
        // instead of one replacing the other.
        f.st().setDraftText("typed since");
        // One millisecond short of the timeout the send still waits; the next one ends it. This
        // pins the exact limit.
        f.clock.advance(AppStore::kPendingSendTimeoutMs - 1);
        QVERIFY(f.st().unconfirmedSend());
        f.clock.advance(1);
        QVERIFY(!f.st().unconfirmedSend());
        QVERIFY(!f.st().pendingSend());
        QCOMPARE(f.st().draftText(), QStringLiteral("hello\ntyped since"));
        QCOMPARE(f.st().draftImages(), QList<DraftImage> { image("i1") });
        QCOMPARE(f.st().draftFiles().size(), 1);
        // The file comes back with its uploaded form set, so it does not count as still uploading
        // and can be sent again.
        QCOMPARE(f.st().draftFiles().first().file, std::optional(ChatFile { "f1", "a.txt", 3 }));
        QCOMPARE(*f.st().sendFailure(), QStringLiteral("Not sent: the server did not confirm it in time"));
        QCOMPARE(f.cachedDraft()->text, QStringLiteral("hello\ntyped since"));
        // The restored draft reaches the server after the draft delay.
        f.clock.advance(500);
        const auto drafts = f.source.sentOf<AppToServer::DraftSet>();
        QCOMPARE(drafts.size(), 1);
        QCOMPARE(drafts.first().text, QStringLiteral("hello\ntyped since"));
    }

    // "one" leaves at 0 ms and "two" at 3000. At 10'000 "two" has waited only 7000 ms and must
    // stay; at 13'000 it has waited 10'000 and comes back. A timer that did not check which send
    // it belongs to would return "two" too early.
    void onlyTheLastSendIsTracked()
    {
        SendFixture f;
        f.prompt("one");
        f.clock.advance(3000);
        f.prompt("two");
        const auto second = f.st().unconfirmedSend();
        f.clock.advance(7000); // the first send's timeout finds the second
        QCOMPARE(f.st().unconfirmedSend(), second);
        QCOMPARE(f.st().draftText(), QString());
        f.clock.advance(3000);
        QVERIFY(!f.st().unconfirmedSend());
        // Only "two" is in the composer: the newer send took the place of "one" in the record.
        QCOMPARE(f.st().draftText(), QStringLiteral("two"));
    }

    void serverErrorBringsThePromptBack()
    {
        SendFixture f;
        f.prompt("hello");
        f.st().setDraftText("more");
        // An error that names a session with an unconfirmed send counts as that send's failure. It
        // shows as the send failure with the server's words, and the session's general error
        // message stays empty.
        f.source.yield(M { M::Error { "busy right now", "s" } });
        f.drain();
        QCOMPARE(*f.st().sendFailure(), QStringLiteral("Not sent: busy right now"));
        QCOMPARE(f.st().draftText(), QStringLiteral("hello\nmore"));
        QVERIFY(!f.st().unconfirmedSend());
        QVERIFY(!f.st().pendingSend());
        QVERIFY(!f.st().errorMessage());
    }

    void droppedConnectionBringsSendsBack()
    {
        SendFixture f;
        f.prompt("hello", { image("i1") }, { ChatFile { "f1", "a.txt", 3 } }, { Pick { "A", "" } });
        f.goOffline();
        QCOMPARE(*f.st().sendFailure(), QStringLiteral("Not sent: the connection to the server dropped"));
        QCOMPARE(f.st().draftText(), QStringLiteral("hello"));
        // Picks return as picks and are not folded into the text, though the preview does show
        // them as text.
        QCOMPARE(f.st().draftPicks(), (QList<Pick> { Pick { "A", "" } }));
        QCOMPARE(f.st().draftImages().size(), 1);
        QCOMPARE(f.st().draftFiles().size(), 1);
        f.clock.advance(500);
        QCOMPARE(f.cachedDraft()->text, QStringLiteral("hello"));
        // The saved draft is marked as typed offline, because it came back while there was no
        // connection to pass it on.
        QVERIFY(f.cachedDraft()->typedOffline);
    }

    void aSendThatCannotGoOutComesBackAtOnce()
    {
        SendFixture f;
        // Changes the source only, so the store still believes it is online and tries to send. The
        // failure then shows in the attempt itself, not through a connection event.
        f.source.online = false; // the socket is down before the store heard of it
        f.st().setDraftText("hello");
        f.prompt("hello");
        QVERIFY(f.source.sent.isEmpty());
        // The text stands there once, not as "hello\nhello": the prompt coming back must not be
        // merged with the draft it was sent from.
        QCOMPARE(f.st().draftText(), QStringLiteral("hello"));
        QCOMPARE(*f.st().sendFailure(), QStringLiteral("Not sent: the connection to the server dropped"));
        QVERIFY(!f.st().unconfirmedSend());
    }

    // A command travels in the same message as a prompt, with its text and no attachments, and is
    // counted and tracked like one. What differs is the composer, which may hold an unrelated
    // draft that must stay.
    void commandsGoOutWithoutTouchingTheDraft()
    {
        SendFixture f;
        f.st().setDraftText("keep me");
        f.store->deliver(SendCall { SendCall::Command { "/compact now" } }, "s");
        QCOMPARE(f.source.sent,
            (QList<AppToServer> { AppToServer { AppToServer::Prompt { "s", {}, "/compact now", {}, {} } } }));
        QCOMPARE(f.st().draftText(), QStringLiteral("keep me"));
        QCOMPARE(f.st().sentPromptCount(), 1);
        QCOMPARE(f.st().pendingSend()->text, QStringLiteral("/compact now"));
        // No echo: the command comes back too.
        f.clock.advance(AppStore::kPendingSendTimeoutMs);
        QCOMPARE(f.st().draftText(), QStringLiteral("/compact now\nkeep me"));
        QVERIFY(f.st().sendFailure()->startsWith("Not sent: "));
    }

    void deliveriesThatAreNotAllowed()
    {
        {
            SendFixture f;
            // For a session that is not in the list a command is dropped, but a prompt still goes
            // out.
            f.store->deliver(SendCall { SendCall::Command { "/cost" } }, "unlisted");
            QVERIFY(f.source.sent.isEmpty());
            f.store->deliver(SendCall { SendCall::Prompt { {}, "hi", {}, {} } }, "unlisted");
            QCOMPARE(f.source.sentTypes(), QStringList { "prompt" });
        }
        {
            SessionInfo ended = sampleInfo("s");
            ended.status = SessionStatus::ended;
            SendFixture f(ended);
            // An ended session takes neither prompt nor command. The draft must stay as it was,
            // since nothing was sent that could justify clearing it.
            f.st().setDraftText("hi");
            f.prompt("hi");
            f.store->deliver(SendCall { SendCall::Command { "/cost" } }, "s");
            QVERIFY(f.source.sent.isEmpty());
            QCOMPARE(f.st().draftText(), QStringLiteral("hi"));
        }
        {
            SendFixture f;
            // A draft file without its uploaded form is still uploading. It blocks the send even
            // though the prompt itself names no file, or the message would leave without it.
            f.st().setDraftFiles({ DraftFile { "d1", "big.bin", 10, std::nullopt } });
            f.prompt("hi");
            QVERIFY(f.source.sent.isEmpty());
            QVERIFY(f.store->hasUploadingFiles("s"));
        }
        {
            SendFixture f;
            // Here the store knows it is offline, so it makes no attempt and no record, unlike a
            // send that fails on the way out.
            f.goOffline();
            f.prompt("hi");
            QVERIFY(f.source.sent.isEmpty());
            QVERIFY(!f.st().unconfirmedSend());
        }
    }

    // With the cache expired, a send is held unless it is a local command on its own. The text is
    // trimmed and its first word compared with case, so "  /model opus " passes and "/Clear" is
    // held. An image or a pick makes it a real prompt again; a file does not.
    void cacheHold_data()
    {
        QTest::addColumn<bool>("isCommand");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<bool>("withPick");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("held");
        QTest::newRow("prompt") << false << "hello" << false << false << false << true;
        QTest::newRow("local command") << true << "/clear" << false << false << false << false;
        QTest::newRow("local command with args") << true << "  /model opus " << false << false << false << false;
        QTest::newRow("other command") << true << "/compact" << false << false << false << true;
        QTest::newRow("case matters") << true << "/Clear" << false << false << false << true;
        QTest::newRow("local command as prompt") << false << "/clear" << false << false << false << false;
        QTest::newRow("files do not count") << false << "/clear" << false << false << true << false;
        QTest::newRow("with an image") << false << "/clear" << true << false << false << true;
        QTest::newRow("with a pick") << false << "/clear" << false << true << false << true;
    }
    void cacheHold()
    {
        QFETCH(bool, isCommand);
        QFETCH(QString, text);
        QFETCH(bool, withImage);
        QFETCH(bool, withPick);
        QFETCH(bool, withFile);
        QFETCH(bool, held);
        SendFixture f(expiredCache());
        f.st().setDraftText(text);
        SendCall call = isCommand
            ? SendCall { SendCall::Command { text } }
            : SendCall { SendCall::Prompt { withPick ? QList<Pick> { Pick { "A", "" } } : QList<Pick> {}, text,
                withImage ? QList<DraftImage> { image("i") } : QList<DraftImage> {},
                withFile ? QList<ChatFile> { ChatFile { "f", "f", 1 } } : QList<ChatFile> {} } };
        f.store->deliver(call, "s");
        QCOMPARE(f.st().pendingCacheSend().has_value(), held);
        // Held and sent exclude each other: a held call must put nothing on the wire, and one that
        // is not held must go at once.
        QCOMPARE(f.source.sent.isEmpty(), held);
        if (!held)
            return;
        // Holding leaves the draft alone, so the user can go on editing or drop the send without
        // losing text.
        QCOMPARE(f.st().draftText(), text);
        f.store->confirmCacheSend("s");
        QVERIFY(!f.st().pendingCacheSend());
        QCOMPARE(f.source.sentTypes(), QStringList { "prompt" });
        // Only a prompt clears the composer once confirmed. A command leaves the draft, so there
        // is nothing to check for it.
        if (!isCommand)
            QCOMPARE(f.st().draftText(), QString());
    }

    // A prompt held from the composer goes out as the composer holds it when
    // the user confirms: words typed while the card asked go with it, and the
    // draft the send clears drops nothing. A composer emptied meanwhile sends
    // nothing; a file still uploading keeps the card; a retry (which leaves
    // the draft alone) sends what it held.
    void heldPromptGoesOutAsTheComposerHoldsIt_data()
    {
        QTest::addColumn<QString>("typedSince");
        QTest::addColumn<bool>("uploading");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<QStringList>("sentTexts");
        QTest::addColumn<QString>("draftAfter");
        QTest::addColumn<bool>("stillHeld");
        QTest::newRow("nothing typed") << QString() << false << false << QStringList { "Move the scripts" } << ""
                                       << false;
        QTest::newRow("typed on") << " and the docs" << false << false
                                  << QStringList { "Move the scripts and the docs" } << "" << false;
        // "<clear>" is a marker for an emptied composer, because an empty string in this column
        // already means that nothing was typed.
        QTest::newRow("emptied") << "<clear>" << false << false << QStringList {} << "" << false;
        QTest::newRow("a file uploads") << " and this" << true << false << QStringList {} << "Move the scripts and this"
                                        << true;
        QTest::newRow("retry") << " and the docs" << false << true << QStringList { "Move the scripts" }
                               << "Move the scripts and the docs" << false;
    }
    void heldPromptGoesOutAsTheComposerHoldsIt()
    {
        QFETCH(QString, typedSince);
        QFETCH(bool, uploading);
        QFETCH(bool, retry);
        QFETCH(QStringList, sentTexts);
        QFETCH(QString, draftAfter);
        QFETCH(bool, stillHeld);
        SendFixture f(expiredCache());
        const QString held = QStringLiteral("Move the scripts");
        f.st().setDraftText(held);
        SendCall::Prompt call { {}, held, {}, {} };
        // The two flags are set as opposites: a prompt from the composer is read again from it on
        // confirmation, while a retry keeps its own text and leaves the draft beside it.
        call.keepsDraft = retry;
        call.fromDraft = !retry; // the composer's Send, or a retry beside the draft
        f.store->deliver(SendCall { call }, "s");
        QVERIFY(f.st().pendingCacheSend());
        QCOMPARE(f.st().draftText(), held);
        // The composer changes after the hold and before the confirmation, the span in which the
        // held copy and the draft can drift apart.
        f.st().setDraftText(typedSince == QLatin1String("<clear>") ? QString() : held + typedSince);
        if (uploading)
            f.st().setDraftFiles({ DraftFile { "d1", "big.bin", 9, std::nullopt } });
        // For the uploading row this must do nothing but keep the card, so that the same prompt
        // can be confirmed again later.
        f.store->confirmCacheSend("s");
        QStringList sent;
        for (const AppToServer::Prompt &prompt : f.source.sentOf<AppToServer::Prompt>())
            sent << prompt.text;
        // Comparing the whole list also catches a prompt sent twice, or one sent from an emptied
        // composer.
        QCOMPARE(sent, sentTexts);
        QCOMPARE(f.st().draftText(), draftAfter);
        QCOMPARE(f.st().pendingCacheSend().has_value(), stillHeld);
    }

    // Takes away one condition at a time: first a working session with an expired cache, then an
    // idle session with a fresh one. Either alone is enough to let the prompt go unheld.
    void cacheHoldNeedsAnIdleSessionPastItsLifetime()
    {
        SendFixture working(expiredCache(SessionStatus::working));
        working.prompt("hi");
        QVERIFY(!working.st().pendingCacheSend());
        SessionInfo fresh = expiredCache();
        SendFixture fixture(fresh);
        // The touch time needs the fixture's own clock, so the session is first listed as expired
        // and then updated. Touched 10 seconds ago with 300 to live, the cache has 290 seconds
        // left.
        fresh.cacheTouchedAt = fixture.clock.nowMs() - 10'000;
        fixture.source.yield(M { M::Session { fresh } });
        fixture.drain();
        fixture.source.sent.clear();
        fixture.prompt("hi");
        QVERIFY(!fixture.st().pendingCacheSend());
        QCOMPARE(fixture.source.sentTypes(), QStringList { "prompt" });
    }

    // Which board actions are held depends on the key: "cleanup" and "btw-input" wait for the
    // user, "thread-1" and "explain" do not. The text decides the message on confirmation: without
    // one it is a press, with one an input.
    void heldBoardExtras_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QStringList>("sentOnConfirm");
        QTest::newRow("cleanup press") << "cleanup" << std::optional<QString>() << true
                                       << QStringList { "board.press", "feature.used" };
        QTest::newRow("btw input") << "btw-input" << std::optional<QString>("why?") << true
                                   << QStringList { "board.input", "feature.used" };
        QTest::newRow("thread follow-up") << "thread-1" << std::optional<QString>("more") << false << QStringList {};
        QTest::newRow("explain") << "explain" << std::optional<QString>() << false << QStringList {};
    }
    void heldBoardExtras()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, held);
        QFETCH(QStringList, sentOnConfirm);
        SendFixture f(expiredCache());
        // Opened beforehand so that the confirmed input can be seen to close it.
        f.st().setIsBtwInputOpen(true);
        const PendingSend extra { PendingSend::BoardExtra { key, text } };
        QCOMPARE(f.store->holdForCacheConfirmation("s", extra), held);
        // An action that was not held left nothing to confirm, so the rest applies to held ones
        // only.
        if (!held)
            return;
        QCOMPARE(f.st().pendingCacheSend(), std::optional(extra));
        f.store->confirmCacheSend("s");
        QCOMPARE(f.source.sentTypes(), sentOnConfirm);
        if (text) {
            QCOMPARE(f.source.sentOf<AppToServer::BoardInput>().first(), (AppToServer::BoardInput { "s", key, *text }));
            QVERIFY(!f.st().isBtwInputOpen());
        } else {
            QCOMPARE(f.source.sentOf<AppToServer::BoardPress>().first(), (AppToServer::BoardPress { "s", key }));
            // The usage message has its own name for the action, "board.tidy", which differs from
            // the pressed key "cleanup".
            QCOMPARE(f.source.sentOf<AppToServer::FeatureUsed>().first().key, QStringLiteral("board.tidy"));
        }
    }

    void previews()
    {
        SendFixture f;
        // An image alone gives no text to show, so there is no preview, yet the send is still
        // tracked and can come back.
        f.prompt("", { image("i1") });
        QCOMPARE(f.source.sentTypes(), QStringList { "prompt" });
        QVERIFY(f.st().unconfirmedSend());
        QVERIFY(!f.st().pendingSend());
        // Blank text counts as none and the picks make the preview, one per line. A pick without a
        // note gives its label, "First"; one with a note gives both, "Second: because".
        f.prompt("  ", {}, {}, { Pick { "First", "" }, Pick { "Second", "because" } });
        QCOMPARE(f.st().pendingSend()->text, QStringLiteral("First\nSecond: because"));
    }

    // The preview of a send lasts until its echo, or its own timeout without one.
    // A queued echo taken back from the queue leaves no send shown: the earlier
    // prompt is the last sent again.
    void previewEndsWithItsEcho_data()
    {
        QTest::addColumn<bool>("echoed");
        QTest::addColumn<bool>("takenBack");
        QTest::newRow("echoed") << true << false;
        QTest::newRow("echoed as queued, taken back") << true << true;
        QTest::newRow("no echo") << false << false;
    }
    void previewEndsWithItsEcho()
    {
        QFETCH(bool, echoed);
        QFETCH(bool, takenBack);
        SendFixture f;
        // An earlier prompt must exist, or nothing would be left to show after the later one is
        // taken back.
        f.echo("p0");
        f.prompt("hello");
        QVERIFY(f.st().pendingSend());
        ChatItem echo = person("p1");
        echo.text = QStringLiteral("hello");
        echo.at += 60'000;
        echo.queued = takenBack;
        if (echoed) {
            f.source.yield(M { M::Chat { "s", { echo }, false } });
            f.drain();
            QVERIFY(!f.st().pendingSend());
        }
        if (takenBack) {
            // Taking back is an update of the same item with the removed mark, not a new message
            // type.
            echo.removed = true;
            f.source.yield(M { M::Chat { "s", { echo }, false } });
            f.drain();
            const std::optional<LastSentPreview> shown
                = LastSentPreview::latest(f.st().chat(), f.st().earlierPrompts(), f.st().pendingSend());
            QVERIFY(shown);
            // The preview now shown is that of the earlier prompt, so it is neither being sent nor
            // counted as queued.
            QVERIFY(!shown->isSending);
            QCOMPARE(shown->queuedCount, 0);
        }
        if (!echoed) {
            // Without an echo the preview must last until the timeout, so it is checked before the
            // clock moves.
            QVERIFY(f.st().pendingSend());
            f.clock.advance(AppStore::kPendingSendTimeoutMs);
        }
        QVERIFY(!f.st().pendingSend());
    }

    void panelsFromCommands()
    {
        SendFixture f;
        // Surrounding blanks are trimmed before the match, so this still opens the panel and asks
        // for its listing instead of sending a prompt.
        f.store->sendCommand("s", "  /mcp \n");
        QCOMPARE(f.source.sent, (QList<AppToServer> { AppToServer { AppToServer::McpServersGet { "s" } } }));
        QVERIFY(f.st().mcp().isShown);
        QVERIFY(f.st().mcp().isLoading);
        f.source.sent.clear();
        f.store->sendCommand("s", "/hooks");
        QCOMPARE(f.source.sent, (QList<AppToServer> { AppToServer { AppToServer::HooksListingGet { "s" } } }));
        QVERIFY(f.st().hooks().isShown);
        f.source.sent.clear();
        // Only the bare command opens a panel. With an argument the text goes to the session as a
        // prompt.
        f.store->sendCommand("s", "/mcp list");
        QCOMPARE(f.source.sent,
            (QList<AppToServer> { AppToServer { AppToServer::Prompt { "s", {}, "/mcp list", {}, {} } } }));
    }

    void restoreMergesAboveTheDraft()
    {
        SendFixture f;
        f.st().setDraftText("typed");
        f.store->restoreSend(SendCall { SendCall::Prompt { {}, "sent", {}, { ChatFile { "f1", "a", 1 } } } }, f.st());
        QCOMPARE(f.st().draftText(), QStringLiteral("sent\ntyped"));
        // The caret lands at the end of the merged text: 4 for "sent", 1 for the line break and 5
        // for "typed" make 10.
        QCOMPARE(*f.st().draftCaret(), 10);
        QCOMPARE(f.st().draftFiles().first().file, std::optional(ChatFile { "f1", "a", 1 }));
        // An empty command has nothing to give back, so the draft must not gain even a line break.
        f.store->restoreSend(SendCall { SendCall::Command { "" } }, f.st());
        QCOMPARE(f.st().draftText(), QStringLiteral("sent\ntyped"));
    }

    // A queued prompt can go now only while the session works and the prompt is still in the
    // queue. Each condition is taken away once, the others kept.
    void queuedPromptCanGoNow()
    {
        SessionInfo working = sampleInfo("s");
        working.status = SessionStatus::working;
        SendFixture f(working);
        ChatItem queued = person("q");
        queued.queued = true;
        f.source.yield(M { M::Chat { "s", { queued }, false } });
        f.drain();
        QVERIFY(f.store->canSendQueuedNow("s"));
        queued.removed = true;
        f.source.yield(M { M::Chat { "s", { queued }, false } });
        f.drain();
        QVERIFY(!f.store->canSendQueuedNow("s"));

        SendFixture idle;
        // The item was marked removed above. Without this reset the idle case would fail for that
        // reason and say nothing about the status.
        queued.removed.reset();
        idle.source.yield(M { M::Chat { "s", { queued }, false } });
        idle.drain();
        QVERIFY(!idle.store->canSendQueuedNow("s"));
    }

    // A prompt sent after a new connection's hello and before its first
    // session list is kept in the draft file until its echo; the list's
    // draft flush must not take it for a typed draft (back into the
    // composer and out to the server, where one more press sends it twice).
    void sendCopyIsNoTypedDraft()
    {
        SendFixture f;
        f.goOffline();
        f.goOnline();
        f.prompt("hello");
        // The list comes after the prompt, so its draft flush runs while the draft file holds the
        // copy of a send still waiting for its echo.
        f.source.yield(M { M::Sessions { { sampleInfo("s") } } });
        f.drain();
        QCOMPARE(f.source.sentOf<AppToServer::Prompt>().size(), 1);
        QVERIFY(f.source.sentOf<AppToServer::DraftSet>().isEmpty());
        QCOMPARE(f.st().draftText(), QString());
        // The copy must outlive the flush: until the echo it is the only saved form of the prompt.
        QCOMPARE(f.cachedDraft()->text, QStringLiteral("hello"));
        f.echo("p1");
        QVERIFY(!QFile::exists(f.draftFile()));
    }

    // The echo is a new own prompt after the send: a new id, or an id the
    // chat held before with the sent text now (a server that restarted its
    // id counter). An update of an earlier prompt as it was is no echo.
    void echoIsANewOwnPrompt_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("new id") << "p2"
                                << "hello" << true;
        QTest::newRow("reused id, sent text") << "p1"
                                              << "hello" << true;
        QTest::newRow("earlier prompt again") << "p1"
                                              << "text of p1" << false;
    }
    void echoIsANewOwnPrompt()
    {
        QFETCH(QString, id);
        QFETCH(QString, text);
        QFETCH(bool, confirms);
        SendFixture f;
        // Puts "p1" into the chat before the send, so that the rows reusing this id meet an item
        // the store already has.
        f.echo("p1");
        f.prompt("hello");
        ChatItem echo = person(id);
        echo.text = text;
        // An echo that should confirm is a minute later than the sample; the earlier prompt comes
        // again with its time and text unchanged.
        echo.at += confirms ? 60'000 : 0;
        f.source.yield(M { M::Chat { "s", { echo }, false } });
        f.drain();
        QCOMPARE(!f.st().unconfirmedSend(), confirms);
        f.clock.advance(AppStore::kPendingSendTimeoutMs);
        // The timeout shows the outcome: a confirmed send leaves the composer empty, while one
        // still open comes back as "hello" with a failure.
        QCOMPARE(f.st().draftText(), confirms ? QString() : QStringLiteral("hello"));
        QCOMPARE(!f.st().sendFailure(), confirms);
    }

    // An echo that comes after the prompt came back takes it out of the
    // composer again, unless the user changed the composer since.
    void lateEchoTakesTheRestoredPromptBack_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("untouched") << false;
        QTest::newRow("edited") << true;
    }
    void lateEchoTakesTheRestoredPromptBack()
    {
        QFETCH(bool, edited);
        SendFixture f;
        f.st().setDraftText("before");
        f.prompt("hello");
        f.st().setDraftText("before"); // kept while the prompt was out
        f.clock.advance(AppStore::kPendingSendTimeoutMs);
        QCOMPARE(f.st().draftText(), QStringLiteral("hello\nbefore"));
        QVERIFY(f.st().sendFailure());
        if (edited) {
            // An edit takes two steps here: the new text in the state, then the call that tells
            // the store of it.
            f.st().setDraftText("hello\nbefore!");
            f.store->draftEdited("s");
        }
        f.clock.advance(30'000);
        ChatItem echo = person("p7");
        echo.text = "hello";
        echo.at += 60'000;
        f.source.yield(M { M::Chat { "s", { echo }, false } });
        f.drain();
        // Untouched, "hello\nbefore" loses the returned part and is "before" again, and the
        // failure goes as well. Edited, the text stays whole and the failure stays with it, since
        // taking out a part could destroy the user's words.
        QCOMPARE(f.st().draftText(), edited ? QStringLiteral("hello\nbefore!") : QStringLiteral("before"));
        QCOMPARE(!f.st().sendFailure(), !edited);
    }

    void sentCopySurvivesAQuitBeforeTheEcho()
    {
        SendFixture f;
        f.prompt("hello");
        f.st().setDraftText("next");
        // Saving while the send is unconfirmed must not overwrite its copy with the new draft. The
        // file gets both, the sent text above, so a quit at this point loses neither.
        f.store->saveOpenDrafts();
        QCOMPARE(f.cachedDraft()->text, QStringLiteral("hello\nnext"));
        f.echo("p1");
        // The echo takes only the sent part out of the file; the draft typed since remains.
        QCOMPARE(f.cachedDraft()->text, QStringLiteral("next"));
    }
};

HALVERY_TEST(AppStoreSendTest);
#include "tst_appstoresend.moc"
