// A row with a plain tap: while enabled, a click on its empty part or on its
// Markdown text runs the action and the pointer is a pointing hand; a button
// inside keeps its click; disabled, nothing runs and the text takes clicks
// again. Text placed into the row later follows the row.

#include "support/TestMain.h"

#include "ui/markdown/MarkdownTextView.h"
#include "ui/pointer/PlainTap.h"

#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

using namespace halvery;

namespace {

struct Row
{
    Row()
    {
        row.resize(360, 60);
        auto *layout = new QHBoxLayout(&row);
        text = new MarkdownTextView(&row);
        text->apply(makeShared(AttributedText(QStringLiteral("Fix the parser"))), {}, true, false);
        layout->addWidget(text);
        button = new QPushButton(QStringLiteral("Stop"), &row);
        layout->addWidget(button);
        layout->addStretch(1);
        QObject::connect(button, &QPushButton::clicked, [this] { ++pressed; });
        row.show();
    }
    QWidget row;
    MarkdownTextView *text;
    QPushButton *button;
    int pressed = 0;
};

} // namespace

class PlainTapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clicks_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("pressed");
        QTest::newRow("empty part") << true << "empty" << 1 << 0;
        QTest::newRow("its text") << true << "text" << 1 << 0;
        QTest::newRow("its button") << true << "button" << 0 << 1;
        QTest::newRow("with a modifier") << true << "shift" << 0 << 0;
        QTest::newRow("disabled, empty part") << false << "empty" << 0 << 0;
        QTest::newRow("disabled, its text") << false << "text" << 0 << 0;
    }
    void clicks()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, where);
        QFETCH(int, taps);
        QFETCH(int, pressed);
        Row r;
        QVERIFY(QTest::qWaitForWindowExposed(&r.row));
        int count = 0;
        onPlainTap(&r.row, enabled, [&count] { ++count; });
        // The text yields the mouse only while the tap is on.
        QCOMPARE(r.text->takesMouse(), !enabled);
        QCOMPARE(r.row.testAttribute(Qt::WA_SetCursor), enabled);
        if (enabled)
            QCOMPARE(r.row.cursor().shape(), Qt::PointingHandCursor);
        // Clicks go where the pointer finds a widget, as the platform sends them.
        const QPoint empty(r.row.width() - 10, r.row.height() / 2);
        const QPoint point = where == QLatin1String("text") ? r.text->geometry().center()
            : where == QLatin1String("button")              ? r.button->geometry().center()
                                                            : empty;
        QWidget *target = r.row.childAt(point);
        QTest::mouseClick(target ? target : &r.row, Qt::LeftButton,
            where == QLatin1String("shift") ? Qt::ShiftModifier : Qt::NoModifier,
            target ? target->mapFrom(&r.row, point) : point);
        QCOMPARE(count, taps);
        QCOMPARE(r.pressed, pressed);
    }

    void textFollowsTheRow()
    {
        Row r;
        PlainTap *tap = onPlainTap(&r.row, true, [] {});
        // Placed later, deeper down: it yields as well.
        auto *box = new QWidget(&r.row);
        auto *later = new MarkdownTextView(box);
        box->show();
        QVERIFY(!later->takesMouse());
        tap->setEnabled(false);
        QVERIFY(r.text->takesMouse() && later->takesMouse());
        QCOMPARE(r.row.cursor().shape(), Qt::ArrowCursor);
        // Its own wish stays its own.
        later->setTakesMouse(false);
        tap->setEnabled(true);
        tap->setEnabled(false);
        QVERIFY(!later->takesMouse());
        QCOMPARE(onPlainTap(&r.row, true, [] {}), tap);
    }
};

HALVERY_TEST(PlainTapTest);

#include "tst_plaintap.moc"
