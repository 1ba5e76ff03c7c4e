// The session readings' views offscreen: the usage bar and budget colours,
// the cache clock's redraws in virtual time and its texts in a fixed locale,
// the cache note at expiry, the context ring, the cost button, the caption
// line, the pane switch; and renders of each in both appearances.

#include "SessionViewFixture.h"

#include "net/Clock.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/Preferences.h"
#include "store/session/ContextBudget.h"
#include "store/session/CostDisplaySettings.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "ui/kit/PopupPlacement.h"
#include "ui/session/CacheClockLook.h"
#include "ui/session/CacheClockView.h"
#include "ui/session/CacheNote.h"
#include "ui/session/CaptionButtons.h"
#include "ui/session/CostDisplayButton.h"
#include "ui/session/CostDisplayToggles.h"
#include "ui/session/PaneSwitch.h"
#include "ui/session/SessionCaptionLine.h"
#include "ui/session/SessionHeader.h"
#include "ui/session/SessionTitleLine.h"
#include "ui/status/WorkingPulseFrames.h"
#include "ui/theme/AppPalette.h"
#include "ui/usage/ContextBudgetColor.h"
#include "ui/usage/ContextRing.h"
#include "ui/usage/UsageBar.h"
#include "ui/usage/UsageLimitsFooter.h"
#include "ui/usage/UsageLimitsPopover.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <limits>

using namespace halvery;
using namespace halvery::test;

namespace {

constexpr double kT = 1'700'000'000'000.0; // 2023-11-14 22:13:20 UTC

// A session whose prompt cache was touched at kT and lives `ttl` seconds. The expected texts below
// quote its numbers, 45,000 tokens as "45k" and 0.17 as "~$0.17", so a change here must be made
// there too.
SessionInfo cachedSession(qint64 ttl)
{
    SessionInfo info = sampleInfo("c");
    info.cacheTouchedAt = kT;
    info.cacheTtlSeconds = ttl;
    info.context = ContextUsage { 45'000, 200'000, 22 };
    info.cacheRewriteUsd = 0.17;
    return info;
}

// Milliseconds since the epoch for an ISO time. The strings need their trailing Z: without it Qt
// reads the time in the machine's own zone and the expected clock times shift.
double msAt(const char *utc)
{
    return double(QDateTime::fromString(QLatin1String(utc), Qt::ISODate).toMSecsSinceEpoch());
}

// A listed session "s" in a store that is online, and a window selecting it.
struct SessionFixture
{
    SessionFixture()
    {
        // The order matters: the store is started and online before the source yields the list,
        // and the drain lets the store take the list in before the shell selects "s" from it.
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
        f.drain();
        shell.select(QStringLiteral("s"), QStringLiteral("srv"));
    }
    StoreFixture f;
    // Must stay above shell, which is built with its address and so has to be destroyed first.
    PaneModeMemory memory;
    ShellState shell { &memory, 300 };
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. One look is shared by the whole run.
class TestSessionReadings : public QObject
{
    Q_OBJECT
    std::unique_ptr<LookFixture> m_look;

private Q_SLOTS:
    void initTestCase() { m_look = std::make_unique<LookFixture>(); }
    void cleanupTestCase() { m_look.reset(); }
    // Runs before each test and each data row, so a dark render does not leak into the next one.
    // It resets the appearance alone: a test that turns animations on has to turn them off again
    // itself.
    void init() { m_look->setDark(false); }

    void usageBarColours()
    {
        // The accent holds up to and including 80 percent; red starts just above it.
        QCOMPARE(UsageBar::fillColor(80), AppLook::current().accent());
        QCOMPARE(UsageBar::fillColor(80.5), AppPalette::color(PaletteColor::red));
        // Over 100 fills the whole width; below 0 leaves the track alone.
        QImage image(100, 4, QImage::Format_ARGB32_Premultiplied);
        for (const double percent : { 130.0, -10.0 }) {
            // The image and the track are both white, so a pixel that is not white can come only
            // from the fill.
            image.fill(Qt::white);
            QPainter painter(&image);
            UsageBar::paint(painter, QRectF(0, 0, 100, 4), percent, QColor(Qt::white));
            painter.end();
            const QColor right = image.pixelColor(97, 2);
            // One comparison serves both cases. At 130 the pixel near the right end must be
            // filled, so both sides are false; at -10 it must still be white, so both are true.
            QCOMPARE(right == QColor(Qt::white), percent < 0);
        }
    }

    void budgetColours()
    {
        // Light colours are asked for explicitly here and in the calls below, so the results do
        // not depend on the current look.
        const QColor green = AppPalette::color(PaletteColor::green, false);
        const QColor amber = AppPalette::color(PaletteColor::amber, false);
        const QColor red = AppPalette::color(PaletteColor::red, false);
        QCOMPARE(ContextBudget::color(0, false), green);
        // The scale is clamped at its lower end: a fraction below 0 gets the same green as an
        // empty context.
        QCOMPARE(ContextBudget::color(-1, false), green);
        QCOMPARE(ContextBudget::color(0.5, false), amber);
        QCOMPARE(ContextBudget::color(1, false), red);
        // NaN compares false with every number, so a plain chain of range checks could let it slip
        // through to an arbitrary colour. The rule is that it counts as over budget.
        QCOMPARE(ContextBudget::color(std::numeric_limits<double>::quiet_NaN(), false), red);
        // The mix must give back its end colours exactly at 0 and 1. Comparing rgb() looks at 8
        // bits per channel, so tiny rounding from the colour space conversion does not matter.
        QCOMPARE(ContextBudget::mixOKLab(green, amber, 0).rgb(), green.rgb());
        QCOMPARE(ContextBudget::mixOKLab(green, amber, 1).rgb(), amber.rgb());
        const QColor between = ContextBudget::color(0.25, false);
        QVERIFY(between != green && between != amber);
        // OKLab keeps the middle from the muddy dip of a plain RGB average.
        QVERIFY(between.lightnessF() >= std::min(green.lightnessF(), amber.lightnessF()) - 0.02);
    }

    // A 300-s clock redraws at T, +60 … +240 and +301 s, then never.
    void clockRedrawsOnItsDates()
    {
        VirtualClock clock(kT);
        CacheClockView view(clock, CacheClockView::Style::composer);
        view.setSession(cachedSession(300));
        // Setting the session draws once at kT; this first draw is the 1 in the sums below.
        QCOMPARE(view.redrawCount(), 1);
        QCOMPARE(view.text(), QStringLiteral("5 min")); // the composer's full minutes
        const QList<qint64> expected { 60'000, 120'000, 180'000, 240'000, 301'000 };
        qint64 elapsed = 0;
        for (const qint64 due : expected) {
            // nextDueIn counts from the clock's present time, not from kT, so the time already
            // passed is taken off. The second step waits 120,000 - 60,000 = 60,000 ms and the last
            // 301,000 - 240,000 = 61,000 ms, one second past the 300-second expiry.
            QCOMPARE(clock.nextDueIn(), due - elapsed);
            clock.advance(due - elapsed);
            elapsed = due;
            // Exact comparison works although these are doubles: whole milliseconds of this size
            // are far below 2^53 and carry no rounding.
            QCOMPARE(view.drawnAtMs(), kT + double(due));
        }
        QCOMPARE(view.redrawCount(), 1 + int(expected.size()));
        QCOMPARE(view.text(), std::nullopt); // expired: the pie alone
        QVERIFY(!view.hasPendingRedraw());
        // Another hour brings no draw, so the count stays at 1 + 5 = 6. An expired clock must not
        // keep waking the program.
        clock.advance(3'600'000);
        QCOMPARE(view.redrawCount(), 1 + int(expected.size()));
        QCOMPARE(view.accessibleName(), QStringLiteral("Prompt cache expired"));
    }

    // While a session works, the sidebar clock takes no room in the layout and leaves no timer
    // behind, even though the session still carries a live cache time.
    void clockHidesForWorkingSessions()
    {
        VirtualClock clock(kT);
        CacheClockView view(clock, CacheClockView::Style::sidebar);
        SessionInfo info = cachedSession(300);
        info.status = SessionStatus::working;
        view.setSession(info);
        QCOMPARE(view.sizeHint(), QSize(0, 0));
        QVERIFY(!view.hasPendingRedraw());
    }

    // Of a 300-second cache, 150 seconds left still gives the quiet colour and 149 seconds left
    // does not. The expired colour starts right at 300,000 ms and is still the same ten minutes
    // later, here checked for dark.
    void clockColours()
    {
        const CacheClock clock { kT, 300 };
        const QColor quiet = AppPalette::color(PaletteColor::cacheQuiet, false);
        QCOMPARE(CacheClockLook::color(clock, kT + 150'000, false), quiet); // exactly half left
        QVERIFY(CacheClockLook::color(clock, kT + 151'000, false) != quiet);
        QCOMPARE(CacheClockLook::color(clock, kT + 300'000, false), CacheClockLook::expiredColor(false));
        QCOMPARE(CacheClockLook::color(clock, kT + 900'000, true), CacheClockLook::expiredColor(true));
    }

    void clockTexts()
    {
        // Locale and time zone are passed in rather than read from the system, so the 24-hour
        // times below come out the same on every machine.
        const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
        const QTimeZone utc("UTC");
        SessionInfo info = cachedSession(300);
        info.cacheTouchedAt = msAt("2024-03-05T14:02:00Z");
        info.lastReplyAt = msAt("2024-03-05T14:02:00Z");
        // The dereference relies on the session having both a touch time and a lifetime. The clock
        // is a value of its own, so the later change to info's context affects the text but not
        // the expiry.
        const CacheClock clock = *CacheClock::from(info);
        // At 14:03:30 a cache touched at 14:02:00 has 210 of its 300 seconds left. That is 3.5
        // minutes, and the text rounds it down to 3.
        QCOMPARE(CacheClockLook::helpText(clock, info, msAt("2024-03-05T14:03:30Z"), locale, utc),
            QStringLiteral("Last reply 14:02. 5-minute cache, expires 14:07 (3 min left). "
                           "After that the next message re-writes 45k tokens (~$0.17)."));
        QCOMPARE(CacheClockLook::helpText(clock, info, msAt("2024-03-05T15:00:00Z"), locale, utc),
            QStringLiteral("Last reply 14:02. 5-minute cache, expired 14:07. The next message re-writes 45k tokens "
                           "(~$0.17)."));
        // Without a context there is no token count to name, so the whole sentence about
        // re-writing goes, cost included, although the cost is still set.
        info.context.reset();
        QCOMPARE(CacheClockLook::helpText(clock, info, msAt("2024-03-05T15:00:00Z"), locale, utc),
            QStringLiteral("Last reply 14:02. 5-minute cache, expired 14:07."));

        const double lateEvening = msAt("2024-03-05T23:50:00Z");
        // "Yesterday" goes by the calendar day and not by elapsed time: only 20 minutes lie
        // between 23:50 and 00:10.
        QCOMPARE(CacheClockLook::replyTimeText(lateEvening, msAt("2024-03-06T00:10:00Z"), locale, utc),
            QStringLiteral("yesterday 23:50"));
        const QString older = CacheClockLook::replyTimeText(lateEvening, msAt("2024-03-07T09:00:00Z"), locale, utc);
        // Checked piece by piece because the order and punctuation of a short date come from Qt's
        // locale data. What counts is that two days back the day and month appear next to the
        // time.
        QVERIFY2(older.contains(QStringLiteral("Mar")) && older.contains(QStringLiteral("5"))
                && older.contains(QStringLiteral("23:50")),
            qPrintable(older));
        const QString american = CacheClockLook::replyTimeText(
            lateEvening, msAt("2024-03-07T09:00:00Z"), QLocale(QLocale::English, QLocale::UnitedStates), utc);
        // The same moment in the American locale must switch to the 12-hour form, which shows that
        // the time format follows the locale handed in.
        QVERIFY2(american.contains(QStringLiteral("PM")), qPrintable(american));
    }

    // The note shows one second after expiry, counted on the virtual clock.
    void noteAppearsAfterExpiry()
    {
        VirtualClock clock(kT);
        CacheNote note(clock);
        note.setSession(cachedSession(300));
        QVERIFY(!note.isShown());
        // A hidden note must also give up its height, or it would leave a gap in the layout around
        // it.
        QCOMPARE(note.height(), 0);
        // Stops one millisecond short: 300,999 + 1 = 301,000 ms, the same moment at which the
        // cache clock makes its last redraw.
        clock.advance(300'999);
        QVERIFY(!note.isShown());
        clock.advance(1);
        QVERIFY(note.isShown());
        QCOMPARE(note.toolTip(), QStringLiteral("Cache expired, next message re-writes 45k tokens (~$0.17)"));
        QVERIFY(note.height() > 0);
        // A draft that is a local command hides the note even though the cache is still expired.
        // Clearing the flag afterwards makes the next check depend on the session's status alone.
        note.setLocalCommandDraft(true);
        QVERIFY(!note.isShown());
        note.setLocalCommandDraft(false);
        SessionInfo waiting = cachedSession(300);
        waiting.status = SessionStatus::permission;
        // The clock already stands past the expiry and the draft flag is off, so only the
        // permission status can be what hides the note here.
        note.setSession(waiting);
        QVERIFY(!note.isShown());
    }

    void ringReadsTheSession()
    {
        SessionFixture s;
        QTemporaryDir dir;
        // The preferences live in a file inside a temporary folder, so the test neither reads nor
        // changes the user's own. The ring reads its budget through the same object that the test
        // writes to further down.
        auto defaults = std::make_shared<Preferences>(dir.filePath(QStringLiteral("p.json")));
        auto preferences = std::make_shared<AppPreferences>(defaults);
        ContextRing ring(*s.f.store, QStringLiteral("s"), nullptr, preferences);
        // The listed session has no context yet. The ring then shows a general tooltip and "No
        // data yet", with the default budget of 150,000 tokens.
        QCOMPARE(ring.toolTip(), QStringLiteral("Context budget"));
        QCOMPARE(ring.accessibleDescription(), QStringLiteral("No data yet"));
        QCOMPARE(ring.budgetTokens(), 150'000);
        SessionInfo info = sampleInfo("s");
        info.context = ContextUsage { 45'000, 200'000, 22.5 };
        // New session info reaches the ring at once, without moving the clock. The 22.5 percent is
        // shown as 22.
        s.f.store->state("s").setInfo(info);
        QCOMPARE(ring.toolTip(), QStringLiteral("45k of 150k budget, 22% of the 200k window"));
        // A changed budget shows at the next minute's refresh at the latest.
        defaults->setValue(ContextBudget::kBudgetKey, 5000);
        s.f.clock.advance(ContextRing::kRefreshMs);
        // The stored 5,000 is shown as 10k: a budget that is too small is raised to a lower limit
        // instead of being used as it stands.
        QCOMPARE(ring.toolTip(), QStringLiteral("45k of 10k budget, 22% of the 200k window"));

        int opened = 0;
        ring.setOnOpen([&opened] { ++opened; });
        // With a handler set, a click calls the handler and the ring makes no popover of its own.
        // Passing nullptr below brings the ring's own popover back.
        ring.click();
        QCOMPARE(opened, 1);
        QVERIFY(!ring.popup());
        ring.setOnOpen(nullptr);
        ring.click();
        QVERIFY(ring.popup());
        // The popup is a container around the usage popover, so the content is looked up inside
        // it. Its width must be exactly the fixed one.
        QCOMPARE(ring.popup()->findChild<UsageLimitsPopover *>()->width(), UsageLimitsPopover::kWidth);
        ring.popup()->close();
    }

    // A popover stays on the screen: on its control's preferred side when it
    // fits (under the ring, above the cost), on the other side by the
    // screen's foot or top, on the roomier side clamped when neither fits,
    // and never past an edge sideways.
    void popoverPlacement_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("above");
        QTest::addColumn<QPoint>("at");
        // Most rows use this size. With the 1920 x 1000 screen of the test function, the largest x
        // at which it fits is 1920 - 320 = 1600.
        const QSize popover(320, 300);
        // The popover is centred on the ring: QRect's centre of 400 to 427 is 413, and 413 - 160 =
        // 253. Its top leaves a gap of 4 below the ring, 100 + 28 + 4 = 132.
        QTest::newRow("room below") << QRect(400, 100, 28, 28) << popover << false << QPoint(253, 132);
        // Below, it would start at 992 and run off the screen, so it flips above the ring: 960 - 4
        // - 300 = 656.
        QTest::newRow("foot of a maximised window") << QRect(400, 960, 28, 28) << popover << false << QPoint(253, 656);
        // Centring gives 17 - 160 = -143, which is moved to the left edge. The row after it gives
        // 1913 - 160 = 1753, moved back to 1600.
        QTest::newRow("near the left edge") << QRect(4, 100, 28, 28) << popover << false << QPoint(0, 132);
        QTest::newRow("near the right edge") << QRect(1900, 960, 28, 28) << popover << false << QPoint(1600, 656);
        // Above the ring 496 are free after the gap and below it 468, so above wins. 496 - 700 is
        // negative, which clamps the top to 0.
        QTest::newRow("taller than either side")
            << QRect(400, 500, 28, 28) << QSize(320, 700) << false << QPoint(253, 0);
        // Nothing can make 1,200 fit into 1,000, so the top edge is kept on the screen and the
        // rest runs over the foot.
        QTest::newRow("taller than the screen")
            << QRect(400, 500, 28, 28) << QSize(320, 1200) << false << QPoint(253, 0);
        QTest::newRow("above: room above") << QRect(400, 960, 28, 28) << popover << true << QPoint(253, 656);
        // Above would need 304 and has 10, so it flips below: 10 + 28 + 4 = 42.
        QTest::newRow("above: top of the screen") << QRect(400, 10, 28, 28) << popover << true << QPoint(253, 42);
        QTest::newRow("above: near the right edge") << QRect(1900, 500, 28, 28) << popover << true << QPoint(1600, 196);
        // Here below is the roomier side, with 668 against 296. Its top would be 332, and clamping
        // the foot to the screen gives 1000 - 700 = 300, so the popover covers the ring.
        QTest::newRow("above: taller than either side")
            << QRect(400, 300, 28, 28) << QSize(320, 700) << true << QPoint(253, 300);
    }
    void popoverPlacement()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(bool, above);
        QFETCH(QPoint, at);
        // A made-up screen keeps the expected points independent of the display the test runs on.
        const QRect screen(0, 0, 1920, 1000);
        QCOMPARE(PopupPlacement::position(
                     anchor, size, screen, above ? PopupPlacement::Side::above : PopupPlacement::Side::below),
            at);
    }

    // Opened by a click from a ring at the foot of the screen, the popover
    // lies wholly on it, above the ring.
    void ringPopoverOpensOnScreen()
    {
        // Declared before the window, so that the ring, a child of the window, is destroyed while
        // the store it refers to still exists.
        SessionFixture s;
        QWidget window;
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        auto *ring = new ContextRing(*s.f.store, QStringLiteral("s"), &window);
        // QRect::bottom() is the last row inside the area, hence the + 1. For an area from 0 to
        // 999 the window starts at 999 + 1 - 60 = 940 and ends flush with the foot.
        window.setGeometry(area.left(), area.bottom() + 1 - 60, 300, 60);
        ring->move(150, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(ring, Qt::LeftButton);
        QWidget *popup = ring->popup();
        QVERIFY(popup && popup->isVisible());
        const QRect shown = popup->geometry();
        QVERIFY2(area.contains(shown),
            qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                           .arg(shown.x())
                           .arg(shown.y())
                           .arg(shown.width())
                           .arg(shown.height())
                           .arg(area.width())
                           .arg(area.height())));
        // A strict comparison, so the popover may not cover even the ring's first row. The ring
        // has too little room beneath it here, which forces the flip above.
        QVERIFY(shown.bottom() < ring->mapToGlobal(QPoint(0, 0)).y());
        popup->close();
    }

    // Opened by a click, the cost popover lies wholly on the screen: above
    // the cost where there is room, under it at the screen's top.
    void costPopoverOpensOnScreen_data()
    {
        QTest::addColumn<bool>("atTop");
        QTest::newRow("foot of the screen") << false;
        QTest::newRow("top of the screen") << true;
    }
    void costPopoverOpensOnScreen()
    {
        QFETCH(bool, atTop);
        QTemporaryDir dir;
        auto defaults = std::make_shared<Preferences>(dir.filePath(QStringLiteral("p.json")));
        auto preferences = std::make_shared<AppPreferences>(defaults);
        // Without this mode, and with no open handler set, a click on the cost opens nothing, as
        // costButton checks.
        preferences->setNerdMode(true);
        QWidget window;
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        auto *cost = new CostDisplayButton(preferences, &window);
        cost->setCostText(QStringLiteral("$1.25"));
        // The button sits in no layout, so it has to be given its size by hand before it can be
        // clicked at its centre.
        cost->resize(cost->sizeHint());
        cost->move(area.width() / 2, 20);
        // The window spans the screen's width and touches its top or its foot, depending on the
        // row. At the top no popover fits above the button, which forces it underneath.
        window.setGeometry(area.left(), atTop ? area.top() : area.bottom() + 1 - 60, area.width(), 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(cost, Qt::LeftButton);
        QWidget *popup = cost->popover();
        QVERIFY(popup && popup->isVisible());
        const QRect shown = popup->geometry();
        QVERIFY2(area.contains(shown),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        // The button's place in screen coordinates, the same ones the popup's geometry uses. The
        // next check needs the side that fits the row and no overlap between the two.
        const QRect button(cost->mapToGlobal(QPoint(0, 0)), cost->size());
        QVERIFY(atTop ? shown.top() > button.bottom() : shown.bottom() < button.top());
        popup->close();
    }

    void costButton()
    {
        QTemporaryDir dir;
        auto defaults = std::make_shared<Preferences>(dir.filePath(QStringLiteral("p.json")));
        auto preferences = std::make_shared<AppPreferences>(defaults);
        CostDisplayButton cost(preferences);
        cost.setCostText(QStringLiteral("$1.25"));
        cost.resize(cost.sizeHint());
        QCOMPARE(cost.toolTip(), QStringLiteral("Open the cost display"));
        QCOMPARE(cost.accessibleName(), QStringLiteral("Cost display"));
        // The amount is given as the description and the name stays fixed, so assistive tools can
        // tell what the button is as well as what it shows.
        QCOMPARE(cost.accessibleDescription(), QStringLiteral("$1.25"));
        // No nerd mode and no handler means that a click has nothing to do, so the button must not
        // offer itself as clickable. Either one is enough to change that.
        QVERIFY(!cost.isClickable());
        QTest::mouseClick(&cost, Qt::LeftButton);
        QVERIFY(!cost.popover());

        preferences->setNerdMode(true);
        // The change of preference takes effect on the existing button, with no need to build it
        // again.
        QVERIFY(cost.isClickable());
        QTest::mouseClick(&cost, Qt::LeftButton);
        QVERIFY(cost.popover());
        auto *toggles = cost.popover()->findChild<CostDisplayToggles *>();
        QVERIFY(toggles);
        QVERIFY(toggles->turnCost()->isChecked() && toggles->tokens()->isChecked());
        toggles->turnCost()->click();
        // Token counts depend on the cost per turn being shown. Turning the cost off disables the
        // tokens box but leaves its tick, so the choice is still there when the cost comes back.
        QVERIFY(!toggles->tokens()->isEnabled());
        QVERIFY(toggles->tokens()->isChecked()); // kept, only disabled
        // Read from the preferences rather than the checkbox: the click must have been stored
        // already, while the popover is still open.
        QVERIFY(!CostDisplaySettings::showTurnCost(*defaults));
        cost.popover()->close();

        preferences->setNerdMode(false);
        int opened = 0;
        cost.setOnOpen([&opened] { ++opened; });
        // With nerd mode off again, the handler alone makes the click count.
        QTest::mouseClick(&cost, Qt::LeftButton);
        QCOMPARE(opened, 1);
    }

    // The working glyph is the amber working indicator, pulsing on its clock's
    // frames while it shows; the queued mark does not pulse.
    void captionWorkingGlyphPulses()
    {
        // The shared look has animations off, so they are turned on for this test and off again at
        // its end.
        m_look->prefs.setAnimationsEnabled(true);
        m_look->look->refresh();
        VirtualClock clock;
        // Frames are shared per clock. The test asks for the ones of its own clock and hands the
        // line the same clock, so isRunning tells about the line's pulse.
        const std::shared_ptr<WorkingPulseFrames> frames = WorkingPulseFrames::forClock(clock);
        SessionCaptionLine line;
        line.setPulseClock(clock);
        line.setContent({ std::nullopt, QStringLiteral("Working"), std::nullopt }, true, false);
        line.resize(200, 20);
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        QVERIFY(frames->isRunning());
        QWidget *glyph = line.findChild<QWidget *>(QStringLiteral("session.caption.glyph"));
        QVERIFY(glyph);
        // The virtual clock has not moved, so the glyph is grabbed at a fixed point of its pulse
        // and the colour check does not depend on timing.
        const QImage image = glyph->grab().toImage();
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        // Amber has far more red than blue. A grey glyph, with the two about equal, would fail
        // here.
        QVERIFY2(centre.red() > centre.blue() + 60, qPrintable(centre.name()));
        line.setContent({ std::nullopt, QStringLiteral("Queued"), std::nullopt }, false, true);
        // The frames need not stop at the moment the content changes. Moving on by the longest gap
        // between two frames gives a frame that is already planned time to come due.
        clock.advance(WorkingPulseFrames::longestFrameGapMs());
        QVERIFY(!frames->isRunning());
        m_look->prefs.setAnimationsEnabled(false);
        m_look->look->refresh();
    }

    // A minimized window's indicators do not pulse; the frames come back with it.
    void pulseStopsWhileMinimized()
    {
        m_look->prefs.setAnimationsEnabled(true);
        m_look->look->refresh();
        VirtualClock clock;
        const std::shared_ptr<WorkingPulseFrames> frames = WorkingPulseFrames::forClock(clock);
        SessionCaptionLine line;
        line.setPulseClock(clock);
        line.setContent({ std::nullopt, QStringLiteral("Working"), std::nullopt }, true, false);
        line.resize(200, 20);
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        QVERIFY(frames->isRunning());
        line.showMinimized();
        QVERIFY(line.isMinimized());
        clock.advance(WorkingPulseFrames::longestFrameGapMs());
        QVERIFY(!frames->isRunning());
        // From here the count must stand still. The advance below covers two half periods, a whole
        // pulse, in which a running pulse would have drawn further frames.
        const quint64 counted = frames->frameCount();
        clock.advance(qint64(2000 * WorkingPulseFrames::kHalfPeriod));
        QCOMPARE(frames->frameCount(), counted);
        line.showNormal();
        // Checked straight after the window is back, without moving the clock: the pulse must
        // restart at once and not wait for some later event.
        QVERIFY(frames->isRunning());
        m_look->prefs.setAnimationsEnabled(false);
        m_look->look->refresh();
    }

    void captionLine()
    {
        SessionCaptionLine line;
        // Both flags are set on purpose: working wins over queued, so only one glyph appears.
        line.setContent({ QStringLiteral("Reading src/store/session/SessionState.cpp and its tests"),
                            QStringLiteral(" · 1:05"), std::nullopt },
            true, true);
        QVERIFY(line.showsWorkingGlyph());
        QVERIFY(!line.showsQueuedGlyph());
        line.resize(160, 20);
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        QString shown = line.shownText();
        // Only the first text is cut when room is short. The second, here the running time, must
        // stay whole behind the ellipsis.
        QVERIFY2(shown.endsWith(QStringLiteral("… · 1:05")), qPrintable(shown));

        line.setContent(
            { std::nullopt, QStringLiteral("Last sent 5 minutes ago, a rather long caption"), std::nullopt }, false,
            false);
        QVERIFY(!line.showsWorkingGlyph() && !line.showsQueuedGlyph());
        shown = line.shownText();
        // With no first text to shorten, the second one takes the ellipsis itself.
        QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));

        int sent = 0;
        int moved = 0;
        line.resize(420, 20);
        line.setContent({ std::nullopt, QStringLiteral("Queued"), QStringLiteral("Send now") }, false, true,
            std::nullopt,
            BackgroundControl { QStringLiteral("Background"), BackgroundButtonState::hidden, [&] { ++moved; } },
            SendNowControl { QStringLiteral("Send now"), [&] { ++sent; } });
        QVERIFY(line.showsQueuedGlyph());
        // Lets the line lay out its new buttons before their visibility and geometry are read.
        QCoreApplication::processEvents();
        QVERIFY(line.sendNowButton()->isVisible());
        QVERIFY(!line.backgroundButton()->isVisible());
        // A click a few points above the small button still reaches it.
        const QRect button = line.sendNowButton()->geometry();
        // The click goes to the line and not to the button, so it passes only if the line hands on
        // clicks that land just outside. The max keeps the point inside the line when the button
        // starts at its top edge.
        QTest::mouseClick(&line, Qt::LeftButton, {}, QPoint(button.center().x(), std::max(0, button.top() - 1)));
        QCOMPARE(sent, 1);
        // The send control is left out this time, which must take the button from the earlier
        // content away again. The idle state, unlike hidden, shows the background button.
        line.setContent({ std::nullopt, QStringLiteral("Working"), std::nullopt }, true, false, std::nullopt,
            BackgroundControl { QStringLiteral("Background"), BackgroundButtonState::idle, [&] { ++moved; } });
        QCoreApplication::processEvents();
        QVERIFY(!line.sendNowButton()->isVisible());
        line.backgroundButton()->click();
        QCOMPARE(moved, 1);
    }

    void captionActionOutlivesTheContentItChanges_data()
    {
        QTest::addColumn<bool>("sendNow");
        QTest::newRow("send now") << true;
        QTest::newRow("background") << false;
    }
    // A caption button's action changes the store, and the line is given new content (new actions) while the
    // action still runs: what the action captured must live until it returns (the sanitizer build reads it).
    void captionActionOutlivesTheContentItChanges()
    {
        QFETCH(bool, sendNow);
        SessionCaptionLine line;
        line.resize(420, 20);
        QStringList seen;
        // Declared before it is assigned, because the lambda calls itself through this variable,
        // by way of the actions it hands out.
        std::function<void(const QString &)> show;
        show = [&](const QString &id) {
            // The id is captured by copy and so lives inside the action. Calling show first
            // replaces both buttons' actions, and only then is the id read: had the line destroyed
            // the running action, that read would touch freed memory.
            const auto action = [&seen, &show, id] {
                show(id + QStringLiteral("-next"));
                seen.append(id);
            };
            line.setContent({ std::nullopt, QStringLiteral("Queued"), QStringLiteral("Send now") }, false, true,
                std::nullopt, BackgroundControl { QStringLiteral("Background"), BackgroundButtonState::idle, action },
                SendNowControl { QStringLiteral("Send now"), action });
        };
        show(QStringLiteral("session-with-a-long-enough-identifier"));
        QCoreApplication::processEvents();
        (sendNow ? line.sendNowButton() : line.backgroundButton())->click();
        // A single entry, because the "-next" action was installed by the click but never clicked
        // itself.
        QCOMPARE(seen, QStringList { QStringLiteral("session-with-a-long-enough-identifier") });
    }

    // A family name is picked out when it stands as a word of its own between dashes, whatever its
    // capitals. Other models, and a name run together with its number such as "opus4", pass
    // through unchanged.
    void headerHelpers_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("picked");
        QTest::newRow("opus id") << "claude-opus-4-1"
                                 << "opus";
        QTest::newRow("haiku id") << "claude-3-5-haiku-latest"
                                  << "haiku";
        QTest::newRow("other family") << "gpt-4o"
                                      << "gpt-4o";
        QTest::newRow("picker value") << "sonnet"
                                      << "sonnet";
        QTest::newRow("capitals") << "Claude-Sonnet-4"
                                  << "sonnet";
        QTest::newRow("run together") << "opus4"
                                      << "opus4";
    }
    void headerHelpers()
    {
        QFETCH(QString, model);
        QFETCH(QString, picked);
        QCOMPARE(SessionHeader::pickerModel(model), picked);
    }

    void headerChoices()
    {
        SessionInfo info = sampleInfo("s");
        QCOMPARE(SessionHeader::permissionModeChoices(info).size(), 6);
        info.permissionMode = PermissionMode::unknown;
        // The unknown mode is offered only while the session is in it, at the end of the list, so
        // the current value always has an entry: six choices become seven.
        QCOMPARE(SessionHeader::permissionModeChoices(info).last(), PermissionMode::unknown);
        QCOMPARE(SessionHeader::permissionModeChoices(info).size(), 7);
        QCOMPARE(SessionHeader::archiveHelp(true), QStringLiteral("Offline: reconnect to the server to archive"));
        // Only the start is compared, which leaves the text in the brackets open.
        QVERIFY(SessionHeader::archiveHelp(false).startsWith(QStringLiteral("Archive Session (")));
    }

    void paneSwitch()
    {
        SessionFixture s;
        s.shell.setPaneChoice({ PaneMode::board, true });
        PaneModeSwitch tabs(*s.f.store, s.shell, QStringLiteral("s"));
        PaneSplitToggle toggle(s.shell);
        // Split with room for both: no tab selected, the toggle tinted and on.
        QVERIFY(!tabs.chatTab()->isSelected() && !tabs.boardTab()->isSelected());
        QVERIFY(toggle.isTinted());
        QCOMPARE(toggle.accessibleDescription(), QStringLiteral("On"));
        QVERIFY(toggle.isEnabled());

        // Narrowed: disabled, still tinted and on, the single pane's tab selected.
        s.shell.setDetailWidth(400);
        QVERIFY(!toggle.isEnabled());
        QVERIFY(toggle.isTinted());
        // The tooltip has to say why the toggle is disabled, since its tint still shows the split
        // as chosen.
        QCOMPARE(toggle.toolTip(), QStringLiteral("Widen the window to show chat and board side by side"));
        QVERIFY(tabs.boardTab()->isSelected());
        QTest::mouseClick(tabs.chatTab(), Qt::LeftButton);
        // Choosing a tab while narrow also gives up the split, so widening the window later does
        // not bring it back. The extra brackets are needed because the macro would otherwise split
        // its arguments at the comma inside the braces.
        QCOMPARE(s.shell.paneChoice(), (PaneChoice { PaneMode::chat, false }));
        QVERIFY(tabs.chatTab()->isSelected());
        QCOMPARE(toggle.accessibleDescription(), QStringLiteral("Off"));

        // The toggle keeps the single pane, except that both becomes board.
        s.shell.setDetailWidth(1000);
        // "Both" cannot serve as the single pane to return to from a split, so the first click
        // turns it into board and the second one keeps board.
        s.shell.setPaneChoice({ PaneMode::both, false });
        toggle.click();
        QCOMPARE(s.shell.paneChoice(), (PaneChoice { PaneMode::board, true }));
        toggle.click();
        QCOMPARE(s.shell.paneChoice(), (PaneChoice { PaneMode::board, false }));
    }

    void paneTexts()
    {
        QCOMPARE(PaneModeSwitch::title(PaneMode::board, 3), QStringLiteral("Board (3)"));
        QCOMPARE(PaneModeSwitch::title(PaneMode::board, 0), QStringLiteral("Board"));
        // The dot marks an update on a pane that is out of sight. It is dropped when the title
        // already carries a count, here 3, and when the pane is on show, either by itself or as
        // part of both.
        QVERIFY(PaneModeSwitch::showsDot(PaneMode::board, PaneMode::chat, true, 0));
        QVERIFY(!PaneModeSwitch::showsDot(PaneMode::board, PaneMode::chat, true, 3));
        QVERIFY(!PaneModeSwitch::showsDot(PaneMode::board, PaneMode::both, true, 0));
        QVERIFY(!PaneModeSwitch::showsDot(PaneMode::board, PaneMode::board, true, 0));
        QVERIFY(!PaneModeSwitch::showsDot(PaneMode::chat, PaneMode::chat, true, 0));
        QVERIFY(PaneModeSwitch::help(PaneMode::chat).startsWith(QStringLiteral("Chat (")));
        PaneTab tab;
        tab.setContent(QStringLiteral("Board"), true, false);
        // The dot is only visible, so the name has to put the same news into words.
        QCOMPARE(tab.accessibleName(), QStringLiteral("Board, updated"));
    }

    void titleLayouts()
    {
        using P = SessionTitleLine::Part;
        // The three parts need 200 + 100 + 120 = 420. 500 holds them all; 400 holds title and
        // folder without the agent; 250 is less than the 300 those two need, which leaves the last
        // layout.
        QCOMPARE(SessionTitleLine::layoutFor(500, 200, 100, 120.0), 1);
        QCOMPARE(SessionTitleLine::layoutFor(400, 200, 100, 120.0), 2);
        QCOMPARE(SessionTitleLine::layoutFor(250, 200, 100, 120.0), 3);
        // Without an agent the first layout needs only title and folder. 308 is enough for 300 and
        // the gap between them, which fixes that gap at no more than 8.
        QCOMPARE(SessionTitleLine::layoutFor(308, 200, 100, std::nullopt), 1);
        SessionInfo info = sampleInfo("s");
        info.agent = QString();
        // An empty agent name counts as no agent and adds no part.
        QCOMPARE(SessionTitleLine::titleParts(info), QList<P>({ P::title, P::folder }));
        info.agent = QStringLiteral("reviewer");
        QCOMPARE(SessionTitleLine::titleParts(info), QList<P>({ P::title, P::folder, P::agent }));
    }

    // The title line at three widths, each showing the first layout that fits.
    void titleLine()
    {
        SessionFixture s;
        SessionTitleLine line(*s.f.store);
        SessionInfo info = sampleInfo("s");
        info.title = QStringLiteral("Fix the flaky relay reconnect test");
        info.cwd = QStringLiteral("/home/u/halvery");
        info.agent = QStringLiteral("reviewer");
        line.setSession(info);
        QVERIFY(line.showsBadge());
        line.resize(line.sizeHint());
        // Qt holds back the resize event of a hidden widget until it is shown, so the layout is
        // read after this call.
        line.show();
        QCOMPARE(line.shownLayout(), 1);
        QCOMPARE(line.findChild<QLabel *>(QStringLiteral("session.title.folder"))->toolTip(), info.cwd);
        QCOMPARE(line.findChild<QLabel *>(QStringLiteral("session.title.agent"))->toolTip(),
            QStringLiteral("Runs as agent reviewer"));
        // Slightly too narrow for everything, so the agent is the first part to go; at 120 the
        // title itself is cut.
        line.resize(line.sizeHint().width() - 40, line.height());
        QCOMPARE(line.shownLayout(), 2);
        QVERIFY(!line.findChild<QLabel *>(QStringLiteral("session.title.agent"))->isVisible());
        line.resize(120, line.height());
        QCOMPARE(line.shownLayout(), 3);
        QVERIFY(line.shownTitle().endsWith(QStringLiteral("…")));
        info.status = SessionStatus::ended;
        line.setSession(info);
        // An ended session shows no badge, and the change must reach a line that is already on
        // screen.
        QVERIFY(!line.showsBadge());
    }

    void renders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void renders()
    {
        QFETCH(bool, dark);
        m_look->setDark(dark);
        VirtualClock clock(kT);

        // The clock at several fractions left, and expired.
        for (const auto &[name, elapsedMs] : std::vector<std::pair<QString, double>> { { "full", 0 },
                 { "half", 150'000 }, { "fifth", 240'000 }, { "last", 290'000 }, { "expired", 400'000 } }) {
            auto *view = new CacheClockView(clock, CacheClockView::Style::composer);
            view->setSession(cachedSession(300));
            // Sets the time on this view alone. The shared clock stays at kT for the views that
            // follow.
            view->setNow(kT + elapsedMs);
            renderView(view, QStringLiteral("clock-") + name);
        }

        SessionFixture s;
        // No use, half, all and one and a half times a budget of 150,000 tokens. Dividing by 2,000
        // gives the percentage of the 200,000 window: 75,000 is 37.5 and 225,000 is 112.5.
        for (const qint64 used : { qint64(0), qint64(75'000), qint64(150'000), qint64(225'000) }) {
            SessionInfo info = sampleInfo("s");
            info.context = ContextUsage { used, 200'000, double(used) / 2000.0 };
            s.f.store->state("s").setInfo(info);
            auto *ring = new ContextRing(*s.f.store, QStringLiteral("s"));
            // The popover tests place rings of this size, so it is checked here before a layout
            // can stretch it.
            QCOMPARE(ring->size(), QSize(28, 28));
            renderView(ring, QStringLiteral("ring-%1k").arg(used / 1000));
        }

        UsageLimits limits;
        // Resets lie 90 minutes and two days after kT, and kT is also passed as the present time,
        // so the remaining times in the picture do not change from run to run.
        limits.fiveHour = UsageWindow { 42.5, kT + 90 * 60'000.0 };
        limits.sevenDay = UsageWindow { 86, kT + 2 * 86'400'000.0 };
        auto *footer = new UsageLimitsFooter;
        footer->setLimits(limits, kT);
        QCOMPARE(footer->rowCount(), 2);
        // A height of 0 would make the size count as empty and fall back to the size hint;
        // expandedTo raises it to 60.
        renderView(footer, QStringLiteral("usage-footer"), QSize(280, 0).expandedTo(QSize(280, 60)));

        auto *popover = new UsageLimitsPopover(limits, kT, ContextUsage { 45'000, 200'000, 22 }, 12'000, 150'000);
        QCOMPARE(popover->minimumWidth(), UsageLimitsPopover::kWidth);
        renderView(popover, QStringLiteral("usage-popover"));
        auto *empty = new UsageLimitsPopover(std::nullopt, kT, std::nullopt, std::nullopt, 150'000);
        // With no limits at all the popover must say so in a label instead of leaving its rows out
        // without a word.
        QVERIFY(empty->findChild<QLabel *>(QStringLiteral("usage.noLimits")));
        renderView(empty, QStringLiteral("usage-popover-empty"));

        auto *pane = new QWidget;
        auto *row = new QHBoxLayout(pane);
        // Zero margins, so that the backdrop's own margin is the only space around the switch.
        row->setContentsMargins(0, 0, 0, 0);
        auto *tabs = new PaneModeSwitch(*s.f.store, s.shell, QStringLiteral("s"));
        row->addWidget(new PaneSwitchTrack(tabs));
        row->addWidget(new PaneSwitchTrack(new PaneSplitToggle(s.shell)));
        renderView(pane, QStringLiteral("pane-switch"), QSize(220, 44));

        auto *caption = new SessionCaptionLine;
        caption->setContent(
            { QStringLiteral("Running tests in the session bars worktree"), QStringLiteral(" · 2:14"), std::nullopt },
            true, false, std::nullopt,
            BackgroundControl { QStringLiteral("Background"), BackgroundButtonState::idle, [] {} });
        renderView(caption, QStringLiteral("caption"), QSize(360, 36));

        auto *title = new SessionTitleLine(*s.f.store);
        SessionInfo titled = sampleInfo("s");
        titled.agent = QStringLiteral("reviewer");
        title->setSession(titled);
        renderView(title, QStringLiteral("title-line"), QSize(420, 40));

        auto *note = new CacheNote(clock);
        SessionInfo expired = cachedSession(300);
        // Touched an hour before kT with a life of 300 seconds, the cache is long expired when the
        // session is set. The note must show without the clock moving; hidden, it would have no
        // height and fail renderView's size check.
        expired.cacheTouchedAt = kT - 3'600'000;
        note->setSession(expired);
        renderView(note, QStringLiteral("cache-note"), QSize(320, 30));
    }
};

// The include that follows is needed because the Q_OBJECT class is defined in a .cpp file, where
// its generated code has to be compiled in.
HALVERY_TEST(TestSessionReadings);
#include "tst_readings.moc"
