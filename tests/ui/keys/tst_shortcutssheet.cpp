/*
 * Opens a ShortcutsSheet on a fresh ShellState in each test and checks that its columns follow
 * both the window width and the search query, and that the keyboard reaches the search field. The
 * query is shared state: the tests set it through the shell or through the field and read it on
 * the other side. The shared preferences are swapped for ones kept in a temporary directory before
 * the first test and put back after the last. Sizes are read only after the window is exposed and
 * pending events have run.
 */
#include "store/prefs/AppPreferences.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "ui/composer/ComposerTestLook.h"
#include "ui/keys/ShortcutsSheet.h"
#include "ui/kit/KitButton.h"
#include "ui/sidebar/SidebarSearchField.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace halvery;
using namespace halvery::test;

class ShortcutsSheetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_look.install(QStringLiteral("keys")));
        // Kept before setShared() replaces it, since cleanupTestCase() has to put this same object
        // back.
        m_shared = AppPreferences::shared();
        AppPreferences::setShared(std::make_shared<AppPreferences>(
            std::make_shared<Preferences>(m_dir.filePath(QStringLiteral("prefs.json")))));
    }
    void cleanupTestCase()
    {
        AppPreferences::setShared(m_shared);
        m_look.uninstall();
    }

    void renders_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void renders()
    {
        QFETCH(QString, appearance);
        // The appearance is set before the sheet exists, so the sheet is built in it rather than
        // switched to it.
        m_look.prefs.setAppearance(appearance);
        ShellState shell;
        ShortcutsSheet sheet(shell);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCoreApplication::processEvents();
        QVERIFY(sheet.singleColumnWidth() > 100);
        const int needed = sheet.twoColumnWidth();
        // Twice the single width plus 56, rounded up: a single width of 200.3 gives 456.6, so 457.
        QCOMPARE(needed, int(std::ceil(2.0 * sheet.singleColumnWidth() + 56)));
        // The minimum width has a floor of 460: with 457 needed it is 460, with 520 needed it is
        // 520.
        QCOMPARE(sheet.minimumSize(), QSize(std::max(needed, 460), 560));
        QVERIFY(sheet.width() >= needed);
        QCOMPARE(sheet.activeColumnCount(), 2);
        QCOMPARE(sheet.shownColumnCount(), 2);
        QImage two = sheet.grab().toImage();
        QVERIFY(hasContent(two, QPoint(2, two.height() - 2)));
        QVERIFY(two.save(m_look.pngPath(QStringLiteral("shortcuts-two-columns"))));

        // Too narrow for two columns: one.
        sheet.setMinimumSize(0, 0);
        // Works only because the minimum was cleared: Qt would otherwise keep the sheet at that
        // width. If 500 is needed, this asks for 460.
        sheet.resize(needed - 40, 560);
        QCoreApplication::processEvents();
        QCOMPARE(sheet.shownColumnCount(), 1);
        QImage one = sheet.grab().toImage();
        QVERIFY(hasContent(one, QPoint(2, one.height() - 2)));
        QVERIFY(one.save(m_look.pngPath(QStringLiteral("shortcuts-one-column"))));

        shell.setShortcutsQuery(QStringLiteral("no such shortcut"));
        QVERIFY(sheet.showsNoMatch());
        QCOMPARE(sheet.searchField()->query(), QStringLiteral("no such shortcut"));
        QImage none = sheet.grab().toImage();
        QVERIFY(hasContent(none, QPoint(2, none.height() - 2)));
        QVERIFY(none.save(m_look.pngPath(QStringLiteral("shortcuts-no-match"))));
        m_look.prefs.setAppearance(QStringLiteral("light"));
    }

    void searchKeepsTheLayout()
    {
        ShellState shell;
        ShortcutsSheet sheet(shell);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCoreApplication::processEvents();
        const QSize minimum = sheet.minimumSize();
        const int width = sheet.singleColumnWidth();
        sheet.searchField()->setQuery(QStringLiteral("session"));
        QCOMPARE(shell.shortcutsQuery(), QStringLiteral("session"));
        QCOMPARE(sheet.minimumSize(), minimum);
        QCOMPARE(sheet.singleColumnWidth(), width);
        QCOMPARE(sheet.shownColumnCount(), 2);
        // One section left: one column although two would fit.
        shell.setShortcutsQuery(QStringLiteral("tidy"));
        QCOMPARE(sheet.shownColumnCount(), 1);
        // A query of blanks counts as no query, so both columns return instead of the no-match
        // view.
        shell.setShortcutsQuery(QStringLiteral("   "));
        QVERIFY(!sheet.showsNoMatch());
        QCOMPARE(sheet.shownColumnCount(), 2);
    }

    void opensWithTheQuerySelectedAndCtrlFRefocuses()
    {
        ShellState shell;
        shell.setShortcutsQuery(QStringLiteral("next session"));
        ShortcutsSheet sheet(shell);
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QLineEdit *edit = sheet.searchField()->lineEdit();
        QTRY_VERIFY(edit->hasFocus());
        QTRY_COMPARE(edit->selectedText(), QStringLiteral("next session"));
        // The key replaces the selected text, so the query becomes just b; without the selection
        // the letter would join the old query.
        QTest::keyClick(edit, Qt::Key_B);
        QCOMPARE(shell.shortcutsQuery(), QStringLiteral("b"));

        sheet.doneButton()->setFocus();
        QVERIFY(!edit->hasFocus());
        // Sent to the button, not the field, to show that the shortcut works while another control
        // has the focus.
        QTest::keyClick(sheet.doneButton(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(edit->hasFocus());
    }

private:
    ComposerTestLook m_look;
    QTemporaryDir m_dir;
    std::shared_ptr<AppPreferences> m_shared;
};

HALVERY_TEST(ShortcutsSheetTest);
#include "tst_shortcutssheet.moc"
