// The routine screen's list and detail on their own, offscreen: the
// sections' loading, failure and empty rows, the running row, fold lines,
// keys and Escape; the detail's choice of content, status texts, sentence
// colours, the session line, the gate and its cut marker, and expanded
// output kept from run to run.

#include "RoutineFixture.h"
#include "store/routines/RoutineRunTime.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/RetryErrorRow.h"
#include "ui/routines/RoutineLight.h"
#include "ui/routines/RoutineScreenDetail.h"
#include "ui/routines/RoutineScreenList.h"
#include "ui/tools/bash/BashElementHost.h"
#include "ui/tools/bash/BashOutputBlock.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

using namespace halvery;
using namespace halvery::test;

namespace {

using Kind = RoutineScreenList::Item::Kind;
using R = RoutineRunResult;
// Handed to each `setContent` and `statusLine` call as the current time, so expected texts don't
// depend on when the test runs. Run times are offsets from it in milliseconds: 10 * 60'000 is ten
// minutes earlier, 11:50.
const double kPanesNow = berlin(2025, 6, 10, 12, 0);

// Leaves `text` and `note` unset, so a file made here has nothing to show until a test adds one of
// them.
RoutineFile file(const QString &name, qint64 size = 120, bool gate = false)
{
    RoutineFile f;
    f.name = name;
    f.size = size;
    f.isGate = gate;
    return f;
}

// Newest first, at 11:50, 10:50, 9:50 and 8:50. The two skipped runs in the middle are neighbours
// and fold into one group, known by the time of its newest run, kPanesNow - 70 * 60'000. Four runs
// thus take three lines in the list: row, fold, row.
QList<RoutineRun> sampleRuns()
{
    return { sampleRun(kPanesNow - 10 * 60'000, R::ran, RoutineRunTrigger::manual, QStringLiteral("s1")),
        sampleRun(kPanesNow - 70 * 60'000, R::skipped), sampleRun(kPanesNow - 130 * 60'000, R::skipped),
        sampleRun(kPanesNow - 190 * 60'000, R::error, RoutineRunTrigger::catchUp) };
}

// Flattens the list's items into one line that a data row can state as text. Rows and folds are
// reduced to their kind, while headers, captions and failures keep their words. Captions go in
// unquoted, so "Files No files" is a header followed by a caption.
QString kinds(const RoutineScreenList &list)
{
    QStringList out;
    for (const auto &item : list.items()) {
        switch (item.kind) {
        case Kind::header:
            // A header with a count reads "Runs(4)"; one without a count is its bare title.
            out.append(item.text + (item.count ? u'(' + QString::number(*item.count) + u')' : QString()));
            break;
        case Kind::loading:
            out.append(QStringLiteral("loading"));
            break;
        case Kind::failure:
            out.append(QStringLiteral("failure:") + item.text);
            break;
        case Kind::caption:
            out.append(item.text);
            break;
        case Kind::row:
            out.append(QStringLiteral("row"));
            break;
        case Kind::fold:
            out.append(QStringLiteral("fold"));
            break;
        }
    }
    return out.join(u' ');
}

} // namespace

// QtTest runs a `_data` slot first and then its test once per row. Tests that need a store build
// their own `RoutineServer`, so no store state passes from one test or row to the next.
class RoutinePanesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sections_data()
    {
        // The same codes serve both columns. They choose the load state handed to the list, apart
        // from what the model holds, because the list has to combine the two.
        QTest::addColumn<int>("files"); // 0 absent, 1 loading, 2 loaded, 3 failed
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("modelHasRuns");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("expected");
        // A load that was never started reads as loading, not as empty.
        QTest::newRow("nothing started") << 0 << 0 << false << false << "Files loading Runs loading";
        QTest::newRow("loaded, empty") << 2 << 2 << false << false << "Files No files Runs No runs yet";
        // The failure takes the place of the run rows, yet the header still counts the four runs
        // the model holds.
        QTest::newRow("failed runs over listed runs")
            << 2 << 3 << true << false << "Files row row Runs(4) failure:Gate is busy";
        QTest::newRow("failed files") << 3 << 2 << false << false << "Files failure:No folder Runs No runs yet";
        // The running row stands in for "No runs yet", but it isn't counted: the header stays
        // without a number.
        QTest::newRow("running without runs") << 2 << 2 << false << true << "Files row row Runs row";
        QTest::newRow("runs with a group") << 2 << 2 << true << false << "Files row row Runs(4) row fold row";
        // Loading shows its own line when there is nothing to list. With rows already in the model
        // the reload is silent, so the list doesn't flicker to empty.
        QTest::newRow("reloading keeps rows") << 1 << 1 << true << false << "Files row row Runs(4) row fold row";
    }
    void sections()
    {
        QFETCH(int, files);
        QFETCH(int, runs);
        QFETCH(bool, modelHasRuns);
        QFETCH(bool, running);
        QFETCH(QString, expected);
        RoutineServer s;
        RoutineScreenList list(*s.f->store, s.shell);
        RoutineSheetModel model;
        // Files are put in the model for every state but absent, and the two steps below take them
        // out again where the row needs an empty model.
        if (files == 2 || files == 1 || files == 3)
            model.files = { file(QStringLiteral("routine.md")), file(QStringLiteral("gate.sh"), 40, true) };
        // The "loaded, empty" row shares its load code with rows that list files, so the expected
        // text tells them apart.
        if (files == 2 && expected.contains(QStringLiteral("No files")))
            model.files.clear();
        if (files == 3)
            model.files.clear();
        if (modelHasRuns)
            model.setRuns(sampleRuns());
        model.isRunning = running;
        // Code 0 falls through to `nullopt`, which means that no load was started. The loaded
        // state carries an empty list even where rows are expected, which shows that the rows come
        // from the model and the load only gives the state.
        auto filesLoad = [](int k) -> std::optional<RoutineFilesLoad> {
            switch (k) {
            case 1:
                return RoutineFilesLoad::loadingState();
            case 2:
                return RoutineFilesLoad::loadedState({});
            case 3:
                return RoutineFilesLoad::failedState(QStringLiteral("No folder"));
            }
            return std::nullopt;
        };
        auto runsLoad = [](int k) -> std::optional<RoutineRunsLoad> {
            switch (k) {
            case 1:
                return RoutineRunsLoad::loadingState();
            case 2:
                return RoutineRunsLoad::loadedState({});
            case 3:
                return RoutineRunsLoad::failedState(QStringLiteral("Gate is busy"));
            }
            return std::nullopt;
        };
        list.resize(360, 400);
        list.setContent(model, filesLoad(files), runsLoad(runs), kPanesNow, kRoutineZone);
        QCOMPARE(kinds(list), expected);
        // The list is never shown here, so `isVisible()` would be false in any case. `isVisibleTo`
        // asks whether the row would show if the list did.
        QCOMPARE(list.filesFailure()->isVisibleTo(&list), files == 3);
        QCOMPARE(list.runsFailure()->isVisibleTo(&list), runs == 3);
    }

    // The list wears the kit's quiet scroll bar, as the detail does.
    void listScrollsQuietly()
    {
        RoutineServer s;
        RoutineScreenList list(*s.f->store, s.shell);
        QVERIFY(QuietScrollBar::isQuiet(&list));
    }

    // The callbacks only record what the list reports, so one click or key can be checked for
    // everything it sends out.
    void clicksKeysAndEscape()
    {
        RoutineServer s;
        RoutineScreenList list(*s.f->store, s.shell);
        RoutineSheetModel model;
        model.setRuns(sampleRuns());
        QList<RoutineSheetSelection> selected;
        QList<double> toggled;
        QList<RoutineSheetKey> keys;
        list.onSelect = [&](const RoutineSheetSelection &sel) { selected.append(sel); };
        list.onToggleGroup = [&](double at) { toggled.append(at); };
        // The result tells the list whether the key was used. Refusing `left` alone gives the test
        // one key of each sort.
        list.onKey = [&](RoutineSheetKey key) {
            keys.append(key);
            return key != RoutineSheetKey::left;
        };
        list.resize(360, 400);
        list.setContent(model, RoutineFilesLoad::loadedState({}), RoutineRunsLoad::loadedState(sampleRuns()), kPanesNow,
            kRoutineZone);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.hasFocus()); // takes the focus as it shows

        // A fold line selects its group, then flips it.
        qsizetype fold = -1;
        // Headers and captions are items too, so the index is searched for. Here the items are
        // Files, No files, Runs, row, fold, row, which puts the fold at 4.
        for (qsizetype i = 0; i < list.items().size(); ++i)
            if (list.items()[i].kind == Kind::fold)
                fold = i;
        QVERIFY(fold >= 0);
        // The click goes to the viewport, which is the widget that gets mouse events in a
        // scrolling view and whose coordinates `itemRect` is used in.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.itemRect(fold).center().toPoint());
        // One click has to cause both calls, and both name the group by its newest run, at 10:50,
        // not by a row index.
        QCOMPARE(selected, (QList<RoutineSheetSelection> { RoutineSheetSelection::group(kPanesNow - 70 * 60'000) }));
        QCOMPARE(toggled, (QList<double> { kPanesNow - 70 * 60'000 }));

        // Arrow keys and Return go to the screen; what it leaves passes on.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // The event is built and sent by hand because its accepted flag is read afterwards, which
        // `QTest::keyClick` doesn't offer.
        QApplication::sendEvent(&list, &down);
        QVERIFY(down.isAccepted());
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(&list, &left);
        QVERIFY(!left.isAccepted());
        QTest::keyClick(&list, Qt::Key_Return);
        // `left` is in the list although it was refused: the callback recorded it before it
        // returned false.
        QCOMPARE(keys,
            (QList<RoutineSheetKey> { RoutineSheetKey::down, RoutineSheetKey::left, RoutineSheetKey::returnKey }));
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&list, &other);
        QVERIFY(!other.isAccepted());

        // Escape hands the focus to the session list, with focus rings.
        const qint64 before = s.shell.sessionListFocusRequest();
        // The request is a counter, so comparing it with the value from before shows that Escape
        // asked exactly once.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&list, &escape);
        QVERIFY(escape.isAccepted());
        QCOMPARE(s.shell.sessionListFocusRequest(), before + 1);
        QVERIFY(s.shell.focusRingsFromKeyboard());
    }

    // A screen reader reads every row in view: the section titles as
    // headings, a file by its name (a server's hidden characters as marks),
    // whether it is the gate and its size, a run by its light, time and
    // trigger, a fold line by its label, folded or not; the selected row is
    // current, and a row's press does what a click does.
    void rowsAreRead()
    {
        RoutineServer s;
        RoutineScreenList list(*s.f->store, s.shell);
        RoutineSheetModel model;
        // U+202E turns the direction of the text after it, so shown raw it could disguise a file's
        // ending. It is in the name to check that the reader gets a visible mark instead.
        model.files = { file(QStringLiteral("notes\u202Etxt.md"), 1200), file(QStringLiteral("gate.sh"), 80, true) };
        model.setRuns(sampleRuns());
        model.selection = RoutineSheetSelection::file(QStringLiteral("gate.sh"));
        QList<RoutineSheetSelection> selected;
        QList<double> toggled;
        list.onSelect = [&](const RoutineSheetSelection &sel) { selected.append(sel); };
        list.onToggleGroup = [&](double at) { toggled.append(at); };
        // Taller than in the other tests, to give two files, three run lines and the headings room
        // in view.
        list.resize(360, 600);
        list.setContent(model, RoutineFilesLoad::loadedState(model.files), RoutineRunsLoad::loadedState(sampleRuns()),
            kPanesNow, kRoutineZone);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(read);
        // `rows` finds a row by its spoken name, and `names` keeps the order for the failure
        // messages.
        QHash<QString, QAccessibleInterface *> rows;
        QStringList names;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface *row = read->child(i);
            names << row->text(QAccessible::Name);
            rows.insert(names.last(), row);
        }
        // Sizes are spoken rounded: 1200 bytes is "1 KB", while 80 stays in bytes.
        const QString notes = QStringLiteral("notes\u27E8U+202E\u27E9txt.md, 1 KB");
        const QString gate = QStringLiteral("gate.sh, Gate, 80 bytes");
        // The time comes from the same `rowText` helper, so this test doesn't fix its wording. The
        // check below compares the start of the name and lets more text follow the trigger.
        const QString ran = QStringLiteral("Ran, ")
            + RoutineRunTime::rowText(kPanesNow - 10 * 60'000, kPanesNow, kRoutineZone) + QStringLiteral(", manual");
        for (const QString &name : { QStringLiteral("Files"), notes, gate, QStringLiteral("Runs, 4") })
            QVERIFY2(rows.contains(name), qPrintable(names.join(QStringLiteral(" | "))));
        QVERIFY2(std::any_of(names.cbegin(), names.cend(), [&](const QString &n) { return n.startsWith(ran); }),
            qPrintable(names.join(QStringLiteral(" | "))));
        QCOMPARE(rows.value(QStringLiteral("Files"))->role(), QAccessible::Heading);
        QCOMPARE(rows.value(notes)->role(), QAccessible::ListItem);
        QVERIFY(rows.value(gate)->state().selected);
        QVERIFY(!rows.value(notes)->state().selected);
        QAccessibleInterface *fold = nullptr;
        // The sample runs make a single group, so the one expandable row is the fold line. It
        // starts collapsed, as the model has no group opened.
        for (QAccessibleInterface *row : std::as_const(rows)) {
            if (row->state().expandable)
                fold = row;
        }
        QVERIFY(fold && fold->state().collapsed);
        // A heading can't be pressed. Having no action interface and having one that lists no
        // actions are both accepted.
        QVERIFY(!rows.value(QStringLiteral("Files"))->actionInterface()
            || rows.value(QStringLiteral("Files"))->actionInterface()->actionNames().isEmpty());

        // The press must report the name as the server sent it, with U+202E and without the marks,
        // because the selection is matched against the model's file names.
        rows.value(notes)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(selected,
            QList<RoutineSheetSelection> { RoutineSheetSelection::file(QStringLiteral("notes\u202Etxt.md")) });
        fold->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(toggled, (QList<double> { kPanesNow - 70 * 60'000 }));
    }

    void columnsAndLights()
    {
        // A scheduled run is the ordinary case and leaves the column empty; other triggers are
        // named, an unknown one included.
        QCOMPARE(RoutineLight::triggerColumnText(RoutineRunTrigger::schedule), QString());
        QCOMPARE(RoutineLight::triggerColumnText(RoutineRunTrigger::catchUp), QStringLiteral("catch-up"));
        QCOMPARE(RoutineLight::triggerColumnText(RoutineRunTrigger::unknown), QStringLiteral("unknown trigger"));
        QVERIFY(RoutineScreenList::triggerColumnWidth() > 0);
        QVERIFY(RoutineScreenList::sessionColumnWidth() > 0);
        QCOMPARE(RoutineLight::of(R::ran), (RoutineLight { PaletteColor::green, QStringLiteral("Ran") }));
        QCOMPARE(RoutineLight::of(R::busy), (RoutineLight { PaletteColor::idle, QStringLiteral("Busy") }));
        QCOMPARE(RoutineLight::of(R::error), (RoutineLight { PaletteColor::red, QStringLiteral("Error") }));
        // Only the label is compared, so the colour of an unknown result is left open here.
        QCOMPARE(RoutineLight::of(R::unknown).label, QStringLiteral("Not run yet"));
    }

    // ------------------------------------------------------------ detail

    void detailChoice_data()
    {
        // 0 also leaves the model empty, so that row has neither loads nor anything to show.
        QTest::addColumn<int>("loads"); // 0 both absent, 1 both loaded
        QTest::addColumn<QString>("selection"); // "", "group", "running", "gone", "file"
        QTest::addColumn<int>("shows");
        using D = RoutineScreenDetail::Shows;
        // This row and the next both have no selection. The loads alone decide between "still
        // loading" and "nothing selected".
        QTest::newRow("loading") << 0 << "" << int(D::loading);
        QTest::newRow("nothing selected") << 1 << "" << int(D::nothing);
        QTest::newRow("group shows its newest run") << 1 << "group" << int(D::run);
        QTest::newRow("running") << 1 << "running" << int(D::running);
        // Selects time 5, which none of the sample runs has. The detail must fall back to nothing
        // instead of showing another run.
        QTest::newRow("a run that went") << 1 << "gone" << int(D::nothing);
        QTest::newRow("file") << 1 << "file" << int(D::file);
    }
    void detailChoice()
    {
        QFETCH(int, loads);
        QFETCH(QString, selection);
        QFETCH(int, shows);
        RoutineServer s;
        RoutineScreenDetail detail(*s.f->store);
        RoutineSheetModel model;
        if (loads == 1) {
            model.setRuns(sampleRuns());
            model.files = { file(QStringLiteral("notes.md")) };
            model.files[0].text = QStringLiteral("# Notes");
        }
        // Cleared after the runs are set, so an empty `selection` column means no selection
        // whatever the model held by then.
        model.selection.reset();
        if (selection == u"group")
            model.selection = RoutineSheetSelection::group(kPanesNow - 70 * 60'000);
        else if (selection == u"running")
            model.selection = RoutineSheetSelection::running();
        else if (selection == u"gone")
            model.selection = RoutineSheetSelection::run(5);
        else if (selection == u"file")
            model.selection = RoutineSheetSelection::file(QStringLiteral("notes.md"));
        std::optional<RoutineFilesLoad> fl;
        std::optional<RoutineRunsLoad> rl;
        if (loads == 1) {
            // The loads repeat the model's own lists, so state and content agree as they would
            // after a real load.
            fl = RoutineFilesLoad::loadedState(model.files);
            rl = RoutineRunsLoad::loadedState(model.runs);
        }
        detail.setContent(sampleRoutine(), model, fl, rl, kPanesNow, kRoutineZone);
        QCOMPARE(int(detail.shows()), shows);
        if (shows == int(RoutineScreenDetail::Shows::nothing))
            QVERIFY(detail.findChild<QWidget *>(QStringLiteral("routineSheet.nothingSelected")));
        // Both runs of the group are skipped and scheduled, so the status line opens with those
        // words. The time after them isn't compared.
        if (selection == u"group")
            QVERIFY(detail.findChild<QLabel *>(QStringLiteral("routineSheet.statusLine"))
                        ->text()
                        .startsWith(QStringLiteral("Skipped \u00B7 scheduled \u00B7 ")));
    }

    // The line joins result, trigger and time. Two minutes before noon gives "11:58 (2 min. ago)",
    // and the zone has to be passed in for the clock part.
    void statusLines()
    {
        const RoutineRun ran = sampleRun(kPanesNow - 2 * 60'000, R::ran);
        QCOMPARE(RoutineScreenDetail::statusLine(ran, kPanesNow, kRoutineZone),
            QStringLiteral("Ran \u00B7 scheduled \u00B7 11:58 (2 min. ago)"));
        const RoutineRun unknown = sampleRun(kPanesNow - 2 * 60'000, R::unknown, RoutineRunTrigger::manual);
        QVERIFY(RoutineScreenDetail::statusLine(unknown, kPanesNow, kRoutineZone)
                    .startsWith(QStringLiteral("Not run yet \u00B7 manual \u00B7 ")));
    }

    // The session column has three sorts of value: a listed id, an id the store doesn't know, and
    // none. "-" becomes `nullopt` while "" stays an empty id, and both must end without a session
    // line.
    void runDetail_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("session"); // "-" none
        QTest::addColumn<bool>("errorColour");
        QTest::addColumn<QString>("sessionLine"); // "button", "gone", "none"
        QTest::newRow("ran, listed session") << int(R::ran) << "s1" << false << "button";
        QTest::newRow("error, gone session") << int(R::error) << "s9" << true << "gone";
        // An unknown result takes the error colour just as an error does, while a skipped run does
        // not.
        QTest::newRow("unknown, no session") << int(R::unknown) << "-" << true << "none";
        QTest::newRow("skipped, empty session id") << int(R::skipped) << "" << false << "none";
    }
    void runDetail()
    {
        QFETCH(int, result);
        QFETCH(QString, session);
        QFETCH(bool, errorColour);
        QFETCH(QString, sessionLine);
        RoutineServer s;
        // The store knows "s1" and nothing else, which makes "s9" a session that is gone.
        s.sessions({ sampleInfo(QStringLiteral("s1")) });
        RoutineScreenDetail detail(*s.f->store);
        QString opened;
        detail.onOpenSession = [&](const QString &id) { opened = id; };
        RoutineSheetModel model;
        model.setRuns({ sampleRun(kPanesNow, R(result), RoutineRunTrigger::schedule,
            session == u"-" ? std::nullopt : std::optional<QString>(session)) });
        model.selection = RoutineSheetSelection::run(kPanesNow);
        // Both loads are absent, yet the run is shown, because the model already holds it. Loading
        // appears when there is nothing to show.
        detail.setContent(sampleRoutine(), model, std::nullopt, std::nullopt, kPanesNow, kRoutineZone);
        auto *sentence = detail.findChild<QLabel *>(QStringLiteral("routineSheet.sentence"));
        QVERIFY(sentence);
        const bool dark = AppLook::current().isDark();
        // Compares two yes/no values, so a row with `false` checks that the sentence does not have
        // the error colour. The palette is asked with the current appearance, as the colour
        // differs between dark and light.
        QCOMPARE(sentence->palette().color(QPalette::WindowText) == AppPalette::color(PaletteColor::errorText, dark),
            errorColour);
        auto *button = detail.findChild<QAbstractButton *>(QStringLiteral("routineSheet.openSession"));
        QCOMPARE(button != nullptr, sessionLine == u"button");
        QCOMPARE(
            detail.findChild<QLabel *>(QStringLiteral("routineSheet.sessionGone")) != nullptr, sessionLine == u"gone");
        // Rows without a button have nothing to click. Where there is one, the click must pass on
        // the run's own session id.
        if (button) {
            button->click();
            QCOMPARE(opened, QStringLiteral("s1"));
        }
    }

    // The first row gives output without a script: with no gate the Output section stays away even
    // though there is text. Empty heads likewise get no section of their own.
    void gateAndCutMarker_data()
    {
        QTest::addColumn<bool>("script");
        QTest::addColumn<QString>("stdoutHead");
        QTest::addColumn<QString>("stderrHead");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("cut");
        QTest::newRow("no gate") << false << "out"
                                 << "" << QStringList { "Gate" } << false;
        QTest::newRow("empty heads") << true << ""
                                     << "" << QStringList { "Gate" } << false;
        QTest::newRow("both") << true << "ok"
                              << "bad" << QStringList { "Gate", "Output", "Errors" } << false;
        // This row and the next set the edge: a head of 2000 UTF-16 units gets the cut marker, and
        // one of 1999 doesn't.
        QTest::newRow("2000 units") << true << QString(2000, u'x') << "" << QStringList { "Gate", "Output" } << true;
        QTest::newRow("1999 units") << true << QString(1999, u'x') << "" << QStringList { "Gate", "Output" } << false;
        // Each U+1F600 takes two UTF-16 units, so the string has 2000 characters but a `size()` of
        // 4000. It gets no marker, so neither 2000 characters nor any length above 2000 units is
        // the sign of a cut; the units must come to 2000.
        QString astral;
        for (int i = 0; i < 2000; ++i)
            astral += QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("2000 characters outside the basic plane")
            << true << astral << "" << QStringList { "Gate", "Output" } << false;
    }
    void gateAndCutMarker()
    {
        QFETCH(bool, script);
        QFETCH(QString, stdoutHead);
        QFETCH(QString, stderrHead);
        QFETCH(QStringList, sections);
        QFETCH(bool, cut);
        RoutineServer s;
        RoutineScreenDetail detail(*s.f->store);
        RoutineInfo routine = sampleRoutine();
        if (!script)
            routine.script.reset();
        RoutineRun run = sampleRun(kPanesNow, R::ran);
        run.stdoutHead = stdoutHead;
        run.stderrHead = stderrHead;
        RoutineSheetModel model;
        model.setRuns({ run });
        model.selection = RoutineSheetSelection::run(kPanesNow);
        detail.setContent(routine, model, std::nullopt, std::nullopt, kPanesNow, kRoutineZone);
        QStringList shown;
        // The names are tried in a fixed order, so the comparison checks which sections exist, not
        // where they stand on screen.
        for (const QString &name : { QStringLiteral("Gate"), QStringLiteral("Output"), QStringLiteral("Errors") })
            if (detail.findChild<QLabel *>(QStringLiteral("routineSheet.section.") + name))
                shown.append(name);
        QCOMPARE(shown, sections);
        // The "no gate" label and the command exclude each other, and each follows from the script
        // alone.
        QCOMPARE(detail.findChild<QLabel *>(QStringLiteral("routineSheet.noGate")) != nullptr, !script);
        QCOMPARE(detail.findChild<QWidget *>(QStringLiteral("routineSheet.command")) != nullptr, script);
        QCOMPARE(detail.findChild<QLabel *>(QStringLiteral("routineSheet.cut.stdout")) != nullptr, cut);
    }

    // Opens the output of one run, moves to another and expects it still open. Both runs have the
    // same text on both streams, so a difference between the blocks can come only from the
    // remembered state.
    void expandedOutputOutlivesARun()
    {
        RoutineServer s;
        RoutineScreenDetail detail(*s.f->store);
        QString lines;
        // Forty lines are enough for the block to start shortened, which the first check below
        // relies on.
        for (int i = 0; i < 40; ++i)
            lines += QStringLiteral("line %1\n").arg(i);
        RoutineRun a = sampleRun(kPanesNow, R::ran);
        a.stdoutHead = lines;
        a.stderrHead = lines;
        RoutineRun b = sampleRun(kPanesNow - 60'000, R::ran);
        b.stdoutHead = lines;
        b.stderrHead = lines;
        RoutineSheetModel model;
        model.setRuns({ a, b });
        model.selection = RoutineSheetSelection::run(a.at);
        detail.setContent(sampleRoutine(), model, std::nullopt, std::nullopt, kPanesNow, kRoutineZone);
        // Looks the block up on each call rather than keeping a pointer, as `setContent` may
        // replace the widgets. The cast isn't checked at run time, so the names passed in must
        // belong to hosts of a `BashOutputBlock`; it gives null when no host has the name.
        auto blockOf = [&](const QString &stream) {
            auto *host = detail.findChild<BashElementHost *>(QStringLiteral("routineSheet.output.") + stream);
            return host ? static_cast<BashOutputBlock *>(&host->element()) : nullptr;
        };
        QVERIFY(!blockOf(QStringLiteral("stdout"))->showsAllLines);
        blockOf(QStringLiteral("stdout"))->onShowAllLines();
        // Retries while events are handled, so the detail may record the change after the callback
        // has returned.
        QTRY_VERIFY(detail.expandedOutput().contains(QStringLiteral("stdout")));
        model.selection = RoutineSheetSelection::run(b.at);
        detail.setContent(sampleRoutine(), model, std::nullopt, std::nullopt, kPanesNow, kRoutineZone);
        QVERIFY(blockOf(QStringLiteral("stdout"))->showsAllLines);
        QVERIFY(!blockOf(QStringLiteral("stderr"))->showsAllLines); // the error block keeps its own state
    }

    // Goes through the three forms a file can have, on one detail: text, a note in place of text,
    // and neither.
    void fileDetail()
    {
        RoutineServer s;
        RoutineScreenDetail detail(*s.f->store);
        RoutineSheetModel model;
        RoutineFile withText = file(QStringLiteral("routine.md"));
        withText.text = QStringLiteral("---\nschedule: daily\n---\nTidy up.");
        RoutineFile withNote = file(QStringLiteral("big.bin"));
        withNote.note = QStringLiteral("Binary file, not shown");
        model.files = { withText, withNote, file(QStringLiteral("empty.txt")) };
        model.selection = RoutineSheetSelection::file(QStringLiteral("routine.md"));
        detail.setContent(sampleRoutine(), model, RoutineFilesLoad::loadedState(model.files),
            RoutineRunsLoad::loadedState({}), kPanesNow, kRoutineZone);
        QVERIFY(detail.findChild<QWidget *>(QStringLiteral("routineSheet.fileText")));
        model.selection = RoutineSheetSelection::file(QStringLiteral("big.bin"));
        detail.setContent(sampleRoutine(), model, RoutineFilesLoad::loadedState(model.files),
            RoutineRunsLoad::loadedState({}), kPanesNow, kRoutineZone);
        QCOMPARE(detail.findChild<QLabel *>(QStringLiteral("routineSheet.fileNote"))->text(),
            QStringLiteral("Binary file, not shown"));
        model.selection = RoutineSheetSelection::file(QStringLiteral("empty.txt"));
        detail.setContent(sampleRoutine(), model, RoutineFilesLoad::loadedState(model.files),
            RoutineRunsLoad::loadedState({}), kPanesNow, kRoutineZone);
        // An empty file still counts as a file being shown, so it isn't mistaken for "nothing
        // selected".
        QCOMPARE(detail.shows(), RoutineScreenDetail::Shows::file);
        // No events are handled between the `setContent` calls and these lookups, so the text and
        // note of the earlier files must already be out of the detail's widget tree. Ones merely
        // waiting for `deleteLater` would still be found.
        QVERIFY(!detail.findChild<QWidget *>(QStringLiteral("routineSheet.fileText")));
        QVERIFY(!detail.findChild<QLabel *>(QStringLiteral("routineSheet.fileNote")));
    }
};

// The class with `Q_OBJECT` is declared in a .cpp, so its moc output has to be included here,
// after the class.
HALVERY_TEST(RoutinePanesTest);
#include "tst_routinepanes.moc"
