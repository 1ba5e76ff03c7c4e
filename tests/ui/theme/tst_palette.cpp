/*
 * Checks the colour palette and the hex conversion helpers against literal expected values. Most
 * tests come as a pair: a _data slot fills a table, and Qt Test then runs the slot of the same
 * base name once per row, which fetches the columns by name. Palette results pass through
 * AppColorHex into text before most comparisons, so a fault in the formatter shows up in palette
 * tests too. The remaining tests have no table and cover rounding, fallback colours, one
 * interpolated midpoint and the opacity of the alert fills.
 */
#include "ui/theme/AppColorHex.h"
#include "ui/theme/AppPalette.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;

// Qt Test finds the tests through the meta-object, so a test function has to be a private slot. A
// slot ending in _data is not run as a test itself but supplies rows to its namesake, so the two
// names have to be changed together.
class PaletteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row per palette entry, with its light and dark values as #AARRGGBB. The row tag is part
    // of the expectation, since namedColors() compares it with AppPalette::name(). The test walks
    // these rows and not the enum, so a new palette entry is checked only once it has a row here.
    void namedColors_data()
    {
        // Columns have to be declared before the first newRow(), and each row must stream its
        // values in this order and with exactly these types, or Qt Test stops on an assertion.
        QTest::addColumn<PaletteColor>("name");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::newRow("boardInk") << PaletteColor::boardInk << QStringLiteral("#FF23304A")
                                  << QStringLiteral("#FFD8DEEA");
        QTest::newRow("amber") << PaletteColor::amber << QStringLiteral("#FFE8A33D") << QStringLiteral("#FFE8A33D");
        QTest::newRow("accentBlue") << PaletteColor::accentBlue << QStringLiteral("#FF3B6FE0")
                                    << QStringLiteral("#FF3B6FE0");
        // Same values as accentBlue in both themes, so the colour checks alone could not tell the
        // two entries apart; the name check does.
        QTest::newRow("waiting") << PaletteColor::waiting << QStringLiteral("#FF3B6FE0") << QStringLiteral("#FF3B6FE0");
        QTest::newRow("permission") << PaletteColor::permission << QStringLiteral("#FFC2348F")
                                    << QStringLiteral("#FFE36BB8");
        QTest::newRow("waitingDone") << PaletteColor::waitingDone << QStringLiteral("#FFA7BEF1")
                                     << QStringLiteral("#FF6D8CD8");
        QTest::newRow("continuing") << PaletteColor::continuing << QStringLiteral("#FF14A098")
                                    << QStringLiteral("#FF14A098");
        QTest::newRow("idle") << PaletteColor::idle << QStringLiteral("#FF8E8E93") << QStringLiteral("#FF8E8E93");
        QTest::newRow("green") << PaletteColor::green << QStringLiteral("#FF2E9A4E") << QStringLiteral("#FF62BD7D");
        QTest::newRow("red") << PaletteColor::red << QStringLiteral("#FFFF3B30") << QStringLiteral("#FFFF453A");
        QTest::newRow("errorText") << PaletteColor::errorText << QStringLiteral("#FFD70015")
                                   << QStringLiteral("#FFFF453A");
        QTest::newRow("cardMutedText") << PaletteColor::cardMutedText << QStringLiteral("#FF5F6470")
                                       << QStringLiteral("#FFA0A5B1");
        QTest::newRow("caution") << PaletteColor::caution << QStringLiteral("#FFE8A33D") << QStringLiteral("#FFE8A33D");
        // The first pair of digits is alpha: 0x0B is 11 of 255, about 4 percent, over the RGB of
        // boardInk. The border row below uses the same RGB at 0x24, which is 36 of 255 or about 14
        // percent.
        QTest::newRow("disclosureFill") << PaletteColor::disclosureFill << QStringLiteral("#0B23304A")
                                        << QStringLiteral("#0BD8DEEA");
        QTest::newRow("disclosureBorder")
            << PaletteColor::disclosureBorder << QStringLiteral("#2423304A") << QStringLiteral("#24D8DEEA");
        QTest::newRow("findMatch") << PaletteColor::findMatch << QStringLiteral("#59FFD60A")
                                   << QStringLiteral("#59FFD60A");
        QTest::newRow("findCurrentMatch")
            << PaletteColor::findCurrentMatch << QStringLiteral("#FFFFD60A") << QStringLiteral("#FFFFD60A");
        QTest::newRow("findCurrentMatchText")
            << PaletteColor::findCurrentMatchText << QStringLiteral("#FF000000") << QStringLiteral("#FF000000");
        QTest::newRow("errorBannerFill") << PaletteColor::errorBannerFill << QStringLiteral("#FFF0C9C6")
                                         << QStringLiteral("#FF5B3634");
        QTest::newRow("cautionBannerFill")
            << PaletteColor::cautionBannerFill << QStringLiteral("#FFEBDDC9") << QStringLiteral("#FF564934");
        // This row and the next two share the RGB of amber and differ only in alpha: 0x1F is 31 of
        // 255 (about 12 percent), 0x80 is 128 (about 50 percent) and 0x14 is 20 (about 8 percent).
        QTest::newRow("cautionCardFill") << PaletteColor::cautionCardFill << QStringLiteral("#1FE8A33D")
                                         << QStringLiteral("#1FE8A33D");
        QTest::newRow("cautionCardBorder")
            << PaletteColor::cautionCardBorder << QStringLiteral("#80E8A33D") << QStringLiteral("#80E8A33D");
        QTest::newRow("snapshotStripFill")
            << PaletteColor::snapshotStripFill << QStringLiteral("#14E8A33D") << QStringLiteral("#14E8A33D");
        // The overlay flips between themes, black in light and white in dark, and the alphas
        // differ slightly as well: 0x0D is 13 and 0x0E is 14. One value therefore cannot be copied
        // into the other column.
        QTest::newRow("cardFill") << PaletteColor::cardFill << QStringLiteral("#0D000000")
                                  << QStringLiteral("#0EFFFFFF");
        QTest::newRow("noticeCardFill") << PaletteColor::noticeCardFill << QStringLiteral("#FFE0E0E0")
                                        << QStringLiteral("#FF3D3D3D");
        QTest::newRow("codeFill") << PaletteColor::codeFill << QStringLiteral("#0F000000")
                                  << QStringLiteral("#11FFFFFF");
        QTest::newRow("hairline") << PaletteColor::hairline << QStringLiteral("#268E8E93")
                                  << QStringLiteral("#268E8E93");
        QTest::newRow("chipBorder") << PaletteColor::chipBorder << QStringLiteral("#20000000")
                                    << QStringLiteral("#23FFFFFF");
        QTest::newRow("inactiveBar") << PaletteColor::inactiveBar << QStringLiteral("#2D000000")
                                     << QStringLiteral("#31FFFFFF");
        QTest::newRow("onColor") << PaletteColor::onColor << QStringLiteral("#FFFFFFFF") << QStringLiteral("#FFFFFFFF");
        QTest::newRow("scrim") << PaletteColor::scrim << QStringLiteral("#99000000") << QStringLiteral("#99000000");
        QTest::newRow("rowShadow") << PaletteColor::rowShadow << QStringLiteral("#FF000000")
                                   << QStringLiteral("#FF000000");
        QTest::newRow("boardBodyInk") << PaletteColor::boardBodyInk << QStringLiteral("#E0000000")
                                      << QStringLiteral("#DBFFFFFF");
        QTest::newRow("boardCodeChip") << PaletteColor::boardCodeChip << QStringLiteral("#0F000000")
                                       << QStringLiteral("#0FFFFFFF");
        // Uses the RGB of the red entry for each theme at alpha 0xB3, 179 of 255 or about 70
        // percent; deleteBorder uses the same RGB at 0x66, 102 of 255 or 40 percent.
        QTest::newRow("deleteCross") << PaletteColor::deleteCross << QStringLiteral("#B3FF3B30")
                                     << QStringLiteral("#B3FF453A");
        QTest::newRow("deleteBorder") << PaletteColor::deleteBorder << QStringLiteral("#66FF3B30")
                                      << QStringLiteral("#66FF453A");
        QTest::newRow("modeAcceptEdits") << PaletteColor::modeAcceptEdits << QStringLiteral("#FFAF52DE")
                                         << QStringLiteral("#FFBF5AF2");
        QTest::newRow("modeBypass") << PaletteColor::modeBypass << QStringLiteral("#FFFF9500")
                                    << QStringLiteral("#FFFF9F0A");
        QTest::newRow("modePlan") << PaletteColor::modePlan << QStringLiteral("#FF30B0C7")
                                  << QStringLiteral("#FF40C8E0");
        QTest::newRow("modeDontAsk") << PaletteColor::modeDontAsk << QStringLiteral("#FF5856D6")
                                     << QStringLiteral("#FF5E5CE6");
        QTest::newRow("modeAuto") << PaletteColor::modeAuto << QStringLiteral("#FF007AFF")
                                  << QStringLiteral("#FF0A84FF");
        QTest::newRow("syntaxKeyword") << PaletteColor::syntaxKeyword << QStringLiteral("#FF7C5CBF")
                                       << QStringLiteral("#FF7C5CBF");
        QTest::newRow("syntaxString") << PaletteColor::syntaxString << QStringLiteral("#FF2A9D8F")
                                      << QStringLiteral("#FF2A9D8F");
        QTest::newRow("syntaxNumber") << PaletteColor::syntaxNumber << QStringLiteral("#FFE76F51")
                                      << QStringLiteral("#FFE76F51");
        QTest::newRow("syntaxComment") << PaletteColor::syntaxComment << QStringLiteral("#D98E8E93")
                                       << QStringLiteral("#D98E8E93");
        QTest::newRow("syntaxLineNumber")
            << PaletteColor::syntaxLineNumber << QStringLiteral("#59000000") << QStringLiteral("#62FFFFFF");
        QTest::newRow("inlineCodeFill") << PaletteColor::inlineCodeFill << QStringLiteral("#268E8E93")
                                        << QStringLiteral("#268E8E93");
        QTest::newRow("cacheQuiet") << PaletteColor::cacheQuiet << QStringLiteral("#42000000")
                                    << QStringLiteral("#40FFFFFF");
        QTest::newRow("trayBackground") << PaletteColor::trayBackground << QStringLiteral("#FFECECEF")
                                        << QStringLiteral("#FF1F2023");
        QTest::newRow("trayEdge") << PaletteColor::trayEdge << QStringLiteral("#FFD5D6DB")
                                  << QStringLiteral("#FF34363B");
        QTest::newRow("rowHover") << PaletteColor::rowHover << QStringLiteral("#FFE2E3E8")
                                  << QStringLiteral("#FF2A2C30");
        QTest::newRow("pressedFill") << PaletteColor::pressedFill << QStringLiteral("#FFD3D5DC")
                                     << QStringLiteral("#FF383B40");
        QTest::newRow("rowLifted") << PaletteColor::rowLifted << QStringLiteral("#FFFFFFFF")
                                   << QStringLiteral("#FF2F3136");
        QTest::newRow("rowLiftedBorder") << PaletteColor::rowLiftedBorder << QStringLiteral("#FFD9DCE3")
                                         << QStringLiteral("#FF3D4046");
        QTest::newRow("cacheWarning") << PaletteColor::cacheWarning << QStringLiteral("#FFE8A33D")
                                      << QStringLiteral("#FFE8A33D");
        // The strong diff fills further down keep this RGB and raise only the alpha. For removed
        // lines that is 0x24 to 0x52 (36 to 82) in light and 0x38 to 0x73 (56 to 115) in dark.
        QTest::newRow("diffRemovedFill") << PaletteColor::diffRemovedFill << QStringLiteral("#24E03333")
                                         << QStringLiteral("#38F25959");
        QTest::newRow("diffAddedFill") << PaletteColor::diffAddedFill << QStringLiteral("#24269E4D")
                                       << QStringLiteral("#3359CC73");
        QTest::newRow("diffRemovedStrongFill")
            << PaletteColor::diffRemovedStrongFill << QStringLiteral("#52E03333") << QStringLiteral("#73F25959");
        QTest::newRow("diffAddedStrongFill")
            << PaletteColor::diffAddedStrongFill << QStringLiteral("#52269E4D") << QStringLiteral("#6B59CC73");
    }

    void namedColors()
    {
        // QFETCH looks the column up by the variable's name and checks its type, so renaming the
        // local or the column alone breaks the test at run time.
        QFETCH(PaletteColor, name);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        // Ties the tag to the enum value's own name. A row whose tag and enum value drift apart
        // fails here, before any colour is compared.
        QCOMPARE(QString::fromLatin1(AppPalette::name(name)), QString::fromLatin1(QTest::currentDataTag()));
        // The second argument of color() selects the dark theme: false has to give the light
        // column and true the dark one.
        QCOMPARE(AppColorHex::argbString(AppPalette::color(name, false)), light);
        QCOMPARE(AppColorHex::argbString(AppPalette::color(name, true)), dark);
    }

    // The accepted inputs show that surrounding whitespace, a missing # and lower case are
    // tolerated, while the expected text is always the # form in upper case. The rejected ones
    // need exactly six hex digits after at most one #.
    void components_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("spaces and line break") << QStringLiteral("  #3B6FE0\n") << QStringLiteral("#3B6FE0");
        QTest::newRow("lower case without #") << QStringLiteral("3b6fe0") << QStringLiteral("#3B6FE0");
        QTest::newRow("five digits") << QStringLiteral("#3B6FE") << QString();
        QTest::newRow("eight digits") << QStringLiteral("#3B6FE0FF") << QString();
        QTest::newRow("not hex") << QStringLiteral("#3B6FEG") << QString();
        // Six characters once the missing # is allowed for, so a length check alone would let it
        // through, and many number parsers accept a leading sign. Each character has to be a hex
        // digit.
        QTest::newRow("sign") << QStringLiteral("+3B6FE") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("two hashes") << QStringLiteral("##3B6FE0") << QString();
    }

    void components()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<ColorParts> parts = AppColorHex::components(text);
        // An empty expected value stands for a rejected input, so presence of a result and
        // presence of expected text must agree in both directions.
        QCOMPARE(parts.has_value(), !expected.isEmpty());
        // Rejected rows hold no value, and dereferencing the empty optional would be undefined.
        if (parts) {
            QCOMPARE(AppColorHex::string(*parts), expected);
            // 0x3B is 59, so this pins the scale of the parts at 0 to 1. It is a constant and not
            // a column, so it holds only while every accepted row has 3B as its red component.
            QCOMPARE(parts->red, 59 / 255.0);
        }
    }

    // Both overloads of string() must agree: 1.2 clamps to FF, -0.1 clamps to 00, and 0.5 * 255 =
    // 127.5 rounds up to 128, which is 80. Truncating would give 7F.
    void stringClampsAndRounds()
    {
        QCOMPARE(AppColorHex::string(QColor::fromRgbF(1.2f, 0.5f, -0.1f)), QStringLiteral("#FF8000"));
        QCOMPARE(AppColorHex::string(ColorParts { 1.2, 0.5, -0.1 }), QStringLiteral("#FF8000"));
    }

    void fallbacks()
    {
        // Text that cannot be parsed still yields a usable colour: the system gray for a fixed
        // colour.
        QCOMPARE(AppPalette::fixed(QStringLiteral("nope")), AppPalette::system(SystemColor::gray));
        // Both halves are malformed, so each theme takes its own fallback: opaque black for light
        // and opaque white for dark.
        const AppColor d = AppPalette::dynamic(QStringLiteral("bad"), QStringLiteral("worse"));
        QCOMPARE(AppColorHex::argbString(d.light), QStringLiteral("#FF000000"));
        QCOMPARE(AppColorHex::argbString(d.dark), QStringLiteral("#FFFFFFFF"));
    }

    // The rows fix a scale with three anchors: green from 0.5 upwards, amber at 0.2 and red at 0,
    // with linear blending between them and clamping outside. Expected values are #RRGGBB without
    // alpha.
    void cacheRisk_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("expected");
        // Fractions must be written as doubles, since an int literal such as 0 would not match the
        // column type.
        QTest::newRow("half is green") << 0.5 << false << QStringLiteral("#2E9A4E");
        QTest::newRow("above one is green") << 1.5 << false << QStringLiteral("#2E9A4E");
        QTest::newRow("dark green") << 0.9 << true << QStringLiteral("#62BD7D");
        QTest::newRow("a fifth is amber") << 0.2 << false << QStringLiteral("#E8A33D");
        // 0.3 lies a third of the way from amber (0.2) to green (0.5). Red is 232 - 186/3 = 170
        // (AA), green is 163 - 9/3 = 160 (A0) and blue is 61 + 17/3 = 66.7, rounded to 67 (43).
        QTest::newRow("two thirds to amber") << 0.3 << false << QStringLiteral("#AAA043");
        QTest::newRow("nothing left is red") << 0.0 << false << QStringLiteral("#FF3B30");
        QTest::newRow("negative is red") << -3.0 << false << QStringLiteral("#FF3B30");
        QTest::newRow("dark red") << 0.0 << true << QStringLiteral("#FF453A");
        // 0.15 is three quarters of the way from red (0) to amber (0.2). Red is 255 - 23 * 0.75 =
        // 237.75, rounded to 238 (EE), green is 59 + 104 * 0.75 = 137 (89) and blue is 48 + 13 *
        // 0.75 = 57.75, rounded to 58 (3A).
        QTest::newRow("between amber and red") << 0.15 << false << QStringLiteral("#EE893A");
    }

    void cacheRisk()
    {
        QFETCH(double, fraction);
        QFETCH(bool, dark);
        QFETCH(QString, expected);
        QCOMPARE(AppColorHex::string(AppPalette::cacheRiskParts(fraction, dark)), expected);
    }

    // Checks the blend before it is rounded to bytes. 0.35 is halfway between amber and green, so
    // green is (163 + 154) / 2 = 158.5, or 0.6216 of 255. Parts already rounded to whole bytes
    // would miss by about 0.002, well outside the 1e-4 tolerance.
    void cacheRiskMidpointComponents()
    {
        const ColorParts p = AppPalette::cacheRiskParts(0.35, false);
        QVERIFY(std::abs(p.red - 0.5451) < 1e-4);
        QVERIFY(std::abs(p.green - 0.6216) < 1e-4);
        QVERIFY(std::abs(p.blue - 0.2725) < 1e-4);
    }

    // The accepted codes sample the two foreground ranges of the terminal colour codes, 30 to 37
    // and the bright 90 to 97, including both ends of each.
    void ansi_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("30") << 30 << QStringLiteral("#000000");
        QTest::newRow("31") << 31 << QStringLiteral("#E53E3E");
        QTest::newRow("37") << 37 << QStringLiteral("#A0AEC0");
        QTest::newRow("90") << 90 << QStringLiteral("#718096");
        QTest::newRow("97") << 97 << QStringLiteral("#E2E8F0");
        // 38 and 39 follow directly after the first range but name no palette colour: in the ANSI
        // codes 38 introduces an extended colour and 39 restores the default. 100 starts the
        // bright backgrounds. All three must give no value.
        QTest::newRow("38") << 38 << QString();
        QTest::newRow("39") << 39 << QString();
        QTest::newRow("100") << 100 << QString();
    }

    void ansi()
    {
        QFETCH(int, code);
        QFETCH(QString, expected);
        const std::optional<QColor> color = AppPalette::ansiColor(code);
        // As in components(), empty expected text means that no colour may be returned.
        QCOMPARE(color.has_value(), !expected.isEmpty());
        if (color)
            QCOMPARE(AppColorHex::string(*color), expected);
    }

    // States opacity as a rule of its own, apart from the exact values in the table. Changing one
    // of these fills to a translucent tint, like cautionCardFill with alpha 31, fails here even if
    // its table row is updated to match.
    void alertFillsAreOpaque()
    {
        for (PaletteColor c :
            { PaletteColor::errorBannerFill, PaletteColor::cautionBannerFill, PaletteColor::noticeCardFill }) {
            QCOMPARE(AppPalette::color(c, false).alpha(), 255);
            QCOMPARE(AppPalette::color(c, true).alpha(), 255);
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below
// it, where the full class definition is visible; without that the meta-object code would be
// missing at link time.
HALVERY_TEST(PaletteTest);
#include "tst_palette.moc"
