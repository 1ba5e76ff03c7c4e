// The keys of a confirmation with a destructive button: Cancel is the default
// and focused when the dialog becomes active, Return presses the focused
// button once however long it is held, Tab and Shift+Tab move the default
// with wrapping. A dialog without a destructive button keeps its own keys.

#include "support/TestMain.h"

#include "ui/pointer/DialogKeys.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using namespace halvery;

namespace {

// A shown message box whose clicks are recorded. The flag changes nothing but the role of Delete,
// so tests of both kinds of dialog differ in that alone.
struct Confirmation
{
    explicit Confirmation(bool destructive = true)
    {
        remove = box.addButton(QStringLiteral("Delete"),
            destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
        keep = box.addButton(QStringLiteral("Keep a Copy"), QMessageBox::ActionRole);
        cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        // Delete starts as the default on purpose: a test that later finds Cancel as the default
        // has seen it moved, and one that finds Delete has seen it left alone.
        box.setDefaultButton(remove);
        // Repeated clicks are appended too, so the size of the list counts presses. The lambda
        // holds this, so the fixture has to stay where it was built.
        QObject::connect(&box, &QMessageBox::buttonClicked, [this](QAbstractButton *b) { clicked.append(b); });
        box.setModal(false);
        box.show();
        // Activation can arrive later through the event loop, which is why the tests still wait
        // for it before they look at focus or defaults.
        QApplication::setActiveWindow(&box);
    }
    // Null when nothing has the focus or the focused widget is no push button, so a comparison
    // with a real button then fails.
    QPushButton *focused() const { return qobject_cast<QPushButton *>(QApplication::focusWidget()); }
    QMessageBox box;
    QPushButton *remove;
    QPushButton *keep;
    QPushButton *cancel;
    QList<QAbstractButton *> clicked;
};

} // namespace

class DialogKeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cancelTakesTheKeys()
    {
        // Declared before the dialog, so it exists when the box becomes active and outlives it.
        DialogKeys keys;
        Confirmation c;
        QVERIFY(QTest::qWaitForWindowActive(&c.box));
        QTRY_COMPARE(c.focused(), c.cancel);
        QVERIFY(c.cancel->isDefault());
        QVERIFY(!c.remove->isDefault());
        // A held Return presses nothing; a press does.
        QTest::sendKeyEvent(QTest::KeyAction::Press, c.cancel, Qt::Key_Return, QString(), Qt::NoModifier);
        // The last argument marks the event as auto-repeat. No release is sent in between, so the
        // single click counted below comes from the first key down.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(c.cancel, &repeat);
        QCOMPARE(c.clicked.size(), 1);
        QCOMPARE(c.clicked.first(), c.cancel);
    }

    void tabMovesTheDefaultWithWrapping()
    {
        DialogKeys keys;
        Confirmation c;
        QVERIFY(QTest::qWaitForWindowActive(&c.box));
        QTRY_COMPARE(c.focused(), c.cancel);
        // The order is asked for, not written down, because QMessageBox arranges its buttons by
        // role and platform.
        const QList<DialogKeys::Button> order = DialogKeys::buttons(c.box);
        QCOMPARE(order.size(), 3);
        qsizetype at = 0;
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (order[i].button == c.cancel)
                at = i;
        }
        // Forward through every button and back to Cancel.
        for (int step = 1; step <= 3; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // With Cancel at 0 the steps expect 1, 2 and 0; with Cancel at 2 they expect 0, 1 and
            // 2.
            QPushButton *expected = qobject_cast<QPushButton *>(order[(at + step) % 3].button);
            QCOMPARE(c.focused(), expected);
            QVERIFY(expected->isDefault());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        // Adding 2 modulo 3 is one step back without a negative index: from 0 it gives 2.
        QCOMPARE(c.focused(), qobject_cast<QPushButton *>(order[(at + 2) % 3].button));
        // Return presses the button that has the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        // One click in total also shows that moving with Tab pressed nothing.
        QCOMPARE(c.clicked.size(), 1);
        QCOMPARE(c.clicked.first(), order[(at + 2) % 3].button);
    }

    void dialogWithoutDestructiveButtonKeepsItsKeys()
    {
        DialogKeys keys;
        Confirmation c(false);
        QVERIFY(QTest::qWaitForWindowActive(&c.box));
        QVERIFY(c.remove->isDefault());
        // Sent to the box, not to a button, so the dialog's own handling of its default button has
        // to press Delete.
        QTest::keyClick(&c.box, Qt::Key_Return);
        QCOMPARE(c.clicked.size(), 1);
        QCOMPARE(c.clicked.first(), c.remove);
    }

    void pickAndFocusRules_data()
    {
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<qsizetype>("next"); // -1: none
        // The casts are needed: QtTest checks each value against its column's type at run time,
        // and a plain 0 would be an int.
        QTest::newRow("forward") << QList<bool> { true, true, true } << qsizetype(0) << 1 << qsizetype(1);
        QTest::newRow("wraps forward") << QList<bool> { true, true, true } << qsizetype(2) << 1 << qsizetype(0);
        QTest::newRow("wraps backward") << QList<bool> { true, true, true } << qsizetype(0) << -1 << qsizetype(2);
        QTest::newRow("skips disabled") << QList<bool> { true, false, true } << qsizetype(0) << 1 << qsizetype(2);
        // The starting button is the only enabled one, and it does not count as its own successor.
        QTest::newRow("no other") << QList<bool> { true, false, false } << qsizetype(0) << 1 << qsizetype(-1);
    }
    void pickAndFocusRules()
    {
        QFETCH(QList<bool>, enabled);
        QFETCH(qsizetype, from);
        QFETCH(int, step);
        QFETCH(qsizetype, next);
        QList<DialogKeys::Button> buttons;
        // The button pointers are null, so nextFocus has to decide from the flags and positions
        // without touching a widget.
        for (bool on : enabled)
            buttons.append({ nullptr, false, on });
        const std::optional<qsizetype> got = DialogKeys::nextFocus(from, step, buttons);
        // No index is negative, so -1 can stand for an empty result without hiding a real one.
        QCOMPARE(got.value_or(-1), next);
    }
};

HALVERY_TEST(DialogKeysTest);
#include "tst_dialogkeys.moc"
