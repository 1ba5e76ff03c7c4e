/*
 * Checks the shortcut catalog as plain data: its sections and their entry counts, the search
 * filter, the split into columns, and the button help texts that quote its keys. Tests that need
 * preferences create their own in a temporary directory, where vimKeys starts off; turning it on
 * adds one section and moves the later ones down a place. Section lists are compared through
 * counts(), and weighted() builds artificial sections for the column test. Many expected values
 * are totals or fixed places in the catalog, so adding, removing or moving a shortcut means
 * updating them here.
 */
#include "store/prefs/Preferences.h"
#include "support/TestMain.h"
#include "ui/keys/ShortcutSections.h"
#include "ui/kit/ButtonHelp.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

using namespace halvery;

namespace {

// One number for each section, in order, so a single comparison notices a section that is lost,
// added or changed in size. Two sections of equal size that swap places go unnoticed, which is why
// some groups are also checked by name.
QList<qsizetype> counts(const QList<ShortcutSection> &sections)
{
    QList<qsizetype> out;
    for (const ShortcutSection &s : sections)
        out << s.entries.size();
    return out;
}

// Builds sections from weights, not from entry counts: { 3, 2, 3 } gives sections with 2, 1 and 2
// entries, and a weight of 1 gives a section with a title alone.
QList<ShortcutSection> weighted(const QList<int> &entryCounts)
{
    QList<ShortcutSection> out;
    int group = 0;
    for (int n : entryCounts) {
        // The running number only gives each section a group of its own; which group it turns out
        // to be does not matter to the column test.
        ShortcutSection s { ShortcutGroup(group++), {} };
        for (int i = 0; i < n - 1; ++i) // a section weighs its entries plus its title
            s.entries.append({ { QStringLiteral("K") }, QStringLiteral("t%1").arg(i) });
        out << s;
    }
    return out;
}

} // namespace

class ShortcutCatalogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sectionsWithAndWithoutVimKeys()
    {
        // Declared before the preferences, so the directory is removed only after they are
        // destroyed.
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
        const QList<ShortcutSection> off = ShortcutCatalog::sections(prefs);
        QCOMPARE(counts(off), (QList<qsizetype> { 8, 8, 22, 17, 16, 7, 17, 14 }));
        QCOMPARE(off.at(5).group, ShortcutGroup::find);
        QCOMPARE(off.at(6).group, ShortcutGroup::composer);
        prefs.setValue(QStringLiteral("vimKeys"), true);
        const QList<ShortcutSection> on = ShortcutCatalog::sections(prefs);
        // The new section, with 6 entries, stands at place 6 between find and composer. Composer,
        // which was at 6 with its 17 entries, is now at 7.
        QCOMPARE(counts(on), (QList<qsizetype> { 8, 8, 22, 17, 16, 7, 6, 17, 14 }));
        QCOMPARE(on.at(6).group, ShortcutGroup::vim);
        QCOMPARE(ShortcutCatalog::groupRaw(on.at(6).group), QStringLiteral("Vim keys"));
        // Two keys in one text: "j k" is a single display. Compare the line for the previous
        // session in the next test, which has two displays.
        QCOMPARE(on.at(6).entries.first().displays, QStringList { QStringLiteral("j k") });
    }

    void mergedLinesAndNumberedSessions()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
        const ShortcutSection sessions = ShortcutCatalog::sections(prefs).at(2);
        QCOMPARE(sessions.group, ShortcutGroup::sessions);
        QCOMPARE(sessions.entries.at(0).title, QStringLiteral("Rename Session"));
        QCOMPARE(sessions.entries.at(1).title, QStringLiteral("Generate Name"));
        QCOMPARE(sessions.entries.at(2).title, QStringLiteral("Copy compact summary"));
        // Two shortcuts do the same thing and share one line, so the entry has a display for each,
        // in this order.
        const ShortcutEntry previous = sessions.entries.at(6);
        QCOMPARE(previous.title, QStringLiteral("Previous session"));
        QCOMPARE(previous.displays,
            (QStringList { ShortcutCatalog::catalogDisplay(AppShortcut::previousSession),
                ShortcutCatalog::catalogDisplay(AppShortcut::previousSessionBracket) }));
        // The id is built from the displays, joined by a space, followed by the title. A change to
        // either gives the entry another id.
        QCOMPARE(previous.id(), previous.displays.join(u' ') + QStringLiteral(" Previous session"));
        QCOMPARE(sessions.entries.at(7).title, QStringLiteral("Next session"));
        QCOMPARE(sessions.entries.at(7).displays.size(), 2);
        QCOMPARE(sessions.entries.at(8).title, QStringLiteral("Move session up"));
        // Looked up by the start of its title, so this check does not depend on its place in the
        // section, unlike the ones above.
        const auto numbered = std::find_if(sessions.entries.cbegin(), sessions.entries.cend(),
            [](const ShortcutEntry &e) { return e.title.startsWith(QStringLiteral("Select the session")); });
        QVERIFY(numbered != sessions.entries.cend());
        // The nine number keys are folded into one entry whose display is a range, instead of nine
        // lines.
        QCOMPARE(numbered->displays, QStringList { QStringLiteral("Ctrl+1…Ctrl+9") });
        QCOMPARE(numbered->title, QStringLiteral("Select the session at that place in the list (Ctrl+9: the last)"));
    }

    // Every key text is the desktop's own: no Mac glyph anywhere in the catalog.
    void linuxKeyNames()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
        // Switched on so that the texts of the vim section are searched for glyphs as well.
        prefs.setValue(QStringLiteral("vimKeys"), true);
        const QString glyphs = QStringLiteral("⌘⌥⌃⇧⎋↩⌫⇥↑↓←→↖↘⇞⇟");
        for (const ShortcutSection &s : ShortcutCatalog::sections(prefs)) {
            for (const ShortcutEntry &e : s.entries) {
                for (const QString &text : e.displays + QStringList { e.title }) {
                    // Each of these glyphs fits in a single QChar, so going through the string one
                    // QChar at a time tests whole characters.
                    for (QChar g : glyphs)
                        QVERIFY2(!text.contains(g), qPrintable(text));
                }
            }
        }
        QCOMPARE(ShortcutCatalog::display(Qt::Key_Escape, 0), QStringLiteral("Esc"));
        // ModCommand is shown as Ctrl, and Ctrl comes before Shift. The flags are combined bits,
        // so the order in which they are written, here and in the next line, makes no difference.
        QCOMPARE(ShortcutCatalog::display(Qt::Key_4, ModShift | ModCommand), QStringLiteral("Ctrl+Shift+4"));
        QCOMPARE(ShortcutCatalog::display(Qt::Key_R, ModCommand | ModShift), QStringLiteral("Ctrl+Shift+R"));
        const QList<HandledShortcut> handled = ShortcutCatalog::keyHandled(prefs);
        // The checks below read entries by their place in this list, so a new one put in before
        // them shifts the expected places too.
        QCOMPARE(handled.size(), 60);
        QCOMPARE(handled.at(8).display, QStringLiteral("Alt+click"));
        QCOMPARE(handled.at(20).display, QStringLiteral("Hold Ctrl"));
        QCOMPARE(handled.at(5).display, QStringLiteral("Esc Esc"));
        QCOMPARE(handled.at(24).display, QStringLiteral("Ctrl+F"));
        // Unlike the id of a ShortcutEntry, this one has the word "Composer" in front of the
        // display and the title.
        QCOMPARE(handled.at(5).id(), QStringLiteral("Composer Esc Esc Interrupt the session (while working)"));
    }

    void groupRawValues()
    {
        // Each group must survive the way to its text and back. That fails if two groups share a
        // text or if one is unknown to groupFromRaw().
        for (ShortcutGroup g : ShortcutCatalog::groups())
            QCOMPARE(ShortcutCatalog::groupFromRaw(ShortcutCatalog::groupRaw(g)), std::optional(g));
        // The match is exact: the text of the group is "Vim keys", and with a small "v" there is
        // no result.
        QCOMPARE(ShortcutCatalog::groupFromRaw(QStringLiteral("vim keys")), std::optional<ShortcutGroup>());
    }

    void filters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qsizetype>>("expected");
        // A query of nothing but spaces counts as empty and keeps all nine sections whole.
        QTest::newRow("spaces only") << QStringLiteral("   ") << QList<qsizetype> { 8, 8, 22, 17, 16, 7, 6, 17, 14 };
        QTest::newRow("a section title keeps all of it") << QStringLiteral("vim") << QList<qsizetype> { 6 };
        // Sections without a match are dropped, not kept with no entries, so the result is an
        // empty list and not a row of zeros.
        QTest::newRow("nothing") << QStringLiteral("zzzqx") << QList<qsizetype> {};
        // Case and accents are both set aside: the query finds the one entry that matches "tidy".
        QTest::newRow("diacritic and case") << QStringLiteral("TÍDY") << QList<qsizetype> { 1 };
    }
    void filters()
    {
        QFETCH(QString, query);
        QFETCH(QList<qsizetype>, expected);
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
        prefs.setValue(QStringLiteral("vimKeys"), true);
        QCOMPARE(counts(ShortcutCatalog::filtered(ShortcutCatalog::sections(prefs), query)), expected);
    }

    void filterMatchesTitlesAndKeys()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
        const QList<ShortcutSection> all = ShortcutCatalog::sections(prefs);
        for (const ShortcutSection &s : ShortcutCatalog::filtered(all, QStringLiteral("SESSION"))) {
            // These three are left out of the check because their entries may be there without
            // having the word in their own titles.
            if (s.group == ShortcutGroup::sessions || s.group == ShortcutGroup::newSession
                || s.group == ShortcutGroup::sidebar)
                continue; // a matching section title keeps everything
            for (const ShortcutEntry &e : s.entries)
                QVERIFY2(e.title.contains(QStringLiteral("session"), Qt::CaseInsensitive), qPrintable(e.title));
        }
        // A key text alone: every line with F2.
        const QList<ShortcutSection> f2 = ShortcutCatalog::filtered(all, QStringLiteral("f2"));
        // The query has a small "f" and the title of the entry found does not contain "f2", so the
        // match comes from its key text, without regard to case.
        QCOMPARE(counts(f2), QList<qsizetype> { 1 });
        QCOMPARE(f2.first().entries.first().title, QStringLiteral("Rename the selected session"));
    }

    void columns_data()
    {
        QTest::addColumn<QList<int>>("weights");
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<QList<qsizetype>>("columnSizes");
        // Splitting after the first section gives 3 and 5, after the second 5 and 3. The taller
        // column is 5 either way, and the tie goes to the later split: two sections, then one.
        QTest::newRow("3, 2, 3 ties to the later split") << QList<int> { 3, 2, 3 } << 2 << QList<qsizetype> { 2, 1 };
        QTest::newRow("two sections") << QList<int> { 9, 2 } << 2 << QList<qsizetype> { 1, 1 };
        QTest::newRow("one column allowed") << QList<int> { 3, 2, 3 } << 1 << QList<qsizetype> { 3 };
        QTest::newRow("one section") << QList<int> { 5 } << 2 << QList<qsizetype> { 1 };
        // The weight is 8, so two columns of 4 are even. A limit of 5 does not lead to more than
        // two columns.
        QTest::newRow("more allowed is still two") << QList<int> { 2, 2, 2, 2 } << 5 << QList<qsizetype> { 2, 2 };
        // Without sections there are no columns at all, not one empty column.
        QTest::newRow("none") << QList<int> {} << 2 << QList<qsizetype> {};
    }
    void columns()
    {
        QFETCH(QList<int>, weights);
        QFETCH(int, maxColumns);
        QFETCH(QList<qsizetype>, columnSizes);
        QList<qsizetype> sizes;
        // Counts the sections in each column, not their entries; the weights only influence where
        // the split falls.
        for (const QList<ShortcutSection> &column : ShortcutCatalog::columns(weighted(weights), maxColumns))
            sizes << column.size();
        QCOMPARE(sizes, columnSizes);
    }

    void buttonHelp_data()
    {
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("expected");
        // A button without a shortcut gets the bare text, with no empty brackets after it.
        QTest::newRow("no hint") << ButtonHelpText::help(ButtonHelp::sidebarToggle)
                                 << QStringLiteral("Show or hide the sidebar");
        QTest::newRow("stop") << ButtonHelpText::help(ButtonHelp::stop) << QStringLiteral("Stop (Ctrl+.)");
        // The keys are taken from the catalog here, so this row follows a change of shortcut,
        // while the rows with keys written out would have to be edited. The hint also has words of
        // its own after the keys.
        QTest::newRow("tool calls") << ButtonHelpText::help(ButtonHelp::toolCallHeader)
                                    << QStringLiteral("Open or close this tool call (")
                + ShortcutCatalog::sequence(AppShortcut::toggleToolCalls).toString(QKeySequence::NativeText)
                + QStringLiteral(" for all)");
        // The flag adds the Ctrl+C hint. It is off for an ordinary copy button and on for a copy
        // box.
        QTest::newRow("copy") << ButtonHelpText::copy(QStringLiteral("Copy"), false) << QStringLiteral("Copy");
        QTest::newRow("copy box") << ButtonHelpText::copy(QStringLiteral("Copy"), true)
                                  << QStringLiteral("Copy (Ctrl+C)");
        QTest::newRow("permission mode") << ButtonHelpText::permissionMode(QStringLiteral("Plan"))
                                         << QStringLiteral("Permission mode: Plan (Shift+Tab)");
        // The flag tells whether the archived sessions are showing now, so true gives "Hide" and
        // false gives "Show".
        QTest::newRow("archived, open") << ButtonHelpText::archivedSessionsIn(QStringLiteral("app"), true)
                                        << QStringLiteral("Hide archived sessions in app (Ctrl+Shift+E)");
        QTest::newRow("archived, closed") << ButtonHelpText::archivedSessionsIn(QStringLiteral("app"), false)
                                          << QStringLiteral("Show archived sessions in app (Ctrl+Shift+E)");
        QTest::newRow("new session") << ButtonHelpText::help(ButtonHelp::newSession)
                                     << QStringLiteral("New Session (Ctrl+N)");
    }
    void buttonHelp()
    {
        QFETCH(QString, help);
        QFETCH(QString, expected);
        QCOMPARE(help, expected);
    }

    // The hints keep their own keys and take only the modifiers of their shortcut:
    // the title menu's "r" and "c", the tool header's "o".
    void hintsLookUpOnlyModifiers()
    {
        const ShortcutModifiers rename = ShortcutCatalog::info(AppShortcut::renameSession).modifiers;
        const ShortcutModifiers ref = ShortcutCatalog::info(AppShortcut::copySessionRef).modifiers;
        QCOMPARE(ButtonHelpText::shortcut(ButtonHelp::sessionTitleMenu),
            std::optional(ShortcutCatalog::display(Qt::Key_R, rename) + QStringLiteral(" rename, ")
                + ShortcutCatalog::display(Qt::Key_C, ref) + QStringLiteral(" copy ref")));
        int hinted = 0;
        // Visits the enum by number, from 0 up to pastSessionOutsideApp. This needs values without
        // gaps, and a value added after that one is not counted until the bound is moved.
        for (int i = 0; i <= int(ButtonHelp::pastSessionOutsideApp); ++i) {
            if (ButtonHelpText::shortcut(ButtonHelp(i)))
                ++hinted;
        }
        // Buttons without a shortcut return an empty optional and are not counted.
        QCOMPARE(hinted, 24);
    }

    void hoverHelpSkipsUnchangedAndClears()
    {
        QPushButton button;
        hoverHelp(&button, ButtonHelp::stop);
        QCOMPARE(button.toolTip(), QStringLiteral("Stop (Ctrl+.)"));
        QCOMPARE(button.property("hoverHelpId").toString(), QStringLiteral("stop"));
        // The same text and id as the call above has set, this time passed as strings. Repeating
        // them must leave the tooltip as it is.
        hoverHelp(&button, ButtonHelpText::help(ButtonHelp::stop), QStringLiteral("stop"));
        QCOMPARE(button.toolTip(), QStringLiteral("Stop (Ctrl+.)"));
        hoverHelp(&button, QString());
        QVERIFY(button.toolTip().isEmpty());
        QPushButton other;
        other.setToolTip(QStringLiteral("own"));
        // An empty text clears a tooltip that hoverHelp() has set, as on the first button. This
        // button never had one from it, so its own tooltip has to stay.
        hoverHelp(&other, QString());
        QCOMPARE(other.toolTip(), QStringLiteral("own"));
    }
};

HALVERY_TEST(ShortcutCatalogTest);
#include "tst_shortcutcatalog.moc"
