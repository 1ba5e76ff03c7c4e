// An instant pop-up tool button as a screen reader drives it: a menu button,
// named, whose show-menu and press actions open its menu (or, without one,
// what its click opens) as a click does.

#include "support/TestMain.h"
#include "ui/kit/MenuButtonAccess.h"

#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

using namespace halvery;

class MenuButtonAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actionsOpenTheMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("withMenu");
        for (const bool withMenu : { true, false }) {
            for (const QString &action :
                { QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction() })
                QTest::newRow(qPrintable(action + (withMenu ? QStringLiteral(" menu") : QStringLiteral(" click"))))
                    << action << withMenu;
        }
    }
    void actionsOpenTheMenu()
    {
        QFETCH(QString, action);
        QFETCH(bool, withMenu);
        QWidget window;
        // As the app makes one: the pop-up mode set before it is named (Qt
        // makes the interface then).
        MenuButtonAccess::install();
        auto *button = new QToolButton(&window);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAccessibleName(QStringLiteral("Permission mode"));
        auto *menu = new QMenu(button);
        menu->addAction(QStringLiteral("Default"));
        if (withMenu)
            button->setMenu(menu);
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(button);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::ButtonMenu);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Permission mode"));
        QVERIFY(read->state().hasPopup);
        QVERIFY(read->actionInterface()->actionNames().contains(action));
        // The menu runs a loop of its own: seen, then closed.
        bool shown = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, &watch, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                shown = popup == menu;
                popup->close();
            }
        });
        watch.start();
        read->actionInterface()->doAction(action);
        if (withMenu)
            QTRY_VERIFY(shown);
        else
            QTRY_COMPARE(clicks.size(), 1);
    }
};

HALVERY_TEST(MenuButtonAccessTest);
#include "tst_menubuttonaccess.moc"
