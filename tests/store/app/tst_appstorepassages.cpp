// Passage requests: the request's steps against the board's extras, and the
// store's side with its effects, its time-out and the asleep handling.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;
using A = AppToServer;
using Kind = PassageRequest::Kind;
using Phase = PassageRequest::Phase;
using Effect = PassageRequest::Effect;
using OptionalExtras = std::optional<BoardExtras>;
using OptionalRequest = std::optional<PassageRequest>;
using Effects = QList<Effect>;
// QTest columns and QFETCH pass values through QVariant, which needs these types declared as
// metatypes. The aliases are the same types as the spelled-out std::optional and QList, so the
// rows below can stream either form.
Q_DECLARE_METATYPE(PassageRequest)
Q_DECLARE_METATYPE(OptionalExtras)
Q_DECLARE_METATYPE(OptionalRequest)
Q_DECLARE_METATYPE(Effects)

namespace {

// By default the thread takes no follow-up and has no answers. Only the number of answers matters
// to the tests, since a follow-up is recognised as answered by comparing counts; the content is
// filler.
BoardThread boardThread(const QString &id, std::optional<QString> passage, bool canFollowUp = false, int answers = 0)
{
    BoardThread t;
    t.id = id;
    t.passage = std::move(passage);
    t.canFollowUp = canFollowUp;
    for (int i = 0; i < answers; ++i)
        t.answers.append(ThreadAnswer { i, QStringLiteral("q") });
    return t;
}

// Tests that send several boards to one store pass a rising updatedAt, such as 10, 11 and 12. The
// text does not contain the passage the tests select; whether a passage was found is told by the
// extras alone.
BoardView boardWith(BoardExtras extras, double updatedAt = 10)
{
    BoardView b;
    b.id = QStringLiteral("s");
    b.updatedAt = updatedAt;
    b.text = QStringLiteral("a passage here");
    b.extras = std::move(extras);
    return b;
}

// The text has a double space and a newline on purpose, so each row that matches it with "the
// quick fox" also relies on whitespace being ignored. Generation starts at 1, which makes a step
// visible as 2.
PassageRequest request(Kind kind, Phase phase, std::optional<QString> question = std::nullopt)
{
    PassageRequest r;
    r.kind = kind;
    r.text = QStringLiteral("the  quick\nfox");
    r.phase = phase;
    r.question = std::move(question);
    r.generation = 1;
    return r;
}

// Brings a store online with one session named "s", the only session these helpers read or write.
// Passing another SessionInfo lets a test begin with a sleeping session or an expired cache.
struct PassageFixture : StoreFixture
{
    explicit PassageFixture(SessionInfo info = sampleInfo("s"))
    {
        store->start();
        goOnline();
        session(std::move(info));
        // Going online and adding the session may send messages of their own; clearing them here
        // lets the tests compare the whole list of sent messages.
        source.sent.clear();
    }
    SessionState &st() { return store->state("s"); }
    void session(SessionInfo info)
    {
        source.yield(M { M::Sessions { { std::move(info) } } });
        drain();
    }
    void board(const BoardView &b)
    {
        source.yield(M { M::Board { b } });
        drain();
    }
    // Dereferences the request, so call it only while one exists. Tests that expect the request to
    // be over check passageRequest() itself.
    Phase phase() { return st().passageRequest()->phase; }
};

} // namespace

// A request starts, is placed once the board reports a matching selection, waits, and is cleared
// when a thread answers it; a miss, a server error or five silent seconds make it fail. The table
// checks PassageRequest::advance alone, comparing the request and effects it returns. The later
// tests send boards, sessions and errors through the store and see the same effects as messages at
// the source.
class AppStorePassagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ------------------------------------------------ stepping a request

    void passagesMatchAcrossWhitespaceOnly()
    {
        QVERIFY(passageMatches(QStringLiteral("the quick fox"), QStringLiteral("  the\tquick\n\n fox ")));
        // The no-break space counts as whitespace too, so text copied with one still matches.
        QVERIFY(passageMatches(QStringLiteral("a\u00a0b"), QStringLiteral("a b")));
        QVERIFY(!passageMatches(QStringLiteral("the quick fox."), QStringLiteral("the quick fox")));
        QVERIFY(!passageMatches(std::nullopt, QStringLiteral("x")));
        // Both sides come down to nothing here, yet they do not match; otherwise a blank request
        // would take a blank selection for its own.
        QVERIFY(!passageMatches(QStringLiteral(" "), QStringLiteral("\n")));
    }

    // Each row gives a request, the board's extras, and the request and effects expected from one
    // step. When a step changes a request that lives on, its generation goes up by one, from 1 to
    // 2; a row without a change expects the very same request back. An empty result means the
    // request is over.
    void advanceFollowsTheBoard_data()
    {
        QTest::addColumn<PassageRequest>("in");
        QTest::addColumn<OptionalExtras>("extras");
        QTest::addColumn<OptionalRequest>("out");
        QTest::addColumn<Effects>("effects");

        const BoardSelection selection { QStringLiteral("the quick fox"), true };
        // The flag says whether the board can take a question about the selection; this variant is
        // placed but cannot.
        const BoardSelection selectionNoAsk { QStringLiteral("the quick fox"), false };
        // Takes the request by value, so the base request stays as it was and each row can derive
        // its own variant.
        auto with = [](PassageRequest r, auto change) {
            change(r);
            return r;
        };
        // Returns an optional to match the column's type, so the rows that have extras and the
        // rows without any use the same column.
        auto extras = [](std::function<void(BoardExtras &)> change) {
            BoardExtras e;
            change(e);
            return std::optional<BoardExtras>(e);
        };

        const PassageRequest expand = request(Kind::expand, Phase::starting);
        QTest::newRow("no extras") << expand << std::optional<BoardExtras>() << std::optional(expand) << QList<Effect> {};
        QTest::newRow("expand placed")
            << expand << extras([&](BoardExtras &e) { e.selection = selection; })
            << std::optional(with(expand, [](PassageRequest &r) { r.phase = Phase::waiting; r.generation = 2; }))
            << QList<Effect> { Effect::press("explain-selection") };
        // While the question is still being typed there is nothing to send, so a matching
        // selection does not move the request on.
        const PassageRequest typing = request(Kind::ask, Phase::typing);
        QTest::newRow("typing ignores a selection")
            << typing << extras([&](BoardExtras &e) { e.selection = selection; }) << std::optional(typing)
            << QList<Effect> {};
        const PassageRequest ask = request(Kind::ask, Phase::starting, QStringLiteral("why?"));
        QTest::newRow("ask placed")
            << ask << extras([&](BoardExtras &e) { e.selection = selection; })
            << std::optional(with(ask, [](PassageRequest &r) {
                   r.phase = Phase::waiting;
                   r.isQuestionSent = true;
                   r.generation = 2;
               }))
            << QList<Effect> { Effect::sendQuestion("passage-question", "why?") };
        // The passage matches, but without room for a question the ask stays in starting with the
        // same generation, ready for a later board. Expand needs no such room.
        QTest::newRow("ask placed without room for a question")
            << ask << extras([&](BoardExtras &e) { e.selection = selectionNoAsk; }) << std::optional(ask)
            << QList<Effect> {};
        QTest::newRow("selection of another passage")
            << ask << extras([](BoardExtras &e) { e.selection = BoardSelection { "other", true }; })
            << std::optional(ask) << QList<Effect> {};
        const PassageRequest superAsk = request(Kind::superAsk, Phase::starting, QStringLiteral("how?"));
        QTest::newRow("super ask placed")
            << superAsk << extras([&](BoardExtras &e) { e.selection = selection; })
            << std::optional(with(superAsk, [](PassageRequest &r) {
                   r.phase = Phase::waiting;
                   r.isQuestionSent = true;
                   r.generation = 2;
               }))
            << QList<Effect> { Effect::sendQuestion("super-passage-question", "how?") };
        // Both the selection and the miss match the passage, so this row fixes the order: the miss
        // is looked at first, and no question goes out.
        QTest::newRow("ambiguous miss wins over a selection")
            << superAsk
            << extras([&](BoardExtras &e) {
                   e.selection = selection;
                   e.selectionMiss = BoardSelectionMiss { "the quick fox", BoardSelectionMissReason::ambiguous };
               })
            << std::optional(with(superAsk, [](PassageRequest &r) {
                   r.phase = Phase::failed;
                   r.failureText = QStringLiteral(
                       "Super Ask did not start: this passage is in more than one block; select a longer part.");
                   r.generation = 2;
               }))
            << QList<Effect> {};
        // A thread listed in knownThreadIDs is not taken as the answer to this request, which is
        // how old threads are told from new ones.
        const PassageRequest knownAsk = with(ask, [](PassageRequest &r) { r.knownThreadIDs = { "t1" }; });
        // The known thread matches despite its double space and takes follow-ups, so the question
        // goes there and not to the selection. The step records the thread's 2 answers, so that a
        // third can later be recognised as the reply.
        QTest::newRow("follow-up to a known thread on the passage")
            << knownAsk
            << extras([&](BoardExtras &e) {
                   e.threads = { boardThread("t1", "the quick  fox", true, 2) };
                   e.selection = selection;
               })
            << std::optional(with(knownAsk, [](PassageRequest &r) {
                   r.phase = Phase::waiting;
                   r.isQuestionSent = true;
                   r.followUpThreadID = "t1";
                   r.followUpAnswerCount = 2;
                   r.generation = 2;
               }))
            << QList<Effect> { Effect::sendFollowUp("t1", "why?") };
        // The same passage, but the thread refuses follow-ups, so the step falls back to the
        // selection and sends a fresh question.
        QTest::newRow("a thread that takes no follow-up is passed over")
            << knownAsk
            << extras([&](BoardExtras &e) {
                   e.threads = { boardThread("t1", "the quick fox", false) };
                   e.selection = selection;
               })
            << std::optional(with(knownAsk, [](PassageRequest &r) {
                   r.phase = Phase::waiting;
                   r.isQuestionSent = true;
                   r.generation = 2;
               }))
            << QList<Effect> { Effect::sendQuestion("passage-question", "why?") };
        const PassageRequest waiting = with(expand, [](PassageRequest &r) {
            r.phase = Phase::waiting;
            r.knownThreadIDs = { "t1" };
        });
        // "t2" ends the request although its passage is "elsewhere": for a waiting request it is
        // enough that the thread is unknown and has a passage.
        QTest::newRow("a new thread with a passage ends a waiting request")
            << waiting << extras([](BoardExtras &e) { e.threads = { boardThread("t1", "x"), boardThread("t2", "elsewhere") }; })
            << std::optional<PassageRequest>() << QList<Effect> { Effect::clearPassage() };
        QTest::newRow("a known thread leaves it waiting")
            << waiting << extras([](BoardExtras &e) { e.threads = { boardThread("t1", "x") }; }) << std::optional(waiting)
            << QList<Effect> {};
        const PassageRequest followUp = with(waiting, [](PassageRequest &r) {
            r.followUpThreadID = "t1";
            r.followUpAnswerCount = 1;
        });
        // The request remembers 1 answer and the board now shows 2, so the reply has arrived. The
        // thread is known, so without the count it would look like no news.
        QTest::newRow("the follow-up thread's new answer ends it")
            << followUp << extras([](BoardExtras &e) { e.threads = { boardThread("t1", "x", true, 2) }; })
            << std::optional<PassageRequest>() << QList<Effect> { Effect::clearPassage() };
        // A missing thread is neither an answer nor a failure here; the request comes back
        // unchanged.
        QTest::newRow("the follow-up thread gone leaves it waiting")
            << followUp << extras([](BoardExtras &) {}) << std::optional(followUp) << QList<Effect> {};
        // Failure is not final: an answer that comes late still clears the request and its
        // passage.
        const PassageRequest failed = with(expand, [](PassageRequest &r) { r.phase = Phase::failed; });
        QTest::newRow("a failed request ends with a new thread")
            << failed << extras([](BoardExtras &e) { e.threads = { boardThread("t9", "x") }; })
            << std::optional<PassageRequest>() << QList<Effect> { Effect::clearPassage() };
        // The rest of the state table, row by row.
        const PassageRequest knownFailed = with(failed, [](PassageRequest &r) { r.knownThreadIDs = { "t1" }; });
        // With only a known thread on the board, a matching selection does not bring a failed
        // request back to life, so nothing is pressed a second time.
        QTest::newRow("a failed request stays otherwise")
            << knownFailed << extras([&](BoardExtras &e) {
                   e.threads = { boardThread("t1", "x") };
                   e.selection = selection;
               })
            << std::optional(knownFailed) << QList<Effect> {};
        const PassageRequest knownExpand = with(expand, [](PassageRequest &r) { r.knownThreadIDs = { "t1" }; });
        // The explanation is already on the board, so expand ends at once and clears the passage
        // without pressing anything, even though the selection matches.
        QTest::newRow("expand on a passage that has its thread")
            << knownExpand
            << extras([&](BoardExtras &e) {
                   e.threads = { boardThread("t1", "the quick fox", true, 1) };
                   e.selection = selection;
               })
            << std::optional<PassageRequest>() << QList<Effect> { Effect::clearPassage() };
        const PassageRequest sentAsk = with(knownAsk, [](PassageRequest &r) { r.isQuestionSent = true; });
        // The flag guards against sending twice: without it, this known thread that takes
        // follow-ups would get the question, as in the follow-up row above.
        QTest::newRow("a known thread on the passage, question already sent")
            << sentAsk
            << extras([&](BoardExtras &e) {
                   e.threads = { boardThread("t1", "the quick fox", true, 1) };
                   e.selection = selection;
               })
            << std::optional(sentAsk) << QList<Effect> {};
        // The miss is matched by the same whitespace rule as a selection, so "the quick\n fox"
        // still concerns this request. The failure text names the kind of request and the reason.
        QTest::newRow("not-found miss on this passage")
            << ask
            << extras([](BoardExtras &e) {
                   e.selectionMiss = BoardSelectionMiss { "the quick\n fox", BoardSelectionMissReason::notFound };
               })
            << std::optional(with(ask, [](PassageRequest &r) {
                   r.phase = Phase::failed;
                   r.failureText = QStringLiteral("Ask did not start: the board could not find this passage.");
                   r.generation = 2;
               }))
            << QList<Effect> {};
        QTest::newRow("a miss about another passage")
            << ask
            << extras([](BoardExtras &e) {
                   e.selectionMiss = BoardSelectionMiss { "other", BoardSelectionMissReason::notFound };
               })
            << std::optional(ask) << QList<Effect> {};
        // The blank selection would fit the blank request if whitespace were simply stripped from
        // both; the request has to stay unplaced.
        const PassageRequest blank = with(expand, [](PassageRequest &r) { r.text = QStringLiteral(" \n "); });
        QTest::newRow("a blank passage matches nothing")
            << blank << extras([](BoardExtras &e) { e.selection = BoardSelection { " ", true }; })
            << std::optional(blank) << QList<Effect> {};
        QTest::newRow("a waiting request without extras")
            << waiting << std::optional<BoardExtras>() << std::optional(waiting) << QList<Effect> {};
    }

    void advanceFollowsTheBoard()
    {
        QFETCH(PassageRequest, in);
        QFETCH(OptionalExtras, extras);
        QFETCH(OptionalRequest, out);
        QFETCH(Effects, effects);
        // The step works on values only, with no store, clock or source, so each row stands alone.
        const PassageStep step = PassageRequest::advance(in, extras);
        QCOMPARE(step.request, out);
        QCOMPARE(step.effects, effects);
    }

    // ------------------------------------------------ the store's side

    void askWithoutQuestionWaitsForIt()
    {
        PassageFixture f;
        // The selection is sent to the board at once, before there is a question, so the board can
        // locate the passage while the user types.
        f.store->startPassageRequest("s", Kind::ask, "the quick fox", "source", std::nullopt);
        QCOMPARE(f.source.sent, (QList<AppToServer> { A { A::BoardSelection { "s", QStringLiteral("the quick fox") } } }));
        QCOMPARE(f.phase(), Phase::typing);
        // A minute is twelve times the limit for an unanswered step: no time-out runs while the
        // request waits for its question.
        f.clock.advance(60'000);
        QCOMPARE(f.phase(), Phase::typing);

        // A blank question is refused, and the request stays in typing as if nothing had been
        // sent.
        f.store->sendPassageQuestion("s", " \n ");
        QCOMPARE(f.phase(), Phase::typing);
        // The board already located the passage: the question goes at once.
        BoardExtras extras;
        extras.selection = BoardSelection { "the quick fox", true };
        f.board(boardWith(extras));
        // No further board arrives after this call, so the store has to step the request against
        // the extras it already holds. The question is trimmed before it is stored and sent.
        f.store->sendPassageQuestion("s", "  why so quick?  ");
        QCOMPARE(f.st().passageRequest()->question, std::optional<QString>("why so quick?"));
        QCOMPARE(f.phase(), Phase::waiting);
        QCOMPARE(f.source.sentOf<A::BoardInput>(),
            (QList<A::BoardInput> { A::BoardInput { "s", "passage-question", "why so quick?" } }));
    }

    void expandRunsToTheEnd()
    {
        PassageFixture f;
        f.store->startPassageRequest("s", Kind::expand, "the quick fox", "source", std::nullopt);
        BoardExtras placed;
        // No question can be asked on this selection; expand is placed all the same, because it
        // only presses.
        placed.selection = BoardSelection { "the quick fox", false };
        f.board(boardWith(placed));
        QCOMPARE(f.source.sentOf<A::BoardPress>(), (QList<A::BoardPress> { A::BoardPress { "s", "explain-selection" } }));
        QCOMPARE(f.phase(), Phase::waiting);
        // The same board again changes nothing.
        f.board(boardWith(placed, 11));
        // The count is still 1, because a request that is already waiting does not press again
        // when the selection is repeated.
        QCOMPARE(f.source.sentOf<A::BoardPress>().size(), 1);
        BoardExtras answered = placed;
        answered.threads = { boardThread("t1", "the quick fox") };
        f.board(boardWith(answered, 12));
        QVERIFY(!f.st().passageRequest());
        // The clearPassage effect reaches the server as a selection without a passage.
        QCOMPARE(f.source.sent.last(), (A { A::BoardSelection { "s", std::nullopt } }));
        // Twice the time limit passes, so a timer left over from the waiting step would show
        // itself by bringing back a failed request.
        f.clock.advance(10'000);
        QVERIFY(!f.st().passageRequest());
    }

    void unansweredRequestFailsAfterFiveSeconds()
    {
        PassageFixture f;
        f.store->startPassageRequest("s", Kind::expand, "the quick fox", "source", std::nullopt);
        f.clock.advance(4999);
        QCOMPARE(f.phase(), Phase::starting);
        f.clock.advance(1);
        QCOMPARE(f.phase(), Phase::failed);
        // The store writes the time-out text itself, in the same form as the text for a miss, with
        // the kind of request in front.
        QCOMPARE(f.st().passageRequest()->failureText, QStringLiteral("Expand did not start: the board did not answer."));
    }

    void eachStepGetsItsOwnFiveSeconds()
    {
        PassageFixture f;
        f.store->startPassageRequest("s", Kind::expand, "the quick fox", "source", std::nullopt);
        f.clock.advance(4000);
        BoardExtras placed;
        placed.selection = BoardSelection { "the quick fox", false };
        f.board(boardWith(placed));
        // 8000 ms have passed since the start, but only 4000 since the board placed the request.
        // The first step's timer, due at 5000, must not fail it; the waiting step's own limit
        // falls at 9000.
        f.clock.advance(4000);
        QCOMPARE(f.phase(), Phase::waiting);
        f.clock.advance(1000);
        QCOMPARE(f.phase(), Phase::failed);
    }

    void storingTheSameRequestAgainKeepsOneTimer()
    {
        PassageFixture f;
        f.store->startPassageRequest("s", Kind::expand, "the quick fox", "source", std::nullopt);
        const int timers = f.clock.pendingCount();
        // Storing an equal request is not a new step. A timer added on each store would raise the
        // pending count here.
        f.store->setPassageRequest(f.st().passageRequest(), "s");
        QCOMPARE(f.clock.pendingCount(), timers);
    }

    void asleepSessionDoesNotTimeOut()
    {
        SessionInfo asleep = sampleInfo("s");
        asleep.asleep = true;
        PassageFixture f(asleep);
        f.store->startPassageRequest("s", Kind::expand, "the quick fox", "source", std::nullopt);
        // The flag marks a request made to a sleeping session. While it is set no timer runs, so
        // 30 seconds leave the phase at starting.
        QVERIFY(f.st().passageRequest()->isWaking);
        f.clock.advance(30'000);
        QCOMPARE(f.phase(), Phase::starting);

        // Awake (no flag): the timer is armed.
        SessionInfo awake = sampleInfo("s", 1'700'000'100'000.0);
        f.session(awake);
        QVERIFY(!f.st().passageRequest()->isWaking);
        // Uses up 3000 of the 5000 ms armed on waking, so the re-arming below can be told from the
        // first timer.
        f.clock.advance(3000);
        // Live since after the start: re-armed once more, from now.
        SessionInfo live = sampleInfo("s", 1'700'000'200'000.0);
        // Taken from the virtual clock, so it lies after the request's start; that is the
        // condition for giving the request a fresh five seconds.
        live.liveSince = f.clock.nowMs();
        f.session(live);
        QVERIFY(f.st().passageRequest()->isRearmedAfterWake);
        const qint64 generation = f.st().passageRequest()->generation;
        SessionInfo again = sampleInfo("s", 1'700'000'300'000.0);
        again.liveSince = f.clock.nowMs();
        f.session(again);
        // A further session update with a live time after the start leaves the generation alone.
        // Re-arming happens once, or frequent updates could put off the time-out without end.
        QCOMPARE(f.st().passageRequest()->generation, generation);
        // 3000 + 4999 = 7999 ms after waking the request is still starting, which only the
        // re-armed timer allows; one more millisecond fails it.
        f.clock.advance(4999);
        QCOMPARE(f.phase(), Phase::starting);
        f.clock.advance(1);
        QCOMPARE(f.phase(), Phase::failed);
    }

    void serverErrorFailsAWaitingRequest()
    {
        PassageFixture f;
        // The question is given up front, so the request skips typing and can be placed by the
        // first matching board.
        f.store->startPassageRequest("s", Kind::superAsk, "the quick fox", "source", QStringLiteral("how?"));
        BoardExtras placed;
        placed.selection = BoardSelection { "the quick fox", true };
        f.board(boardWith(placed));
        QCOMPARE(f.phase(), Phase::waiting);
        f.source.yield(M { M::Error { QStringLiteral("The session is busy.\n"), QStringLiteral("s") } });
        f.drain();
        QCOMPARE(f.phase(), Phase::failed);
        // The server's message is trimmed of its newline and becomes the reason in the failure
        // text.
        QCOMPARE(f.st().passageRequest()->failureText, QStringLiteral("Super Ask did not start: The session is busy."));
        // The waiting request has taken the error for itself, so it must not show a second time as
        // a session error.
        QCOMPARE(f.store->sessionError("s"), std::nullopt);
        // A failed request takes no further error.
        f.source.yield(M { M::Error { QStringLiteral("again"), QStringLiteral("s") } });
        f.drain();
        QCOMPARE(f.store->sessionError("s"), std::optional<QString>("again"));
    }

    void effectsAreNeverHeldForTheCache()
    {
        SessionInfo info = sampleInfo("s");
        info.cacheTouchedAt = 1000.0; // long expired
        info.cacheTtlSeconds = 300;
        PassageFixture f(info);
        // The two kinds cover both sorts of effect, a press and a question. The super ask starts
        // while the expand is still waiting, and replaces it.
        for (const Kind kind : { Kind::expand, Kind::superAsk }) {
            f.source.sent.clear();
            f.store->startPassageRequest("s", kind, "the quick fox", "source",
                kind == Kind::expand ? std::nullopt : std::optional<QString>("why?"));
            BoardExtras placed;
            placed.selection = BoardSelection { "the quick fox", true };
            // The second round needs a newer board than the first, hence 21 after 20.
            f.board(boardWith(placed, kind == Kind::expand ? 20 : 21));
            // With the cache expired, a held send would show up here; the effect has to go
            // straight out to the source instead.
            QVERIFY(!f.st().pendingCacheSend());
            if (kind == Kind::expand)
                QCOMPARE(f.source.sentOf<A::BoardPress>(), (QList<A::BoardPress> { A::BoardPress { "s", "explain-selection" } }));
            else
                QCOMPARE(f.source.sentOf<A::BoardInput>(),
                    (QList<A::BoardInput> { A::BoardInput { "s", "super-passage-question", "why?" } }));
        }
    }

    void readOnlyStoreStartsNothing()
    {
        PassageFixture f;
        f.goOffline();
        f.store->startPassageRequest("s", Kind::expand, "the quick fox", "source", std::nullopt);
        // Offline, the call leaves no request behind at all, not even a failed one.
        QVERIFY(!f.st().passageRequest());
    }

    void quotingAPassageEndsTheDraft_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trailing newlines") << QStringLiteral("note\n\n") << QStringLiteral("  some text \n")
                                           << QStringLiteral("note\n<quote>some text</quote> - ");
        QTest::newRow("blank draft") << QStringLiteral("  ") << QStringLiteral("x") << QStringLiteral("<quote>x</quote> - ");
        // A passage with nothing in it adds no empty quote; the draft stays as it is, though the
        // caret and focus checks below hold for this row too.
        QTest::newRow("blank passage") << QStringLiteral("keep") << QStringLiteral(" \n") << QStringLiteral("keep");
    }

    void quotingAPassageEndsTheDraft()
    {
        QFETCH(QString, draft);
        QFETCH(QString, passage);
        QFETCH(QString, expected);
        PassageFixture f;
        f.st().setDraftText(draft);
        // Read before the call because the test relies on the rise by one, not on the counter's
        // starting value.
        const qint64 focus = f.st().editorFocusRequest();
        f.store->quotePassage("s", passage);
        QCOMPARE(f.st().draftText(), expected);
        // The caret goes to the end of the new draft, after the " - ", so typing continues behind
        // the quote.
        QCOMPARE(f.st().draftCaret(), std::optional<qint64>(expected.size()));
        QCOMPARE(f.st().editorFocusRequest(), focus + 1);
    }
};

HALVERY_TEST(AppStorePassagesTest);
#include "tst_appstorepassages.moc"
