// Where find anchors lie in board rows: the first report of an anchor in a row wins,
// a list of anchors reports each once, an empty report drops the row, the list keeps
// only the rows it still shows, and the last landing notifies only when it changes.

#include "support/TestMain.h"
#include "ui/board/blocks/BoardPaintedLayout.h"
#include "ui/board/list/BoardFindAnchorOffsets.h"
#include "ui/board/list/BoardFindLanding.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;

using Anchors = QHash<QString, double>;
using Reports = QList<Anchors>;
// The aliases are needed: the macro takes one argument, and the comma inside QHash<QString,
// double> would split it. Declaring both types lets them serve as data columns below.
Q_DECLARE_METATYPE(Anchors)
Q_DECLARE_METATYPE(Reports)

class BoardFindAnchorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void collectingWithinARow_data()
    {
        QTest::addColumn<Reports>("reports");
        QTest::addColumn<Anchors>("collected");
        const QString a = QStringLiteral("find-b:l:3");
        const QString b = QStringLiteral("find-b:copy:5");
        // The second report puts the same anchor nearer the top, so this row tells "first wins"
        // from both "last wins" and "smallest wins": 120 stays and 40 is dropped.
        QTest::newRow("first report wins") << Reports { { { a, 120 } }, { { a, 40 } } } << Anchors { { a, 120 } };
        // Merging goes anchor by anchor, not report by report: the second report loses its 40 for
        // the known anchor but still adds 60 for the new one.
        QTest::newRow("later anchors join") << Reports { { { a, 120 } }, { { a, 40 }, { b, 60 } } }
                                            << Anchors { { a, 120 }, { b, 60 } };
        // An offset of 0 is a real place and must not be taken for a missing one.
        QTest::newRow("a view at the row's top") << Reports { { { a, 0 } } } << Anchors { { a, 0 } };
        QTest::newRow("no view reports") << Reports {} << Anchors {};
    }
    void collectingWithinARow()
    {
        QFETCH(Reports, reports);
        QFETCH(Anchors, collected);
        BoardFindAnchorsKey::Value value;
        for (const Anchors &report : reports)
            BoardFindAnchorsKey::reduce(value, report);
        QCOMPARE(value, collected);
        // A painted row collects the same way.
        BoardPaintedLayout layout;
        // This path takes single anchors instead of whole reports. A hash has no fixed order, but
        // its keys are unique, so only the order of the reports can decide which offset stays.
        for (const Anchors &report : reports) {
            for (auto it = report.cbegin(); it != report.cend(); ++it)
                layout.anchor(it.key(), it.value());
        }
        QCOMPARE(layout.anchors(), collected);
    }

    void oneViewReportsAListOnce()
    {
        const QString a = QStringLiteral("find-b:l:3");
        // Three names with one repeated give two entries, both at the offset passed in.
        QCOMPARE(BoardFindAnchorsKey::report({ a, a, QStringLiteral("find-b:l:4") }, 12),
            (Anchors { { a, 12 }, { QStringLiteral("find-b:l:4"), 12 } }));
        QVERIFY(BoardFindAnchorsKey::report({}, 12).isEmpty());
    }

    void theListKeepsItsRows()
    {
        BoardFindAnchorOffsets offsets;
        offsets.waitingAnchor = QStringLiteral("find-b:l:9");
        offsets.setRow(QStringLiteral("block-0"), { { QStringLiteral("find-b:l:1"), 30 } });
        offsets.setRow(QStringLiteral("block-1"), { { QStringLiteral("find-b:l:9"), 70 } });
        QCOMPARE(offsets.offset(QStringLiteral("block-1"), QStringLiteral("find-b:l:9")), std::optional(70.0));
        // Row and anchor must both match: this anchor is held under block-0, so block-1 has no
        // offset for it.
        QVERIFY(!offsets.offset(QStringLiteral("block-1"), QStringLiteral("find-b:l:1")));
        // A row that reports nothing has no entry.
        offsets.setRow(QStringLiteral("block-0"), {});
        QVERIFY(!offsets.byRow.contains(QStringLiteral("block-0")));
        // Put back so that keepRows has a row to drop as well as one to keep.
        offsets.setRow(QStringLiteral("block-0"), { { QStringLiteral("find-b:l:1"), 30 } });
        offsets.keepRows([](const QString &row) { return row == QStringLiteral("block-1"); });
        QCOMPARE(offsets.byRow.keys(), QStringList { QStringLiteral("block-1") });
        offsets.keepRows([](const QString &) { return false; });
        QVERIFY(offsets.byRow.isEmpty());
        // The waiting anchor outlives its row: dropping all rows leaves it set.
        QCOMPARE(offsets.waitingAnchor, std::optional(QStringLiteral("find-b:l:9")));
    }

    void landingNotifiesOnChange()
    {
        BoardFindLanding landing;
        QSignalSpy changed(&landing, &BoardFindLanding::changed);
        const BoardFindLanding::Record record { 1, QStringLiteral("find-b:l:3"), QStringLiteral("block-0"), true };
        landing.setLast(record);
        landing.setLast(record);
        QCOMPARE(changed.count(), 1);
        // Only the on-screen flag differs, so the comparison has to include it for the second
        // notification to come.
        BoardFindLanding::Record off = record;
        off.isOnScreen = false;
        landing.setLast(off);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(landing.last(), std::optional(off));
    }
};

HALVERY_TEST(BoardFindAnchorsTest);

#include "BoardFindAnchorsTest.moc"
