// Return and Enter on a focused button press it, as Space does, through the
// window as the desktop's keys come: a kit button, a push button outside a
// dialog and inside a sheet (whose default button does not take the key), a
// check box and a tool button; a window shortcut on Return waits for keys
// that reach no button; a held key presses once; a modified Return presses
// nothing.

#include "support/TestMain.h"
#include "ui/keys/ButtonKeys.h"
#include "ui/kit/KitButton.h"

#include <QtGui/QShortcut>
#include <QtGui/QWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;

namespace {

// Gives `widget` the keyboard in its active window, then presses `key` there.
void buttonKeysPress(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = {}, bool repeat = false)
{
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
    if (!repeat) {
        QTest::keyClick(widget->window()->windowHandle(), Qt::Key(key), modifiers);
        return;
    }
    // A held key: the first press and the repeats the desktop sends after it.
    QWindow *window = widget->window()->windowHandle();
    for (int i = 0; i < 3; ++i)
        QTest::simulateEvent(window, true, key, modifiers, QString(), i > 0);
    QTest::simulateEvent(window, false, key, modifiers, QString(), false);
}

} // namespace

class ButtonKeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        for (const char *kind : { "kit", "push", "check", "tool" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1 Return").arg(QLatin1String(kind))))
                << QString::fromLatin1(kind) << int(Qt::Key_Return);
            QTest::newRow(qPrintable(QStringLiteral("%1 Enter").arg(QLatin1String(kind))))
                << QString::fromLatin1(kind) << int(Qt::Key_Enter);
        }
    }
    void returnPressesTheFocusedButton()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        ButtonKeys keys;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QAbstractButton *button = nullptr;
        if (kind == QLatin1String("kit")) {
            auto *kit = new KitButton(KitButton::Look::bordered, &window);
            kit->setText(QStringLiteral("Kit"));
            button = kit;
        } else if (kind == QLatin1String("push")) {
            button = new QPushButton(QStringLiteral("Push"), &window);
        } else if (kind == QLatin1String("check")) {
            button = new QCheckBox(QStringLiteral("Check"), &window);
        } else {
            auto *tool = new QToolButton(&window);
            tool->setText(QStringLiteral("Tool"));
            tool->setFocusPolicy(Qt::StrongFocus);
            button = tool;
        }
        layout->addWidget(button);
        auto *field = new QLineEdit(&window);
        layout->addWidget(field);
        // The window's own Return: taken only where no button holds the keyboard.
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &window);
        shortcut->setContext(Qt::WindowShortcut);
        QSignalSpy shortcuts(shortcut, &QShortcut::activated);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(button, &QAbstractButton::clicked);

        buttonKeysPress(button, key);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(shortcuts.size(), 0);
        if (kind == QLatin1String("check"))
            QVERIFY(button->isChecked());
        // Held, it presses once.
        buttonKeysPress(button, key, {}, true);
        QCOMPARE(clicks.size(), 2);
        // With a modifier the key is another's.
        buttonKeysPress(button, key, Qt::ControlModifier);
        QCOMPARE(clicks.size(), 2);
        // Elsewhere Return is the window's.
        if (key == Qt::Key_Return) {
            buttonKeysPress(field, key);
            QCOMPARE(shortcuts.size(), 1);
        }
    }

    // In a sheet the focused button is pressed, not the sheet's default one.
    void aSheetsDefaultButtonWaits()
    {
        ButtonKeys keys;
        QDialog sheet;
        auto *layout = new QVBoxLayout(&sheet);
        auto *other = new KitButton(KitButton::Look::bordered, &sheet);
        other->setText(QStringLiteral("Other"));
        auto *done = new QPushButton(QStringLiteral("Done"), &sheet);
        done->setDefault(true);
        layout->addWidget(other);
        layout->addWidget(done);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QSignalSpy others(other, &QAbstractButton::clicked);
        QSignalSpy dones(done, &QAbstractButton::clicked);
        buttonKeysPress(other, Qt::Key_Return);
        QCOMPARE(others.size(), 1);
        QCOMPARE(dones.size(), 0);
        QVERIFY(sheet.isVisible());
    }
};

HALVERY_TEST(ButtonKeysTest);
#include "tst_buttonkeys.moc"
