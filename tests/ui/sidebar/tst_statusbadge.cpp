// Status badges and dots: every light painted full and compact, light and dark
// (PNG under $HALVERY_TEST_OUTPUT/sidebar), sizes, the pulse, the one bounce
// per new permission request, and the still symbol while animations are off.

#include "SidebarViewsSupport.h"
#include "support/TestMain.h"
#include "ui/status/StatusBadge.h"
#include "ui/status/StatusBadgeMotion.h"
#include "ui/status/StatusBadgeView.h"
#include "ui/status/StatusDot.h"
#include "ui/status/WorkingIndicator.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// The bounce test changes nothing but `request` between its calls, so light, style and text stay
// equal and a bounce can come from a new request id alone.
StatusBadge permissionBadge(const QString &request)
{
    return StatusBadge(StatusLight::permission, StatusBadge::Style::compact, u"Needs permission", request);
}

} // namespace

// QtTest runs the private slots one after another. A slot whose name ends in `_data` fills the
// rows for the slot of the same name without that ending, which then runs once per row.
class StatusBadgeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Paints each badge twice: alone into a small image, whose pixels are counted, and onto a
    // sheet that is saved as one PNG per look.
    void renderEveryLight()
    {
        for (const bool dark : { false, true }) {
            // Set up before the fonts and colours below are fetched. It belongs to one pass of the
            // loop, so the light fixture is gone before the dark one is made.
            LookFixture look(dark);
            const QFont caption = appFont(TextStyle::caption);
            const QColor background = AppPalette::system(SystemColor::windowBackground, dark);
            // Rows are 24 apart and start at 10, so with n lights the last badge ends at 10 + 24(n
            // - 1) + 20 = 24n + 6. The dots below take 24n + 14 to 24n + 30, which leaves a margin
            // of 10 in the 24n + 40.
            QImage sheet(QSize(520, 24 * StatusLight::kCount + 40), QImage::Format_ARGB32_Premultiplied);
            sheet.fill(background);
            QPainter painter(&sheet);
            for (int i = 0; i < StatusLight::kCount; ++i) {
                // The cast counts on the enumerators running from 0 to kCount - 1 without gaps.
                const StatusLight light(static_cast<StatusLight::Value>(i));
                for (const auto style : { StatusBadge::Style::full, StatusBadge::Style::compact }) {
                    const StatusBadge badge(light, style, MarkedText::name(light.title()));
                    const QSizeF size = badge.size(caption);
                    // Full badges go into a column at x 10, compact ones at x 300, so that the
                    // text of a full badge has room beside its compact form.
                    const QRectF rect(style == StatusBadge::Style::full ? 10 : 300, 10 + 24 * i, size.width(), 20);
                    QImage single(QSize(240, 24), QImage::Format_ARGB32_Premultiplied);
                    single.fill(background);
                    {
                        // The extra scope destroys this painter before the pixels of `single` are
                        // counted.
                        QPainter p(&single);
                        badge.paint(p, QRectF(QPointF(2, 2), QSizeF(size.width(), 20)), caption, dark, {});
                    }
                    // A finished light has nothing to show in compact form: its size is empty and
                    // painting it must leave the background untouched. The other combinations have
                    // to leave more than 8 inked pixels.
                    if (light == StatusLight::finished && style == StatusBadge::Style::compact) {
                        QVERIFY(size.isEmpty());
                        QCOMPARE(inkedPixels(single), 0);
                    } else {
                        QVERIFY2(inkedPixels(single) > 8, qPrintable(light.title()));
                    }
                    // Compact means the indicator without text, so both sizes agree. The full
                    // style has to be more than 20 wider, or the title was not measured.
                    if (style == StatusBadge::Style::compact)
                        QCOMPARE(size, badge.indicatorSize());
                    else
                        QVERIFY(size.width() > badge.indicatorSize().width() + 20);
                    badge.paint(painter, rect, caption, dark, {});
                }
            }
            // Dots on their own: filled, ring, list glyphs.
            const QColor ink = StatusBadge::color(StatusLight::waiting).resolve(dark);
            const QColor tertiary = AppPalette::system(SystemColor::tertiaryLabel, dark);
            const QFont captionTwo = appFont(TextStyle::caption2);
            StatusDot { ink, "filled" }.paint(
                painter, QRectF(10, 24 * StatusLight::kCount + 14, 16, 16), captionTwo, tertiary);
            StatusDot { ink, "ring", true }.paint(
                painter, QRectF(30, 24 * StatusLight::kCount + 14, 16, 16), captionTwo, tertiary);
            StatusDot glyph { ink, "glyph", true, StatusDot::Style::listGlyph };
            QCOMPARE(glyph.glyphSymbol(), QStringLiteral("circle"));
            glyph.paint(painter, QRectF(50, 24 * StatusLight::kCount + 14, 16, 16), captionTwo, tertiary);
            // Painting ends here, before the sheet is written to disk and its pixels are read.
            painter.end();
            QVERIFY(sheet.save(renderPath(QStringLiteral("status-badges"), dark)));
            QVERIFY(inkedPixels(sheet) > 500);
        }
    }

    // Compares the palette colours before they are resolved for light or dark, so no look is
    // needed. Working and background share amber; half opacity is what sets background work apart.
    void colours()
    {
        QCOMPARE(StatusBadge::color(StatusLight::working), AppPalette::named(PaletteColor::amber));
        QCOMPARE(StatusBadge::color(StatusLight::background), AppPalette::named(PaletteColor::amber).opacity(0.5));
        QCOMPARE(StatusBadge::color(StatusLight::done), AppPalette::named(PaletteColor::waitingDone));
        QCOMPARE(StatusBadge::color(StatusLight::queued), AppPalette::named(PaletteColor::idle));
    }

    // Built from a session, the badge picks up the pending request's id by itself. That id is what
    // the bounce is keyed on, so losing it here would also lose the bounce.
    void badgeFromSession()
    {
        SessionInfo s;
        s.status = SessionStatus::permission;
        // The permission has to hold a value before the next line writes through `->`.
        s.permission = PendingPermissionInfo {};
        s.permission->requestId = QStringLiteral("r1");
        const StatusBadge badge(s, StatusLight(s, false, false), StatusBadge::Style::full);
        QCOMPARE(badge.requestID, std::optional<QString>(QStringLiteral("r1")));
        QCOMPARE(badge.text.shown(), QStringLiteral("Needs permission"));
    }

    // The pulse swings and comes back; the working dot stays still while
    // animations are off.
    void pulse()
    {
        // Time is in milliseconds but the half period in seconds: with 0.7 the dot is smallest at
        // 700 ms and full again at 1400 ms. The bounds here are loose; pulseNumbers() checks the
        // exact values.
        const auto start = WorkingIndicator::pulse(0, 0.7);
        const auto middle = WorkingIndicator::pulse(700, 0.7);
        const auto end = WorkingIndicator::pulse(1400, 0.7);
        QCOMPARE(start.scale, 1.0);
        QVERIFY(middle.scale < 0.8 && middle.opacity < 0.5);
        QVERIFY(qFuzzyCompare(end.scale, 1.0));
    }

    // The pulse's numbers: 0.65 of the size at 0.4 opacity after one half
    // period, eased in and out (half way at a quarter cycle), back after two.
    void pulseNumbers_data()
    {
        // The column types must match the QFETCH types exactly, hence `qint64(0)` and not a plain
        // 0. With e as the eased progress, scale is 1 - 0.35e and opacity 1 - 0.6e; at 350 ms e is
        // 0.5, which gives 0.825 and 0.7.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::newRow("0 s") << qint64(0) << 1.0 << 1.0;
        QTest::newRow("0.35 s") << qint64(350) << 0.825 << 0.7;
        QTest::newRow("0.7 s") << qint64(700) << 0.65 << 0.4;
        QTest::newRow("1.05 s") << qint64(1050) << 0.825 << 0.7;
        QTest::newRow("1.4 s") << qint64(1400) << 1.0 << 1.0;
    }
    // The last check looks at 70 ms, a tenth of the half period. A linear swing would be at 1 -
    // 0.1 x 0.35 = 0.965 there, so an eased one must still be larger.
    void pulseNumbers()
    {
        QFETCH(qint64, ms);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        const auto p = WorkingIndicator::pulse(ms, 0.7);
        QVERIFY2(std::abs(p.scale - scale) < 1e-6, qPrintable(QString::number(p.scale)));
        QVERIFY2(std::abs(p.opacity - opacity) < 1e-6, qPrintable(QString::number(p.opacity)));
        // Eased: slower than linear near the ends.
        QVERIFY(WorkingIndicator::pulse(70, 0.7).scale > 1 - 0.1 * 0.35);
    }

    // The dot is drawn in steps: it changes only where msToNextStep says,
    // 2 x kPulseSteps times a cycle (of either half period), every step draws
    // other pixels than the one before, and the steps run from the full dot to
    // the small faint one and back.
    void drawnPulseSteps_data()
    {
        // The row names become part of the PNG names at the end of the test, so the two rows write
        // separate files.
        QTest::addColumn<double>("halfPeriod");
        QTest::newRow("working") << StatusBadge::kWorkingHalfPeriod;
        QTest::newRow("background") << StatusBadge::kBackgroundHalfPeriod;
    }
    // Walks one cycle millisecond by millisecond and holds the predicted time of the next step
    // against the moment pulseStep() really changes. A late prediction would show as a missed
    // step, an early one as a wasted frame.
    void drawnPulseSteps()
    {
        QFETCH(double, halfPeriod);
        // Two half periods in seconds, times 1000: 0.7 gives 1400 ms.
        const qint64 cycle = qint64(2000 * halfPeriod);
        const auto render = [&](qint64 ms) {
            // With a device pixel ratio of 2, these 32 pixels are the 16 x 16 logical square
            // painted into below.
            QImage image(QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::white);
            QPainter p(&image);
            WorkingIndicator::paint(p, QRectF(0, 0, 16, 16), QColor(0xff, 0x9f, 0x0a), StatusBadge::kWorkingDiameter,
                true, halfPeriod, ms, true);
            p.end();
            return image;
        };
        QList<qint64> changes;
        // msToNextStep() returns a distance from the time it is given. `predicted` is a point in
        // time, so later in the loop `ms` is added; here the start is 0.
        qint64 predicted = WorkingIndicator::msToNextStep(0, halfPeriod);
        int step = WorkingIndicator::pulseStep(0, halfPeriod);
        QCOMPARE(step, 0);
        QImage before = render(0);
        // One frame for the start plus one for each of the 2 x kPulseSteps changes.
        QImage strip(QSize(32 * (2 * WorkingIndicator::kPulseSteps + 1), 32), QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::white);
        QPainter stripPainter(&strip);
        stripPainter.drawImage(0, 0, before);
        // The end of the cycle is included, because the last step back to 0 may fall on it.
        for (qint64 ms = 1; ms <= cycle; ++ms) {
            const int now = WorkingIndicator::pulseStep(ms, halfPeriod);
            // While the step is unchanged the predicted time must still lie ahead; reaching it
            // without a change means the prediction was wrong.
            if (now == step) {
                QVERIFY2(ms < predicted, qPrintable(QStringLiteral("no step at %1 ms").arg(predicted)));
                continue;
            }
            QCOMPARE(ms, predicted);
            QCOMPARE(std::abs(now - step), 1);
            const QImage after = render(ms);
            QVERIFY2(after != before, qPrintable(QStringLiteral("step at %1 ms draws the same").arg(ms)));
            // `changes` does not hold this step yet. The first change finds size 0 and goes to x
            // 32, beside the starting frame.
            stripPainter.drawImage(32 * int(changes.size() + 1), 0, after);
            before = after;
            changes.append(ms);
            step = now;
            predicted = ms + WorkingIndicator::msToNextStep(ms, halfPeriod);
        }
        stripPainter.end();
        QCOMPARE(changes.size(), 2 * WorkingIndicator::kPulseSteps);
        // Half a cycle is the turn of the swing: the highest step, drawn at the smallest scale and
        // faintest opacity.
        QCOMPARE(WorkingIndicator::pulseStep(cycle / 2, halfPeriod), WorkingIndicator::kPulseSteps);
        const auto smallest = WorkingIndicator::drawnPulse(cycle / 2, halfPeriod);
        QVERIFY(qFuzzyCompare(smallest.scale, 0.65) && qFuzzyCompare(smallest.opacity, 0.4));
        QCOMPARE(WorkingIndicator::pulseStep(cycle, halfPeriod), 0);
        // Eased: the steps come closest where the swing moves fastest (half way)
        // and lie furthest apart around its turn.
        const int k = WorkingIndicator::kPulseSteps;
        // Indexes 0 to k - 1 are the steps on the way down. The loop condition keeps the search
        // among the gaps between them, so the long rest at the turn is left out.
        qint64 closest = changes[1] - changes[0];
        for (int j = 1; j + 1 < k; ++j)
            closest = std::min(closest, changes[j + 1] - changes[j]);
        // changes[k - 1] reaches the smallest dot and changes[k] leaves it again, so this gap is
        // the rest at the turn.
        QVERIFY(changes[k] - changes[k - 1] > 2.5 * double(closest));
        const QString dir
            = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"));
        // QImage::save() does not create missing folders, so the folder is made first.
        QDir().mkpath(dir);
        strip.save(
            dir + QStringLiteral("/statusbadge-pulse-steps-") + QTest::currentDataTag() + QStringLiteral(".png"));
    }

    // The pulsing dot fills 0.8 of the indicator; the still mark (not
    // working, or animations off) is a ring with a 0.45 dot in its centre.
    void pulsingDotAndStillMark_data()
    {
        // `still` is the expected result: true unless the light is both working and allowed to
        // animate.
        QTest::addColumn<bool>("working");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<bool>("still");
        QTest::newRow("pulsing") << true << true << false;
        QTest::newRow("animations off") << true << false << true;
        QTest::newRow("not working") << false << true << true;
    }
    // Reads the alpha along a line from the centre to the right, at radii chosen to fall between
    // the edges of the two shapes.
    void pulsingDotAndStillMark()
    {
        QFETCH(bool, working);
        QFETCH(bool, animate);
        QFETCH(bool, still);
        // A 40 wide indicator placed at 4 has its centre at 24. The pulsing dot then has radius 16
        // and the still dot 9, with the ring's outer edge at 20. The samples lie at 12, 17.2 and
        // 19.4, so 12 separates the two dots and 17.2 is a gap in both shapes.
        const double d = 40;
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // Painted at 0 ms, where the pulse has its full scale, so the radii above hold without
            // shrinking.
            WorkingIndicator::paint(p, QRectF(4, 4, d, d), Qt::red, d, working, 0.7, 0, animate);
        }
        const auto alphaAt = [&](double r) { return qAlpha(image.pixel(int(24 + r), 24)); };
        QCOMPARE(alphaAt(0), 255); // the centre is filled either way
        QCOMPARE(alphaAt(0.3 * d), still ? 0 : 255); // beyond the still dot, inside the pulsing dot
        QCOMPARE(alphaAt(0.43 * d), 0); // beyond the pulsing dot, inside the ring
        QVERIFY(still ? alphaAt(0.485 * d) > 100 : alphaAt(0.485 * d) == 0); // the ring
    }

    // The first request seen does not bounce; each new one bounces once; with
    // animations off it never bounces.
    void bounceOncePerRequest()
    {
        // The motion runs on this clock, so the bounce lasts until the test advances the time.
        VirtualClock clock;
        StatusBadgeMotion motion(nullptr, &clock);
        motion.setAnimationsEnabled(true);
        QVERIFY(!motion.motion("s", permissionBadge("r1")).bounceElapsedMs);
        QVERIFY(motion.motion("s", permissionBadge("r2")).bounceElapsedMs);
        QVERIFY(motion.isRunning());
        QVERIFY(motion.motion("s", permissionBadge("r2")).bounceElapsedMs); // still within the bounce
        // Goes 50 ms past the end of the bounce, after which the same request must stay quiet.
        clock.advance(StatusBadge::kBounceMs + 50);
        QVERIFY(!motion.motion("s", permissionBadge("r2")).bounceElapsedMs);
        // Requests are remembered per key: r2 has bounced under "s", but under "other" it is the
        // first one seen and so stays still.
        QVERIFY(!motion.motion("other", permissionBadge("r2")).bounceElapsedMs);

        motion.setAnimationsEnabled(false);
        const StatusBadge::Motion still = motion.motion("s", permissionBadge("r3"));
        QVERIFY(!still.bounceElapsedMs);
        QVERIFY(!still.animate);
        // The offset is back at 0 when the bounce ends, so the badge does not jump. A quarter of
        // the way in it is more than one unit on the negative side.
        QCOMPARE(StatusBadge::bounceOffset(StatusBadge::kBounceMs), 0.0);
        QVERIFY(StatusBadge::bounceOffset(StatusBadge::kBounceMs / 4) < -1);
    }

    // Frames are kept alive by asking: motion() for an animated badge arranges the next frame, and
    // a frame that is followed by no further call is the last one.
    void frameStopsWithoutAnimatedBadges()
    {
        VirtualClock clock;
        StatusBadgeMotion motion(nullptr, &clock);
        motion.setAnimationsEnabled(true);
        QSignalSpy frames(&motion, &StatusBadgeMotion::frame);
        (void)motion.motion("w", StatusBadge(StatusLight::working, StatusBadge::Style::compact, u"Working"));
        QVERIFY(motion.isRunning());
        // The pulse's frame comes when its drawn dot takes its next step.
        const qint64 step = WorkingIndicator::msToNextStep(clock.monotonicMs(), StatusBadge::kWorkingHalfPeriod);
        // One millisecond before the drawn step nothing may be emitted; the next millisecond
        // brings exactly one frame.
        clock.advance(step - 1);
        QCOMPARE(frames.size(), 0);
        clock.advance(1);
        QCOMPARE(frames.size(), 1);
        // No paint asked for motion since: the next frame does not come.
        clock.advance(qint64(2000 * StatusBadge::kWorkingHalfPeriod));
        // A whole pulse cycle has passed since the frame, yet the count stands still and the
        // motion has stopped. The idle badge asked for next does not pulse and must not start it
        // again.
        QCOMPARE(frames.size(), 1);
        QVERIFY(!motion.isRunning());
        (void)motion.motion("i", StatusBadge(StatusLight::idle, StatusBadge::Style::compact, u"Idle"));
        QVERIFY(!motion.isRunning());
    }

    // A badge that takes no room still has to carry its text as tool tip and accessible name.
    // Setting another badge on the same view replaces the size hint and the name.
    void viewCarriesHelp()
    {
        LookFixture look;
        StatusBadgeView view;
        view.setBadge(StatusBadge(StatusLight::finished, StatusBadge::Style::compact, u"Finished"));
        QCOMPARE(view.toolTip(), QStringLiteral("Finished"));
        QCOMPARE(view.accessibleName(), QStringLiteral("Finished"));
        QVERIFY(view.sizeHint().isEmpty());
        view.setBadge(StatusBadge(StatusLight::waiting, StatusBadge::Style::full, u"Waiting for you: x"));
        QVERIFY(view.sizeHint().width() > 40);
        QCOMPARE(view.accessibleName(), QStringLiteral("Waiting for you: x"));
    }
};

HALVERY_TEST(StatusBadgeTest);

#include "tst_statusbadge.moc"
