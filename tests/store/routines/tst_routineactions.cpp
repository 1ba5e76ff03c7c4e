// What a routine offers and where its actions aim: the menu's entries, the
// folder of its main file, the editing session's folder and prompt, the
// open-in menu's value, file symbols and file sizes.

#include "store/routines/RoutineActions.h"
#include "store/routines/RoutineFileSymbol.h"
#include "store/routines/RoutineMenuEntry.h"
#include "store/routines/RoutineOpenMenu.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;

namespace {

using RoutineKind = RoutineMenuEntry::Kind;

// The folder is fixed at /home/u/app, while tests pass paths that lie elsewhere. That way an
// expected value shows whether the code took the folder field or worked it out from the path.
RoutineInfo routine(const QString &path, std::optional<QString> error = std::nullopt)
{
    RoutineInfo r;
    r.id = QStringLiteral("r1");
    r.name = QStringLiteral("Nightly");
    r.folder = QStringLiteral("/home/u/app");
    r.path = path;
    r.error = std::move(error);
    return r;
}

// Leaving out `text` stands for a file whose content is not available, which is different from an
// empty text.
RoutineFile actionsFile(const QString &name, std::optional<QString> text = std::nullopt)
{
    RoutineFile f;
    f.name = name;
    f.text = std::move(text);
    return f;
}

} // namespace

// The paths and names are made up and need not exist: the expected results follow from the text of
// the values handed in.
class RoutineActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries()
    {
        // The argument names what is left out, so an empty list gives the full menu in its fixed
        // order, and a name the menu does not know changes nothing.
        const QList<RoutineMenuEntry> all = RoutineMenuEntry::visibleEntries({});
        const QList<RoutineMenuEntry> expected { { RoutineKind::runNow }, { RoutineKind::edit },
            { RoutineKind::divider }, { RoutineKind::open, FolderEditor::finder },
            { RoutineKind::open, FolderEditor::terminal }, { RoutineKind::open, FolderEditor::zed },
            { RoutineKind::open, FolderEditor::vscode } };
        QCOMPARE(all, expected);
        // Without folder openers the divider goes with them.
        const QList<RoutineMenuEntry> two = RoutineMenuEntry::visibleEntries({ QStringLiteral("openFolder") });
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // without them the commas in the list would split it into several macro arguments.
        QCOMPARE(two, (QList<RoutineMenuEntry> { { RoutineKind::runNow }, { RoutineKind::edit } }));
        QCOMPARE(RoutineMenuEntry::visibleEntries({ QStringLiteral("other") }), expected);
    }

    // The last component is dropped, and a trailing slash does not count as one: "/home/u/app/"
    // gives "/home/u". The root stays "/", a bare name gives an empty text, and "~" is kept
    // unexpanded.
    void folderOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("file") << "/home/u/app/.routines/nightly/routine.md"
                              << "/home/u/app/.routines/nightly";
        QTest::newRow("at the root") << "/routine.md"
                                     << "/";
        QTest::newRow("no slash") << "routine.md"
                                  << "";
        QTest::newRow("trailing slash") << "/home/u/app/"
                                        << "/home/u";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("tilde") << "~/r/routine.md"
                               << "~/r";
    }
    void folderOfPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(RoutinePaths::folderOf(path), folder);
    }

    void editStart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<QString>("cwd"); // empty: refused
        // The session starts in the routine's folder field, not in the folder of its main file. A
        // routine with an error starts in the scratch folder instead.
        QTest::newRow("its folder, not its path's") << "/home/u/elsewhere/routine.md" << false << "/home/u/app";
        QTest::newRow("error: scratch") << "/home/u/elsewhere/routine.md" << true << "~/code/.qv-scratch";
        // The path ends up inside the prompt, where a line feed would begin a second line. A path
        // with a control character therefore gives no start at all, while spaces and accented
        // letters pass unchanged.
        QTest::newRow("line feed refused") << "/home/u/r.md\nrm -rf ~" << false << "";
        QTest::newRow("carriage return refused") << "/home/u/r.md\r" << false << "";
        // The hex escape ends at "[", which is not a hex digit, so the path holds the escape
        // character followed by "[2Jr.md".
        QTest::newRow("escape refused") << "/home/u/\x1b[2Jr.md" << false << "";
        QTest::newRow("unicode kept") << "/home/u/ré sumé.md" << false << "/home/u/app";
    }
    void editStart()
    {
        QFETCH(QString, path);
        QFETCH(bool, hasError);
        QFETCH(QString, cwd);
        const auto start = RoutineActions::editStart(
            routine(path, hasError ? std::optional<QString>(QStringLiteral("bad schedule")) : std::nullopt));
        if (cwd.isEmpty()) {
            QVERIFY(!start);
            return;
        }
        QVERIFY(start);
        QCOMPARE(start->cwd, cwd);
        // The path is appended exactly as it is, without quotes, even when it contains a space.
        QCOMPARE(start->prompt, QStringLiteral("/plinthkit:routine edit ") + path);
    }

    // A text column cannot hold "no value", so "-" stands for no selection. The empty name is kept
    // free as a case of its own: a selected file that has no name.
    void openMenu_data()
    {
        QTest::addColumn<QString>("name"); // "-": no file selected
        QTest::addColumn<QString>("filePath"); // empty: no file items
        QTest::newRow("no file") << "-"
                                 << "";
        QTest::newRow("file") << "gate.sh"
                              << "/home/u/r/gate.sh";
        // A name has to be a single plain component to be joined to the folder. A slash, ".", ".."
        // or an empty name would point outside it or at a folder, so these give no file path.
        // ".env" merely begins with a dot and is accepted.
        QTest::newRow("slash") << "../x"
                               << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("hidden file") << ".env"
                                     << "/home/u/r/.env";
    }
    void openMenu()
    {
        QFETCH(QString, name);
        QFETCH(QString, filePath);
        const std::optional<RoutineFile> selected
            = name == u"-" ? std::nullopt : std::optional<RoutineFile>(actionsFile(name, QStringLiteral("echo hi")));
        const RoutineOpenMenu menu
            = RoutineOpenMenu::make(routine(QStringLiteral("/home/u/r/routine.md")), selected, false, {});
        // Here the folder does come from the main file's path; the routine's folder field says
        // /home/u/app.
        QCOMPARE(menu.folder, QStringLiteral("/home/u/r"));
        QCOMPARE(menu.filePath.value_or(QString()), filePath);
        // The selected file has a text in every row, so a refused name must take the text away
        // together with the path.
        QCOMPARE(menu.fileText.has_value(), !filePath.isEmpty());
        QVERIFY(menu.offersOpeners);
        // The key uses the name as given, refused ones such as "../x" included. With nothing
        // selected it ends at the colon after the routine's id.
        QCOMPARE(RoutineOpenMenu::key(QStringLiteral("r1"), selected),
            QStringLiteral("routineOpen:r1:") + (selected ? name : QString()));
    }

    void openMenuFlagsAndSelection()
    {
        const RoutineOpenMenu menu = RoutineOpenMenu::make(routine(QStringLiteral("/p/routine.md")),
            actionsFile(QStringLiteral("notes.txt")), true, { QStringLiteral("openFolder") });
        QVERIFY(menu.isReadOnly);
        QVERIFY(!menu.offersOpeners);
        QVERIFY(!menu.fileText); // a file without text copies nothing

        RoutineSheetModel model;
        model.files = { actionsFile(QStringLiteral("a.md")), actionsFile(QStringLiteral("b.sh")) };
        // A selection that names no file gives nothing. The same goes for the name of a file no
        // longer in the list and for a selected run, so the result must be tested before use.
        QVERIFY(!RoutineOpenMenu::selectedFile(model));
        model.selection = RoutineSheetSelection::file(QStringLiteral("b.sh"));
        QCOMPARE(RoutineOpenMenu::selectedFile(model)->name, QStringLiteral("b.sh"));
        model.selection = RoutineSheetSelection::file(QStringLiteral("gone.sh"));
        QVERIFY(!RoutineOpenMenu::selectedFile(model));
        model.selection = RoutineSheetSelection::run(5);
        QVERIFY(!RoutineOpenMenu::selectedFile(model));
    }

    // What follows the last dot decides, in either case of letters: "a.md.sh" is a shell script,
    // not a Markdown file. Names without a known extension get the plain document symbol.
    void fileSymbols_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("sh") << "gate.sh"
                            << "terminal";
        QTest::newRow("upper case") << "RUN.SH"
                                    << "terminal";
        QTest::newRow("bash") << "x.bash"
                              << "terminal";
        QTest::newRow("zsh") << "x.zsh"
                             << "terminal";
        QTest::newRow("md") << "Notes.MD"
                            << "doc.richtext";
        QTest::newRow("yml") << "config.yml"
                             << "curlybraces";
        QTest::newRow("yaml") << "c.yaml"
                              << "curlybraces";
        QTest::newRow("json") << "c.json"
                              << "curlybraces";
        QTest::newRow("no extension") << "Makefile"
                                      << "doc.text";
        QTest::newRow("hidden file") << ".env"
                                     << "doc.text";
        QTest::newRow("other") << "a.txt"
                               << "doc.text";
        QTest::newRow("last dot") << "a.md.sh"
                                  << "terminal";
    }
    void fileSymbols()
    {
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        QCOMPARE(routineFileSymbol(name), symbol);
    }

    // Units step by 1000, not 1024. Rounding comes before the choice of unit: 999'999 bytes are
    // 999.999 KB, which rounds to 1000 KB and so shows as 1 MB. KB are whole numbers, so 1'500
    // gives 2 KB and 12'345 gives 12 KB. Larger units keep decimals but drop trailing zeros: 1.5
    // MB, 2 MB, 2.25 GB. Zero and negative sizes share one text.
    void fileSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "Zero KB";
        QTest::newRow("below zero") << qint64(-3) << "Zero KB";
        QTest::newRow("one") << qint64(1) << "1 byte";
        QTest::newRow("999") << qint64(999) << "999 bytes";
        QTest::newRow("1000") << qint64(1000) << "1 KB";
        QTest::newRow("12 KB") << qint64(12'345) << "12 KB";
        QTest::newRow("rounds up") << qint64(1'500) << "2 KB";
        QTest::newRow("next unit") << qint64(999'999) << "1 MB";
        QTest::newRow("1.5 MB") << qint64(1'500'000) << "1.5 MB";
        QTest::newRow("whole MB") << qint64(2'000'000) << "2 MB";
        QTest::newRow("GB") << qint64(2'250'000'000) << "2.25 GB";
    }
    void fileSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(fileSizeText(bytes), text);
    }
};

HALVERY_TEST(RoutineActionsTest);
#include "tst_routineactions.moc"
