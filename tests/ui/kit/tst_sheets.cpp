/*
 * Covers how sheets remember their size, which keys and clicks close them, and how a split pane
 * shares its width. Sizes are tested as text first, then as pure arithmetic, then on a real sheet
 * that saves a resize after a settle delay driven by a virtual clock. The split tests go the same
 * way, from the bounds calculation to widgets that share one stored fraction. Tests that touch
 * settings use their own temporary directory, so they cannot see each other's values.
 */
#include "net/Clock.h"
#include "store/prefs/SettingsFile.h"
#include "support/TestMain.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/kit/SheetSizeMemory.h"
#include "ui/kit/TitledSheet.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cmath>
#include <limits>

using namespace halvery;

namespace {

// The directory must outlive the returned settings, because QTemporaryDir deletes its files when
// destroyed. Callers therefore declare the directory first, which makes it the last of the two to
// go.
std::unique_ptr<SettingsFile> scratchSettings(QTemporaryDir &dir)
{
    return std::make_unique<SettingsFile>(dir.filePath(QStringLiteral("s.ini")), SettingsFile::Format::ini);
}

} // namespace

class SheetsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("expected"); // invalid: none
        QTest::newRow("stored form") << QStringLiteral("720.0,560.0") << QSizeF(720, 560);
        QTest::newRow("fraction") << QStringLiteral("612.5,400.0") << QSizeF(612.5, 400);
        QTest::newRow("whole numbers") << QStringLiteral("900,800") << QSizeF(900, 800);
        // Empty pieces between commas are skipped, so this still yields exactly two numbers, while
        // "1,2,3" below is refused for yielding three.
        QTest::newRow("double comma") << QStringLiteral("900,,800") << QSizeF(900, 800);
        QTest::newRow("no comma") << QStringLiteral("900") << QSizeF(-1, -1);
        QTest::newRow("three numbers") << QStringLiteral("1,2,3") << QSizeF(-1, -1);
        QTest::newRow("semicolon") << QStringLiteral("900;800") << QSizeF(-1, -1);
        QTest::newRow("not a number") << QStringLiteral("900,abc") << QSizeF(-1, -1);
        QTest::newRow("trailing junk") << QStringLiteral("900,800px") << QSizeF(-1, -1);
        // Blanks are not trimmed: each piece has to be a number from its first character to its
        // last.
        QTest::newRow("space") << QStringLiteral("900, 800") << QSizeF(-1, -1);
        QTest::newRow("empty") << QString() << QSizeF(-1, -1);
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QSizeF, expected);
        const std::optional<QSizeF> size = SheetSizeMemory::parse(text);
        QCOMPARE(size.has_value(), expected.isValid());
        if (size)
            QCOMPARE(*size, expected);
    }

    void formatAndRoundTrip()
    {
        QCOMPARE(SheetSizeMemory::format(QSizeF(720, 560)), QStringLiteral("720.0,560.0"));
        QCOMPARE(SheetSizeMemory::format(QSizeF(612.5, 400)), QStringLiteral("612.5,400.0"));
        QTemporaryDir dir;
        auto settings = scratchSettings(dir);
        QCOMPARE(SheetSizeMemory::stored(SheetSizeKey::hooks, *settings), std::nullopt);
        // As a double, 0.1 + 0.2 is slightly more than 0.3, and 0.30000000000000004 is the
        // shortest text that reads back to the same value. The comparison of the stored string is
        // the strict one here, since QSizeF equality is approximate and would accept 0.3.
        SheetSizeMemory::remember(QSizeF(0.1 + 0.2, 480), SheetSizeKey::hooks, *settings);
        QCOMPARE(
            settings->value(QStringLiteral("sheetSize.hooks")).toString(), QStringLiteral("0.30000000000000004,480.0"));
        QCOMPARE(SheetSizeMemory::stored(SheetSizeKey::hooks, *settings), std::optional(QSizeF(0.1 + 0.2, 480)));
        QCOMPARE(sheetSizeKeyFromRawValue(QStringLiteral("mcpServers")), std::optional(SheetSizeKey::mcpServers));
        // Raw values are matched with their case, so a different spelling of the capitals finds no
        // key.
        QCOMPARE(sheetSizeKeyFromRawValue(QStringLiteral("MCPServers")), std::nullopt);
    }

    void openingSize_data()
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<int>("key");
        QTest::addColumn<QSizeF>("stored"); // (-1,-1): nothing stored
        QTest::addColumn<QSizeF>("host");
        QTest::addColumn<QSizeF>("opening");
        QTest::addColumn<QSizeF>("maximum");
        QTest::newRow("hooks default") << int(SheetSizeKey::hooks) << QSizeF(-1, -1) << QSizeF(1400, 900)
                                       << QSizeF(720, 560) << QSizeF(1400, 900);
        // The stored 900 x 800 exceeds the host on both sides, so both are cut to the host's 800 x
        // 600.
        QTest::newRow("settings cut to host") << int(SheetSizeKey::settings) << QSizeF(900, 800) << QSizeF(800, 600)
                                              << QSizeF(800, 600) << QSizeF(800, 600);
        // The host is smaller than this sheet's minimum of 640 x 420. The minimum is applied after
        // the host's limit, and to the maximum as well, so the maximum cannot fall below the
        // minimum.
        QTest::newRow("minimum wins over small host") << int(SheetSizeKey::settings) << QSizeF(900, 800)
                                                      << QSizeF(500, 300) << QSizeF(640, 420) << QSizeF(640, 420);
        QTest::newRow("negative and zero") << int(SheetSizeKey::boardSettings) << QSizeF(-5, 0) << QSizeF(1400, 900)
                                           << QSizeF(560, 420) << QSizeF(1400, 900);
        // Each side is judged alone: the width that is not a number gives way to 720, while the
        // usable height of 600 is kept.
        QTest::newRow("not a number") << int(SheetSizeKey::newSession) << QSizeF(nan, 600) << QSizeF(1400, 900)
                                      << QSizeF(720, 600) << QSizeF(1400, 900);
        // Infinity is limited like any large value. The width stops at the host's 1000; the height
        // drops to the host's 400 and is then raised to the minimum of 560.
        QTest::newRow("infinite") << int(SheetSizeKey::mcpServers) << QSizeF(inf, inf) << QSizeF(1000, 400)
                                  << QSizeF(1000, 560) << QSizeF(1000, 560);
    }

    void openingSize()
    {
        QFETCH(int, key);
        QFETCH(QSizeF, stored);
        QFETCH(QSizeF, host);
        QFETCH(QSizeF, opening);
        QFETCH(QSizeF, maximum);
        const ResizableSheetSize size = ResizableSheetSize::standard(SheetSizeKey(key));
        // Only the exact marker counts as "nothing stored". Testing isValid() instead would also
        // swallow the rows with -5 and with a NaN, which have to reach the size calculation.
        const std::optional<QSizeF> s = stored == QSizeF(-1, -1) ? std::nullopt : std::optional(stored);
        QCOMPARE(SheetSizeMemory::openingSize(size, s, host), opening);
        QCOMPARE(SheetSizeMemory::maximumSize(size, host), maximum);
    }

    void frameRemembersSettledResizeOnly()
    {
        QTemporaryDir dir;
        auto settings = scratchSettings(dir);
        // The unreadable text does two jobs: the frame has to fall back to the default size, and
        // as long as the text is still there, nothing has been written.
        settings->setValue(QStringLiteral("sheetSize.hooks"), QStringLiteral("garbage"));
        VirtualClock clock;
        TitledSheet sheet(QStringLiteral("Hooks"));
        ResizableSheetFrame *frame = sheet.setResizable(
            ResizableSheetSize::standard(SheetSizeKey::hooks), *settings, clock, QSizeF(1400, 900));
        QCOMPARE(frame->openingSize(), QSizeF(720, 560));
        QCOMPARE(sheet.objectName(), QStringLiteral("sheet.hooks"));
        QCOMPARE(sheet.size(), QSize(720, 560));
        QCOMPARE(sheet.minimumSize(), QSize(460, 560));
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Showing a widget brings a resize event of its own. Letting virtual time pass here proves
        // that merely opening a sheet does not overwrite the stored size.
        clock.advance(1000);
        QCOMPARE(settings->value(QStringLiteral("sheetSize.hooks")).toString(), QStringLiteral("garbage"));
        sheet.resize(800, 600);
        // This second resize arrives before the delay of the first has run out, so only the last
        // size may be stored.
        sheet.resize(810, 610);
        // The clock stops one millisecond short and then takes the last step, so a save that comes
        // too early fails the first check and one that comes too late fails the second.
        clock.advance(ResizableSheetFrame::kResizeSettleMs - 1);
        QCOMPARE(settings->value(QStringLiteral("sheetSize.hooks")).toString(), QStringLiteral("garbage"));
        clock.advance(1);
        QCOMPARE(settings->value(QStringLiteral("sheetSize.hooks")).toString(), QStringLiteral("810.0,610.0"));
    }

    void closeKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("doneIsDefault");
        QTest::addColumn<bool>("closes");
        QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false << true;
        QTest::newRow("ctrl w") << int(Qt::Key_W) << int(Qt::ControlModifier) << false << true;
        // Return closes the sheet only if Done is its default action; this row and the next differ
        // in nothing else.
        QTest::newRow("return without default") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << false;
        QTest::newRow("return as default") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << true;
        QTest::newRow("plain w") << int(Qt::Key_W) << int(Qt::NoModifier) << false << false;
    }

    void closeKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, doneIsDefault);
        QFETCH(bool, closes);
        TitledSheet sheet(QStringLiteral("Keys"));
        sheet.setMinSize(QSize(460, 560));
        sheet.setDoneIsDefaultAction(doneIsDefault);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Qt gives window shortcuts only to the active window, so the sheet is activated before
        // the key is sent.
        QApplication::setActiveWindow(&sheet);
        sheet.setFocus();
        QTest::keyClick(&sheet, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(!sheet.isVisible(), closes);
    }

    // The first flag turns the close keys on and the second adds Escape. One window gets Ctrl+W
    // without Escape; the other gets neither key, because a false first flag outweighs a true
    // second one.
    void closeKeysDisabledOrWithoutEscape()
    {
        QWidget window;
        int closed = 0;
        sheetCloseKeys(&window, true, false, [&] { ++closed; });
        QWidget other;
        // Adding 100 instead of 1 lets a single counter tell the callbacks apart: a final value of
        // 1 means that this one never ran.
        sheetCloseKeys(&other, false, true, [&] { closed += 100; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(closed, 0);
        QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(closed, 1);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QApplication::setActiveWindow(&other);
        QTest::keyClick(&other, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(&other, Qt::Key_Escape);
        QCOMPARE(closed, 1);
    }

    void outsideClickCloses()
    {
        QWidget main;
        main.resize(400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TitledSheet sheet(QStringLiteral("Click"), &main);
        sheet.setMinSize(QSize(200, 150));
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // The click inside comes first, to show that it is the position of a click that closes the
        // sheet and not the click itself.
        QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(sheet.isVisible());
        QTest::mouseClick(&main, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!sheet.isVisible());
    }

    void splitBounds_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("minimumLeading");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("trailingWidth");
        // Widths include the handle, which takes 9: 1009 leaves 1000 to share, and 0.45 of that is
        // 450.
        QTest::newRow("board default") << 0.25 << 0.75 << 0.0 << 1009.0 << 0.45 << 450.0;
        QTest::newRow("routine default") << 0.2 << 0.6 << 220.0 << 1009.0 << 0.34 << 340.0;
        // Of 309, 300 can be shared. The fraction 0.6 asks for 180, but the leading side keeps its
        // minimum of 220, which leaves 80.
        QTest::newRow("routine 300 available") << 0.2 << 0.6 << 220.0 << 309.0 << 0.6 << 80.0;
        // Only 200 can be shared, less than the leading minimum of 220. The lower bound then
        // decides, and the trailing side keeps 0.2 * 200 = 40.
        QTest::newRow("routine 200 available") << 0.2 << 0.6 << 220.0 << 209.0 << 0.5 << 40.0;
        // 5 minus the handle would be negative. The result is that of a shared width of 1, so it
        // stays positive.
        QTest::newRow("narrower than the handle") << 0.25 << 0.75 << 0.0 << 5.0 << 0.45 << 0.45;
        // The fraction is limited to the range before use: 0.9 becomes 0.75 of 100, and 0.1 in the
        // next row becomes 0.25.
        QTest::newRow("stored above range") << 0.25 << 0.75 << 0.0 << 109.0 << 0.9 << 75.0;
        QTest::newRow("stored below range") << 0.25 << 0.75 << 0.0 << 109.0 << 0.1 << 25.0;
    }

    void splitBounds()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, minimumLeading);
        QFETCH(double, width);
        QFETCH(double, fraction);
        QFETCH(double, trailingWidth);
        const SplitBounds bounds { lower, upper, minimumLeading };
        QVERIFY(std::abs(bounds.trailingWidth(fraction, width) - trailingWidth) < 1e-9);
    }

    void splitDragResetAndFollow()
    {
        QTemporaryDir dir;
        auto settings = scratchSettings(dir);
        settings->setValue(QStringLiteral("boardSplitFraction"), 0.9); // out of range: clamped when shown
        SplitFractionStore store(*settings);
        // Both splits use the same key and the same store, so a change stored by one is announced
        // to the other.
        ResizableSplit a(new QWidget, new QWidget, QStringLiteral("boardSplitFraction"), store, 0.25, 0.75, 0.45);
        ResizableSplit b(new QWidget, new QWidget, QStringLiteral("boardSplitFraction"), store, 0.25, 0.75, 0.45);
        // 509 less the handle is 500, so a movement of 50 is a tenth of the shared width.
        a.resize(509, 300);
        b.resize(509, 300);
        QCOMPARE(a.shownFraction(), 0.75);
        // A drag starts from the clamped share: 50 points towards the trailing side is -0.1.
        a.drag(10);
        // The argument is the distance from the start of the drag, not a further step: 0.75 - 50 /
        // 500 = 0.65, whereas adding up 10 and 50 would give 0.63.
        a.drag(50);
        QVERIFY(std::abs(a.trailingFraction() - 0.65) < 1e-9);
        QCOMPARE(
            settings->value(QStringLiteral("boardSplitFraction")).toDouble(), 0.9); // nothing stored while dragging
        // This puts b in the middle of its own drag before a stores its result, which is the
        // situation the check on b below needs.
        b.drag(-20);
        a.endDrag();
        QVERIFY(std::abs(settings->value(QStringLiteral("boardSplitFraction")).toDouble() - 0.65) < 1e-9);
        QVERIFY(std::abs(b.trailingFraction() - 0.65) > 0.01); // b was dragging: it ignores the change
        // Both drags have to be over before the reset, or b would ignore that change too.
        b.endDrag();
        a.resetFraction();
        QCOMPARE(a.trailingFraction(), 0.45);
        QCOMPARE(b.trailingFraction(), 0.45); // b follows when idle
        QCOMPARE(settings->value(QStringLiteral("boardSplitFraction")).toDouble(), 0.45);
    }

    void splitHandleClickWithoutMovementStoresNothing()
    {
        QTemporaryDir dir;
        auto settings = scratchSettings(dir);
        SplitFractionStore store(*settings);
        ResizableSplit split(
            new QWidget, new QWidget, QStringLiteral("routineSplitFraction"), store, 0.2, 0.6, 0.34, 220);
        // The shared width is 600, the divisor in the expected fraction below.
        split.resize(609, 300);
        split.show();
        QVERIFY(QTest::qWaitForWindowExposed(&split));
        // A press and release on one spot must leave the key absent, so that a stray click does
        // not turn the default into a stored choice.
        QTest::mouseClick(split.handle(), Qt::LeftButton);
        QVERIFY(!settings->contains(QStringLiteral("routineSplitFraction")));
        const QPoint centre = split.handle()->rect().center();
        QTest::mousePress(split.handle(), Qt::LeftButton, {}, centre);
        // Moving 30 towards the trailing side shrinks it: 0.34 - 30 / 600 = 0.29.
        QTest::mouseMove(split.handle(), centre + QPoint(30, 0));
        QTest::mouseRelease(split.handle(), Qt::LeftButton, {}, centre + QPoint(30, 0));
        QVERIFY(
            std::abs(settings->value(QStringLiteral("routineSplitFraction")).toDouble() - (0.34 - 30.0 / 600)) < 1e-9);
        // A double click writes the default fraction to the settings; it does not remove the key.
        QTest::mouseDClick(split.handle(), Qt::LeftButton, {}, centre);
        QCOMPARE(settings->value(QStringLiteral("routineSplitFraction")).toDouble(), 0.34);
    }
};

HALVERY_TEST(SheetsTest);
#include "tst_sheets.moc"
