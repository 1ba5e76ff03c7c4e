// The sidebar search field: clear button and scope bar follow the text, the
// spinner keeps its room, Up/Down/Return reach the owner (Return applies the
// window's title query first), and renders light and dark.

#include "SidebarViewsSupport.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "ui/sidebar/SidebarSearchField.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace halvery;
using namespace halvery::test;

class SidebarSearchFieldTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clearAndScopeFollowTheText()
    {
        LookFixture look;
        SidebarSearchField field(QStringLiteral("Search"));
        field.show();
        QVERIFY(!field.isClearShown() && !field.isScopeBarShown());
        field.setQuery(QStringLiteral("  "));
        QVERIFY(field.isClearShown());
        QVERIFY(!field.isScopeBarShown()); // no scope given
        field.setScope(SidebarSearchScope::titles);
        QVERIFY(field.isScopeBarShown());

        QSignalSpy scopes(&field, &SidebarSearchField::scopeChanged);
        QTest::mouseClick(field.findChild<QPushButton *>("sidebarScopeConversations"), Qt::LeftButton);
        QCOMPARE(scopes.size(), 1);
        QCOMPARE(field.scope(), std::optional(SidebarSearchScope::conversations));

        const int width = field.findChild<QWidget *>("sidebarScopeBar")->sizeHint().width();
        field.setSearching(true);
        QCOMPARE(field.findChild<QWidget *>("sidebarScopeBar")->sizeHint().width(), width);
        field.setSearching(false);

        QSignalSpy queries(&field, &SidebarSearchField::queryChanged);
        QTest::mouseClick(field.findChild<QToolButton *>("sidebarSearchClear"), Qt::LeftButton);
        QCOMPARE(field.query(), QString());
        QCOMPARE(queries.size(), 1);
        QVERIFY(!field.isClearShown() && !field.isScopeBarShown());
    }

    // The first letter shows the clear button: the field keeps its height, so
    // nothing below it moves, and the button sits centred on the text line.
    void typingKeepsTheFieldsHeight()
    {
        LookFixture look;
        SidebarSearchField field(QStringLiteral("Search"));
        field.resize(260, field.sizeHint().height());
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QLineEdit *edit = field.lineEdit();
        QWidget *row = edit->parentWidget();
        const int empty = field.sizeHint().height();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
        QCOMPARE(field.query(), QStringLiteral("f"));
        QVERIFY(field.isClearShown());
        QCoreApplication::processEvents();
        QCOMPARE(field.sizeHint().height(), empty);
        QCOMPARE(row->height(), row->sizeHint().height());
        auto *clear = field.findChild<QToolButton *>("sidebarSearchClear");
        QVERIFY(row->rect().contains(clear->geometry()));
        QVERIFY(std::abs(clear->geometry().center().y() - edit->geometry().center().y()) <= 1);
    }

    void keysReachTheOwner()
    {
        LookFixture look;
        VirtualClock clock;
        PaneModeMemory memory;
        ShellState shell(&memory, ShellState::kTitleSearchDebounceMs, &clock);
        SidebarSearchField field(QStringLiteral("Search"));
        field.setShell(&shell);
        field.show();
        QLineEdit *edit = field.lineEdit();

        // Without handlers the keys are not consumed.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QVERIFY(!field.eventFilter(edit, &down));

        QList<int> moves;
        field.onMoveHighlight = [&moves](int step) { moves.append(step); };
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(moves, QList<int>({ 1, -1 }));

        shell.setSidebarQuery(QStringLiteral("abc"));
        QCOMPARE(shell.sidebarTitleQuery(), QString());
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QVERIFY(!field.eventFilter(edit, &ret)); // no opener: committed, not handled
        QCOMPARE(shell.sidebarTitleQuery(), QStringLiteral("abc"));
        bool opened = false;
        field.onOpenHighlighted = [&opened] { return opened; };
        QVERIFY(!field.eventFilter(edit, &ret));
        opened = true;
        QVERIFY(field.eventFilter(edit, &ret));
    }

    void render()
    {
        for (const bool dark : { false, true }) {
            LookFixture look(dark);
            SidebarSearchField field(QStringLiteral("Search"));
            field.setScope(SidebarSearchScope::conversations);
            field.setQuery(QStringLiteral("login flow"));
            field.setSearching(true);
            field.resize(280, field.sizeHint().height());
            field.show();
            QVERIFY(QTest::qWaitForWindowExposed(&field));
            const QImage image = field.grab().toImage();
            QVERIFY(image.save(renderPath(QStringLiteral("search-field"), dark)));
            QVERIFY(image.height() >= 50 && image.width() == 280);
            QVERIFY(inkedPixels(image) > 200);
        }
    }
};

HALVERY_TEST(SidebarSearchFieldTest);

#include "tst_sidebarsearchfield.moc"
