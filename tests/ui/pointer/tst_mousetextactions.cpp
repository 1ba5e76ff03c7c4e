// Copy on select and paste on middle click, driven by real mouse events
// through the application's filter: what is copied (once per selection, never
// from an editable field, nothing while off), and where the middle click
// pastes.

#include "support/TestChild.h"
#include "support/TestMain.h"

#include "store/prefs/AppPreferences.h"
#include "store/prefs/Preferences.h"
#include "ui/pointer/MouseTextActions.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

using namespace halvery;

namespace {

struct Fixture
{
    Fixture()
        : previous(AppPreferences::shared())
        , preferences(std::make_shared<AppPreferences>(
              std::make_shared<Preferences>(dir.filePath(QStringLiteral("p.json")))))
    {
        AppPreferences::setShared(preferences);
        auto *layout = new QVBoxLayout(&window);
        readOnly = new QPlainTextEdit(QStringLiteral("alpha beta gamma"), &window);
        readOnly->setReadOnly(true);
        editable = new QTextEdit(&window);
        editable->setPlainText(QStringLiteral("one two"));
        line = new QLineEdit(QStringLiteral("line text"), &window);
        label = new QLabel(QStringLiteral("label words"), &window);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        for (QWidget *w : { static_cast<QWidget *>(readOnly), static_cast<QWidget *>(editable),
                 static_cast<QWidget *>(line), static_cast<QWidget *>(label) })
            layout->addWidget(w);
        window.resize(320, 360);
        window.show();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    ~Fixture() { AppPreferences::setShared(previous); }

    // Selects the first `n` characters of the read-only view and releases
    // the button over it.
    void selectAndRelease(int n)
    {
        QTextCursor cursor = readOnly->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(n, QTextCursor::KeepAnchor);
        readOnly->setTextCursor(cursor);
        QTest::mouseRelease(readOnly->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    }

    QTemporaryDir dir;
    std::shared_ptr<AppPreferences> previous;
    std::shared_ptr<AppPreferences> preferences;
    MouseTextActions actions;
    QWidget window;
    QPlainTextEdit *readOnly;
    QTextEdit *editable;
    QLineEdit *line;
    QLabel *label;
};

QString clipboard()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

class MouseTextActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyOnSelectCopiesReadOnlySelectionsOnce()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Off: the clipboard never changes.
        f.selectAndRelease(5);
        QCOMPARE(clipboard(), QStringLiteral("before"));

        f.preferences->setCopyOnSelect(true);
        f.selectAndRelease(5);
        QCOMPARE(clipboard(), QStringLiteral("alpha"));
        // The same selection is not copied again at the next release.
        QGuiApplication::clipboard()->setText(QStringLiteral("elsewhere"));
        QTest::mouseRelease(f.readOnly->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clipboard(), QStringLiteral("elsewhere"));
        f.selectAndRelease(10);
        QCOMPARE(clipboard(), QStringLiteral("alpha beta"));

        // Editable fields never copy on select.
        f.line->selectAll();
        QTest::mouseRelease(f.line, Qt::LeftButton, {}, QPoint(5, 5));
        QTextCursor cursor = f.editable->textCursor();
        cursor.select(QTextCursor::Document);
        f.editable->setTextCursor(cursor);
        QTest::mouseRelease(f.editable->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clipboard(), QStringLiteral("alpha beta"));

        // A read-only line edit and a selectable label do.
        f.line->setReadOnly(true);
        f.line->setSelection(0, 4);
        QTest::mouseRelease(f.line, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clipboard(), QStringLiteral("line"));
        f.label->setSelection(0, 5);
        QTest::mouseRelease(f.label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clipboard(), QStringLiteral("label"));
    }

    void middleClickPastesAtTheClick()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QGuiApplication::clipboard()->setText(QStringLiteral("X"));
        // Off: nothing is pasted.
        QTest::mouseClick(f.line, Qt::MiddleButton, {}, QPoint(2, f.line->height() / 2));
        QCOMPARE(f.line->text(), QStringLiteral("line text"));

        f.preferences->setPasteOnMiddleClick(true);
        f.line->setCursorPosition(f.line->text().size());
        QTest::mouseClick(f.line, Qt::MiddleButton, {}, QPoint(2, f.line->height() / 2));
        QCOMPARE(f.line->text(), QStringLiteral("Xline text"));

        // In a text view, at the clicked character.
        const QRect end = f.editable->cursorRect([&] {
            QTextCursor c(f.editable->document());
            c.movePosition(QTextCursor::End);
            return c;
        }());
        QTest::mouseClick(f.editable->viewport(), Qt::MiddleButton, {}, end.center() + QPoint(2, 0));
        QCOMPARE(f.editable->toPlainText(), QStringLiteral("one twoX"));

        // A read-only view takes nothing.
        QTest::mouseClick(f.readOnly->viewport(), Qt::MiddleButton, {}, QPoint(5, 5));
        QCOMPARE(f.readOnly->toPlainText(), QStringLiteral("alpha beta gamma"));
    }

    // On X11 a text field pastes the primary selection when the middle button
    // goes up: with paste on middle click on, the click pastes the clipboard
    // once and the selection not at all; off, the field's own paste of the
    // selection runs. Run on the xcb platform, the one with a primary selection.
    void middleClickPastesOnceOnX11()
    {
        HALVERY_RUN_ON_XCB();
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QClipboard *clipboard = QGuiApplication::clipboard();
        QVERIFY(clipboard->supportsSelection());
        clipboard->setText(QStringLiteral("C"));
        clipboard->setText(QStringLiteral("S"), QClipboard::Selection);
        f.preferences->setPasteOnMiddleClick(true);
        QTest::mouseClick(f.line, Qt::MiddleButton, {}, QPoint(2, f.line->height() / 2));
        QCOMPARE(f.line->text(), QStringLiteral("Cline text"));
        QTest::mouseClick(f.editable->viewport(), Qt::MiddleButton, {}, QPoint(2, 5));
        QCOMPARE(f.editable->toPlainText(), QStringLiteral("Cone two"));

        f.preferences->setPasteOnMiddleClick(false);
        f.line->setText(QStringLiteral("line text"));
        QTest::mouseClick(f.line, Qt::MiddleButton, {}, QPoint(2, f.line->height() / 2));
        QCOMPARE(f.line->text(), QStringLiteral("Sline text"));
    }
};

HALVERY_TEST(MouseTextActionsTest);
#include "tst_mousetextactions.moc"
