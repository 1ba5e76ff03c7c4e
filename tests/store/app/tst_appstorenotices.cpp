// Store errors, session errors, notices and undo in virtual time; the small
// store helpers.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/composer/AppCommand.h"
#include "store/app/StoreHelpers.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;

// The tests that need a store each build their own StoreFixture, so nothing carries over between
// them. Time moves when the test advances f.clock, and a message given to source.yield is followed
// by drain before its result is checked. Advancing to one millisecond before a limit and then by
// one more pins the limit exactly.
class AppStoreNoticesTest : public QObject
{
    Q_OBJECT

    static NoticeAction undo(int *count)
    {
        // The lambda keeps the raw pointer, so the counter has to be alive whenever undoNotice may
        // run the action.
        return NoticeAction { QStringLiteral("Undo"), true, [count] { ++*count; } };
    }

private Q_SLOTS:
    void sessionErrorStaysItsFullTime()
    {
        AppStore::Config config;
        config.errorDisplayDurationMs = 5000;
        StoreFixture f(config);
        f.store->start();
        f.source.yield(M { M::Sessions { { sampleInfo("s") } } });
        f.drain();
        f.store->showSessionError(QStringLiteral("first"), "s");
        f.clock.advance(3000);
        // The second error replaces the first and starts a full 5000 ms of its own. After 3000 +
        // 4999 = 7999 ms it still shows, although the first error's time would have ended at 5000.
        f.store->showSessionError(QStringLiteral("second"), "s");
        f.clock.advance(4999);
        QCOMPARE(f.store->sessionError("s"), std::optional<QString>("second"));
        f.clock.advance(1);
        QCOMPARE(f.store->sessionError("s"), std::nullopt);
        // The store error follows the same timer rule.
        f.store->showError(QStringLiteral("a"));
        f.clock.advance(3000);
        // The retry shares the error's life: it is there while "b" shows and gone once the timer
        // clears the error.
        f.store->showError(QStringLiteral("b"), [] {});
        QVERIFY(f.store->errorRetry());
        f.clock.advance(4999);
        QCOMPARE(f.store->lastError(), std::optional<QString>("b"));
        f.clock.advance(1);
        QVERIFY(!f.store->lastError());
        QVERIFY(!f.store->errorRetry());
    }

    void errorsStayWithoutADisplayTime()
    {
        StoreFixture f;
        f.store->showError(QStringLiteral("stays"));
        // With the default config even an hour leaves the error in place, so expiry depends on
        // errorDisplayDurationMs being set.
        f.clock.advance(3'600'000);
        QCOMPARE(f.store->lastError(), std::optional<QString>("stays"));
    }

    void infoNoticesClearAfterEightSeconds()
    {
        AppStore::Config config;
        config.noticeDisplayDurationMs = 8000;
        StoreFixture f(config);
        f.store->showNotice(QStringLiteral("one"));
        f.clock.advance(5000);
        f.store->showNotice(QStringLiteral("two"));
        // "two" was shown at 5000, so it stays until 13000; the timer of "one", due at 8000, must
        // not take it down.
        f.clock.advance(7999);
        QCOMPARE(f.store->notices().notice()->message, QStringLiteral("two"));
        f.clock.advance(1);
        QVERIFY(!f.store->notices().notice());
        f.store->showNotice(QStringLiteral("failed"), std::nullopt, NoticeLevel::error);
        // Error notices ignore the display time: 60 seconds is more than seven times the
        // configured 8.
        f.clock.advance(60'000);
        QVERIFY(f.store->notices().notice());
    }

    void closingHidesTheKindAndTellsTheServer()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        f.store->showNotice(QStringLiteral("Archived"), std::nullopt, NoticeLevel::info, NoticeKind::archived);
        f.store->closeNotice();
        QCOMPARE(f.source.sentOf<AppToServer::NoticesHide>().size(), 1);
        QCOMPARE(f.source.sentOf<AppToServer::NoticesHide>().first().kind, QStringLiteral("archived"));
        // A later info notice of a hidden kind goes to hiddenNotice instead of the visible slot,
        // so it is kept rather than dropped.
        f.store->showNotice(QStringLiteral("Archived again"), std::nullopt, NoticeLevel::info, NoticeKind::archived);
        QVERIFY(!f.store->notices().notice());
        QVERIFY(f.store->notices().hiddenNotice());
        // An error notice of the kind shows; closing it hides nothing.
        f.store->showNotice(QStringLiteral("Delete failed"), std::nullopt, NoticeLevel::error, NoticeKind::deleted);
        QVERIFY(f.store->notices().notice());
        f.store->closeNotice();
        QCOMPARE(f.store->hiddenNoticeKinds(), QSet<NoticeKind> { NoticeKind::archived });
        // A hello empties the hidden kinds until the server names them again.
        f.source.yield(M { M::Hello { ServerHello {} } });
        f.drain();
        QVERIFY(f.store->hiddenNoticeKinds().isEmpty());
        // Read-only: hidden locally, nothing sent.
        f.goOffline();
        f.source.online = true; // would go out if asked
        f.store->showNotice(QStringLiteral("Copied"), std::nullopt, NoticeLevel::info, NoticeKind::compactCopied);
        f.store->closeNotice();
        // The one message is still the archived one from above, since sent is not cleared in this
        // test.
        QCOMPARE(f.source.sentOf<AppToServer::NoticesHide>().size(), 1);
        QVERIFY(f.store->hiddenNoticeKinds().contains(NoticeKind::compactCopied));
    }

    void deleteUndoLastsTenMinutes()
    {
        AppStore::Config config;
        config.noticeDisplayDurationMs = 8000;
        StoreFixture f(config);
        int undone = 0;
        f.store->showNotice(QStringLiteral("Deleted"), undo(&undone), NoticeLevel::info, NoticeKind::deleted);
        // One second short of the ten minutes, and long after the 8 second banner.
        f.clock.advance(599'000);
        QVERIFY(!f.store->notices().notice()); // the banner is gone, the undo is not
        f.store->showNotice(QStringLiteral("Renamed")); // a newer notice without undo
        QVERIFY(f.store->undoNotice());
        // The action that ran belongs to the older "Deleted" notice; "Renamed" has no undo, does
        // not displace it and stays on show.
        QCOMPARE(undone, 1);
        QCOMPARE(f.store->notices().notice()->message, QStringLiteral("Renamed"));
        f.store->showNotice(QStringLiteral("Deleted"), undo(&undone), NoticeLevel::info, NoticeKind::deleted);
        // At exactly ten minutes the undo has lapsed: undoNotice returns false and the counter
        // stays at 1.
        f.clock.advance(600'000);
        QVERIFY(!f.store->undoNotice());
        QCOMPARE(undone, 1);
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("result");
        QTest::newRow("word in blanks to an empty draft") << "  word \n" << "" << "<quote>word</quote> - ";
        QTest::newRow("blank passage keeps the draft") << "   " << "draft" << "draft";
        // Trailing newlines of the draft shrink to a single one, so the quote starts on the next
        // line without a gap.
        QTest::newRow("draft ending in newlines") << "p" << "hi\n\n" << "hi\n<quote>p</quote> - ";
    }

    void quoting()
    {
        QFETCH(QString, passage);
        QFETCH(QString, draft);
        QFETCH(QString, result);
        QCOMPARE(QuoteFormat::appending(passage, draft), result);
    }

    void smallRules()
    {
        QCOMPARE(featureForExtraPress("explain-again"), std::optional(FeatureKey::boardTldr));
        QCOMPARE(featureForExtraPress("cleanup"), std::optional(FeatureKey::boardTidy));
        QCOMPARE(featureForExtraPress("Explain"), std::nullopt);
        SessionState st;
        st.setDraftText(QStringLiteral("  "));
        // A draft of blanks counts as empty: the restored text replaces it instead of being joined
        // by a newline, and the caret goes to the end.
        mergeRestoredText(QStringLiteral("nine char"), st);
        QCOMPARE(st.draftText(), QStringLiteral("nine char"));
        QCOMPARE(st.draftCaret(), std::optional<qint64>(9));
        mergeRestoredText(QStringLiteral("first"), st);
        QCOMPARE(st.draftText(), QStringLiteral("first\nnine char"));
        // Restored text goes in front of a draft that has content: 5 characters, 1 newline and 9
        // characters put the caret at 15, the end of the whole text.
        QCOMPARE(st.draftCaret(), std::optional<qint64>(15));
        // Two server commands go in and three come out. The server's "hooks", first on the way in,
        // no longer leads the list, and the last entry carries the app's own description.
        const QList<CommandInfo> commands = app_command::withAppCommands(
            { CommandInfo { "hooks", "server's", "", {} }, CommandInfo { "review", "r", "", {} } });
        QCOMPARE(commands.size(), 3);
        QCOMPARE(commands.at(0).name, QStringLiteral("review"));
        QCOMPARE(commands.at(2).description, QStringLiteral("Show the hooks this session runs"));
        // Blanks and a newline before the slash do not stop the command from being recognised.
        QCOMPARE(app_command::parse(" \n/mcp", false), std::optional(AppCommand::mcp));
        QCOMPARE(app_command::parse("/hooks now", true), std::nullopt);
    }
};

HALVERY_TEST(AppStoreNoticesTest);
#include "tst_appstorenotices.moc"
