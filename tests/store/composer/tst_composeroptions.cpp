// The model and effort changes (sent at once or parked), the two held
// actions behind Return and Escape, the compaction rules, and the compact
// runs against the loopback session server: copy and continue with their
// notices, server failures with a retry, one run per session and action,
// blank instructions left out, and the window the new session opens in.

#include "net/api/ServerClient.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/composer/CompactRules.h"
#include "store/composer/CompactRuns.h"
#include "store/composer/ComposerModel.h"
#include "store/composer/ModelEffortChoices.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace halvery;
using namespace halvery::test;

namespace {

using A = AppToServer;
using M = ServerToApp;
using Reply = TestSessionServer::Reply;

// Holds a started, online store that lists one session, "s". A test edits info and calls list()
// again to change what the store knows; editing info alone changes nothing there.
struct OptionsFixture
{
    OptionsFixture()
    {
        f.store->start();
        f.goOnline();
        info = sampleInfo(QStringLiteral("s"));
        // A reply time makes the session count as a conversation, so a picked model or effort is
        // parked by default. Tests for a fresh session reset it and list again.
        info.lastReplyAt = 1'700'000'000'000.0;
        list();
    }
    // Sends the whole session list as the server would, then drains the source so the store has
    // taken it in before the next line reads any state.
    void list()
    {
        f.source.yield(M { M::Sessions { { info } } });
        f.drain();
    }
    SessionState &state() { return f.store->state(QStringLiteral("s")); }
    // Builds a new model on every call. Whatever must outlast one call, such as the open popover
    // or a parked change, therefore has to live in the session state.
    ComposerModel model() { return ComposerModel(*f.store, QStringLiteral("s")); }
    // Returns every SessionSet sent since the fixture was made, so the counts in the tests are
    // running totals.
    QList<A::SessionSet> sets() const { return f.source.sentOf<A::SessionSet>(); }

    StoreFixture f;
    SessionInfo info;
};

// A started, online store whose HTTP calls go to the loopback server.
struct RunsFixture
{
    // The order matters: the server listens before its base URL is read, and the client is in the
    // config before the store is built from it.
    RunsFixture()
    {
        // Only recorded here, because a QVERIFY in a constructor would return from the constructor
        // alone and let the test run on. copyRun() checks it.
        listening = server.listen();
        AppStore::Config config;
        // Request timeouts run on httpClock, so a test can let minutes pass by advancing it, while
        // the replies themselves still travel over a real socket.
        client = ServerClient::createDirect(
            server.baseUrl(), ServerClient::kRequestTimeoutMs, ServerClient::kCompactTimeoutMs, {}, httpClock);
        config.api = client;
        config.noticeDisplayDurationMs = 8000;
        f = std::make_unique<StoreFixture>(config);
        f->windows.add(&window);
        f->store->start();
        f->goOnline();
        SessionInfo source = sampleInfo(QStringLiteral("s"));
        source.title = QStringLiteral("Fix login");
        sessions = { source };
        list();
        // The window has to show the source session, since a continue run replaces the selection
        // only in a window that still shows it.
        f->store->select(QStringLiteral("s"), window);
        // Collects copied text in a list, so tests can tell how often something was copied as well
        // as what. The lambda keeps this, so the fixture must outlive any run that may copy.
        runs().setClipboardWriter([this](const QString &text) { clipboard.append(text); });
    }
    void list()
    {
        f->source.yield(M { M::Sessions { sessions } });
        f->drain();
    }
    CompactRuns &runs() { return CompactRuns::of(*f->store); }
    // Waits until no run of either action is left in this store, so it also covers runs a test did
    // not name. The caller must check the result.
    bool waitIdle()
    {
        return TestSessionServer::waitFor([this] { return runs().runs().isEmpty(); });
    }
    QStringList featureKeys() const
    {
        QStringList out;
        for (const auto &used : f->source.sentOf<A::FeatureUsed>())
            out.append(used.key);
        return out;
    }
    // Gives an empty string when there is no notice, which lets a test compare the text without
    // first testing the optional.
    QString notice() const
    {
        const auto &n = f->store->notices().notice();
        return n ? n->message : QString();
    }

    // Members are destroyed in reverse order, so the store in f goes before the window, the
    // client, the client's clock and the server it works with. Keep f below them.
    TestSessionServer server;
    bool listening = false;
    // Separate from the store's own clock in f: this one drives the HTTP timeouts, the other the
    // wait for a new session to be listed.
    VirtualClock httpClock;
    std::shared_ptr<ServerClient> client;
    ShellState window;
    std::unique_ptr<StoreFixture> f;
    QList<SessionInfo> sessions;
    QStringList clipboard;
};

// The plain and the wrapped summary differ on purpose, so a test can tell which one was copied.
// The defaults give a notice with "$0.12" and "3 earlier entries left out".
Reply summaryReply(double cost = 0.12, int omitted = 3)
{
    return Reply::json(QJsonObject { { "summary", "S" }, { "wrapped", "<summary>S</summary>" }, { "costUsd", cost },
        { "omittedEntries", omitted }, { "model", "haiku" } });
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. QFETCH finds a column by its name and type, so both must match the addColumn call.
class ComposerOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An alias counts only as a whole word, with "-" and "_" as separators: "claude-sonnet-4-5"
    // gives "sonnet", but "sonnets-1" has no alias and stays as it is. Only aliases get a capital;
    // other ids, and the empty one, pass through unchanged.
    void pickerModelAndTitles_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("title");
        QTest::newRow("alias") << "haiku"
                               << "haiku"
                               << "Haiku";
        QTest::newRow("word in an id") << "claude-sonnet-4-5"
                                       << "sonnet"
                                       << "Sonnet";
        QTest::newRow("first alias wins") << "opus_sonnet"
                                          << "opus"
                                          << "Opus";
        QTest::newRow("no alias") << "gpt-5"
                                  << "gpt-5"
                                  << "gpt-5";
        QTest::newRow("not a whole word") << "sonnets-1"
                                          << "sonnets-1"
                                          << "sonnets-1";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void pickerModelAndTitles()
    {
        QFETCH(QString, model);
        QFETCH(QString, picker);
        QFETCH(QString, title);
        QCOMPARE(ModelEffortChoices::pickerModel(model), picker);
        // The title is made from the picker value, not the raw id, which is why
        // "claude-sonnet-4-5" reads "Sonnet".
        QCOMPARE(ModelEffortChoices::modelTitle(ModelEffortChoices::pickerModel(model)).shown(), title);
    }

    // The type of the braced value picks the wording: an effort level gives "Set effort to", a
    // model string "Switch to". The last case holds a right-to-left override, which would reorder
    // the text around it if shown raw, so it is spelled out as its code point in brackets.
    void confirmationTitles()
    {
        QCOMPARE(ModelEffortChoices::confirmationTitle({ EffortLevel::xhigh }).shown(),
            QStringLiteral("Set effort to Xhigh?"));
        QCOMPARE(ModelEffortChoices::confirmationTitle({ QStringLiteral("haiku") }).shown(),
            QStringLiteral("Switch to Haiku?"));
        QCOMPARE(ModelEffortChoices::confirmationTitle({ QStringLiteral("gpt-5") }).shown(),
            QStringLiteral("Switch to gpt-5?"));
        // A server's model reads as it is.
        QCOMPARE(ModelEffortChoices::confirmationTitle({ QStringLiteral("gpt\u202E5") }).shown(),
            QStringLiteral("Switch to gpt\u27E8U+202E\u27E95?"));
    }

    void initialHighlightAndOpening()
    {
        OptionsFixture o;
        o.info.effort = EffortLevel::medium;
        o.info.model = QStringLiteral("gpt-5");
        o.list();
        // The highlight is the index of the current value in the list, and medium is the second
        // effort, at 1.
        QCOMPARE(o.model().initialOptionsHighlight(OptionsPopover::effortChoices), 1);
        // A model without an alias gets an entry of its own at index 0, so the current choice can
        // be highlighted.
        QCOMPARE(o.model().initialOptionsHighlight(OptionsPopover::modelChoices), 0); // put in front
        o.info.model = QStringLiteral("claude-haiku-4");
        o.info.effort.reset();
        o.list();
        // "claude-haiku-4" maps to the alias haiku, which is in the list already at index 2, so
        // nothing is put in front. With no effort set, the highlight falls back to 0.
        QCOMPARE(o.model().initialOptionsHighlight(OptionsPopover::modelChoices), 2);
        QCOMPARE(o.model().initialOptionsHighlight(OptionsPopover::effortChoices), 0);

        // With false as the second argument the call leaves the popover closed; the same call
        // without it opens the popover.
        o.model().openOptionsPopover(OptionsPopover::modelChoices, false);
        QVERIFY(!o.state().optionsPopover());
        o.model().openOptionsPopover(OptionsPopover::modelChoices);
        QCOMPARE(o.state().optionsPopover(), OptionsPopover::modelChoices);
        QCOMPARE(o.state().optionsHighlight(), 2);
        // The focus request is a number that goes up by one for each request, so the test keeps
        // the old value and compares with one more.
        const qint64 focus = o.state().editorFocusRequest();
        o.model().closeOptionsPopover(true);
        QVERIFY(!o.state().optionsPopover() && !o.state().optionsHighlight());
        QCOMPARE(o.state().editorFocusRequest(), focus + 1);

        // Ended: nothing opens.
        o.info.status = SessionStatus::ended;
        // The ended status reaches the store only through a new listing; without it the menu would
        // still open.
        o.list();
        o.model().openEffortMenu();
        QVERIFY(!o.state().optionsPopover());
    }

    // Park or send: without a conversation or after one confirmed change a
    // pick goes out at once; otherwise it waits for the card.
    void parkOrSend_data()
    {
        // A pick is sent when a change was confirmed before, or when there is neither a turn nor a
        // reply. The third row shows that a reply time outweighs noTurnYet: the pick is parked
        // although the session says it had no turn.
        QTest::addColumn<bool>("noTurnYet");
        QTest::addColumn<bool>("hasReply");
        QTest::addColumn<bool>("confirmedBefore");
        QTest::addColumn<bool>("sent");
        QTest::newRow("conversation: parked") << false << true << false << false;
        QTest::newRow("no turn, no reply: sent") << true << false << false << true;
        QTest::newRow("no turn but a reply: parked") << true << true << false << false;
        QTest::newRow("confirmed before: sent") << false << true << true << true;
    }
    void parkOrSend()
    {
        QFETCH(bool, noTurnYet);
        QFETCH(bool, hasReply);
        QFETCH(bool, confirmedBefore);
        QFETCH(bool, sent);
        OptionsFixture o;
        o.info.noTurnYet = noTurnYet;
        if (!hasReply)
            o.info.lastReplyAt.reset();
        o.list();
        // Sets the flag directly instead of going through a confirmation, so the only SessionSet
        // counted below is the one from this pick.
        o.state().setHasConfirmedModelEffortChange(confirmedBefore);
        o.model().openEffortMenu();
        o.model().requestModelEffortChange({ EffortLevel::low });
        // The popover closes on a pick in both cases, parked or sent.
        QVERIFY(!o.state().optionsPopover());
        QCOMPARE(o.sets().size(), sent ? 1 : 0);
        // Exactly one of the two outcomes holds: one message and nothing parked, or no message and
        // a parked change.
        QCOMPARE(o.state().pendingModelEffortChange().has_value(), !sent);
        // Guards first(), which must not be called on the empty list of a parked row.
        if (sent)
            QCOMPARE(o.sets().first().effort, EffortLevel::low);
    }

    // The listed session has model opus and effort high, so picking either of these is no change.
    // One slot holds the parked change for model and effort alike.
    void parkedChangeRules()
    {
        OptionsFixture o;
        o.model().requestModelEffortChange({ QStringLiteral("haiku") });
        QCOMPARE(o.state().pendingModelEffortChange(), ModelEffortChange { QStringLiteral("haiku") });
        // The current value leaves the parked change alone.
        o.model().requestModelEffortChange({ QStringLiteral("opus") });
        o.model().requestModelEffortChange({ EffortLevel::high });
        QCOMPARE(o.state().pendingModelEffortChange(), ModelEffortChange { QStringLiteral("haiku") });
        // A second value replaces it.
        o.model().requestModelEffortChange({ EffortLevel::max });
        // The effort has pushed out the parked model: haiku is gone from the slot and is never
        // sent, so the confirmation below sends a single message with max.
        QCOMPARE(o.state().pendingModelEffortChange(), ModelEffortChange { EffortLevel::max });
        QVERIFY(o.sets().isEmpty());
        o.model().confirmModelEffortChange();
        // Confirming also sets the flag that lets later picks skip the card, which the sonnet pick
        // then relies on.
        QVERIFY(o.state().hasConfirmedModelEffortChange());
        QCOMPARE(o.sets().size(), 1);
        QCOMPARE(o.sets().first().effort, EffortLevel::max);
        // Later picks go straight out.
        o.model().requestModelEffortChange({ QStringLiteral("sonnet") });
        QCOMPARE(o.sets().size(), 2);
        QCOMPARE(o.sets().last().model, QStringLiteral("sonnet"));

        // Confirmed once the store is read-only: dropped without a word.
        OptionsFixture r;
        r.model().requestModelEffortChange({ EffortLevel::low });
        r.f.goOffline();
        r.model().confirmModelEffortChange();
        QVERIFY(!r.state().pendingModelEffortChange());
        // A dropped change does not count as confirmed, so the next pick in this session would be
        // parked again.
        QVERIFY(!r.state().hasConfirmedModelEffortChange());
        QVERIFY(r.sets().isEmpty());
    }

    // Both held: Return confirms the cache send only; Escape then cancels
    // the change; with nothing held both keys do nothing.
    void bothCardsParked()
    {
        OptionsFixture o;
        o.model().requestModelEffortChange({ EffortLevel::low });
        o.state().setPendingCacheSend(PendingSend { PendingSend::Command { QStringLiteral("/cost") } });
        QVERIFY(o.model().hasConfirmation());
        // The returned bool says whether there was something to act on. It is false at the end of
        // the test, when nothing is held.
        QVERIFY(o.model().confirmConfirmation());
        QVERIFY(!o.state().pendingCacheSend());
        // The model or effort change survives the first Return and is still unsent, so one key
        // press settles one held action.
        QVERIFY(o.state().pendingModelEffortChange());
        QVERIFY(o.sets().isEmpty());
        QVERIFY(o.model().cancelConfirmation());
        QVERIFY(!o.state().pendingModelEffortChange());
        QVERIFY(!o.state().hasConfirmedModelEffortChange());
        QVERIFY(!o.model().hasConfirmation());
        QVERIFY(!o.model().confirmConfirmation());
        QVERIFY(!o.model().cancelConfirmation());
    }

    // Shown and enabled are separate answers. A reply or a turn's cost makes the button show;
    // enabling needs an idle or working session, no parked send, no queued "/compact" and a store
    // that is not read-only. A fresh session is thus hidden yet enabled.
    void compactRules_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasReply");
        QTest::addColumn<bool>("costItem");
        QTest::addColumn<QString>("queuedText");
        QTest::addColumn<bool>("parked");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        // Statuses travel through the table as int and are cast back to SessionStatus in the test.
        const int idle = int(SessionStatus::idle);
        QTest::newRow("fresh: hidden, yet allowed")
            << idle << false << false << QString() << false << false << false << true;
        QTest::newRow("a turn's cost shows it") << idle << false << true << QString() << false << false << true << true;
        QTest::newRow("idle with a reply") << idle << true << false << QString() << false << false << true << true;
        QTest::newRow("working") << int(SessionStatus::working) << true << false << QString() << false << false << true
                                 << true;
        QTest::newRow("ended") << int(SessionStatus::ended) << true << false << QString() << false << false << true
                               << false;
        QTest::newRow("starting") << int(SessionStatus::starting) << true << false << QString() << false << false
                                  << true << false;
        // The queued text must match exactly: "/Compact" and "/compact " with a trailing blank do
        // not count as a waiting compaction, so the button stays enabled in the next two rows.
        QTest::newRow("queued /compact") << idle << true << false << "/compact" << false << false << true << false;
        QTest::newRow("queued /Compact") << idle << true << false << "/Compact" << false << false << true << true;
        QTest::newRow("queued with a blank") << idle << true << false << "/compact " << false << false << true << true;
        QTest::newRow("parked send") << idle << true << false << QString() << true << false << true << false;
        QTest::newRow("read-only") << idle << true << false << QString() << false << true << true << false;
    }
    void compactRules()
    {
        QFETCH(int, status);
        QFETCH(bool, hasReply);
        QFETCH(bool, costItem);
        QFETCH(QString, queuedText);
        QFETCH(bool, parked);
        QFETCH(bool, readOnly);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        OptionsFixture o;
        o.info.status = SessionStatus(status);
        if (!hasReply)
            o.info.lastReplyAt.reset();
        o.list();
        QList<ChatItem> chat;
        if (costItem)
            chat.append(withCost(item(QStringLiteral("c"))));
        if (!queuedText.isEmpty()) {
            ChatItem queued = person(QStringLiteral("q"));
            queued.text = queuedText;
            // Marks the message as still waiting.
            queued.queued = true;
            chat.append(queued);
        }
        o.state().setChat(chat);
        if (parked)
            o.state().setPendingCacheSend(PendingSend { PendingSend::Command { QStringLiteral("/x") } });
        if (readOnly)
            o.f.goOffline();
        QCOMPARE(CompactRules::isShown(o.state().info(), o.state()), shown);
        QCOMPARE(CompactRules::isEnabled(o.state().info(), o.state(), o.f.store->isReadOnly()), enabled);
        // Counts prompts before and after, so that only those sent by the button action are
        // compared.
        const qsizetype before = o.f.source.sentOf<A::Prompt>().size();
        CompactButtonAction::compact(QStringLiteral("s"), *o.f.store);
        const qsizetype commands = o.f.source.sentOf<A::Prompt>().size() - before;
        // The action has to follow the same rule as isEnabled(): it sends a prompt when enabled
        // and nothing otherwise, even if called directly.
        QCOMPARE(commands > 0, enabled);
    }

    // Costs show two decimals: 1.234 gives $1.23 and 0.005 rounds up to $0.01. A positive cost
    // that would round to nothing, such as 0.004, reads <$0.01, while zero and negative costs read
    // $0.00. The part about omitted entries is dropped at 0 and is singular at 1.
    void noticeTexts_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("cost");
        QTest::addColumn<int>("omitted");
        QTest::addColumn<QString>("text");
        const int copy = int(CompactAction::copy);
        const int next = int(CompactAction::continueInNewSession);
        QTest::newRow("copy") << copy << "Fix login" << 0.12 << 3
                              << QString::fromUtf8("Copied the compact summary of \"Fix login\" · $0.12 · 3 earlier "
                                                   "entries left out");
        QTest::newRow("one entry") << copy << "T" << 0.0 << 1
                                   << QString::fromUtf8("Copied the compact summary of \"T\" · $0.00 · 1 earlier entry "
                                                        "left out");
        QTest::newRow("tiny cost") << copy << "" << 0.004 << 0
                                   << QString::fromUtf8("Copied the compact summary of \"\" · <$0.01");
        QTest::newRow("rounds up") << copy << "T" << 0.005 << 0
                                   << QString::fromUtf8("Copied the compact summary of \"T\" · $0.01");
        QTest::newRow("negative") << copy << "T" << -2.0 << 0
                                  << QString::fromUtf8("Copied the compact summary of \"T\" · $0.00");
        // The 5 omitted entries are passed in but do not appear, because only the copy notice
        // mentions them.
        QTest::newRow("continue never omits")
            << next << "T" << 1.234 << 5 << QString::fromUtf8("Started a new session from \"T\" · $1.23");
    }
    void noticeTexts()
    {
        QFETCH(int, action);
        QFETCH(QString, title);
        QFETCH(double, cost);
        QFETCH(int, omitted);
        QFETCH(QString, text);
        QCOMPARE(CompactRuns::noticeText(CompactAction(action), title, cost, omitted), text);
    }

    void copyRun()
    {
        RunsFixture r;
        QVERIFY(r.listening);
        r.server.setReply("POST", "/api/sessions/s/compact-summary", summaryReply());
        QVERIFY(r.runs().start(QStringLiteral("s"), CompactAction::copy, QStringLiteral(" \n "), &r.window));
        // The run is registered as soon as start() returns, before any reply, which is what makes
        // the second start below fail.
        QVERIFY(r.runs().isRunning(QStringLiteral("s"), CompactAction::copy));
        // One run per session and action; the other action may run beside it.
        QVERIFY(!r.runs().start(QStringLiteral("s"), CompactAction::copy, QString(), &r.window));
        QVERIFY(r.waitIdle());
        // The wrapped form is copied, not the bare "S".
        QCOMPARE(r.clipboard, QStringList { QStringLiteral("<summary>S</summary>") });
        QCOMPARE(r.notice(),
            QString::fromUtf8("Copied the compact summary of \"Fix login\" · $0.12 · 3 earlier entries left out"));
        QCOMPARE(r.f->store->notices().notice()->kind, NoticeKind::compactCopied);
        // One entry only: the refused second start is not counted as a use.
        QCOMPARE(r.featureKeys(), QStringList { QStringLiteral("compact.copy_summary") });
        const auto requests = r.server.requests();
        // The refused start sent no request either.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(requests.first().body).object(), QJsonObject {}); // blank: absent
    }

    // The server answers both rows with the same error text. The 404 row shows that text, while
    // the 503 row shows a general message with the status number in it.
    void failuresOfferRetry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("404") << 404 << "Compact summaries are not available";
        QTest::newRow("503") << 503 << "The server had a problem (503). Try again.";
    }
    void failuresOfferRetry()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        RunsFixture r;
        r.server.setReply("POST", "/api/sessions/s/compact-summary",
            Reply::error(status, QStringLiteral("Compact summaries are not available")));
        QVERIFY(r.runs().start(QStringLiteral("s"), CompactAction::copy, QStringLiteral("short"), &r.window));
        QVERIFY(r.waitIdle());
        QCOMPARE(r.f->store->lastError(), error);
        QVERIFY(r.f->store->errorRetry());
        // A failed run must leave the clipboard alone.
        QVERIFY(r.clipboard.isEmpty());
        QCOMPARE(QJsonDocument::fromJson(r.server.lastRequest().body).object().value("instructions").toString(),
            QStringLiteral("short"));
        // The retry starts the same run again; this time it succeeds.
        r.server.setReply("POST", "/api/sessions/s/compact-summary", summaryReply());
        // errorRetry() returns the callable and the second pair of parentheses runs it. The reply
        // was changed first, so this attempt meets the success.
        r.f->store->errorRetry()();
        QVERIFY(r.runs().isRunning(QStringLiteral("s"), CompactAction::copy));
        QVERIFY(r.waitIdle());
        QCOMPARE(r.clipboard.size(), 1);
        QCOMPARE(r.server.requests().size(), 2);
    }

    // This store is built without the loopback client. The start is still accepted and the failure
    // comes later as the last error, whereas a read-only store refuses the start itself. A null
    // window is accepted in both calls.
    void workspaceMissing()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        CompactRuns &runs = CompactRuns::of(*f.store);
        QVERIFY(runs.start(QStringLiteral("s"), CompactAction::continueInNewSession, QString(), nullptr));
        QVERIFY(f.waitFor([&] { return runs.runs().isEmpty(); }));
        QCOMPARE(f.store->lastError(), QStringLiteral("Compact summaries are not available"));
        // Read-only: refused outright.
        f.goOffline();
        QVERIFY(!runs.start(QStringLiteral("s"), CompactAction::copy, QString(), nullptr));
    }

    // Continue: the new session replaces the source in the window that
    // still shows it; otherwise the notice offers "Open".
    void continueSelectsOrOffersOpen_data()
    {
        QTest::addColumn<bool>("moveAway");
        QTest::addColumn<bool>("listed");
        QTest::newRow("stays: selected") << false << true;
        QTest::newRow("moved away: Open") << true << true;
        QTest::newRow("never listed: still selected") << false << false;
    }
    // Where the new session opens is decided when the run ends, not when it starts, so the test
    // moves the window away in the middle of the run.
    void continueSelectsOrOffersOpen()
    {
        QFETCH(bool, moveAway);
        QFETCH(bool, listed);
        RunsFixture r;
        // The id names the session to open. The 2 omitted entries are there to show that the
        // notice leaves them out.
        r.server.setReply("POST", "/api/sessions/s/compact-continue",
            Reply::json(QJsonObject { { "id", "n" }, { "costUsd", 0.5 }, { "omittedEntries", 2 } }));
        QVERIFY(r.runs().start(QStringLiteral("s"), CompactAction::continueInNewSession, QString(), &r.window));
        // Waits until the request has arrived, so the window still shows the source when the run
        // starts and is moved away only afterwards.
        QVERIFY(TestSessionServer::waitFor([&] { return !r.server.requests().isEmpty(); }));
        QCoreApplication::processEvents();
        // Showing the settings is enough to count as having left the source session.
        if (moveAway)
            r.window.setShowsSettings(true);
        if (listed) {
            // A listing carries all sessions, so the new one is added to the source instead of
            // being sent alone.
            r.sessions.append(sampleInfo(QStringLiteral("n")));
            r.list();
        }
        // The wait for the listing runs in virtual time: 25 rounds of 200 ms,
        // after the reply has come over the loopback socket.
        QVERIFY(TestSessionServer::waitFor([&] {
            // Each poll moves the store's clock on by one round. In the row that is never listed,
            // all 25 rounds pass, 5 seconds in virtual time, and the session is then selected
            // anyway.
            r.f->clock.advance(CompactRuns::kListedRoundMs);
            return r.runs().runs().isEmpty();
        }));
        QVERIFY(r.waitIdle());
        QCOMPARE(r.notice(), QString::fromUtf8("Started a new session from \"Fix login\" · $0.50"));
        const auto &notice = r.f->store->notices().notice();
        QCOMPARE(notice->kind, NoticeKind::compactContinued);
        // The notice carries an action only when the window had moved away; otherwise the new
        // session is already selected and there is nothing to open.
        QCOMPARE(notice->action.has_value(), moveAway);
        QCOMPARE(r.window.selectedID() == QStringLiteral("n"), !moveAway);
        if (moveAway) {
            r.window.setShowsSettings(false);
            notice->action->perform();
            QCOMPARE(r.window.selectedID(), QStringLiteral("n"));
        }
        QCOMPARE(r.featureKeys(), QStringList { QStringLiteral("compact.continue") });
    }

    // The compaction transport gives the call up: the run ends without an
    // error or a notice, and a new run may start.
    void cancelledByTransport()
    {
        RunsFixture r;
        // Done before the start, so the call ends without a request reaching the server.
        r.client->compactTransport().invalidate();
        QVERIFY(r.runs().start(QStringLiteral("s"), CompactAction::copy, QString(), &r.window));
        QVERIFY(r.waitIdle());
        QVERIFY(!r.f->store->lastError());
        QVERIFY(!r.f->store->errorRetry());
        QVERIFY(r.notice().isEmpty());
        QVERIFY(r.clipboard.isEmpty());
        QVERIFY(r.server.requests().isEmpty());
        // The use is counted although nothing was copied, so the count does not depend on the
        // run's success.
        QCOMPARE(r.featureKeys(), QStringList { QStringLiteral("compact.copy_summary") });
        // A finished run must free its session and action; if it stayed registered, this start
        // would be refused.
        QVERIFY(r.runs().start(QStringLiteral("s"), CompactAction::copy, QString(), &r.window));
    }

    // A summary may take minutes: the call waits the compaction timeout
    // (300 s of the client's clock), not the ordinary one, then fails with Retry.
    void waitsTheCompactionTimeout()
    {
        RunsFixture r;
        // The server takes the request but holds the answer, so only the timeout can end the run.
        r.server.setReply("POST", "/api/sessions/s/compact-summary", Reply::hold());
        QVERIFY(r.runs().start(QStringLiteral("s"), CompactAction::copy, QString(), &r.window));
        // The call has to be under way before the clock jumps, or the advance could pass before
        // its timeout has started.
        QVERIFY(TestSessionServer::waitFor([&] { return !r.server.requests().isEmpty(); }));
        // Stops one second short, at 299 s, where the run must still be going. The further 1000 ms
        // below reach the limit exactly.
        r.httpClock.advance(ServerClient::kCompactTimeoutMs - 1000);
        // Lets a timeout that fired too early take effect before the check that the run is still
        // going.
        QCoreApplication::processEvents();
        QVERIFY(r.runs().isRunning(QStringLiteral("s"), CompactAction::copy));
        r.httpClock.advance(1000);
        QVERIFY(r.waitIdle());
        QVERIFY(r.f->store->lastError());
        QVERIFY(r.f->store->errorRetry());
        QVERIFY(r.clipboard.isEmpty());
    }

    // The store goes away while the server works: the run ends silently.
    void storeGoneMidRun()
    {
        RunsFixture r;
        r.server.setReply("POST", "/api/sessions/s/compact-summary", Reply::hold());
        QVERIFY(r.runs().start(QStringLiteral("s"), CompactAction::copy, QString(), &r.window));
        QVERIFY(TestSessionServer::waitFor([&] { return !r.server.requests().isEmpty(); }));
        // Destroys only the store and keeps the rest of the fixture. From here on runs() and
        // waitIdle() must not be called, since both go through the store.
        r.f->store.reset();
        // Gives any callback left over from the run a chance to fire, so that a late copy would
        // show up in the check below.
        QCoreApplication::processEvents();
        QVERIFY(r.clipboard.isEmpty());
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file; without it the class's meta-object code would be missing at link time.
HALVERY_TEST(ComposerOptionsTest);
#include "tst_composeroptions.moc"
