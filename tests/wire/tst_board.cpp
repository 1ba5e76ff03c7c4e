/*
 * Decodes board records from JSON literals and checks what the reader and the records add beyond
 * the plain keys. The table pairs record names with round-trip functions, while the test class
 * covers behaviour a round trip can't show: headings handed down to list items, views computed
 * over the blocks, and the text of decode errors. Two helpers turn a markdown segment into its
 * runs and flatten items into short strings, so that a nested result compares as one list.
 */
#include "wire/board/BoardView.h"
#include "wire/board/BoardTarget.h"
#include "support/TestMain.h"
#include "wire/WireCases.h"

using namespace halvery;
using namespace halvery::test;

// A row's string and template argument must name the same record; the compiler can't check that
// they agree.
static const WireCaseTypes boardTypes {
    { "BoardView", &roundTrip<BoardView> },
    { "BoardBlock", &roundTrip<BoardBlock> },
    { "TodoItem", &roundTrip<TodoItem> },
    { "ChangedFileView", &roundTrip<ChangedFileView> },
    { "BoardSnapshotState", &roundTrip<BoardSnapshotState> },
    { "BoardUndo", &roundTrip<BoardUndo> },
    { "SegmentView", &roundTrip<SegmentView> },
    { "ListRun", &roundTrip<ListRun> },
    { "ListItem", &roundTrip<ListItem> },
    { "ListHeading", &roundTrip<ListHeading> },
    { "BoardTarget", &roundTrip<BoardTarget> },
    { "BoardExtras", &roundTrip<BoardExtras> },
    { "BoardThread", &roundTrip<BoardThread> },
    { "ExtraResult", &roundTrip<ExtraResult> },
    { "ExtraResultNote", &roundTrip<ExtraResultNote> },
    { "BoardSelectionMiss", &roundTrip<BoardSelectionMiss> },
};

namespace {

// Gives the runs of a markdown segment, or an empty list for another kind, so a caller should
// check the size before relying on the content.
QList<ListRun> runsOf(const char *json)
{
    // The index test relies on Markdown being the first alternative of the variant. If another
    // came first, std::get would throw std::bad_variant_access.
    return wire::decodeJson<SegmentView>(json).value.index() == 0
        ? std::get<SegmentView::Markdown>(wire::decodeJson<SegmentView>(json).value).runs
        : QList<ListRun> {};
}

// Writes an item as "answer/heading": answer a under heading H becomes "a/H". A missing heading
// shows as "-", and a missing answer leaves nothing before the slash.
QStringList answersWithHeadings(const QList<BoardRunItem> &items)
{
    QStringList out;
    for (const BoardRunItem &entry : items)
        out << entry.item.answer.value_or(QString()) + QLatin1Char('/')
                + (entry.heading ? entry.heading->title : QStringLiteral("-"));
    return out;
}

} // namespace

// QTest runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot it is named after. Because the class is declared in a .cpp file, the moc
// output has to be included below it.
class BoardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allItemsCarriesHeadings()
    {
        // A list headed H: its second item holds a list without heading and a
        // section with a list headed G whose item holds one more list.
        const auto runs = runsOf(R"({"kind":"markdown","line":0,"runs":[
          {"kind":"list","hasGapBefore":false,"title":"H","items":[
            {"line":1,"source":"","marker":"-","isOrdered":false,"isLettered":false,"answer":"a","text":"","hasGapBefore":false},
            {"line":2,"source":"","marker":"-","isOrdered":false,"isLettered":false,"answer":"b","text":"","hasGapBefore":false,
             "inner":[
               {"kind":"list","hasGapBefore":false,"items":[
                 {"line":3,"source":"","marker":"-","isOrdered":false,"isLettered":false,"answer":"c","text":"","hasGapBefore":false}]},
               {"kind":"section","line":4,"title":"S","hasGapBefore":false,"runs":[
                 {"kind":"list","hasGapBefore":false,"title":"G","items":[
                   {"line":5,"source":"","marker":"-","isOrdered":false,"isLettered":false,"answer":"d","text":"","hasGapBefore":false,
                    "inner":[{"kind":"list","hasGapBefore":false,"items":[
                      {"line":6,"source":"","marker":"-","isOrdered":false,"isLettered":false,"answer":"e","text":"","hasGapBefore":false}]}]}]}]}]},
            {"line":7,"source":"","marker":"-","isOrdered":false,"isLettered":false,"answer":"f","text":"","hasGapBefore":false}]},
          {"kind":"list","hasGapBefore":true,"items":[
            {"line":9,"source":"","marker":"-","isOrdered":false,"isLettered":false,"answer":"g","text":"","hasGapBefore":false}]}]})");
        QCOMPARE(runs.size(), 2);
        // Items come out depth first, an item before its inner lists. The untitled list with c
        // keeps H from the item around it; the titled list replaces H with G for d, and e inherits
        // that G. Back in the outer list f has H again, so the inner heading must not leak out.
        // The last list has no title and nothing was passed in, which gives "g/-".
        QCOMPARE(answersWithHeadings(allItems(runs, std::nullopt)),
            QStringList({ "a/H", "b/H", "c/H", "d/G", "e/G", "f/H", "g/-" }));
        const ListHeading inherited { QStringLiteral("I"), {}, false };
        QCOMPARE(answersWithHeadings(allItems(runs.mid(1), inherited)), QStringList({ "g/I" }));
    }

    void headingTakesPartInEquality()
    {
        const char *json = R"({"kind":"list","hasGapBefore":false,"title":"T","items":[
            {"line":1,"source":"s","marker":"-","isOrdered":false,"isLettered":false,"text":"t","hasGapBefore":false}]})";
        // The item is copied out here, before the decoded temporary is destroyed at the end of the
        // statement.
        const auto headed = std::get<ListRun::List>(wire::decodeJson<ListRun>(json).value).items.first();
        // The heading comes from the list's title, as the item's own JSON has none. It must be
        // present before the next line dereferences it.
        QVERIFY(headed.heading);
        QCOMPARE(headed.heading->isCheck, false);
        ListItem plain = headed;
        // The heading is now the one difference between the copies, so the inequality below can
        // come from nothing else.
        plain.heading.reset();
        QVERIFY(!(plain == headed));
        // Two unequal items give the same text, so an item encoded on its own can't bring its
        // heading back when decoded.
        QCOMPARE(wire::encodeJson(plain), wire::encodeJson(headed)); // not a key of the item
    }

    void derivedViews()
    {
        const BoardView board = wire::decodeJson<BoardView>(R"({"id":"s","path":"p","updatedAt":1,"todos":[],
            "problems":[],"text":"","blocks":[
              {"line":0,"segments":[{"kind":"markdown","line":0,"runs":[{"kind":"text","text":"x","line":0,"hasGapBefore":false}]},
                                    {"kind":"media","line":1,"path":"a.png","caption":"A"},
                                    {"kind":"copy","line":2,"text":"c"}]},
              {"line":3,"segments":[{"kind":"run","line":3,"command":"ls"},
                                    {"kind":"section","line":4,"title":"T","runs":[]},
                                    {"kind":"media","line":5,"path":"b.pdf","caption":""}]}]})");
        const auto textRuns = board.textRuns();
        // Two blocks of three segments give six entries. Segments without text runs still get an
        // empty entry, which keeps an index in step with the segment's position across blocks, as
        // entry 1 for the media segment shows.
        QCOMPARE(textRuns.size(), 6);
        QCOMPARE(textRuns[0].size(), 1);
        QCOMPARE(textRuns[1].size(), 0);
        // Media lines keep board order across blocks and carry the segment's own line. The empty
        // caption matches QString() because Qt treats null and empty strings as equal in
        // comparison.
        const QList<BoardMediaLine> media { { 1, QStringLiteral("a.png"), QStringLiteral("A") },
            { 5, QStringLiteral("b.pdf"), QString() } };
        QCOMPARE(board.mediaLines(), media);
    }

    void unknownKindsNameTheKind_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("description");
        // The text before the colon is the path of the failing key, and the rest repeats the tag
        // exactly as it was written, capitals included.
        QTest::newRow("segment") << QByteArray(R"({"kind":"poem","line":0})") << "kind: Unknown segment kind poem";
        QTest::newRow("target") << QByteArray(R"({"kind":"Block","block":0})")
                                << "kind: Unknown board target kind Block";
    }
    void unknownKindsNameTheKind()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, description);
        try {
            // The record type is a template argument and can't be a data column, so the row's
            // content chooses it. A new segment row has to contain "poem" or it is read as a
            // target.
            if (json.contains("poem"))
                (void)wire::decodeJson<SegmentView>(json);
            else
                (void)wire::decodeJson<BoardTarget>(json);
            // Reached if the decode returns without throwing; otherwise such a row would pass
            // unnoticed.
            QFAIL("decoded");
        } catch (const wire::DecodeError &e) {
            QCOMPARE(e.description(), description);
        }
    }
};

HALVERY_TEST(BoardTest);

#include "tst_board.moc"
