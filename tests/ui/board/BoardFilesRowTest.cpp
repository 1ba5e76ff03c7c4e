// The changed files at the foot of the board, in the board list the session
// screen mounts: clicks, Tab and the keys, and assistive technology reach its
// buttons, which open diffs, fold the earlier files and ask the server to open
// a file in its editor; a Markdown file's Diff and Rendered are a choice of
// one that a screen reader hears change.

#include "BoardListSamples.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/session/SessionState.h"
#include "store/shell/PaneModeMemory.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "support/ScreenReaderOn.h"
#include "support/TestMain.h"
#include "ui/board/ChangedFileDiffs.h"
#include "ui/board/list/BoardListCellContent.h"
#include "ui/board/list/BoardListPane.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/keys/AppKeyFilters.h"

#include <QtGui/QAccessible>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

namespace {

const QString kFilesRow = QStringLiteral("files");

ChangedFileView changedFile(const QString &path, qint64 added = 1, qint64 removed = 0)
{
    return ChangedFileView { path, added, removed, { { u" a"_qs, u"-b"_qs, u"+c"_qs, u"+d"_qs } } };
}

// A short board: two blocks, then the files: two of this turn (one Markdown) and
// eleven earlier ones.
BoardView filesBoard(const QString &folder)
{
    BoardView b;
    b.text = QStringLiteral("First block\n\nSecond block");
    b.blocks = { paragraphBlock(QStringLiteral("First block"), 0), paragraphBlock(QStringLiteral("Second block"), 2) };
    b.changedFiles = { changedFile(folder + u"/main.cpp"_qs, 3, 12), changedFile(folder + u"/NOTES.md"_qs) };
    for (int i = 0; i < 11; ++i)
        b.earlierFiles.append(changedFile(folder + u"/old%1.cpp"_qs.arg(i)));
    return b;
}

// A window with a field above the session's board list, as the session screen
// stacks them. Each test takes a session of its own: which files are open is
// shared by the whole process.
struct FilesFixture : StoreFixture
{
    VirtualClock paneClock;
    PaneModeMemory memory;
    ShellState shell { &memory, ShellState::kTitleSearchDebounceMs, &paneClock };
    BoardRegistry registry;
    QString id;
    QString folder;
    QWidget window;
    QLineEdit *field = nullptr;
    BoardListPane *pane = nullptr;
    std::unique_ptr<AppKeyFilters> appKeys;

    explicit FilesFixture(const QString &sessionID)
        : id(sessionID)
        , folder(u"/work/"_qs + sessionID)
    {
        store->start();
        goOnline();
        source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo(id) } } });
        drain();
        store->state(id).setBoard(filesBoard(folder));
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        pane = new BoardListPane(*store, shell, id, registry, paneClock, &window);
        layout->addWidget(pane, 1);
        window.resize(640, 900);
    }
    // The key filters of the assembled app round the window, with the session
    // selected in the window's shell as the app has it.
    void installAppKeys()
    {
        shell.select(id, QStringLiteral("srv"));
        appKeys = std::make_unique<AppKeyFilters>(window, shell, *store, pane);
    }
    bool showActive()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        QApplication::processEvents();
        return list()->cell(kFilesRow) != nullptr;
    }
    [[nodiscard]] BoardTableList *list() const { return pane->list(); }
    [[nodiscard]] std::optional<AccessibleRowPart> part(const QString &identifier) const
    {
        for (const AccessibleRowPart &p : list()->accessibleRowParts(kFilesRow)) {
            if (p.identifier == identifier)
                return p;
        }
        return std::nullopt;
    }
    [[nodiscard]] int count(const QString &prefix) const
    {
        int n = 0;
        for (const AccessibleRowPart &p : list()->accessibleRowParts(kFilesRow))
            n += p.identifier.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // A click on the part, in the list's viewport, and the layout that follows
    // (the row is laid out on the next turn, its new height stored on the one after).
    void click(const QString &identifier)
    {
        const std::optional<AccessibleRowPart> p = part(identifier);
        QVERIFY2(p, qPrintable(identifier));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, p->rect.center());
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    [[nodiscard]] bool isOpen(const QString &key) const { return ChangedFileDiffs::shared().isOpen(id, key); }
    [[nodiscard]] QString fileKey(const QString &name) const { return folder + u'/' + name; }
    [[nodiscard]] QString open(const QString &name) const { return u"board.files.open."_qs + fileKey(name); }
    [[nodiscard]] QString editor(const QString &name) const { return u"board.files.editor."_qs + fileKey(name); }
    void setUnavailable(const QJsonArray &features)
    {
        feed(json({ { u"type"_qs, u"hello"_qs }, { u"serverVersion"_qs, u"1"_qs }, { u"sdkVersion"_qs, u"1"_qs },
            { u"platform"_qs, u"darwin"_qs }, { u"unavailable"_qs, features } }));
        QApplication::processEvents();
    }
};

// The files row as assistive technology reads it, through the list's interface.
QAccessibleInterface *filesRow(BoardTableList *list)
{
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; shown && i < shown->childCount(); ++i) {
        if (shown->child(i)->text(QAccessible::Value) == kFilesRow)
            return shown->child(i);
    }
    return nullptr;
}

QAccessibleInterface *partNamed(QAccessibleInterface *row, const QString &name)
{
    for (int j = 0; row && j < row->childCount(); ++j) {
        if (row->child(j)->text(QAccessible::Name) == name)
            return row->child(j);
    }
    return nullptr;
}

} // namespace

class BoardFilesRowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A click on a file opens its diff under it (the row grows) and a second shuts
    // it; the earlier files unfold ten at a time until "show all"; a Markdown
    // file switches to its rendered text.
    void clicksOpenDiffsAndFold()
    {
        FilesFixture f(u"filesClicks"_qs);
        QVERIFY(f.showActive());
        const double closed = f.list()->heightOf(kFilesRow);
        f.click(f.open(u"main.cpp"_qs));
        QVERIFY(f.isOpen(f.fileKey(u"main.cpp"_qs)));
        QTRY_VERIFY(f.list()->heightOf(kFilesRow) > closed + 20);
        f.click(f.open(u"main.cpp"_qs));
        QVERIFY(!f.isOpen(f.fileKey(u"main.cpp"_qs)));
        QTRY_COMPARE(f.list()->heightOf(kFilesRow), closed);

        QCOMPARE(f.count(u"board.files.open.earlier:"_qs), 0);
        QCOMPARE(f.part(u"board.files.earlier"_qs)->name, u"Files changed earlier (11)"_qs);
        f.click(u"board.files.earlier"_qs);
        QCOMPARE(f.count(u"board.files.open.earlier:"_qs), 10);
        QCOMPARE(f.part(u"board.files.showAll"_qs)->name, u"show all (+1)"_qs);
        f.click(u"board.files.showAll"_qs);
        QCOMPARE(f.count(u"board.files.open.earlier:"_qs), 11);
        QCOMPARE(f.part(u"board.files.showAll"_qs)->name, u"show less"_qs);
        // The fold stays through the next board update.
        BoardView next = filesBoard(f.folder);
        next.text += u"\n\nThird block"_qs;
        next.blocks.append(paragraphBlock(u"Third block"_qs, 4));
        f.store->state(f.id).setBoard(next);
        QApplication::processEvents();
        QCOMPARE(f.count(u"board.files.open.earlier:"_qs), 11);

        f.click(f.open(u"NOTES.md"_qs));
        const QString rendered = u"board.files.mode."_qs + f.fileKey(u"NOTES.md"_qs) + u".rendered"_qs;
        QVERIFY(f.part(rendered));
        QVERIFY(!f.part(rendered)->isSelected);
        f.click(rendered);
        QCOMPARE(ChangedFileDiffs::shared().mode(f.id, f.fileKey(u"NOTES.md"_qs)), ChangedFileDiffMode::rendered);
        QVERIFY(f.part(rendered)->isSelected);
    }

    // The fold of the earlier files stays when its row is scrolled out of view
    // (its cell goes back to the pool and is cleared) and back.
    void foldSurvivesTheRowScrolledAwayAndBack()
    {
        FilesFixture f(u"filesRecycled"_qs);
        BoardView tall = filesBoard(f.folder);
        for (int i = 0; i < 80; ++i) {
            const QString text = u"Block %1"_qs.arg(i);
            tall.text += u"\n\n"_qs + text;
            tall.blocks.append(paragraphBlock(text, 4 + 2 * i));
        }
        f.store->state(f.id).setBoard(tall);
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QScrollBar *bar = f.list()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        const auto toBottom = [&] {
            bar->setValue(bar->maximum());
            f.settle();
            return f.list()->cell(kFilesRow) != nullptr;
        };
        QTRY_VERIFY(toBottom());
        f.click(u"board.files.earlier"_qs);
        toBottom();
        f.click(u"board.files.showAll"_qs);
        QCOMPARE(f.count(u"board.files.open.earlier:"_qs), 11);

        bar->setValue(0);
        f.settle();
        QVERIFY(!f.list()->cell(kFilesRow));
        QTRY_VERIFY(toBottom());
        QCOMPARE(f.count(u"board.files.open.earlier:"_qs), 11);
        QCOMPARE(f.part(u"board.files.showAll"_qs)->name, u"show less"_qs);
        QCOMPARE(f.part(u"board.files.earlier"_qs)->hint, u"Hides the files"_qs);
    }

    // The editor button sends the file's full path while the store is writable;
    // read-only it shows disabled and sends nothing; when the server does not
    // offer "openFile" it is gone.
    void editorButtonFollowsTheStore()
    {
        FilesFixture f(u"filesEditor"_qs);
        QVERIFY(f.showActive());
        const QString main = f.editor(u"main.cpp"_qs);
        QVERIFY(f.part(main));
        QCOMPARE(f.part(main)->name, u"Open "_qs + f.fileKey(u"main.cpp"_qs) + u" in the editor"_qs);
        f.click(main);
        const QList<AppToServer::BoardOpenFile> expected { { f.id, f.fileKey(u"main.cpp"_qs) } };
        QCOMPARE(f.source.sentOf<AppToServer::BoardOpenFile>(), expected);

        f.goOffline();
        f.source.online = true; // a send would go out: only the read-only flag holds it
        QApplication::processEvents();
        QVERIFY(f.store->isReadOnly());
        QVERIFY(f.part(main));
        QVERIFY(!f.part(main)->isEnabled);
        f.click(main);
        QCOMPARE(f.source.sentOf<AppToServer::BoardOpenFile>(), expected);

        f.goOnline();
        QApplication::processEvents();
        QVERIFY(f.part(main)->isEnabled);
        f.setUnavailable(QJsonArray { u"openFile"_qs });
        QCOMPARE(f.count(u"board.files.editor."_qs), 0);
        QVERIFY(f.part(f.open(u"main.cpp"_qs)));
        f.setUnavailable(QJsonArray {});
        QCOMPARE(f.count(u"board.files.editor."_qs), 2);
    }

    // A screen reader hears each file by its path and counts, whether its diff
    // shows, and presses it.
    void screenReaderReadsAndPresses()
    {
        FilesFixture f(u"filesReader"_qs);
        QVERIFY(f.showActive());
        QAccessibleInterface *row = filesRow(f.list());
        QVERIFY(row);
        const QString name = f.fileKey(u"main.cpp"_qs) + u", 3 added, 12 removed"_qs;
        QAccessibleInterface *file = partNamed(row, name);
        QVERIFY2(file, qPrintable(name));
        QCOMPARE(file->role(), QAccessible::Button);
        QVERIFY(file->state().expandable);
        QVERIFY(!file->state().expanded);
        QCOMPARE(file->text(QAccessible::Description), u"Shows the diff"_qs);
        QVERIFY(file->actionInterface());
        file->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(f.isOpen(f.fileKey(u"main.cpp"_qs)));
        QApplication::processEvents();
        row = filesRow(f.list());
        file = partNamed(row, name);
        QVERIFY(file);
        QVERIFY(file->state().expanded);
        QCOMPARE(file->text(QAccessible::Description), u"Hides the diff"_qs);

        QAccessibleInterface *earlier = partNamed(row, u"Files changed earlier (11)"_qs);
        QVERIFY(earlier);
        earlier->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QApplication::processEvents();
        row = filesRow(f.list());
        QVERIFY(partNamed(row, u"show all (+1)"_qs));
        QAccessibleInterface *editor = partNamed(row, u"Open "_qs + f.fileKey(u"old0.cpp"_qs) + u" in the editor"_qs);
        QVERIFY(editor);
        editor->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        const QList<AppToServer::BoardOpenFile> expected { { f.id, f.fileKey(u"old0.cpp"_qs) } };
        QCOMPARE(f.source.sentOf<AppToServer::BoardOpenFile>(), expected);
    }

    // A Markdown file's Diff and Rendered read as a choice of one: radio
    // buttons, the mode shown checked; a screen reader's press or toggle
    // chooses the other as a click does.
    void modeSwitchIsAChoiceOfOne_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("press") << QAccessibleActionInterface::pressAction();
        QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
    }
    void modeSwitchIsAChoiceOfOne()
    {
        QFETCH(QString, action);
        FilesFixture f(u"filesModes"_qs + action);
        QVERIFY(f.showActive());
        f.click(f.open(u"NOTES.md"_qs));
        QAccessibleInterface *row = filesRow(f.list());
        QAccessibleInterface *diff = partNamed(row, u"Diff"_qs);
        QAccessibleInterface *rendered = partNamed(row, u"Rendered"_qs);
        QVERIFY(diff && rendered);
        for (QAccessibleInterface *mode : { diff, rendered }) {
            QCOMPARE(mode->role(), QAccessible::RadioButton);
            QVERIFY(mode->state().checkable);
            QVERIFY(mode->actionInterface());
            QVERIFY(mode->actionInterface()->actionNames().contains(action));
        }
        QVERIFY(diff->state().checked);
        QVERIFY(!rendered->state().checked);
        rendered->actionInterface()->doAction(action);
        f.settle();
        QCOMPARE(ChangedFileDiffs::shared().mode(f.id, f.fileKey(u"NOTES.md"_qs)), ChangedFileDiffMode::rendered);
        row = filesRow(f.list());
        QVERIFY(partNamed(row, u"Rendered"_qs)->state().checked);
        QVERIFY(!partNamed(row, u"Diff"_qs)->state().checked);
    }

    // With a screen reader on, choosing the other mode (here by a click) is
    // told as a change of the checked state of both: the one now shown
    // checked, the other not.
    void screenReaderHearsTheModeChange()
    {
        HALVERY_RUN_WITH_SCREEN_READER();
        ScreenReaderOn reader;
        QString why;
        QVERIFY2(reader.start(&why), qPrintable(why));
        FilesFixture f(u"filesModesHeard"_qs);
        QVERIFY(f.showActive());
        f.click(f.open(u"NOTES.md"_qs));
        QAccessibleInterface *row = filesRow(f.list());
        QVERIFY(partNamed(row, u"Diff"_qs) && partNamed(row, u"Rendered"_qs));
        // The reader has read both.
        QVERIFY(partNamed(row, u"Diff"_qs)->state().checked);
        QVERIFY(!partNamed(row, u"Rendered"_qs)->state().checked);
        reader.heard.clear();
        f.click(u"board.files.mode."_qs + f.fileKey(u"NOTES.md"_qs) + u".rendered"_qs);
        const auto toldChecked = [&](const QString &name) -> std::optional<bool> {
            for (const ScreenReaderOn::Heard &heard : std::as_const(reader.heard)) {
                if (heard.type == QAccessible::StateChanged && heard.changed.checked && heard.name == name)
                    return bool(heard.state.checked);
            }
            return std::nullopt;
        };
        QVERIFY(QTest::qWaitFor([&] { return toldChecked(u"Rendered"_qs).has_value(); }, kEventuallyMs / 3));
        QCOMPARE(toldChecked(u"Rendered"_qs), std::optional<bool>(true));
        QCOMPARE(toldChecked(u"Diff"_qs), std::optional<bool>(false));
    }

    // Tab from the field above enters the list at the first file, Tab walks the
    // buttons, Space and Return press the one ringed (with the app's key filters
    // in place, whose key monitor takes Space as page down elsewhere), Shift+Tab
    // walks back and out.
    void tabAndKeysPress()
    {
        FilesFixture f(u"filesKeys"_qs);
        f.installAppKeys();
        QVERIFY(f.showActive());
        f.field->setFocus(Qt::OtherFocusReason);
        QVERIFY(f.field->hasFocus());
        const QImage before = f.list()->viewport()->grab().toImage();
        QTest::keyClick(f.field, Qt::Key_Tab);
        QVERIFY(f.list()->hasFocus());
        QCOMPARE(f.list()->tabPart(), std::pair(kFilesRow, f.open(u"main.cpp"_qs)));
        QVERIFY(f.part(f.open(u"main.cpp"_qs))->isFocused);
        // The ring goes round the button.
        const QRect ring = f.part(f.open(u"main.cpp"_qs))->rect.adjusted(-5, -3, 5, 3);
        const qreal ratio = before.devicePixelRatio();
        const QRect pixels(ring.topLeft() * ratio, ring.size() * ratio);
        QVERIFY(before.copy(pixels) != f.list()->viewport()->grab().toImage().copy(pixels));
        QTest::keyClick(f.list(), Qt::Key_Space);
        QVERIFY(f.isOpen(f.fileKey(u"main.cpp"_qs)));
        QApplication::processEvents();
        QTest::keyClick(f.list(), Qt::Key_Tab);
        QCOMPARE(f.list()->tabPart().second, f.editor(u"main.cpp"_qs));
        QTest::keyClick(f.list(), Qt::Key_Return);
        QCOMPARE(f.source.sentOf<AppToServer::BoardOpenFile>().size(), 1);
        // On past the second file and its editor button to the earlier section.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(f.list(), Qt::Key_Tab);
        QCOMPARE(f.list()->tabPart().second, u"board.files.earlier"_qs);
        QTest::keyClick(f.list(), Qt::Key_Space);
        QApplication::processEvents();
        QCOMPARE(f.count(u"board.files.open.earlier:"_qs), 10);
        QTest::keyClick(f.list(), Qt::Key_Tab);
        QCOMPARE(f.list()->tabPart().second, u"board.files.open.earlier:"_qs + f.fileKey(u"old0.cpp"_qs));

        // Shift+Tab goes back, and past the first button out of the list.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(!f.list()->hasFocus());
        QVERIFY(f.field->hasFocus());

        // The list holding the keyboard with no button ringed: Space pages the board
        // (the pane in use, as a click in it makes it).
        f.shell.find().usePane(FindPane::board);
        f.window.resize(640, 300);
        f.settle();
        f.list()->setFocus(Qt::OtherFocusReason);
        QVERIFY(f.list()->hasFocus());
        QCOMPARE(f.list()->tabPart(), (std::pair<QString, QString>()));
        const double top = f.list()->offset();
        QTest::keyClick(f.list(), Qt::Key_Space);
        f.settle();
        QVERIFY2(f.list()->offset() > top, qPrintable(QString::number(f.list()->offset())));
    }
};

HALVERY_TEST(BoardFilesRowTest);
#include "BoardFilesRowTest.moc"
