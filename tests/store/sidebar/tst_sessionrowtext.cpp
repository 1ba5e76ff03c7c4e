// The texts of a session row: title cleaning and its fallback, relative time
// steps and redraw moments, the line rules, the spoken label and tooltip,
// and the per-minute cache.

#include "SidebarSamples.h"
#include "store/session/CacheClock.h"
#include "store/sidebar/SessionRowText.h"
#include "store/sidebar/SessionRowTextCache.h"
#include "support/TestMain.h"

#include <QtCore/QLocale>

#include <QtTest/QTest>
#include <cmath>

using namespace halvery;
using namespace halvery::test::sidebar;

namespace {

// Milliseconds since the epoch, passed as "now" throughout this class. The value divides evenly by
// 60,000, so it sits on a minute boundary and the rounding in cacheRecomputes returns it
// unchanged.
constexpr double kRowTextNow = 1'700'000'040'000.0;

// Builds a live session that has progress text and no preview of its own, so a test that wants
// both sets the preview afterwards. The folder is /work/proj, which is why labels and tooltips
// below expect "proj".
SessionInfo withProgress(const QString &progress)
{
    SessionInfo s = live(QStringLiteral("s"), QStringLiteral("/work/proj"));
    s.progress = progress;
    return s;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row. The
// slots share no members, so each builds its own records and can be run alone.
class SessionRowTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. The expected texts such as "1 sec. ago" are US English
    // abbreviations, so without a fixed default locale the results would depend on the machine's
    // language settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row gives a raw title and what the row should show. The folder is named "proj" in all
    // of them, and "New session" is expected when nothing is left after cleaning or when the title
    // merely repeats the folder name.
    void displayTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bold tags and double spaces") << "Fix <b>the</b>  parser"
                                                     << "Fix the parser";
        QTest::newRow("closing tag alone") << "</div>Ship it"
                                           << "Ship it";
        QTest::newRow("tag with attributes") << "<a href=\"x\">Docs</a> page"
                                             << "Docs page";
        QTest::newRow("hyphenated tag") << "<system-reminder>Hi"
                                        << "Hi";
        // A "<" opens a tag only when a letter or a slash follows it, as in the rows above.
        // Followed by a space or a digit it is ordinary text, so comparisons and hearts in a title
        // survive.
        QTest::newRow("less-than and space stays") << "a < b"
                                                   << "a < b";
        QTest::newRow("less-than and digit stays") << "I <3 tests"
                                                   << "I <3 tests";
        QTest::newRow("markdown emphasis") << "**Bold** and `code`"
                                           << "Bold and code";
        // The list number is dropped together with the spaces in front of it, because it starts
        // the title. The row "plain words and digits" is the counterpart: "(12)" and "3.5" further
        // along the text must stay.
        QTest::newRow("numbered item") << "  2. Ship it"
                                       << "Ship it";
        QTest::newRow("heading") << "## Plan"
                                 << "Plan";
        QTest::newRow("plain words and digits") << "Move the store (12) 3.5"
                                                << "Move the store (12) 3.5";
        QTest::newRow("line breaks") << "one\n\ntwo\tthree"
                                     << "one two three";
        QTest::newRow("whitespace only") << " \n\t "
                                         << "New session";
        QTest::newRow("empty") << ""
                               << "New session";
        QTest::newRow("tags only") << "<b></b>"
                                   << "New session";
        QTest::newRow("folder name") << "proj"
                                     << "New session";
        // The comparison with the folder name is case-sensitive: "proj" falls back to "New
        // session", while "Proj" counts as a real title.
        QTest::newRow("folder name in other case") << "Proj"
                                                   << "Proj";
    }
    void displayTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        SessionInfo s = live(QStringLiteral("s"), QStringLiteral("/work/proj"), 0, QStringLiteral("x"));
        // Assigned after the record is built, so displayTitle gets the row's text exactly as
        // written, including the empty one.
        s.title = title;
        QCOMPARE(SessionRow::displayTitle(s), shown);
    }

    // Below a minute the age is rounded down to one of the steps 1, 5, 10, 15 and 30 seconds, so
    // 12 s reads as 10 and 59 s as 30. From 60 s on it is rounded down to whole minutes and later
    // hours: 125 s gives 2 minutes.
    void relativeTime_data()
    {
        QTest::addColumn<double>("elapsed"); // seconds before now
        QTest::addColumn<QString>("text");
        QTest::newRow("just now") << 0.0 << "1 sec. ago";
        QTest::newRow("4.9 s") << 4.9 << "1 sec. ago";
        QTest::newRow("5 s") << 5.0 << "5 sec. ago";
        QTest::newRow("12 s") << 12.0 << "10 sec. ago";
        QTest::newRow("15 s") << 15.0 << "15 sec. ago";
        QTest::newRow("59 s") << 59.0 << "30 sec. ago";
        QTest::newRow("60 s") << 60.0 << "1 min. ago";
        QTest::newRow("125 s") << 125.0 << "2 min. ago";
        QTest::newRow("3 h") << 3 * 3600.0 << "3 hr. ago";
        QTest::newRow("future") << -30.0 << "in 30 sec.";
    }
    void relativeTime()
    {
        QFETCH(double, elapsed);
        QFETCH(QString, text);
        // Elapsed seconds become milliseconds and are subtracted from now. The row "future" has
        // -30, which puts the date 30,000 ms after now and must give "in 30 sec.".
        QCOMPARE(SessionRow::relativeTime(kRowTextNow - elapsed * 1000, kRowTextNow), text);
    }

    // The next redraw is the first step strictly later than the current age, since the text cannot
    // change before that. At 12 s this is 15 s, and at exactly 60 s it is 120 s. Returning 60
    // there would ask for a redraw at the present moment again. An age below zero waits for the
    // first step, one second after the date.
    void nextRedraw_data()
    {
        QTest::addColumn<double>("after"); // seconds after the date
        QTest::addColumn<double>("next");
        QTest::newRow("before") << -2.0 << 1.0;
        QTest::newRow("0.5") << 0.5 << 1.0;
        QTest::newRow("12") << 12.0 << 15.0;
        QTest::newRow("59.9") << 59.9 << 60.0;
        QTest::newRow("60") << 60.0 << 120.0;
        QTest::newRow("125") << 125.0 << 180.0;
    }
    void nextRedraw()
    {
        QFETCH(double, after);
        QFETCH(double, next);
        // Here kRowTextNow is the date and the first argument is the current time, the reverse of
        // the roles in relativeTime. QCOMPARE allows doubles a relative difference of about one in
        // 10^12, which is under 2 ms at this size, so rounding in 59.9 * 1000 does no harm.
        QCOMPARE(SessionRow::nextRedraw(kRowTextNow + after * 1000, kRowTextNow), kRowTextNow + next * 1000);
    }

    // The schedule must hand out the same moments that nextRedraw computes, one after the other.
    void scheduleSteps()
    {
        const double date = kRowTextNow - 3000;
        // The first entry is the start time itself, 3 s after the date, and not a step. The steps
        // follow from there: 5, 10, 15, 30, then 60, 120 and 180.
        RelativeTimeSchedule::Entries entries = RelativeTimeSchedule { date }.entries(kRowTextNow);
        QList<double> seconds;
        for (int i = 0; i < 8; ++i)
            seconds.append((entries.next() - date) / 1000);
        // Eight entries are enough to cross from the uneven second steps into the even minute
        // steps.
        QCOMPARE(seconds, (QList<double> { 3, 5, 10, 15, 30, 60, 120, 180 }));
    }

    void lines()
    {
        // Covers several line rules at once: empty lines are skipped, tags and extra spaces are
        // removed, and only the first two remaining lines are kept, so "last" is dropped. The
        // preview set below must not show up while progress has text.
        SessionInfo s = withProgress(QStringLiteral("\n\n<b>Parsing</b>  input\n\n  step  \nlast"));
        s.preview = QStringLiteral("preview");
        QCOMPARE(SessionRow::lineTexts(s), (QStringList { QStringLiteral("Parsing input"), QStringLiteral("step") }));
        QVERIFY(!SessionRow::showsWaitingLine(s));

        // Waiting on the user: the preview alone, in the waiting look.
        SessionInfo waiting = s;
        waiting.waitingReason = QStringLiteral("question");
        QCOMPARE(SessionRow::lineTexts(waiting), QStringList { QStringLiteral("preview") });
        QVERIFY(SessionRow::showsWaitingLine(waiting));
        // A reason made of spaces counts as no reason, so the two progress lines come back.
        waiting.waitingReason = QStringLiteral("   ");
        QCOMPARE(SessionRow::lineTexts(waiting).size(), 2);
        waiting.waitingReason.reset();
        // A pending permission is enough to make the session wait, even with all its fields at
        // their defaults and no waiting reason set.
        waiting.permission = PendingPermissionInfo {};
        QCOMPARE(SessionRow::lineTexts(waiting), QStringList { QStringLiteral("preview") });

        // Compaction wins over everything, never amber, never model text.
        SessionInfo compacting = waiting;
        // The copy still carries the pending permission, so this proves that compaction is decided
        // before the waiting state is looked at.
        compacting.activity = SessionActivity::compacting;
        QCOMPARE(SessionRow::lineTexts(compacting), QStringList { SessionRow::kCompacting });
        QVERIFY(!SessionRow::showsWaitingLine(compacting));
        QVERIFY(!SessionRowText(compacting, false, kRowTextNow).isModelText);
        compacting.activity = SessionActivity::compactSummary;
        QCOMPARE(SessionRow::lineTexts(compacting), QStringList { SessionRow::kWritingSummary });
        // With the activity back to unknown the leftover permission takes effect again and the
        // preview is shown, which is text from the model.
        compacting.activity = SessionActivity::unknown;
        QVERIFY(SessionRowText(compacting, false, kRowTextNow).isModelText);

        // Asking for input: progress lines in amber; a preview alone is not.
        SessionInfo input = withProgress(QStringLiteral("reading"));
        // The input state alone does not decide the look: it takes progress lines as well. Once
        // progress is reset below, the same session shows its preview in the normal look.
        input.attention = SessionAttention::input;
        QVERIFY(SessionRow::showsWaitingLine(input));
        input.progress.reset();
        // Unlike progress, the preview is passed on untouched, with its outer spaces.
        input.preview = QStringLiteral("  kept as is ");
        QCOMPARE(SessionRow::lineTexts(input), QStringList { QStringLiteral("  kept as is ") });
        QVERIFY(!SessionRow::showsWaitingLine(input));
        // A preview of nothing but whitespace is treated as missing, so the row gets no line at
        // all rather than a blank one.
        input.preview = QStringLiteral(" \n ");
        QVERIFY(!SessionRow::previewText(input));
        QVERIFY(SessionRow::lineTexts(input).isEmpty());
    }

    void spokenLabelAndTooltip()
    {
        SessionInfo s = withProgress(QStringLiteral("one\ntwo"));
        s.routine = RoutineSession { QStringLiteral("r"), QStringLiteral("<i>Nightly</i>") };
        // The cache was touched 60 s ago and lasts 300 s, so 240 s remain at kRowTextNow and
        // listSpokenText has something to say. QVERIFY checks this before the optional is
        // dereferenced below.
        s.cacheTouchedAt = kRowTextNow - 60'000;
        s.cacheTtlSeconds = 300;
        s.updatedAt = kRowTextNow - 120'000;
        const SessionRowText text(s, true, kRowTextNow);
        const StatusLight light(s, false, false);
        const std::optional<QString> cache = CacheClock::listSpokenText(s, kRowTextNow);
        QVERIFY(cache);
        QCOMPARE(text.tooltip, QStringLiteral("proj · 2 min. ago"));
        // The parts must come in exactly this order. The two progress lines are joined with a
        // comma, and the routine title loses its tags. The status and cache texts are taken from
        // StatusLight and CacheClock, so the test fixes their place in the label and not their
        // wording.
        QCOMPARE(text.accessibilityText(light, s, true),
            QStringList({ QStringLiteral("Title s"), QStringLiteral("one, two"), QStringLiteral("proj"),
                            light.text(s).shown(), QStringLiteral("2 min. ago"), QStringLiteral("board updated"),
                            *cache, QStringLiteral("routine Nightly"), QStringLiteral("Pinned") })
                .join(QStringLiteral(", ")));

        SessionInfo plain = live(QStringLiteral("p"), QStringLiteral("/work/proj"));
        plain.updatedAt = kRowTextNow - 120'000;
        const SessionRowText bare(plain, false, kRowTextNow);
        // Parts with nothing to say are left out together with their separator, so no doubled
        // commas appear.
        QCOMPARE(bare.accessibilityText(light, plain, false),
            QStringLiteral("Title p, proj, ") + light.text(plain).shown() + QStringLiteral(", 2 min. ago"));
    }

    // The layout's line count matches the texts, and makes none of them.
    void cacheLineCount()
    {
        SessionRowTextCache cache;
        const SessionInfo plain = live(QStringLiteral("p"), QStringLiteral("/p"));
        SessionInfo previewed = live(QStringLiteral("s"), QStringLiteral("/p"));
        previewed.preview = QStringLiteral("Moved the models");
        const SessionInfo progress = withProgress(QStringLiteral("one\n**two**\nthree"));
        const qsizetype counts[] = { 0, 1, 2 };
        qsizetype i = 0;
        for (const SessionInfo &info : { plain, previewed, progress }) {
            // The index moves on here, once per session, so the check below must not use it. The
            // expected counts are 0 without any text, 1 for a preview and 2 for three progress
            // lines.
            QCOMPARE(cache.lineCount(info), counts[i++]);
            QCOMPARE(cache.lineCount(info), SessionRowText(info, false, kRowTextNow).lines.size());
        }
        // Asking for a line count must neither compute a text nor leave an entry behind.
        QCOMPARE(cache.recomputeCount(), 0);
        QCOMPARE(cache.size(), 0);
        (void)cache.text(progress, false, kRowTextNow);
        // The count must stay the same once the texts for this session are cached.
        QCOMPARE(cache.lineCount(progress), 2);
    }

    void cacheRecomputes()
    {
        SessionRowTextCache cache;
        SessionInfo s = live(QStringLiteral("s"), QStringLiteral("/p"));
        // Starting from a minute boundary makes the offsets below easy to place: 1,000 and 59,900
        // fall in the same minute, 60,100 in the next. From there on each call changes a single
        // input, so a rise in the counter points to that input.
        const double minute = std::floor(kRowTextNow / 60'000) * 60'000; // a minute boundary
        QCOMPARE(cache.text(s, false, minute + 1000).title.shown(), QStringLiteral("Title s"));
        QCOMPARE(cache.recomputeCount(), 1);
        (void)cache.text(s, false, minute + 59'900);
        QCOMPARE(cache.recomputeCount(), 1); // same minute, same record
        (void)cache.text(s, false, minute + 60'100);
        QCOMPARE(cache.recomputeCount(), 2); // the next minute
        (void)cache.text(s, true, minute + 60'200);
        QCOMPARE(cache.recomputeCount(), 3); // the board flag
        s.preview = QStringLiteral("new");
        QCOMPARE(cache.text(s, true, minute + 60'300).lines, QList<MarkedText> { MarkedText(u"new") });
        QCOMPARE(cache.recomputeCount(), 4); // the record
        (void)cache.text(live(QStringLiteral("t"), QStringLiteral("/p")), false, minute + 60'300);
        QCOMPARE(cache.size(), 2);
        // Keeps the entries whose ids are listed and drops the rest, here "s".
        cache.retain({ QStringLiteral("t") });
        QCOMPARE(cache.size(), 1);
        (void)cache.text(s, true, minute + 60'300);
        QCOMPARE(cache.recomputeCount(), 6); // dropped, so computed again
    }
};

HALVERY_TEST(SessionRowTextTest);

#include "tst_sessionrowtext.moc"
