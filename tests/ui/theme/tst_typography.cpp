/*
 * Tests the theme layer: text sizes and faces, the choice between dark and light, the accent
 * colour, and the preferences behind them. Table-driven slots take their rows from the slot of the
 * same name with _data added, and Qt Test runs them once per row. The AppLook tests build a look
 * on in-memory or stored preferences and a desktop scheme, change those sources, and read the
 * outcome back from the look. One test also alters application-wide palettes, so it ends by
 * applying the shared look again.
 */
#include "platform/DesktopColorScheme.h"
#include "store/prefs/Preferences.h"
#include "support/TestMain.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/theme/AppTypography.h"
#include "ui/theme/ColourEmojiFace.h"
#include "ui/theme/UprightFontFace.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

using namespace halvery;

namespace {

// What a monospaced face promises: a narrow and a wide glyph take the same room.
bool equalAdvances(const QFont &font)
{
    // The second pair brings in the full stop and the space. Widths are compared for exact
    // equality, so a face whose advances differ by a fraction of a pixel counts as proportional.
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(QStringLiteral("iiii")) == metrics.horizontalAdvance(QStringLiteral("WWWW"))
        && metrics.horizontalAdvance(QStringLiteral("i.i ")) == metrics.horizontalAdvance(QStringLiteral("MWMW"));
}

} // namespace

using TextRuns = QList<std::pair<int, int>>;
// The alias is needed as well as the registration: the comma inside the pair type would split it
// into two macro arguments. The registration lets the type serve as a test column.
Q_DECLARE_METATYPE(TextRuns)

class TypographyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The symbols that read as text unless asked otherwise: Emoji_Presentation
    // No, with nothing after them asking for an emoji and no joiner before.
    void textPresentationRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextRuns>("runs");
        using Runs = TextRuns;
        QTest::newRow("plain text") << QStringLiteral("done (c) 2024") << Runs {};
        // A run is a start and a length. U+2611 at index 0 gives { 0, 1 }; U+2610 gives nothing,
        // because Unicode does not count the open box as an emoji.
        QTest::newRow("a checked box and an open one") << QStringLiteral("\u2611 a \u2610") << Runs { { 0, 1 } };
        // Neighbouring symbols merge: indexes 1, 2 and 3 come back as one run of length 3, not
        // three runs of length 1.
        QTest::newRow("a run of them") << QStringLiteral("x\u2714\u2764\u263A y") << Runs { { 1, 3 } };
        QTest::newRow("asked for as emoji") << QStringLiteral("\u2611\uFE0F \u2764\uFE0F") << Runs {};
        // The text selector U+FE0E keeps the symbol in a run but is not part of it, so the length
        // is 1 although the string holds two units.
        QTest::newRow("asked for as text") << QStringLiteral("\u2611\uFE0E") << Runs { { 0, 1 } };
        QTest::newRow("a skin tone after") << QStringLiteral("\u261D\U0001F3FD") << Runs {};
        // Digits and # are emoji characters with text presentation too, so the enclosing U+20E3
        // has to rule them out, with or without U+FE0F before it.
        QTest::newRow("a keycap") << QStringLiteral("1\uFE0F\u20E3 #\u20E3") << Runs {};
        QTest::newRow("inside a joined sequence") << QStringLiteral("\U0001F3C3\u200D\u2642") << Runs {};
        QTest::newRow("emoji by default") << QStringLiteral("\u26A1\U0001F44D\U0001F1EB\U0001F1F7") << Runs {};
        // Positions count UTF-16 units, not characters: U+1F321 is a surrogate pair at indexes 1
        // and 2, hence length 2.
        QTest::newRow("beyond the basic plane") << QStringLiteral("a\U0001F321b") << Runs { { 1, 2 } };
    }
    void textPresentationRuns()
    {
        QFETCH(QString, text);
        QFETCH(TextRuns, runs);
        QCOMPARE(ColourEmojiFace::textPresentationRuns(text), runs);
    }

    void pointSizes_data()
    {
        // Row values must have exactly the column's type, which is why sizes are written 13.0 and
        // not 13: an int does not fit a double column.
        QTest::addColumn<double>("baseSize");
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<double>("expected");
        QTest::newRow("default body") << 0.0 << TextStyle::body << 13.0;
        QTest::newRow("default large title") << 0.0 << TextStyle::largeTitle << 26.0;
        QTest::newRow("default caption") << 0.0 << TextStyle::caption << 10.0;
        QTest::newRow("15 body") << 15.0 << TextStyle::body << 15.0;
        // Expected sizes follow the default ones in proportion to the 13 point body, rounded to
        // whole numbers. At base 15, a large title is 26 * 15 / 13 = 30, and a caption is 10 * 15
        // / 13 = 11.54, which becomes 12.
        QTest::newRow("15 large title") << 15.0 << TextStyle::largeTitle << 30.0;
        QTest::newRow("15 caption") << 15.0 << TextStyle::caption << 12.0;
        QTest::newRow("15 title") << 15.0 << TextStyle::title << 25.0;
        QTest::newRow("15 subheadline") << 15.0 << TextStyle::subheadline << 13.0;
        QTest::newRow("9 callout") << 9.0 << TextStyle::callout << 8.0;
        QTest::newRow("32 title2") << 32.0 << TextStyle::title2 << 42.0;
        QTest::newRow("32 footnote") << 32.0 << TextStyle::footnote << 25.0;
        // A base size below zero is treated like 0, so the style keeps its default size instead of
        // being scaled by a negative factor.
        QTest::newRow("negative is default") << -4.0 << TextStyle::title3 << 15.0;
    }

    void pointSizes()
    {
        QFETCH(double, baseSize);
        QFETCH(TextStyle, style);
        QFETCH(double, expected);
        AppTypography t;
        t.baseSize = baseSize;
        QCOMPARE(t.pointSize(style), expected);
    }

    void fontsUseTheUserSize()
    {
        AppTypography t;
        t.baseSize = 15;
        // The scaled size ends up as the font's pixel size: the same 11.54 to 12 rounding as in
        // the caption row above.
        QCOMPARE(t.font(TextStyle::caption).pixelSize(), 12);
        QCOMPARE(t.font(TextStyle::headline).weight(), QFont::Bold);
        QCOMPARE(t.font(TextStyle::body).weight(), QFont::Normal);
        // An explicit weight replaces the one that the style would give.
        QCOMPARE(t.font(TextStyle::body, FontWeight::semibold).weight(), QFont::DemiBold);
        QCOMPARE(t.font(20.0).pixelSize(), 20);
        QCOMPARE(t.font(20.0).weight(), QFont::Normal); // no headline rule for explicit sizes
    }

    void monospacedDesignUsesCodeFamilyOnlyWhenAsked()
    {
        AppTypography t;
        t.baseSize = 13;
        // This is the name of a system design rather than an installed family, so the result is
        // judged by its glyph widths and not by the family name it reports.
        t.family = QStringLiteral("Monospaced");
        const QFont text = t.font(TextStyle::body);
        QVERIFY(equalAdvances(text));
        QCOMPARE(AppTypography::systemDesign(QStringLiteral("Serif")), std::optional(FontDesign::serif));
        // Design names match case-sensitively: lower-case "serif" is not taken for the design, and
        // neither is an empty name.
        QCOMPARE(AppTypography::systemDesign(QStringLiteral("serif")), std::nullopt);
        QCOMPARE(AppTypography::systemDesign(QString()), std::nullopt);
    }

    void codeFontFallsBackToSystemMonospaced()
    {
        const QFont font = AppTypography::codePlatformFont(QString(), 12, FontWeight::bold);
        QCOMPARE(font.pixelSize(), 12);
        QCOMPARE(font.weight(), QFont::Bold);
        QVERIFY(equalAdvances(font));
        // With an unknown family the face that gets substituted depends on the machine, so just
        // the requested size is checked.
        const QFont missing
            = AppTypography::codePlatformFont(QStringLiteral("No Such Family 9z"), 11, FontWeight::regular);
        QCOMPARE(missing.pixelSize(), 11);
    }

    void monospacedFromAdvances_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("expected");
        // These rows depend on the fonts installed on the machine, since a missing family is
        // replaced by another one.
        QTest::newRow("mono") << QStringLiteral("DejaVu Sans Mono") << false << true;
        QTest::newRow("mono bold") << QStringLiteral("DejaVu Sans Mono") << true << true;
        QTest::newRow("generic monospace") << QStringLiteral("monospace") << false << true;
        QTest::newRow("sans") << QStringLiteral("DejaVu Sans") << false << false;
        QTest::newRow("serif bold") << QStringLiteral("DejaVu Serif") << true << false;
    }

    void monospacedFromAdvances()
    {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(bool, expected);
        QFont font(family);
        font.setPixelSize(12);
        font.setBold(bold);
        // The production check and the measurement above must both agree with the table, so a
        // wrong expectation about the installed font shows up separately from a wrong answer by
        // isMonospaced.
        QCOMPARE(AppTypography::isMonospaced(font), expected);
        QCOMPARE(equalAdvances(font), expected);
    }

    void pickUprightFace_data()
    {
        QTest::addColumn<QList<FontFaceTraits>>("faces");
        QTest::addColumn<int>("expected"); // -1: none
        // Each face is an italic flag and a weight, with 0.0 as regular. The result is an index
        // into the list: distances 0.4, 0.0 and 0.4 select index 1.
        QTest::newRow("closest to regular")
            << QList<FontFaceTraits> { { false, 0.4 }, { false, 0.0 }, { false, -0.4 } } << 1;
        QTest::newRow("first of equals") << QList<FontFaceTraits> { { false, 0.0 }, { false, 0.0 } } << 0;
        QTest::newRow("skips italic first") << QList<FontFaceTraits> { { true, 0.0 }, { false, 0.3 } } << 1;
        QTest::newRow("all italic") << QList<FontFaceTraits> { { true, 0.0 }, { true, 0.2 } } << -1;
        QTest::newRow("empty") << QList<FontFaceTraits> {} << -1;
        // Distance ignores the sign: 0.2 below regular beats 0.3 above it, so index 1 wins.
        QTest::newRow("lighter wins by absolute weight")
            << QList<FontFaceTraits> { { false, 0.3 }, { false, -0.2 } } << 1;
    }

    void pickUprightFace()
    {
        QFETCH(QList<FontFaceTraits>, faces);
        QFETCH(int, expected);
        // An empty optional becomes -1, which cannot be a list index, so one int column covers
        // both outcomes.
        QCOMPARE(UprightFontFace::pick(faces).value_or(-1), expected);
    }

    void missingFamilyIsRemembered()
    {
        QCOMPARE(UprightFontFace::cache().descriptor(QStringLiteral("No Such Family 9z")), std::nullopt);
        // The same shared cache is asked again after a miss; the answer has to stay nullopt.
        QCOMPARE(UprightFontFace::cache().descriptor(QStringLiteral("No Such Family 9z")), std::nullopt);
    }

    void portalValues()
    {
        QCOMPARE(PortalColorScheme::darkFromPortalValue(1), std::optional(true));
        QCOMPARE(PortalColorScheme::darkFromPortalValue(2), std::optional(false));
        // In the desktop portal's color-scheme setting 0 means no preference. It and values
        // outside the known range yield no answer rather than light, leaving the decision to the
        // caller.
        QCOMPARE(PortalColorScheme::darkFromPortalValue(0), std::nullopt);
        QCOMPARE(PortalColorScheme::darkFromPortalValue(7), std::nullopt);
    }

    void lookFollowsPreferenceAndDesktop()
    {
        // The look receives plain pointers to both sources, so they are declared before it and are
        // destroyed after it.
        MemoryAppearancePreferences prefs;
        MemoryColorScheme scheme(false);
        AppLook look(&prefs, &scheme);
        QSignalSpy changed(&look, &AppLook::changed);
        QVERIFY(!look.isDark());
        scheme.setPrefersDark(true); // system appearance follows the desktop live
        QVERIFY(look.isDark());
        prefs.setAppearance(QStringLiteral("light")); // the stored choice wins
        QVERIFY(!look.isDark());
        prefs.setAppearance(QStringLiteral("bogus")); // unknown text behaves as system
        QVERIFY(look.isDark());
        prefs.setAppearance(QStringLiteral("dark"));
        scheme.setPrefersDark(false);
        QVERIFY(look.isDark());
        // The four signals come from the desktop turning dark and the three stored choices.
        // Storing "dark" counts even though the look was already dark under "bogus".
        QCOMPARE(changed.count(), 4); // the last desktop change alters nothing
    }

    // A desktop theme's palette for the menu bar or menus (as some themes
    // set) gives way to the app's appearance: a dark look darkens them too.
    void lookReachesClassPalettes()
    {
        // A light window colour set for the two classes by name: class palettes take precedence
        // over the general application palette, so replacing just the latter would leave the menus
        // light.
        QPalette desktop;
        desktop.setColor(QPalette::Window, QColor(0xf6, 0xf5, 0xf4));
        QApplication::setPalette(desktop, "QMenuBar");
        QApplication::setPalette(desktop, "QMenu");
        MemoryAppearancePreferences prefs;
        prefs.setAppearance(QStringLiteral("dark"));
        MemoryColorScheme scheme(false);
        AppLook look(&prefs, &scheme);
        look.applyToApplication();
        const QColor dark = AppPalette::applicationPalette(true, look.accent()).color(QPalette::Window);
        QMenuBar bar;
        QMenu menu;
        QCOMPARE(bar.palette().color(QPalette::Window), dark);
        QCOMPARE(menu.palette().color(QPalette::Window), dark);
        prefs.setAppearance(QStringLiteral("light"));
        // Lets queued events run before comparing. The bar was created under the dark look, so
        // this checks that an existing widget follows the switch.
        QCoreApplication::processEvents();
        QCOMPARE(bar.palette().color(QPalette::Window),
            AppPalette::applicationPalette(false, look.accent()).color(QPalette::Window));
        // Palettes belong to the whole application and outlive the local look.
        AppLook::current().applyToApplication(); // the look the other tests share
    }

    void lookAccentAndTypography()
    {
        MemoryAppearancePreferences prefs;
        MemoryColorScheme scheme;
        AppLook look(&prefs, &scheme);
        QCOMPARE(AppColorHex::string(look.accent()), QStringLiteral("#3B6FE0"));
        prefs.setAccentColor(QStringLiteral("#FF8800"));
        QCOMPARE(AppColorHex::string(look.accent()), QStringLiteral("#FF8800"));
        prefs.setAccentColor(QStringLiteral("garbage"));
        // Unreadable text returns to the default accent; it does not keep the previous #FF8800.
        QCOMPARE(AppColorHex::string(look.accent()), QStringLiteral("#3B6FE0"));
        // Taken just before the font change, and compared with "greater than", so the test does
        // not fix how far one change advances the number.
        const quint64 generation = look.generation();
        prefs.setFontSize(17);
        QCOMPARE(look.typography().baseSize, 17.0);
        QVERIFY(look.generation() > generation);
        prefs.setFontRegistrationCount(3);
        QCOMPARE(look.typography().fontRegistrationCount, 3);
        prefs.setAnimationsEnabled(false);
        QVERIFY(!look.animationsEnabled());
    }

    void storedPreferencesReadTheAppKeys()
    {
        // Declared first so that the directory is removed after the preferences and the store have
        // been destroyed.
        QTemporaryDir dir;
        auto store = std::make_shared<Preferences>(dir.filePath(QStringLiteral("prefs.json")));
        StoredAppearancePreferences prefs(store);
        // Nothing has been stored yet, so these are the defaults.
        QCOMPARE(prefs.appearance(), QStringLiteral("system"));
        QCOMPARE(prefs.animationsEnabled(), true);
        QCOMPARE(prefs.fontSize(), 0.0);
        store->setValue(QStringLiteral("appearance"), QStringLiteral("dark"));
        store->setValue(QStringLiteral("fontSize"), 15.5);
        store->setValue(QStringLiteral("animationsEnabled"), false);
        store->setValue(QStringLiteral("accentColor"), QStringLiteral("#112233"));
        store->setValue(QStringLiteral("fontRegistrationCount"), 2);
        store->setValue(QStringLiteral("fontFamily"), 7); // wrong type: default
        QCOMPARE(prefs.appearance(), QStringLiteral("dark"));
        QCOMPARE(prefs.fontSize(), 15.5);
        QCOMPARE(prefs.animationsEnabled(), false);
        QCOMPARE(prefs.accentColor(), QStringLiteral("#112233"));
        QCOMPARE(prefs.fontRegistrationCount(), 2);
        QCOMPARE(prefs.fontFamily(), QString());

        MemoryColorScheme scheme(false);
        AppLook look(&prefs, &scheme);
        QVERIFY(look.isDark());
        // Writing to the store directly does not notify the look, which keeps its dark state until
        // reload() makes the preferences announce the new values.
        store->setValue(QStringLiteral("appearance"), QStringLiteral("light"));
        QVERIFY(look.isDark()); // not told yet
        prefs.reload();
        QVERIFY(!look.isDark());
        QCOMPARE(look.typography().baseSize, 15.5);
    }
};

// The moc include has to come after the class, because the code generated for Q_OBJECT needs its
// full definition.
HALVERY_TEST(TypographyTest);
#include "tst_typography.moc"
