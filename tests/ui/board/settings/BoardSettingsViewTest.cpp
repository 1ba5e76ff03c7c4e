/*
 * Drives the board settings sheet, its option rows and its prompts page as real widgets and checks
 * what they show and which messages they send. Rows are tested alone through RowProbe, which
 * records their callbacks; the sheet runs on a BoardStoreFixture, where answer() plays the reply
 * and boardMessages() holds what went out. The sheet asks for its settings by itself and shows
 * loading until the reply, so a test answers before it touches rows or prompts. Two tests also
 * save images of the sheet in both colour schemes.
 */
#include "ui/board/settings/BoardSettingsView.h"
#include "platform/DesktopColorScheme.h"
#include "store/boardsettings/BoardPromptsModel.h"
#include "store/boardsettings/BoardSettingsModel.h"
#include "store/boardsettings/BoardSettingsSamples.h"
#include "store/prefs/AppearancePreferences.h"
#include "support/ScopedLook.h"
#include "support/TestMain.h"
#include "ui/board/settings/BoardPromptEditor.h"
#include "ui/board/settings/BoardPromptsView.h"
#include "ui/board/settings/BoardSettingRow.h"
#include "ui/kit/FileManagerReveal.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

using namespace halvery;
using namespace halvery::test;

namespace {

// Takes the place of the shared file manager and keeps the paths in call order, so a test can tell
// that nothing was shown as well as what was.
struct RecordingReveal final : FileManagerReveal
{
    void show(const QString &path) override { shown.append(path); }
    QStringList shown;
};

// Tells a drawn page from an empty one. The top left pixel stands for the background, and every
// second pixel in both directions is compared with it.
bool hasContent(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up: on white, a grey of 230 gives 75 and
            // counts, a grey of 240 gives 45 and does not. More than 20 such samples are needed,
            // so a few stray pixels do not pass for content.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ++differing;
        }
    }
    return differing > 20;
}

// One row with its callbacks recorded.
struct RowProbe
{
    QList<BoardConfigValue> sets;
    int resets = 0;
    std::unique_ptr<BoardSettingRow> make(const BoardConfigSetting &s, BoardConfigScope scope, bool editable = true)
    {
        // Both callbacks hold the probe's address, so the probe must outlive the row and must not
        // move. The tests declare it before the row, which makes it go last.
        auto row = std::make_unique<BoardSettingRow>(
            s, scope, editable, [this](const BoardConfigValue &v) { sets.append(v); }, [this] { ++resets; });
        row->resize(420, row->sizeHint().height());
        return row;
    }
};

// Default and inherited value are both 800 whether or not the option is set; a set option has 1200
// of its own. The texts that name a fallback therefore say 800 in either scope.
BoardConfigSetting numberOption(bool isSet)
{
    BoardConfigSetting s = boardOption(QStringLiteral("summaryMaxTokens"), QStringLiteral("Summary"),
        BoardConfigSettingKind::number, BoardConfigValue::fromNumber(isSet ? 1200 : 800), isSet);
    s.defaultValue = BoardConfigValue::fromNumber(800);
    s.inherited = BoardConfigValue::fromNumber(800);
    return s;
}

// Sends the enter or leave event straight to the row, so the result does not depend on where the
// real pointer is. sendEvent delivers at once, and the caller can check right after it.
void hover(QWidget *row, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(row, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &leave);
    }
}

// Waits up to 2 seconds for a message box of this name below the owner to become visible. The
// wait's own result is dropped; null means that no such child was found, which callers check
// before they use the box.
QMessageBox *openBox(QWidget *owner, const QString &name)
{
    QMessageBox *box = nullptr;
    static_cast<void>(
        QTest::qWaitFor([&] { return (box = owner->findChild<QMessageBox *>(name)) && box->isVisible(); }, 2000));
    return box;
}

} // namespace

class BoardSettingsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowHoverAccessory_data()
    {
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("resetShown");
        QTest::addColumn<bool>("inheritedShown");
        // A set option offers its reset in either scope, an unset one shows the inherited value
        // only in a project, and a read-only row offers neither.
        QTest::newRow("global, set") << false << true << true << true << false;
        QTest::newRow("global, unset") << false << false << true << false << false;
        QTest::newRow("project, set") << true << true << true << true << false;
        QTest::newRow("project, unset") << true << false << true << false << true;
        QTest::newRow("read-only, set") << false << true << false << false << false;
    }
    void rowHoverAccessory()
    {
        QFETCH(bool, project);
        QFETCH(bool, isSet);
        QFETCH(bool, editable);
        QFETCH(bool, resetShown);
        QFETCH(bool, inheritedShown);
        RowProbe probe;
        const auto scope = project ? BoardConfigScope::project : BoardConfigScope::global;
        auto row = probe.make(numberOption(isSet), scope, editable);
        row->show();
        // Neither accessory may show before the pointer enters, whatever the row's data says.
        QVERIFY(!row->resetButton()->isVisible() && !row->inheritedLabel()->isVisible());
        hover(row.get(), true);
        QCOMPARE(row->resetButton()->isVisible(), resetShown);
        QCOMPARE(row->inheritedLabel()->isVisible(), inheritedShown);
        // The context menu follows the same rule as the reset button: it has entries exactly when
        // a reset is possible.
        QCOMPARE(row->contextMenuTitles().isEmpty(), !resetShown);
        if (resetShown) {
            // The button names the value the option would fall back to, so the wording differs by
            // scope while the number is 800 in both.
            QCOMPARE(row->resetButton()->accessibleName(),
                project ? QStringLiteral("Use All projects value (800 tokens)")
                        : QStringLiteral("Reset to default (800 tokens)"));
            row->resetButton()->click();
            QCOMPARE(probe.resets, 1);
        }
        // The dot depends on the option being set and on the scope, not on editing: the read-only
        // row still reads as changed from the default.
        QCOMPARE(row->dot()->accessibleName(),
            !isSet        ? QString()
                : project ? QStringLiteral("Set for this project")
                          : QStringLiteral("Changed from the default"));
        hover(row.get(), false);
        QVERIFY(!row->resetButton()->isVisible());
        // Read-only disables the control only.
        QCOMPARE(row->numberField()->isEnabled(), editable);
    }

    void subOptionsAreIndented()
    {
        RowProbe probe;
        auto sub = probe.make(boardOption(QStringLiteral("autoUpdateSeconds"), QStringLiteral("Activity"),
                                  BoardConfigSettingKind::number, BoardConfigValue::fromNumber(30)),
            BoardConfigScope::global);
        auto top = probe.make(numberOption(false), BoardConfigScope::global);
        // Both rows are number options in the same scope, so the indent comes from the option
        // itself. The layout's left margin has to carry the same 18, or the indent would be
        // reported but not drawn.
        QCOMPARE(sub->leadingIndent(), 18);
        QCOMPARE(top->leadingIndent(), 0);
        QCOMPARE(sub->layout()->contentsMargins().left(), 18);
    }

    void numberFieldCommitsOnReturnAndFocusLoss()
    {
        RowProbe probe;
        auto row = probe.make(numberOption(false), BoardConfigScope::project);
        row->show();
        // The field needs a window on screen before it can take the focus that the commit on focus
        // loss depends on.
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        QLineEdit *field = row->numberField();
        // An unset option leaves the field empty and shows the inherited 800 only as a
        // placeholder, so a fallback is not mistaken for a value of its own.
        QCOMPARE(field->text(), QString());
        QCOMPARE(field->placeholderText(), QStringLiteral("800"));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("12x"));
        QTest::keyClick(field, Qt::Key_Return);
        // A rejected entry shows the problem, sends nothing and leaves the typed text to be
        // corrected: one Backspace turns 12x into 12, which the next Return commits.
        QCOMPARE(row->problemLabel()->text(), QStringLiteral("A whole number"));
        QVERIFY(!row->problemLabel()->isHidden());
        QVERIFY(probe.sets.isEmpty());
        QCOMPARE(field->text(), QStringLiteral("12x"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(probe.sets, QList<BoardConfigValue> { BoardConfigValue::fromNumber(12) });
        QVERIFY(row->problemLabel()->isHidden());
        // While focused, a new answer does not overwrite the field; leaving it commits nothing new.
        BoardConfigSetting answered = numberOption(true);
        answered.value = BoardConfigValue::fromNumber(12);
        row->setInputs(answered, BoardConfigScope::project, true);
        QCOMPARE(field->text(), QStringLiteral("12"));
        field->clearFocus();
        // Losing focus commits too, but the field's 12 now equals the answered value, so the count
        // stays at the one set sent by Return.
        QCOMPARE(probe.sets.size(), 1);
        // Emptying a set option resets it.
        field->setFocus();
        field->clear();
        QTest::keyClick(field, Qt::Key_Return);
        // An empty field goes through the reset callback, not through a set with an empty or zero
        // value.
        QCOMPARE(probe.resets, 1);
    }

    void controlsShowTheValueUntilTheAnswer()
    {
        RowProbe probe;
        auto flag = probe.make(boardOption(QStringLiteral("activityAutoUpdate"), QStringLiteral("Activity"),
                                   BoardConfigSettingKind::boolean, BoardConfigValue::fromFlag(true), true),
            BoardConfigScope::global);
        flag->flagSwitch()->click();
        QCOMPARE(probe.sets, QList<BoardConfigValue> { BoardConfigValue::fromFlag(false) });
        // The click has sent false, yet the switch stays on: it follows the inputs given to the
        // row, and none have arrived. A switch that flipped by itself would show a value that may
        // not be accepted.
        QVERIFY(flag->flagSwitch()->isChecked());
        BoardConfigSetting text = boardOption(QStringLiteral("rules"), QStringLiteral("Other"),
            BoardConfigSettingKind::text, BoardConfigValue::fromText(QStringLiteral("x")), true);
        auto row = probe.make(text, BoardConfigScope::global);
        // A text option gets a label in place of a control. Since it is set, its context menu
        // still has one entry, even without hovering.
        QVERIFY(row->findChild<QLabel *>(QStringLiteral("boardSetting.notEditable")));
        QCOMPARE(row->contextMenuTitles().size(), 1);
    }

    // The on/off switch answers a click, Space and a screen reader's toggle
    // alike: one set of the other value, the switch showing the current one
    // until the answer comes.
    void flagAnswersEveryWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("click") << "click";
        QTest::newRow("space") << "space";
        QTest::newRow("accessible toggle") << "accessible toggle";
    }
    void flagAnswersEveryWay()
    {
        QFETCH(QString, way);
        RowProbe probe;
        auto row = probe.make(boardOption(QStringLiteral("activityAutoUpdate"), QStringLiteral("Activity"),
                                  BoardConfigSettingKind::boolean, BoardConfigValue::fromFlag(true), true),
            BoardConfigScope::global);
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        QAbstractButton *flag = row->flagSwitch();
        if (way == u"click") {
            // A real press and release in the middle of the switch, unlike click(), also depends
            // on the widget taking mouse events there.
            QTest::mouseClick(flag, Qt::LeftButton, {}, QPoint(flag->width() / 2, flag->height() / 2));
        } else if (way == u"space") {
            flag->setFocus();
            QTest::keyClick(flag, Qt::Key_Space);
        } else {
            // The toggle goes through the accessibility interface, as a screen reader's would, so
            // a switch that only handled mouse and keys would fail here. The interface belongs to
            // Qt and is not deleted.
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(flag);
            QVERIFY(read && read->actionInterface());
            read->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
        QCOMPARE(probe.sets, QList<BoardConfigValue> { BoardConfigValue::fromFlag(false) });
        // Still checked after all three ways: a toggle that changed the state first and reported
        // it afterwards would fail here.
        QVERIFY(flag->isChecked());
    }

    void sheetShowsEditsAndResets()
    {
        BoardStoreFixture f;
        BoardSettingsView sheet(*f.store, kBoardSession);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Exactly one message has gone out by now, the sheet's own request. The scope picker is
        // usable before the reply; only the settings wait for it.
        QCOMPARE(f.boardMessages().size(), 1);
        QVERIFY(sheet.loading()->isVisible());
        QVERIFY(sheet.scopePicker()->isVisible());
        QVERIFY(sheet.scopeButton(BoardConfigScope::global)->isChecked());
        f.answer(boardConfig(BoardConfigScope::global));
        QVERIFY(!sheet.loading()->isVisible());
        QStringList headers;
        for (QLabel *h : sheet.sectionHeaders())
            headers.append(h->text());
        QCOMPARE(headers, (QStringList { "Btw questions", "Side thread summary", "Activity" }));
        QCOMPARE(sheet.editedLabel()->text(), QStringLiteral("1 edited"));
        QCOMPARE(sheet.resetButton()->text(), QStringLiteral("Reset all"));
        QVERIFY(sheet.resetButton()->isVisible());
        // A row change goes out for the shown scope.
        sheet.row(QStringLiteral("activityAutoUpdate"))->flagSwitch()->click();
        QCOMPARE(f.boardMessages().last(),
            jsonObject(
                R"({"type":"board.config.set","id":"s1","scope":"global","values":{"activityAutoUpdate":false}})"));
        // Reset all asks first.
        QApplication::setActiveWindow(&sheet);
        // This click has to return while the question is still open. A dialog that blocked here
        // would keep the test from reaching the line that answers it.
        sheet.resetButton()->click();
        QMessageBox *box = openBox(&sheet, QStringLiteral("boardSettings.resetQuestion"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Reset every option to its default?"));
        box->findChild<QPushButton *>(QStringLiteral("boardSettings.resetQuestion.reset"))->click();
        // A reset is a set with no values and a list of keys to clear. The list holds more than
        // the one option counted as edited, and it leaves out btwPrompt, which is a prompt and not
        // an option row.
        QCOMPARE(f.boardMessages().last(),
            jsonObject(R"({"type":"board.config.set","id":"s1","scope":"global","values":{},)"
                       R"("cleared":["btwMode","activityAutoUpdate","autoUpdateSeconds"]})"));
        // Picking the project asks for it and waits for its answer.
        sheet.scopeButton(BoardConfigScope::project)->click();
        QVERIFY(sheet.loading()->isVisible());
        // The caption changes with the pick itself, before the project's answer. The button text
        // and the file path in the tooltip are checked only after it.
        QCOMPARE(
            sheet.caption()->text(), QStringLiteral("Overrides for ~/code/app. Everything else follows All projects."));
        f.answer(boardConfig(BoardConfigScope::project));
        QCOMPARE(sheet.resetButton()->text(), QStringLiteral("Remove project overrides"));
        QCOMPARE(sheet.caption()->toolTip(), QStringLiteral("/home/u/code/app/.board.json"));
        // Offline: rows cannot be edited and the reset button goes.
        f.goOffline();
        // Going offline takes effect on the open sheet without a new answer: the rows stay, but
        // their controls are disabled.
        QVERIFY(!sheet.resetButton()->isVisible());
        QVERIFY(!sheet.row(QStringLiteral("btwMode"))->picker()->isEnabled());
    }

    // The sheet opens with the scope its caption explains drawn chosen (the accent fill)
    // and keyboard focus on it, in both schemes; an arrow picks the other scope.
    void chosenScopeIsDrawnChosenAndFocused_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void chosenScopeIsDrawnChosenAndFocused()
    {
        QFETCH(bool, dark);
        // AppLook gets pointers to the preferences and the scheme, so both are declared first and
        // outlive it. With animations off, a grab shows the final colours and not a step on the
        // way.
        MemoryAppearancePreferences appearance;
        appearance.setAnimationsEnabled(false);
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        const ScopedLook current(look, ScopedLook::toApplication);
        {
            BoardStoreFixture f;
            BoardSettingsView sheet(*f.store, kBoardSession);
            sheet.resize(660, 700);
            sheet.show();
            QApplication::setActiveWindow(&sheet);
            QVERIFY(QTest::qWaitForWindowActive(&sheet));
            f.answer(boardConfig(BoardConfigScope::global));
            QApplication::processEvents();
            QPushButton *global = sheet.scopeButton(BoardConfigScope::global);
            QPushButton *project = sheet.scopeButton(BoardConfigScope::project);
            // Samples one point 5 in from the segment's left edge at half height, clear of the
            // centred text, and accepts a summed channel difference below 30 from the accent.
            // Widget coordinates are scaled to image pixels: at ratio 2, a segment at 0, 0 that is
            // 28 high is read at pixel 10, 28.
            const auto filled = [&](QPushButton *segment) {
                const QImage image = sheet.scopePicker()->grab().toImage();
                const QPoint inside = segment->geometry().topLeft() + QPoint(5, segment->height() / 2);
                const QColor c = image.pixelColor(inside * image.devicePixelRatio());
                const QColor accent = AppLook::current().accent();
                return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green())
                    + std::abs(c.blue() - accent.blue())
                    < 30;
            };
            QVERIFY(global->isChecked());
            QVERIFY(filled(global));
            QVERIFY(!filled(project));
            QCOMPARE(QApplication::focusWidget(), global);
            const QImage image = sheet.grab().toImage();
            const QString folder
                = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output") + "/board";
            QVERIFY(QDir().mkpath(folder));
            // The scheme is part of the file name, so the dark row does not overwrite the light
            // row's image.
            QVERIFY(image.save(folder + QStringLiteral("/board-settings-scope-%1.png").arg(dark ? "dark" : "light")));

            // The key goes to whatever has the focus, so the arrow works only if the sheet put the
            // focus on the chosen segment. One press must move check, focus, caption and fill
            // together.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
            QVERIFY(project->isChecked());
            QCOMPARE(QApplication::focusWidget(), project);
            QCOMPARE(sheet.caption()->text(),
                QStringLiteral("Overrides for ~/code/app. Everything else follows All projects."));
            QVERIFY(filled(project));
            QVERIFY(!filled(global));
        }
    }

    void fileManagerOnlyForThisComputer_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("offered");
        QTest::newRow("loopback") << "http://127.0.0.1:8787" << true;
        QTest::newRow("localhost") << "http://localhost:8787" << true;
        QTest::newRow("another machine") << "http://10.0.0.4:8787" << false;
    }
    void fileManagerOnlyForThisComputer()
    {
        QFETCH(QString, base);
        QFETCH(bool, offered);
        AppStore::Config config;
        config.baseURL = QUrl(base);
        BoardStoreFixture f(kBoardRoot, true, config);
        RecordingReveal reveal;
        FileManagerReveal::setShared(&reveal);
        BoardSettingsView sheet(*f.store, kBoardSession);
        sheet.show();
        // Before the answer there is no path to show, so the menu is empty even for a local
        // address.
        QVERIFY(sheet.captionMenuTitles().isEmpty());
        f.answer(boardConfig(BoardConfigScope::global));
        QCOMPARE(sheet.captionMenuTitles(),
            offered ? QStringList { QStringLiteral("Show in File Manager") } : QStringList {});
        // Called directly, not through the menu: for another machine the call itself must do
        // nothing, not merely be missing from the menu.
        sheet.showInFileManager();
        QCOMPARE(reveal.shown, offered ? QStringList { QStringLiteral("/home/u/.config/board.json") } : QStringList {});
        FileManagerReveal::setShared(nullptr);
    }

    // The Prompts row is one link: a click anywhere in it (beside the word,
    // on the chevron) opens the prompts page. The page scrolls quietly.
    void promptsRowIsOneLink_data()
    {
        QTest::addColumn<double>("at");
        QTest::newRow("the word") << 0.05;
        QTest::newRow("the space between") << 0.5;
        QTest::newRow("the chevron") << 0.98;
    }
    void promptsRowIsOneLink()
    {
        QFETCH(double, at);
        BoardStoreFixture f;
        BoardSettingsView sheet(*f.store, kBoardSession);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        f.answer(boardConfig(BoardConfigScope::global));
        QVERIFY(QuietScrollBar::isQuiet(sheet.findChild<QScrollArea *>(QStringLiteral("boardSettings.scroll"))));
        KitButton *row = sheet.promptsLink();
        QCOMPARE(row->accessibleName(), QStringLiteral("Prompts"));
        // The click points are fractions of the width, so they only fall on different parts if the
        // row is wide.
        QVERIFY(row->width() > 200);
        // The title shows whole inside the row.
        auto *title = row->findChild<QLabel *>(QStringLiteral("boardSettings.promptsTitle"));
        QVERIFY(title && title->isVisible());
        QVERIFY(title->height() >= title->sizeHint().height());
        QVERIFY(row->rect().contains(title->geometry()));
        // In a row 400 wide the clicks land at x 20, 200 and 392. A label or icon that kept the
        // mouse press for itself would make one of them fail.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(int(row->width() * at), row->height() / 2));
        QVERIFY(sheet.promptsPage() && sheet.promptsPage()->isVisible());
    }

    void unsavedPromptKeepsTheSheetOpen()
    {
        BoardStoreFixture f;
        BoardSettingsView sheet(*f.store, kBoardSession);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        f.answer(boardConfig(BoardConfigScope::global));
        sheet.promptsLink()->click();
        BoardPromptsView *page = sheet.promptsPage();
        QVERIFY(page && page->isVisible());
        // The page takes over the sheet: the done bar is gone while it is open and comes back when
        // it closes.
        QVERIFY(!sheet.doneBar()->isVisible());
        // Opening the page already starts a draft of the first prompt, so typing works without
        // picking one.
        QCOMPARE(page->model().draft().key, std::optional(QStringLiteral("btwPrompt")));
        QPlainTextEdit *text = page->editor()->textEdit();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral(" Please."));
        QVERIFY(sheet.hasUnsavedPrompt());
        QApplication::setActiveWindow(&sheet);
        // Both closing keys are tried, one on the sheet and one inside the text field, because a
        // focused editor could otherwise handle a key before the sheet sees it.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QTest::keyClick(text, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(sheet.isVisible());
        // Ctrl+S saves; then the keys close again.
        QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
        // No answer has been given since the save, so the draft counts as saved once the message
        // is sent.
        QVERIFY(!sheet.hasUnsavedPrompt());
        QVERIFY(
            f.boardMessages().last().value(QStringLiteral("values")).toObject().contains(QStringLiteral("btwPrompt")));
        // With nothing unsaved, going back closes the page at once and asks no question.
        page->backButton()->click();
        QVERIFY(!sheet.promptsPage());
        QVERIFY(sheet.doneBar()->isVisible());
        QTest::keyClick(sheet.doneButton(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!sheet.isVisible());
    }

    void leavingADirtyPromptAsks()
    {
        BoardStoreFixture f;
        BoardSettingsView sheet(*f.store, kBoardSession);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        f.answer(boardConfig(BoardConfigScope::global));
        sheet.promptsLink()->click();
        BoardPromptsView *page = sheet.promptsPage();
        // Writes to the model, not the editor: leaving must ask because the draft differs,
        // whichever way the change came in.
        page->model().setText(QStringLiteral("changed"));
        page->backButton()->click();
        QApplication::setActiveWindow(&sheet);
        // The question belongs to the page, not to the sheet, so it is looked up below the page.
        QMessageBox *box = openBox(page, QStringLiteral("boardPrompts.leaveQuestion"));
        QVERIFY(box);
        QVERIFY(box->text().startsWith(QStringLiteral("Save changes to ")));
        box->findChild<QPushButton *>(QStringLiteral("boardPrompts.leave.discard"))->click();
        // The page may go only after control returns to the event loop, hence the repeated check.
        // Neither the page nor its box is used after this point.
        QTRY_VERIFY(!sheet.promptsPage());
        QVERIFY(!sheet.hasUnsavedPrompt());
    }

    void renders_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        // Four pages in two schemes give eight rows; the page name also picks the steps in the
        // test and ends up in the image's file name.
        for (const char *page : { "options-global", "options-project", "prompts-dirty", "prompts-blank" }) {
            for (bool dark : { false, true })
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(page, dark ? "dark" : "light")))
                    << QString::fromLatin1(page) << dark;
        }
    }
    void renders()
    {
        QFETCH(QString, page);
        QFETCH(bool, dark);
        MemoryAppearancePreferences appearance;
        appearance.setAnimationsEnabled(false);
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        const ScopedLook current(look, ScopedLook::toApplication);
        {
            BoardStoreFixture f;
            BoardSettingsView sheet(*f.store, kBoardSession);
            sheet.resize(660, 700);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            BoardConfigView global = boardConfig(BoardConfigScope::global, kBoardRoot, 2);
            // A problem line and two placeholders are added so that the images include them.
            global.problems = { QStringLiteral("Unknown key \"colour\" in board.json") };
            global.prompts[0].placeholders = { QStringLiteral("{question}"), QStringLiteral("{board}") };
            f.answer(global);
            BoardConfigView project = boardConfig(BoardConfigScope::project, kBoardRoot, 2);
            project.prompts = global.prompts;
            f.answer(project);
            if (page == QLatin1String("options-global"))
                sheet.scopeButton(BoardConfigScope::global)->click(), f.answer(global);
            if (page.startsWith(QLatin1String("prompts"))) {
                sheet.promptsLink()->click();
                // Blank means two spaces, not an empty text, so the page is drawn with a prompt
                // that has characters but nothing to read.
                sheet.promptsPage()->model().setText(page.endsWith(QLatin1String("blank"))
                        ? QStringLiteral("  ")
                        : QStringLiteral("Answer briefly, please."));
            }
            QApplication::processEvents();
            const QImage image = sheet.grab().toImage();
            // The grab is in device pixels, 1320 by 1400 at ratio 2, and is scaled back first. The
            // size holds only if no content forces the sheet to grow beyond 660 by 700.
            QCOMPARE(image.size() / image.devicePixelRatio(), QSize(660, 700));
            QVERIFY2(hasContent(image), qPrintable(page + QStringLiteral(" renders empty")));
            const QString folder
                = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output") + "/board";
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(
                image.save(folder + QStringLiteral("/board-settings-%1-%2.png").arg(page, dark ? "dark" : "light")));
        }
    }
};

// The .moc include after this line must stay: the Q_OBJECT class is defined in this .cpp, and its
// meta-object code comes in there.
HALVERY_TEST(BoardSettingsViewTest);
#include "BoardSettingsViewTest.moc"
