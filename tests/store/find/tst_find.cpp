// Find's matching (case, accents, zero-width spaces, non-overlapping), hits with
// their reveal steps, stepping with wrap-around, the memoised search, and the
// window's find state: landing while typing, stepping, reveal steps, pending
// targets, pane changes, closing and where focus returns.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/find/FindIndex.h"
#include "store/find/FindMatcher.h"
#include "store/find/FindSearch.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

#include <memory>

using namespace halvery;
using namespace halvery::test;

using Ranges = QList<std::pair<qsizetype, qsizetype>>;
// QTest::addColumn and QFETCH carry values through the meta-type system, which has to know this
// list type. The macro takes one argument, and the comma inside the pair would split it, hence the
// alias. It stays at global scope because it specialises a Qt template, which can't be done inside
// the unnamed namespace below.
Q_DECLARE_METATYPE(Ranges)

namespace {

// Members are built from top to bottom and destroyed in reverse, so the clock and the memory whose
// addresses state receives exist before it and outlive it. Moving state up would pass it pointers
// to objects not yet constructed.
struct Shell
{
    VirtualClock clock;
    PaneModeMemory memory;
    ShellState state { &memory, ShellState::kTitleSearchDebounceMs, &clock };
};

// One unit per item: its text; "folded:" texts need their item expanded, "panel:" texts
// the run panel of their item, "section:" texts a board section unfolded; "board:"
// texts are the board's.
QList<FindUnit> units(
    const QList<ChatRowModel> &rows, const std::optional<BoardView> &, const std::optional<QString> &, bool)
{
    QList<FindUnit> out;
    for (const ChatRowModel &row : rows) {
        const ChatItem &item = row.item();
        FindUnit unit;
        // The key starts with "c:" whatever the text's prefix, so a board text in item 7 still
        // gets the key "c:7"; only its pane tells it apart. The tests compare current matches
        // against these keys, as in "c:2" for item 2.
        unit.key = QStringLiteral("c:") + item.id;
        unit.text = item.text;
        unit.anchor = QStringLiteral("find-c:") + item.id;
        unit.itemID = item.id;
        unit.row = item.id;
        // The prefix stays in the searchable text, so the query "board:" finds item 7 of the
        // incremental test by its prefix. At most one branch applies. A text without a prefix
        // keeps an empty reveal, which makes its hits visible ones that typing may land on.
        if (item.text.startsWith(QLatin1String("folded:")))
            unit.reveal = { FindRevealStep::chatItem(item.id) };
        else if (item.text.startsWith(QLatin1String("panel:")))
            unit.reveal = { FindRevealStep::subagentPanel(QStringLiteral("use-") + item.id) };
        else if (item.text.startsWith(QLatin1String("section:")))
            unit.reveal = { FindRevealStep::boardSection(QStringLiteral("Plan")) };
        else if (item.text.startsWith(QLatin1String("board:")))
            unit.pane = FindPane::board;
        out.append(unit);
    }
    return out;
}

// The same units in chunks, one per row, a row's chunk handed over as the same list
// while its text stays, as a remembering builder does.
FindSearch::UnitsBuilder chunkedUnits()
{
    // The map sits behind a shared pointer so that copies of the returned function use one memory,
    // and so that the lambda, whose call operator is const, can still change it.
    auto kept = std::make_shared<QHash<QString, std::pair<QString, QList<FindUnit>>>>();
    return [kept](const QList<ChatRowModel> &rows, const std::optional<BoardView> &board,
               const std::optional<QString> &folder, bool tldrExpanded) {
        FindUnitChunks out;
        for (const ChatRowModel &row : rows) {
            const ChatItem &item = row.item();
            auto it = kept->find(item.id);
            // Only the text decides whether a row's units are rebuilt. That is enough because
            // units() ignores the board, the folder and the tl;dr flag; a builder that used them
            // would have to compare them here too. An item whose text goes from "a" to "b" gets a
            // new list, while its unchanged neighbours hand over the list they already had.
            // Entries of removed items stay until the last copy of the builder is gone.
            if (it == kept->end() || it->first != item.text)
                it = kept->insert(item.id, { item.text, units({ row }, board, folder, tldrExpanded) });
            out.chunks.append(it->second);
        }
        return out;
    };
}

ChatItem said(const QString &id, const QString &text)
{
    ChatItem i = item(id);
    i.text = text;
    return i;
}

// Leaves the reveal steps empty and the pane at its default, so hits in such a unit count as
// visible unless the test adds steps itself.
FindUnit unit(const QString &key, const QString &text)
{
    FindUnit u;
    u.key = key;
    u.text = text;
    return u;
}

// Sets up a selected session "S" that exists in the store, with units() as the source of
// searchable text. The builder and the search memory belong to FindSearch as a whole, not to the
// fixture, so two fixtures alive at once would disturb each other: the first one destroyed would
// take the builder from the other.
struct FindFixture
{
    FindFixture()
    {
        // The builder is replaced before the memory is reset, so that a search in this test starts
        // from this builder and not from what an earlier test left. The call counters are not
        // assumed to start at zero; tests compare them with a value read beforehand.
        FindSearch::installUnitsBuilder(units);
        FindSearch::reset();
        shell.state.select(QStringLiteral("S"), QStringLiteral("srv"));
        store.store->upsert(sampleInfo(QStringLiteral("S")));
    }
    // Installs an empty builder, so that one set by this fixture or by the test itself, such as
    // the chunked one, does not carry over into the next test.
    ~FindFixture() { FindSearch::installUnitsBuilder({}); }
    // Replaces the session's whole chat and appends nothing: items left out of the new list are
    // gone. Tests use this to make a current match disappear.
    void chat(const QList<ChatItem> &items) { store.store->state(QStringLiteral("S")).setChat(items); }
    FindBarState &find() { return shell.state.find(); }
    // Lends the store without giving up ownership; the pointer is valid only while the fixture
    // lives.
    AppStore *s() { return store.store.get(); }

    StoreFixture store;
    Shell shell;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the one
// of the same name, which then runs once per row. Tests of the matcher, the index and the
// navigator pass their units directly; those that go through FindSearch or the find bar need a
// FindFixture first, for its builder and session.
class FindTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected ranges are half open and count UTF-16 units of the original text, not of a folded
    // copy. The emoji in "😀x" takes two units, so x is at 2 to 3.
    void matching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ranges>("expected");
        const QString zw = QStringLiteral("\u200B");
        QTest::newRow("empty query") << QString() << QStringLiteral("abc") << Ranges {};
        QTest::newRow("empty text") << QStringLiteral("a") << QString() << Ranges {};
        QTest::newRow("space finds every space")
            << QStringLiteral(" ") << QStringLiteral("a b c") << Ranges { { 1, 2 }, { 3, 4 } };
        QTest::newRow("case") << QStringLiteral("ÉCOLE") << QStringLiteral("école Ecole")
                              << Ranges { { 0, 5 }, { 6, 11 } };
        QTest::newRow("accent in text") << QStringLiteral("a") << QStringLiteral("à") << Ranges { { 0, 1 } };
        // The text is c, a, f, e and a combining accent at 4. The match starts at the e and takes
        // the accent along, hence 3 to 5, although the query is a single composed character.
        QTest::newRow("decomposed text") << QStringLiteral("é") << QStringLiteral("cafe\u0301!") << Ranges { { 3, 5 } };
        // After a match the search goes on at its end, not one place further: "aaaa" gives 0 to 2
        // and 2 to 4, and the pair at 1 to 3 is not reported.
        QTest::newRow("non-overlapping") << QStringLiteral("aa") << QStringLiteral("aaaa")
                                         << Ranges { { 0, 2 }, { 2, 4 } };
        QTest::newRow("adjacent") << QStringLiteral("ab") << QStringLiteral("ababxab")
                                  << Ranges { { 0, 2 }, { 2, 4 }, { 5, 7 } };
        QTest::newRow("width stays") << QStringLiteral("a") << QStringLiteral("ａ") << Ranges {};
        QTest::newRow("across zero-width spaces")
            << QStringLiteral("src/ui") << QStringLiteral("x/src/") + zw + QStringLiteral("ui/") + zw
            << Ranges { { 2, 9 } };
        // A zero-width space in the text is passed over while matching, as the row above shows,
        // but a query made of nothing else has no visible character to find and gives no ranges.
        QTest::newRow("only zero-width spaces") << zw << QStringLiteral("a/") + zw + QStringLiteral("b") << Ranges {};
        // In the query the zero-width space is not dropped. If it were, this would be a search for
        // "a" and would give 0 to 1.
        QTest::newRow("zero-width space as typed") << QStringLiteral("a") + zw << QStringLiteral("a b") << Ranges {};
        QTest::newRow("emoji before") << QStringLiteral("x") << QStringLiteral("😀x") << Ranges { { 2, 3 } };
        // Matches begin and end between the characters the user sees.
        QTest::newRow("letter takes its marks")
            << QStringLiteral("e") << QStringLiteral("e\u0301\u0323x") << Ranges { { 0, 3 } };
        QTest::newRow("decomposed query") << QStringLiteral("e\u0301") << QStringLiteral("café") << Ranges { { 3, 4 } };
        // The vowel sign forms one visible character with the first letter, so the bare letter is
        // refused at 0 and found only at 3. An accent is different: it is ignored, and "a" finds
        // "à".
        QTest::newRow("spacing mark stays") << QStringLiteral("क") << QStringLiteral("कि क") << Ranges { { 3, 4 } };
        QTest::newRow("with its spacing mark") << QStringLiteral("कि") << QStringLiteral("कि") << Ranges { { 0, 2 } };
        QTest::newRow("skin tone not split") << QStringLiteral("👍") << QStringLiteral("👍🏽") << Ranges {};
        // The thumb and its skin tone take two UTF-16 units each, so the sequence after the "a"
        // runs from 1 to 5.
        QTest::newRow("whole sequence") << QStringLiteral("👍🏽") << QStringLiteral("a👍🏽")
                                        << Ranges { { 1, 5 } };
        // Refusing a match must not end the search or skip too far. The thumb at 0 is followed by
        // its skin tone and refused; the plain one starts after those four units and is found at 4
        // to 6.
        QTest::newRow("refused match lets a later one in")
            << QStringLiteral("👍") << QStringLiteral("👍🏽👍") << Ranges { { 4, 6 } };
        QTest::newRow("joined family not split")
            << QStringLiteral("👩") << QStringLiteral("👨\u200D👩\u200D👧") << Ranges {};
        // The text is the letter pairs US and SE, each letter two units long. The query SS occurs
        // at 2 to 6, across the border between the two flags, and is refused because it would take
        // half of each.
        QTest::newRow("flags not split") << QStringLiteral("🇸🇸") << QStringLiteral("🇺🇸🇸🇪") << Ranges {};
        QTest::newRow("flag") << QStringLiteral("🇸🇪") << QStringLiteral("🇺🇸🇸🇪") << Ranges { { 4, 8 } };
        QTest::newRow("syllable not split")
            << QStringLiteral("가") << QStringLiteral("\u1100\u1161\u11A8") << Ranges {};
        // The composed syllable equals its two separate letters, so the range covers both. In the
        // row above a third letter belongs to the same syllable, and the match would cut it off.
        QTest::newRow("syllable composed or not")
            << QStringLiteral("가") << QStringLiteral("\u1100\u1161") << Ranges { { 0, 2 } };
        QTest::newRow("CR LF not split") << QStringLiteral("\n") << QStringLiteral("a\r\nb") << Ranges {};
        QTest::newRow("a break would join a mark")
            << QStringLiteral("b") << QStringLiteral("a/") + zw + QStringLiteral("\u0301b") << Ranges {};
        // Long texts are searched many places at a time: matches across those steps, at
        // both ends, in texts of bytes and of wider characters.
        for (const QString &wide : { QString(), QStringLiteral("π") }) {
            // Without the wide character, "Needle" is at 13 to 19, the twenty y's at 19 to 39 and
            // "NEEDLE" at 39 to 45, which is 26 further on. The closing "needl" lacks its last
            // letter, so a search that read past the end or accepted a partial match there would
            // show up.
            const QString text = wide + QString(13, u'x') + QStringLiteral("Needle") + QString(20, u'y')
                + QStringLiteral("NEEDLE") + QStringLiteral("needl");
            const qsizetype at = wide.size() + 13;
            QTest::addRow("long text%s", wide.isEmpty() ? "" : ", wide")
                << QStringLiteral("needle") << text << Ranges { { at, at + 6 }, { at + 26, at + 32 } };
            // Builds 80 characters with a capital A at each odd place, so the ranges run from 1 to
            // 2 up to 79 to 80. The wide character goes at the end here and leaves those positions
            // as they are.
            QString letters;
            Ranges every;
            for (int i = 0; i < 40; ++i) {
                letters += QStringLiteral("bA");
                every.append({ 2 * i + 1, 2 * i + 2 });
            }
            QTest::addRow("a letter in a long text%s", wide.isEmpty() ? "" : ", wide")
                << QStringLiteral("a") << letters + wide << every;
        }
        QTest::newRow("dashes stand alone") << QStringLiteral("a") << QStringLiteral("a\u2014a \u201Ca\u201D")
                                            << Ranges { { 0, 1 }, { 2, 3 }, { 5, 6 } };
        QTest::newRow("a letter with its accent")
            << QStringLiteral("o") << QStringLiteral("\u0151 o") << Ranges { { 0, 1 }, { 2, 3 } };
        // An odd length leaves one letter over: ten pairs cover 0 to 20, and the last "a" at 20
        // has no partner.
        QTest::newRow("overlapping in a long text") << QStringLiteral("aa") << QString(21, u'a')
                                                    << Ranges { { 0, 2 }, { 2, 4 }, { 4, 6 }, { 6, 8 }, { 8, 10 },
                                                           { 10, 12 }, { 12, 14 }, { 14, 16 }, { 16, 18 }, { 18, 20 } };
    }
    void matching()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(Ranges, expected);
        Ranges got;
        for (const FindMatcher::Range &r : FindMatcher::ranges(query, text))
            got.append({ r.start, r.end });
        QCOMPARE(got, expected);
    }

    void hitsCarryRevealSteps()
    {
        FindUnit notice;
        notice.key = QStringLiteral("c:n");
        notice.text = QStringLiteral("one two\nthree two");
        notice.reveal = { FindRevealStep::chatItem(QStringLiteral("run")) };
        // The first "two" starts at 4, before this offset, and carries only the unit's own steps.
        // The second starts at 14 and carries those steps followed by the partial ones. The order
        // matters, since the expected list is the plain steps with the partial ones appended.
        notice.partialRevealOffset = 7;
        notice.partialReveal = { FindRevealStep::chatItem(QStringLiteral("n")) };
        FindUnit board;
        board.key = QStringLiteral("b:progress");
        board.pane = FindPane::board;
        board.text = QStringLiteral("two");
        // Without a pane both units are searched, in the order given: two hits from the notice,
        // then one from the board. The number in a hit's id counts matches within its unit from 0.
        const FindHits all = FindIndex::hits({ notice, board }, QStringLiteral("two"), std::nullopt);
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].id, (FindMatchID { QStringLiteral("c:n"), 0 }));
        QCOMPARE(all[0].reveal, notice.reveal);
        QCOMPARE(all[1].id, (FindMatchID { QStringLiteral("c:n"), 1 }));
        QCOMPARE(all[1].reveal, notice.reveal + notice.partialReveal);
        // A match starting before the offset and ending after it needs no expansion.
        QCOMPARE(FindIndex::hits({ notice }, QStringLiteral("two\nth"), std::nullopt).first().reveal, notice.reveal);
        // With a pane given, the notice's two hits drop out and only the board's is left.
        QCOMPARE(FindIndex::hits({ notice, board }, QStringLiteral("two"), FindPane::board).size(), 1);
        QVERIFY(FindIndex::hits({ notice }, QString(), std::nullopt).isEmpty());
    }

    // With three hits, a step works modulo three: from 1, seven forward is 8, which lands on 2,
    // and one back from 0 lands on 2. An id that is no longer among the hits is treated like none,
    // so a step back from it gives the last hit.
    void stepping_data()
    {
        QTest::addColumn<int>("current"); // -1: none; 9: not among the hits
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        QTest::newRow("next") << 0 << 1 << 1;
        QTest::newRow("last wraps to first") << 2 << 1 << 0;
        QTest::newRow("first back to last") << 0 << -1 << 2;
        QTest::newRow("big steps wrap") << 1 << 7 << 2;
        QTest::newRow("none forward: first") << -1 << 1 << 0;
        QTest::newRow("none back: last") << -1 << -1 << 2;
        QTest::newRow("gone back: last") << 9 << -1 << 2;
    }
    void stepping()
    {
        QFETCH(int, current);
        QFETCH(int, delta);
        QFETCH(int, expected);
        // Hits a#0, a#1 and b#0.
        const FindHits hits = FindIndex::hits(
            { unit(QStringLiteral("a"), QStringLiteral("x x")), unit(QStringLiteral("b"), QStringLiteral("x")) },
            QStringLiteral("x"), std::nullopt);
        // Stays empty for -1. For 9 it names a unit "z" that is not in the list, which stands for
        // a match whose text has gone.
        std::optional<FindMatchID> id;
        if (current == 9)
            id = FindMatchID { QStringLiteral("z"), 0 };
        else if (current >= 0)
            id = hits[current].id;
        QCOMPARE(FindNavigator::step(hits, id, delta), std::optional<qsizetype>(expected));
        // Without hits there is nothing to step to, whatever the current match or the direction;
        // the answer is empty rather than index 0.
        QCOMPARE(FindNavigator::step({}, id, delta), std::nullopt);
    }

    void typingIndexSkipsHiddenHits()
    {
        FindUnit folded = unit(QStringLiteral("a"), QStringLiteral("x"));
        folded.reveal = { FindRevealStep::chatItem(QStringLiteral("a")) };
        // Matches from its offset on need the rest of the notice opened.
        FindUnit partly = unit(QStringLiteral("n"), QStringLiteral("y x x"));
        // In "y x x" the two x's start at 2 and 4, at or after this offset, so both need the
        // notice opened. The y at 0 does not.
        partly.partialRevealOffset = 2;
        partly.partialReveal = { FindRevealStep::chatItem(QStringLiteral("n")) };
        const auto typingIndex = [](const QList<FindUnit> &units, const QString &query) {
            return FindNavigator::typingIndex(FindIndex::hits(units, query, std::nullopt));
        };
        // The result is an index into all hits, hidden ones included: the folded hit is number 0,
        // so the first visible one is 1.
        QCOMPARE(typingIndex({ folded, unit(QStringLiteral("b"), QStringLiteral("x")) }, QStringLiteral("x")),
            std::optional<qsizetype>(1));
        QCOMPARE(typingIndex({ folded }, QStringLiteral("x")), std::nullopt);
        QCOMPARE(typingIndex({ folded, partly }, QStringLiteral("x")), std::nullopt);
        QCOMPARE(typingIndex({ folded, partly }, QStringLiteral("y")), std::optional<qsizetype>(0));
    }

    void searchIsMemoised()
    {
        FindFixture f;
        f.chat({ said(QStringLiteral("1"), QStringLiteral("alpha beta")),
            said(QStringLiteral("2"), QStringLiteral("beta")) });
        // The counter is shared by all searches in the process, so only its growth says something
        // about this test.
        const qint64 before = FindSearch::unitsBuilds();
        QCOMPARE(FindSearch::hits(*f.s(), QStringLiteral("S"), QStringLiteral("beta"), FindPane::chat).size(), 2);
        QCOMPARE(FindSearch::hits(*f.s(), QStringLiteral("S"), QStringLiteral("beta"), FindPane::chat).size(), 2);
        QCOMPARE(FindSearch::hits(*f.s(), QStringLiteral("S"), QStringLiteral("alp"), FindPane::chat).size(), 1);
        // Three searches with two different queries needed one build: the units depend on the
        // chat, not on the query.
        QCOMPARE(FindSearch::unitsBuilds(), before + 1);
        QVERIFY(FindSearch::hits(*f.s(), QStringLiteral("S"), QString(), FindPane::chat).isEmpty());
        f.chat({ said(QStringLiteral("1"), QStringLiteral("gamma")) });
        QCOMPARE(FindSearch::hits(*f.s(), QStringLiteral("S"), QStringLiteral("beta"), FindPane::chat).size(), 0);
        QCOMPARE(FindSearch::unitsBuilds(), before + 2);
        // Whether the tl;dr shows in full decides which of its rows are searched.
        f.store.store->state(QStringLiteral("S")).setIsTldrExpanded(false);
        QCOMPARE(FindSearch::hits(*f.s(), QStringLiteral("S"), QStringLiteral("beta"), FindPane::chat).size(), 0);
        // units() ignores the tl;dr flag, so the hits could not show whether the change was
        // noticed. The extra build does.
        QCOMPARE(FindSearch::unitsBuilds(), before + 3);
    }

    // The memoised search keeps what it found unit by unit: after each query and chat
    // change its hits are those a search of every unit from scratch gives.
    void incrementalHitsEqualAFullSearch_data()
    {
        QTest::addColumn<QStringList>("queries");
        QTest::addColumn<bool>("changesBetween"); // the chat changes before each query
        QTest::addColumn<bool>("chunked"); // a chunk per row, unchanged ones handed over as they were
        const QString zw = QStringLiteral("\u200B");
        const QStringList growing { "p", "pa", "par", "pars", "parser" };
        // Some steps here contain the query before them and some do not. "pars" holds "ars", so
        // earlier results can be narrowed, while "rse" does not hold "parse" and may occur in
        // texts that "parse" did not.
        const QStringList inTheMiddle { "ars", "pars", "parse", "rse", "parser" };
        const QStringList shrinking { "parser", "parse", "p", "x" };
        const QStringList accents { "e", "é", "éc", "ÉCOLE", "ecole" };
        const QStringList breaks { "a/", "a/b", "a/b/c", "a/" + zw + "b", zw, zw + "a" };
        const QStringList marks { "\u0301", "e\u0301", "\u0301c" };
        const QStringList emoji { "👍", "👍🏽", "👍" };
        const QStringList panes { "board:", "board: parser", "parser", "board: p" };
        // Eight query lists, each with a still and a changing chat, give sixteen rows; the four
        // chunked rows below add only the changing case, where handing over unchanged chunks
        // matters.
        for (bool changes : { false, true }) {
            const char *tail = changes ? ", chat changing" : "";
            QTest::addRow("growing%s", tail) << growing << changes << false;
            QTest::addRow("growing in the middle%s", tail) << inTheMiddle << changes << false;
            QTest::addRow("shrinking%s", tail) << shrinking << changes << false;
            QTest::addRow("accents%s", tail) << accents << changes << false;
            QTest::addRow("zero-width spaces%s", tail) << breaks << changes << false;
            QTest::addRow("marks%s", tail) << marks << changes << false;
            QTest::addRow("emoji%s", tail) << emoji << changes << false;
            QTest::addRow("both panes%s", tail) << panes << changes << false;
        }
        QTest::addRow("growing, chat changing, in chunks") << growing << true << true;
        QTest::addRow("shrinking, chat changing, in chunks") << shrinking << true << true;
        QTest::addRow("accents, chat changing, in chunks") << accents << true << true;
        QTest::addRow("both panes, chat changing, in chunks") << panes << true << true;
    }
    void incrementalHitsEqualAFullSearch()
    {
        QFETCH(QStringList, queries);
        QFETCH(bool, changesBetween);
        QFETCH(bool, chunked);
        const QString zw = QStringLiteral("\u200B");
        QList<ChatItem> items { said(QStringLiteral("1"), QStringLiteral("the parser and the Parse step")),
            said(QStringLiteral("2"), QStringLiteral("café crème, CAFE, école, e\u0301cole")),
            said(QStringLiteral("3"), QStringLiteral("a/") + zw + QStringLiteral("b/") + zw + QStringLiteral("c path")),
            said(QStringLiteral("4"), QStringLiteral("👍🏽 thumbs 👍 up")),
            said(QStringLiteral("5"), QStringLiteral("a/") + zw + QStringLiteral("\u0301b joins")),
            said(QStringLiteral("6"), QStringLiteral("folded: parsers parse")),
            said(QStringLiteral("7"), QStringLiteral("board: the parser of a/b/c")) };
        FindFixture f;
        // Has to come after the fixture, whose constructor installs the plain builder and would
        // overwrite this one, and before the first search.
        if (chunked)
            FindSearch::installUnitsBuilder(chunkedUnits());
        f.chat(items);
        SessionState &state = f.store.store->state(QStringLiteral("S"));
        const QStringList edits { QStringLiteral("parse"), QStringLiteral("école"), QStringLiteral("a/") + zw + "b",
            QStringLiteral("👍🏽"), QStringLiteral("nothing") };
        for (qsizetype q = 0; q < queries.size(); ++q) {
            if (changesBetween) {
                // One text grows, one changes, and an item comes or goes.
                items[0].text += QLatin1Char(' ') + edits.at(q % edits.size());
                // On the first round both edits fall on item 0, so the text that has just grown is
                // replaced and reads "now école". From the second round on they touch different
                // items.
                items[q % items.size()].text = QStringLiteral("now ") + edits.at((q + 1) % edits.size());
                // Even rounds remove and odd rounds add, so the list alternates between six and
                // seven items and index 1 is valid throughout. Numbering the new ids by round
                // keeps them distinct, as in "n1" and "n3".
                if (q % 2)
                    items.append(said(QStringLiteral("n%1").arg(q), QStringLiteral("new parser é ") + zw));
                else
                    items.removeAt(1);
                f.chat(items);
            }
            // Both panes are searched after each query, so the memory has to keep their results
            // apart and cope with the pane changing between calls.
            for (FindPane pane : { FindPane::chat, FindPane::board }) {
                const FindHits full
                    = FindIndex::hits(units(state.chatRows(), std::nullopt, std::nullopt, true), queries.at(q), pane);
                QCOMPARE(FindSearch::hits(*f.s(), QStringLiteral("S"), queries.at(q), pane), full);
            }
        }
    }

    // A longer query searches only the texts the shorter one occurred in; a chat
    // change searches only the texts that changed.
    void incrementalHitsSearchOnlyWhatCanMatch()
    {
        FindFixture f;
        QList<ChatItem> items { said(QStringLiteral("1"), QStringLiteral("parser one")),
            said(QStringLiteral("2"), QStringLiteral("parse two")), said(QStringLiteral("3"), QStringLiteral("other")),
            said(QStringLiteral("4"), QStringLiteral("parsing three")) };
        f.chat(items);
        const auto matchedBy = [&](const QString &query) {
            // Returns how many units this one search had to look through, as the growth of a
            // shared counter.
            const qint64 before = FindSearch::unitsMatched();
            (void)FindSearch::hits(*f.s(), QStringLiteral("S"), query, FindPane::chat);
            return FindSearch::unitsMatched() - before;
        };
        // All four texts are searched first. "pars" occurs in items 1, 2 and 4, so "parse" looks
        // at three; that occurs in items 1 and 2, so "PARSER" looks at two, the difference in case
        // not getting in the way. Asking the same again looks at none.
        QCOMPARE(matchedBy(QStringLiteral("pars")), 4);
        QCOMPARE(matchedBy(QStringLiteral("parse")), 3);
        QCOMPARE(matchedBy(QStringLiteral("PARSER")), 2);
        QCOMPARE(matchedBy(QStringLiteral("PARSER")), 0);
        items[2].text = QStringLiteral("another parser");
        f.chat(items);
        // Item 3 did not match before the edit, yet it must be searched again because its text is
        // new. Skipping it as a known miss would lose the second hit checked next.
        QCOMPARE(matchedBy(QStringLiteral("PARSER")), 1);
        QCOMPARE(FindSearch::hits(*f.s(), QStringLiteral("S"), QStringLiteral("PARSER"), FindPane::chat).size(), 2);
        // Another query, not holding the last one, searches everything.
        QCOMPARE(matchedBy(QStringLiteral("one")), 4);
    }

    void typingLandsOnTheFirstVisibleHit()
    {
        FindFixture f;
        f.chat({ said(QStringLiteral("1"), QStringLiteral("folded: needle")),
            said(QStringLiteral("2"), QStringLiteral("a needle")),
            said(QStringLiteral("3"), QStringLiteral("needle")) });
        FindBarState &find = f.find();
        find.open();
        QVERIFY(find.isShown());
        find.setQuery(QStringLiteral("needle"));
        find.queryChanged(f.s());
        // Item 1 also matches but is folded, and typing does not open anything, so the landing
        // goes to item 2.
        QCOMPARE(find.current(), std::optional<FindMatchID>(FindMatchID { QStringLiteral("c:2"), 0 }));
        QCOMPARE(find.scrollRequest()->anchor, std::optional<QString>(QStringLiteral("find-c:2")));
        QCOMPARE(find.scrollRequest()->sequence, 1);
        // The same query again lands nothing new.
        find.queryChanged(f.s());
        QCOMPARE(find.scrollRequest()->sequence, 1);
        // Stepping wraps and opens what hides a match.
        QVERIFY(find.step(1, f.s()));
        QCOMPARE(find.current()->key, QStringLiteral("c:3"));
        QVERIFY(find.step(1, f.s()));
        QCOMPARE(find.current()->key, QStringLiteral("c:1"));
        QVERIFY(f.store.store->state(QStringLiteral("S")).expandedChatItemIDs().contains(QStringLiteral("1")));
        QVERIFY(find.step(-1, f.s()));
        QCOMPARE(find.current()->key, QStringLiteral("c:3"));
        QCOMPARE(find.position(f.s()).currentIndex, std::optional<qsizetype>(2));
        // One landing by typing and three steps each raised the sequence by one; the repeated
        // query in between did not.
        QCOMPARE(find.scrollRequest()->sequence, 4);
    }

    void typingWithOnlyHiddenHitsLandsNothing()
    {
        FindFixture f;
        f.chat({ said(QStringLiteral("1"), QStringLiteral("panel: x")),
            said(QStringLiteral("2"), QStringLiteral("section: x")) });
        // The section is folded beforehand so that the empty list at the end proves the step
        // unfolded it.
        f.store.store->state(QStringLiteral("S")).setCollapsedSectionTitles({ QStringLiteral("Plan") });
        FindBarState &find = f.find();
        find.open();
        find.setQuery(QStringLiteral("x"));
        find.queryChanged(f.s());
        QCOMPARE(find.current(), std::nullopt);
        QVERIFY(!find.scrollRequest());
        // With nothing current, a forward step takes the first hit even though it is hidden.
        // Unlike typing, stepping carries out the reveal steps: here it asks for the panel of
        // "use-1", and the next step unfolds "Plan".
        QVERIFY(find.step(1, f.s()));
        QCOMPARE(find.subagentReveal(),
            std::optional<FindSubagentReveal>(FindSubagentReveal { 1, QStringLiteral("S"), QStringLiteral("use-1") }));
        QVERIFY(find.step(1, f.s()));
        QVERIFY(f.store.store->state(QStringLiteral("S")).collapsedSectionTitles().isEmpty());
    }

    void stepNeedsASessionAndAQuery()
    {
        FindFixture f;
        f.chat({ said(QStringLiteral("1"), QStringLiteral("abc")) });
        FindBarState &find = f.find();
        QVERIFY(!find.step(1, f.s()));
        QVERIFY(!find.isShown());
        // A query with no hits shows the bar and keeps the current match.
        find.setQuery(QStringLiteral("zzz"));
        QVERIFY(!find.step(1, f.s()));
        QVERIFY(find.isShown());
        // Hides the bar again, as the failed step before it had shown it. Otherwise the last check
        // could not tell that a step without a session leaves the bar hidden.
        find.close();
        f.shell.state.select(std::nullopt, std::nullopt);
        QVERIFY(!find.step(1, f.s()));
        QVERIFY(!find.isShown());
    }

    void contentChangesKeepOrClearTheCurrentMatch()
    {
        FindFixture f;
        f.chat({ said(QStringLiteral("1"), QStringLiteral("x")), said(QStringLiteral("2"), QStringLiteral("x")) });
        FindBarState &find = f.find();
        find.open();
        find.setQuery(QStringLiteral("x"));
        QVERIFY(find.step(-1, f.s()));
        QCOMPARE(find.current()->key, QStringLiteral("c:2"));
        // Item 1 gives way to item 0 while item 2 stays. The current match is known by key and
        // number within its unit, not by its place among the hits, so it survives.
        f.chat({ said(QStringLiteral("0"), QStringLiteral("x")), said(QStringLiteral("2"), QStringLiteral("x")) });
        find.contentChanged(find.position(f.s()).hits, f.s());
        QCOMPARE(find.current()->key, QStringLiteral("c:2"));
        // Now the matched item itself is gone. The current match is cleared and does not move on
        // to the remaining hit in item 0.
        f.chat({ said(QStringLiteral("0"), QStringLiteral("x")) });
        find.contentChanged(find.position(f.s()).hits, f.s());
        QCOMPARE(find.current(), std::nullopt);
    }

    void aPendingTargetWaitsForItsHits()
    {
        FindFixture f;
        FindBarState &find = f.find();
        // The third argument names the item to land on. There is no chat yet, so the first attempt
        // lands nothing and the target has to be kept until content arrives; then item 2 is chosen
        // although item 1 also matches and comes first.
        find.open(QStringLiteral("x"), FindPane::chat, QStringLiteral("2"));
        find.applyPendingLanding(f.s());
        QCOMPARE(find.current(), std::nullopt);
        f.chat({ said(QStringLiteral("1"), QStringLiteral("x")), said(QStringLiteral("2"), QStringLiteral("x")) });
        find.contentChanged(find.position(f.s()).hits, f.s());
        QCOMPARE(find.current()->key, QStringLiteral("c:2"));
        // A target whose item has no hit gives way to the first visible hit.
        find.open(QStringLiteral("x"), FindPane::chat, QStringLiteral("9"));
        find.applyPendingLanding(f.s());
        QCOMPARE(find.current()->key, QStringLiteral("c:1"));
    }

    // A chat search asks for every earlier page while the session has some; when rows
    // arrive and nothing is current, it searches and lands again.
    void earlierPagesLoadAndLand()
    {
        FindFixture f;
        f.store.store->start();
        f.store.goOnline();
        f.chat({ said(QStringLiteral("5"), QStringLiteral("late")) });
        SessionState &st = f.store.store->state(QStringLiteral("S"));
        // Says that three rows come before those loaded. Without them a search that finds nothing
        // would have no reason to ask for a page.
        st.setEarlierRows(3);
        FindBarState &find = f.find();
        find.open();
        find.setQuery(QStringLiteral("early"));
        find.queryChanged(f.s());
        QVERIFY(f.store.source.sentTypes().contains(QStringLiteral("chat.page")));
        QVERIFY(find.isLoadingEarlier(f.s()));
        QCOMPARE(find.current(), std::nullopt);
        f.chat(
            { said(QStringLiteral("1"), QStringLiteral("early")), said(QStringLiteral("5"), QStringLiteral("late")) });
        // The new rows and the count are both in place before the bar is told, since the landing
        // searches the chat as it stands at that call and the loading state depends on whether
        // earlier rows remain.
        st.setEarlierRows(0);
        find.earlierRowsArrived(f.s());
        QVERIFY(!find.isLoadingEarlier(f.s()));
        QCOMPARE(find.current()->key, QStringLiteral("c:1"));
    }

    void paneInUseAndItsChanges()
    {
        FindFixture f;
        FindBarState &find = f.find();
        QCOMPARE(find.paneInUse(), FindPane::chat);
        // With a single pane shown, that one is in use without being chosen. Once both are shown,
        // usePane decides.
        find.setShownPanes({ FindPane::board });
        QCOMPARE(find.paneInUse(), FindPane::board);
        find.setShownPanes({ FindPane::chat, FindPane::board });
        find.usePane(FindPane::board);
        QCOMPARE(find.paneInUse(), FindPane::board);
        // While shown, a pane change searches the new pane at once.
        f.chat({ said(QStringLiteral("1"), QStringLiteral("x")) });
        find.open();
        find.setQuery(QStringLiteral("x"));
        find.queryChanged(f.s());
        // The board is in use and the only item is a chat text, so nothing is found until the pane
        // changes; the landing after that needs no further call to queryChanged.
        QCOMPARE(find.current(), std::nullopt);
        find.usePane(FindPane::chat);
        QCOMPARE(find.current()->key, QStringLiteral("c:1"));
    }

    void closingKeepsTheQueryAndReturnsFocus()
    {
        FindFixture f;
        f.chat({ said(QStringLiteral("1"), QStringLiteral("x")) });
        FindBarState &find = f.find();
        f.shell.state.setIsSessionListFocused(true);
        find.open();
        QCOMPARE(find.focusOrigin(), FindFocusOrigin::sessionList);
        // The list loses focus before the second open, which shows that the origin is taken when
        // the bar first opens and not read again while it is shown.
        f.shell.state.setIsSessionListFocused(false);
        find.open(); // a second open keeps the origin and refocuses the field
        QCOMPARE(find.focusOrigin(), FindFocusOrigin::sessionList);
        QCOMPARE(find.focusRequest(), 2);
        find.setQuery(QStringLiteral("x"));
        find.queryChanged(f.s());
        // Read just before closing, so the check after it counts only the request made by dismiss.
        const qint64 listRequests = f.shell.state.sessionListFocusRequest();
        find.dismiss(f.s());
        QVERIFY(!find.isShown());
        QCOMPARE(find.current(), std::nullopt);
        QVERIFY(!find.scrollRequest());
        QCOMPARE(find.query(), QStringLiteral("x"));
        QCOMPARE(f.shell.state.sessionListFocusRequest(), listRequests + 1);
        // A landing after a close continues above the last performed sequence.
        find.setHandledScrollSequence(5);
        QVERIFY(find.step(1, f.s()));
        QCOMPARE(find.scrollRequest()->sequence, 6);

        // Origin "subagents" without subagent rows falls back to the composer.
        find.close();
        f.shell.state.subagents().setStripFocused(true);
        find.open();
        QCOMPARE(find.focusOrigin(), FindFocusOrigin::subagents);
        const qint64 editor = f.store.store->state(QStringLiteral("S")).editorFocusRequest();
        // The strip is recorded as the origin, but there are no rows to return to, so the composer
        // gets the focus. Events are processed before the count is read, so that a request made
        // through the event loop is included.
        find.dismiss(f.s());
        QCoreApplication::processEvents();
        QCOMPARE(f.store.store->state(QStringLiteral("S")).editorFocusRequest(), editor + 1);
    }

    // The result tells a press that closed the strip from the others: false with no rows, where
    // nothing gets focus, false when the press opens the strip and focuses its first row, and true
    // when the next press closes it and drops the focus.
    void subagentStripShortcut()
    {
        SubagentPanelModel model;
        SubagentStripRow row;
        row.id = QStringLiteral("u1");
        row.title = u"t";
        row.state = SubagentState::done;
        const SubagentStripContent rows(SubagentStripContent::Parts { .shown = { row } });
        QVERIFY(!model.pressShortcut(QStringLiteral("S"), {}));
        QVERIFY(!model.isStripFocused());
        QVERIFY(!model.pressShortcut(QStringLiteral("S"), rows));
        QVERIFY(model.isStripOpen());
        QVERIFY(model.isStripFocused());
        QCOMPARE(model.focusedRowID(), std::optional<QString>(QStringLiteral("u1")));
        QVERIFY(model.pressShortcut(QStringLiteral("S"), rows));
        QVERIFY(!model.isStripOpen());
        QVERIFY(!model.isStripFocused());
    }
};

HALVERY_TEST(FindTest);

#include "tst_find.moc"
