// The scroll-following bars: the follow rules as a table of readings and
// scroll ends, and the window state that publishes the offset.

#include "store/shell/window/SessionBarsState.h"
#include "support/TestMain.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;

namespace {

// One step: a reading (offset, max offset, by person), or a scroll end.
struct Step
{
    // The defaults describe a person's reading in a view that can scroll to 1000, so a row like {
    // 50 } names the offset alone.
    double offset = 0;
    double maxOffset = 1000;
    bool byPerson = true;
    bool isEnd = false;
};

// The three leading values are placeholders: follow() looks at isEnd first and then reads nothing
// else of the step.
Step end()
{
    return Step { 0, 0, false, true };
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestBarsFollow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void follow_data()
    {
        QTest::addColumn<double>("range");
        QTest::addColumn<double>("startHidden");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<double>("hidden");
        QTest::addColumn<double>("direction");

        QTest::newRow("first reading only anchors") << 100.0 << 0.0 << QList<Step> { { 50 } } << 0.0 << 0.0;
        QTest::newRow("scrolling down hides") << 100.0 << 0.0 << QList<Step> { { 50 }, { 80 } } << 30.0 << 30.0;
        // The direction keeps the full movement of 350 while the hidden part is cut to the range.
        QTest::newRow("hidden stops at range") << 100.0 << 0.0 << QList<Step> { { 50 }, { 400 } } << 100.0 << 350.0;
        // 280 - 300 gives -20, and the 60 points already hidden shrink to 40.
        QTest::newRow("scrolling up shows") << 100.0 << 60.0 << QList<Step> { { 300 }, { 280 } } << 40.0 << -20.0;
        QTest::newRow("top zone shows and clears") << 100.0 << 60.0 << QList<Step> { { 300 }, { 4 } } << 0.0 << 0.0;
        // Offset 4 still belongs to the top zone and 4.5 does not. The reading at 4 serves as the
        // anchor all the same, so the step counts as 0.5.
        QTest::newRow("just past the top zone follows") << 100.0 << 0.0 << QList<Step> { { 4 }, { 4.5 } } << 0.5 << 0.5;
        QTest::newRow("negative offset is the top") << 100.0 << 60.0 << QList<Step> { { -20 } } << 0.0 << 0.0;
        // 1040 is cut to the maximum of 1000 before the comparison, so 1000 - 990 leaves 10.
        QTest::newRow("bounce past the end clamps")
            << 100.0 << 0.0 << QList<Step> { { 990 }, { 1040 } } << 10.0 << 10.0;
        QTest::newRow("short content is the top zone")
            << 100.0 << 60.0 << QList<Step> { { 50, -10 } } << 0.0 << 0.0;
        // The maximum went from 1000 to 1200 between the readings, so the 40 points of movement
        // are not taken for a scroll.
        QTest::newRow("grown content only anchors")
            << 100.0 << 0.0 << QList<Step> { { 50 }, { 90, 1200 } } << 0.0 << 0.0;
        // The app's jump to 90 moves the anchor without hiding anything. The person's 100 is then
        // measured from 90, not from 50.
        QTest::newRow("app scroll only anchors")
            << 100.0 << 0.0 << QList<Step> { { 50 }, { 90, 1000, false }, { 100 } } << 10.0 << 10.0;
        QTest::newRow("same offset keeps direction")
            << 100.0 << 0.0 << QList<Step> { { 50 }, { 70 }, { 70 } } << 20.0 << 20.0;
        // At the end only 10 of 100 are hidden, so the last direction decides and not the half
        // rule. The end also resets the direction to 0.
        QTest::newRow("end after down hides fully")
            << 100.0 << 0.0 << QList<Step> { { 50 }, { 60 }, end() } << 100.0 << 0.0;
        QTest::newRow("end after up shows fully")
            << 100.0 << 95.0 << QList<Step> { { 300 }, { 299 }, end() } << 0.0 << 0.0;
        // With no direction to go by, half of the range decides: 50 of 100 hides, 49.9 shows.
        QTest::newRow("end at half hides") << 100.0 << 50.0 << QList<Step> { end() } << 100.0 << 0.0;
        QTest::newRow("end under half shows") << 100.0 << 49.9 << QList<Step> { end() } << 0.0 << 0.0;
        QTest::newRow("range 0 never hides")
            << 0.0 << 0.0 << QList<Step> { { 50 }, { 500 }, end() } << 0.0 << 0.0;
    }
    void follow()
    {
        QFETCH(double, range);
        QFETCH(double, startHidden);
        QFETCH(QList<Step>, steps);
        QFETCH(double, hidden);
        QFETCH(double, direction);
        BarsFollow follow;
        follow.range = range;
        follow.hidden = startHidden;
        for (const Step &step : steps) {
            if (step.isEnd)
                follow.scrollEnded();
            else
                follow.scrolled({ step.offset, step.maxOffset }, step.byPerson);
        }
        QCOMPARE(follow.hidden, hidden);
        QCOMPARE(follow.lastDirection, direction);
    }

    void publishing()
    {
        SessionBarsState bars;
        QSignalSpy changed(&bars, &SessionBarsState::changed);
        bars.follow.scrolled({ 50, 1000 }, true);
        bars.follow.scrolled({ 500, 1000 }, true);
        bars.publish(false);
        QCOMPARE(bars.pinnedOffset(), 0.0); // the desktop's range of 0
        QCOMPARE(changed.count(), 0);

        // The hidden amount is now larger than the range, as after the bars shrink; publishing
        // limits it to 60.
        bars.follow.range = 60;
        bars.follow.hidden = 80;
        bars.publish(false);
        QCOMPARE(bars.pinnedOffset(), -60.0);
        QVERIFY(!bars.lastChangeAnimates());
        // The offset is already -60, so asking again with animation emits nothing.
        bars.publish(true);
        QCOMPARE(changed.count(), 1); // the same target notifies once
        bars.follow.hidden = 10;
        bars.publish(true);
        QVERIFY(bars.lastChangeAnimates());
        // The switch overrides the argument: the offset still goes from -10 to 0 and notifies a
        // third time, but without animation.
        bars.animationsEnabled = false;
        bars.follow.hidden = 0;
        bars.publish(true);
        QVERIFY(!bars.lastChangeAnimates());
        QCOMPARE(changed.count(), 3);
    }
};

HALVERY_TEST(TestBarsFollow);
#include "tst_barsfollow.moc"
