/*
 * Checks how tool calls become text changes, how those are diffed, folded and styled, and how
 * saved diff parts are merged. Most cases are tables: a _data slot supplies the rows and the slot
 * of the same name runs once per row. Diff rows are flattened to short strings by rowsText, so
 * that a failure prints a readable list instead of nested variants. The Cache is reached through
 * static calls and keeps its entries between slots, so the cache checks use texts of their own and
 * fill it by known amounts.
 */
#include "support/TestMain.h"

#include "ui/theme/AppPalette.h"
#include "ui/tools/EditDiff.h"
#include "wire/chat/ChatItem.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::EditDiff;

namespace {

// Changed segments get square brackets and the others stay bare, so "let ", "y" (changed) and " =
// 1" read as "let [y] = 1". Neighbouring segments with the same flag are not joined here; a
// needless split of a changed run would show as "[a][b]".
QString segmentsText(const QList<Segment> &segments)
{
    QString out;
    for (const Segment &s : segments)
        out += s.isChanged ? u'[' + s.text + u']' : s.text;
    return out;
}

QString lineText(const Line &line)
{
    // The mark is looked up by the enum's integer value, so this order must match LineKind:
    // context 0, removed 1, added 2. Reordering the enumerators, or adding one, needs the same
    // change here, as the array has no bounds check.
    static const char *marks[] = { " ", "-", "+" };
    QString out = QLatin1String(marks[int(line.kind)]) + line.text;
    // A line without segments and a line whose segments are all unchanged print differently: only
    // the former lacks the braces. The tables rely on this to tell whether word pairing took
    // place.
    if (line.segments)
        out += QStringLiteral(" {") + segmentsText(*line.segments) + u'}';
    return out;
}

// One entry per row: " text", "-text", "+text" (with "{a[b]c}" for segments), "fold N", "gap".
QStringList rowsText(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows) {
        if (const auto *line = std::get_if<Line>(&row.value))
            out << lineText(*line);
        else if (const auto *fold = std::get_if<Row::Folded>(&row.value))
            out << QStringLiteral("fold %1").arg(fold->count);
        else
            out << QStringLiteral("gap");
    }
    return out;
}

// Each line ends in a line feed, the last one included: numbered(2, "l") is "l0\nl1\n". The
// numbers make the lines of one text distinct, and two different prefixes give texts with no line
// in common.
QString numbered(int count, const QString &prefix)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << prefix + QString::number(i);
    return out.join(u'\n') + u'\n';
}

ToolCall editCall(const QString &name, const QString &input)
{
    ToolCall call;
    call.name = name;
    call.input = input;
    return call;
}

Line line(LineKind kind, const QString &text, std::optional<QList<Segment>> segments = std::nullopt)
{
    return Line { kind, text, std::move(segments) };
}

// The positions returned are UTF-16 indexes, not visible characters, so a letter with a combining
// accent takes two entries. The colour must match exactly, so the fill has to be fetched for the
// same light or dark flag as the styled text.
QList<int> filledCharacters(const AttributedText &text, const QColor &fill)
{
    QList<int> out;
    for (int i = 0; i < text.length(); ++i) {
        if (text.attributesAt(i).background == fill)
            out << i;
    }
    return out;
}

} // namespace

class EditDiffTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesOfCalls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("expected"); // old>new(*all) joined by "|", or "none"
        // A written file has no old text to compare with, so the whole content is the new side and
        // the part before ">" stays empty.
        QTest::newRow("write") << "Write"
                               << R"({"file_path":"a","content":"x\ny\n"})" << false << ">x\ny\n";
        // A missing content key is not the same as an empty file: no change is reported at all.
        QTest::newRow("write without content") << "Write"
                                               << R"({"file_path":"a"})" << false << "none";
        QTest::newRow("edit") << "Edit"
                              << R"({"old_string":"a","new_string":"b"})" << false << "a>b";
        QTest::newRow("edit all") << "Edit"
                                  << R"({"old_string":"a","new_string":"b","replace_all":true})" << false << "a>b*";
        // The number 1 does not count as true. The edit itself is still accepted, only without the
        // "*" of a replace-all.
        QTest::newRow("edit all not a boolean")
            << "Edit"
            << R"({"old_string":"a","new_string":"b","replace_all":1})" << false << "a>b";
        QTest::newRow("edit missing new") << "Edit"
                                          << R"({"old_string":"a"})" << false << "none";
        QTest::newRow("multi edit")
            << "MultiEdit"
            << R"({"edits":[{"old_string":"a","new_string":"b"},{"old_string":"c","new_string":"d","replace_all":true}]})"
            << false << "a>b|c>d*";
        // The first entry is complete, yet one entry without new_string discards the whole call,
        // so a reader is not shown half of the edits as if they were all.
        QTest::newRow("multi edit partial")
            << "MultiEdit"
            << R"({"edits":[{"old_string":"a","new_string":"b"},{"old_string":"c"}]})" << false << "none";
        // An empty list of edits must give no value. An empty list returned as a value would join
        // to "" and fail against "none".
        QTest::newRow("multi edit empty") << "MultiEdit"
                                          << R"({"edits":[]})" << false << "none";
        // The JSON here is whole and would parse as a>b, so it is the cut mark alone that makes
        // the call unusable.
        QTest::newRow("cut input") << "Edit"
                                   << R"({"old_string":"a","new_string":"b"})" << true << "none";
        QTest::newRow("not json") << "Edit"
                                  << "{\"old_string\":\"a\",\"new_" << false << "none";
        QTest::newRow("other tool") << "Read"
                                    << R"({"old_string":"a","new_string":"b"})" << false << "none";
        // Tool names are matched with their case: the same input under "Edit" gives a>b.
        QTest::newRow("name case") << "edit"
                                   << R"({"old_string":"a","new_string":"b"})" << false << "none";
    }
    void changesOfCalls()
    {
        QFETCH(QString, name);
        QFETCH(QString, input);
        QFETCH(bool, cut);
        QFETCH(QString, expected);
        ToolCall call = editCall(name, input);
        if (cut)
            call.inputCutAt = 40;
        const auto found = changes(call);
        QStringList got;
        for (const Change &c : found.value_or(QList<Change>()))
            got << c.oldText + u'>' + c.newText + (c.replacesAll ? QStringLiteral("*") : QString());
        // Testing found itself keeps "no value" apart from "a value with no changes", which
        // value_or in the loop above would blur.
        QCOMPARE(found ? got.join(u'|') : QStringLiteral("none"), expected);
    }

    void diffs_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("removed");
        // Either A or B could be the line kept, as both give one common line. The expected rows
        // fix the tie: the new line is passed over first, so +B comes out before A is matched, and
        // the old B is removed after it.
        QTest::newRow("swap") << "A\nB\n"
                              << "B\nA\n"
                              << QStringList { "+B", " A", "-B" } << 1 << 1;
        // With no change nearby there is no context to show, so all five lines go into one fold.
        QTest::newRow("unchanged") << numbered(5, "l") << numbered(5, "l") << QStringList { "fold 5" } << 0 << 0;
        QTest::newRow("empty") << ""
                               << "" << QStringList {} << 0 << 0;
        QTest::newRow("write") << ""
                               << "one\ntwo\n"
                               << QStringList { "+one", "+two" } << 2 << 0;
        // One removed line is paired with one added line, and only the operator differs between
        // them. Each side carries its own segments, with "+" marked on the old line and "-" on the
        // new one.
        QTest::newRow("word change") << "fn add() {\n    return a + b\n}"
                                     << "fn add() {\n    return a - b\n}"
                                     << QStringList { " fn add() {", "-    return a + b {    return a [+] b}",
                                            "+    return a - b {    return a [-] b}", " }" }
                                     << 1 << 1;
        QTest::newRow("unequal runs") << "x\na\nb\ny\n"
                                      << "x\nc\nd\ne\ny\n"
                                      << QStringList { " x", "-a", "-b", "+c", "+d", "+e", " y" } << 3 << 2;
        // The two lines pair up one to one, but they share no word. Marking the entire line as
        // changed would say nothing, so they carry no segments.
        QTest::newRow("nothing in common") << "alpha\n"
                                           << "beta\n"
                                           << QStringList { "-alpha", "+beta" } << 1 << 1;
        QTest::newRow("long line") << QString(501, u'a') + QStringLiteral(" x\n") << QStringLiteral("a y\n")
                                   << QStringList { "-" + QString(501, u'a') + " x", "+a y" } << 1 << 1;
        // An accented letter and the same letter built from "e" and a combining accent compare as
        // equal, so the line folds as unchanged and neither count rises.
        QTest::newRow("canonically equal")
            << QStringLiteral("caf\u00E9\n") << QStringLiteral("cafe\u0301\n") << QStringList { "fold 1" } << 0 << 0;
        // The carriage return belongs to the line ending: it is absent from the row texts.
        QTest::newRow("CR LF") << "a\r\nb\r\n"
                               << "a\r\nc\r\n"
                               << QStringList { " a", "-b", "+c" } << 1 << 1;
        // A lone line feed is one empty line while an empty text has no lines, hence one removed
        // row with nothing after its mark.
        QTest::newRow("lone line feed") << "\n"
                                        << "" << QStringList { "-" } << 0 << 1;
        // A line feed ends a line and does not start another, so both texts hold two lines and
        // adding the final one is not a change.
        QTest::newRow("no final line feed") << "a\nb"
                                            << "a\nb\n"
                                            << QStringList { "fold 2" } << 0 << 0;
    }
    void diffs()
    {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QStringList, rows);
        QFETCH(int, added);
        QFETCH(int, removed);
        const std::optional<Result> diff = result(oldText, newText);
        // The result has no value when the texts are too large to diff, so this must hold before
        // the pointer access below.
        QVERIFY(diff);
        QCOMPARE(rowsText(diff->rows), rows);
        QCOMPARE(diff->added, added);
        QCOMPARE(diff->removed, removed);
    }

    void folding()
    {
        QList<Line> lines;
        for (int i = 1; i <= 20; ++i)
            lines << line(i == 1 || i == 9 ? LineKind::added : LineKind::context, QString::number(i));
        const QStringList rows = rowsText(folded(lines));
        QCOMPARE(rows,
            (QStringList { "+1", " 2", " 3", " 4", "fold 1", " 6", " 7", " 8", "+9", " 10", " 11", " 12", "fold 8" }));
        QVERIFY(folded({}).isEmpty());
    }

    void sizeLimit()
    {
        // The common prefix and suffix are not part of the middle.
        const QString frame = numbered(50, QStringLiteral("same "));
        // Each text has 1100 lines, but the 50 equal ones at either end are trimmed first. What is
        // left is 1000 x 1000, or 1,000,000 cells, which is still accepted; 1001 x 1000 below is
        // not.
        QVERIFY(result(frame + numbered(1000, "old ") + frame, frame + numbered(1000, "new ") + frame));
        QCOMPARE(result(numbered(1001, "old "), numbered(1000, "new ")), std::nullopt);
        QCOMPARE(lineOperations(QStringList(1001, "a"), QStringList(1000, "b")), std::nullopt);
        QVERIFY(lineOperations(QStringList(1000, "a"), QStringList(1000, "b")));
        // A file of more lines than cells with one line added: the middle is 0 x 1.
        const QString big = QStringLiteral("x\n").repeated(1'000'001);
        const auto appended = result(big, big + QStringLiteral("y\n"));
        QVERIFY(appended);
        // Of the 1,000,001 equal lines the last three stay as context for the added one, so the
        // fold holds 999,998.
        QCOMPARE(rowsText(appended->rows), (QStringList { "fold 999998", " x", " x", " x", "+y" }));
    }

    void wordTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        // A run of spaces is one token and so is an identifier with its digits and underscores,
        // but punctuation is split by character: "+=" gives two tokens.
        QTest::newRow("code") << "  x_1 += f(y);"
                              << QStringList { "  ", "x_1", " ", "+", "=", " ", "f", "(", "y", ")", ";" };
        // Letters outside ASCII and combining accents stay inside their word; a split there would
        // mark half a letter as changed.
        QTest::newRow("unicode word") << QStringLiteral("na\u0131ve cafe\u0301!")
                                      << QStringList { QStringLiteral("na\u0131ve"), " ", QStringLiteral("cafe\u0301"),
                                             "!" };
        QTest::newRow("empty") << "" << QStringList {};
    }
    void wordTokens()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        // The qualified name is needed because the fetched local variable tokens hides the
        // function.
        QCOMPARE(EditDiff::tokens(text), tokens);
    }

    void wordPairs()
    {
        // Ties pass over the old token first; canonically equal tokens are unchanged.
        const auto words = wordSegments(QStringLiteral("caf\u00E9 au lait"), QStringLiteral("cafe\u0301 noir"));
        // The common tokens are the first word and the space after it. What remains of the old
        // text is "au", a space and "lait", which come back joined as one changed segment.
        QVERIFY(words);
        QCOMPARE(segmentsText(words->oldSegments), QStringLiteral("caf\u00E9 [au lait]"));
        QCOMPARE(segmentsText(words->newSegments), QStringLiteral("cafe\u0301 [noir]"));
        QCOMPARE(wordSegments(QString(), QStringLiteral("x")), std::nullopt);
        // A run of two removed lines paired with two added lines, and an added line alone.
        const QList<Line> paired = pairedWords({ line(LineKind::added, "z"), line(LineKind::removed, "a 1"),
            line(LineKind::removed, "b 2"), line(LineKind::added, "a 3"), line(LineKind::added, "b 4") });
        // The leading added line stands before the removed run, so it has no partner. Index 1 then
        // pairs with 3 and index 2 with 4, by position within the runs.
        QCOMPARE(paired.at(0).segments, std::nullopt);
        QCOMPARE(segmentsText(*paired.at(1).segments), QStringLiteral("a [1]"));
        QCOMPARE(segmentsText(*paired.at(4).segments), QStringLiteral("b [4]"));
    }

    void resultCache()
    {
        // The text must not have been put in the cache by another slot, or the first check below
        // would fail.
        const Change change { QStringLiteral("cache a\n"), QStringLiteral("cache b\n"), false };
        QVERIFY(!Cache::contains(change));
        const auto first = Cache::result(change);
        QVERIFY(Cache::contains(change));
        QCOMPARE(Cache::result(Change { change.oldText, change.newText, true }), first); // replacesAll shares it
        QCOMPARE(first, result(change.oldText, change.newText));

        const Change tooLarge { numbered(1001, "x"), numbered(1000, "y"), false };
        QCOMPARE(Cache::result(tooLarge), std::nullopt);
        QVERIFY(Cache::contains(tooLarge)); // given up once, not re-diffed on every redraw

        // The 4001st key stored drops the first one stored, even though it was just read.
        const Change oldest { QStringLiteral("fifo first\n"), QString(), false };
        (void)Cache::result(oldest);
        // Together with the entry above these make 4000, the full capacity, so whatever was cached
        // earlier has been pushed out and "fifo first" is now the oldest entry.
        for (int i = 0; i < 3999; ++i)
            (void)Cache::result(Change { QStringLiteral("fifo %1\n").arg(i), QString(), false });
        QVERIFY(Cache::contains(oldest));
        (void)Cache::result(oldest);
        (void)Cache::result(Change { QStringLiteral("fifo last\n"), QString(), false });
        QVERIFY(!Cache::contains(oldest));
        // Exactly one entry makes room for the new one: the second oldest is still there.
        QVERIFY(Cache::contains(Change { QStringLiteral("fifo 0\n"), QString(), false }));
    }

    void styledLines()
    {
        const QColor addedFill = AppPalette::color(PaletteColor::diffAddedStrongFill, false);
        const QColor removedFill = AppPalette::color(PaletteColor::diffRemovedStrongFill, true);
        const QList<Segment> segments { { "let ", false }, { "y", true }, { " = 1", false } };
        const Line added = line(LineKind::added, "let y = 1", segments);
        const AttributedText plain = styledText(added, std::nullopt, false);
        QCOMPARE(filledCharacters(plain, addedFill), QList<int> { 4 });
        QCOMPARE(plain.attributesAt(0).foreground, std::nullopt);
        const AttributedText swift = styledText(added, SyntaxHighlighter::Language::swift, false);
        QCOMPARE(filledCharacters(swift, addedFill), QList<int> { 4 });
        // Syntax colours set the foreground and change marks the background, so the keyword colour
        // of "let" and the fill at index 4 do not disturb each other.
        QCOMPARE(swift.attributesAt(0).foreground, SyntaxHighlighter::palette().keyword);
        QCOMPARE(styledText(added, std::nullopt, false), plain); // cached

        // An empty line is one space and gets no fill, whatever its segments.
        const AttributedText empty
            = styledText(line(LineKind::removed, "", QList<Segment> { { "", true } }), std::nullopt, true);
        QCOMPARE(empty.text(), QStringLiteral(" "));
        QCOMPARE(filledCharacters(empty, removedFill), QList<int> {});

        // Segments count characters: a decomposed accent is one character of two code units.
        const Line accented = line(LineKind::removed, QStringLiteral("cafe\u0301 x"),
            QList<Segment> { { QStringLiteral("cafe\u0301"), true }, { " x", false } });
        QCOMPARE(filledCharacters(uncachedStyledText(accented, std::nullopt, true), removedFill),
            (QList<int> { 0, 1, 2, 3, 4 }));
        const auto words = wordSegments(QStringLiteral("x cafe\u0301"), QStringLiteral("x caf\u00E9s"));
        QVERIFY(words);
        const AttributedText fromDiff = uncachedStyledText(
            line(LineKind::added, QStringLiteral("x caf\u00E9s"), words->newSegments), std::nullopt, false);
        // The old word is decomposed and the new one composed with an added "s", so the whole new
        // word counts as changed: five code units from index 2 to 6.
        QCOMPARE(filledCharacters(fromDiff, addedFill), (QList<int> { 2, 3, 4, 5, 6 }));

        // Segments running past the end of the text: those that fit are filled, no later one.
        const Line overlong
            = line(LineKind::added, "ab", QList<Segment> { { "a", true }, { "bc", false }, { "d", true } });
        QCOMPARE(filledCharacters(uncachedStyledText(overlong, std::nullopt, false), addedFill), QList<int> { 0 });
    }

    void savedParts_data()
    {
        QTest::addColumn<QList<QStringList>>("parts");
        QTest::addColumn<QStringList>("rows"); // of the merged result, or of the parts one by one
        QTest::addColumn<bool>("merges");
        QTest::newRow("one part") << QList<QStringList> { { " a", "-let b", "+let c", " d" } }
                                  << QStringList { " a", "-let b {let [b]}", "+let c {let [c]}", " d" } << true;
        // Gap marks at the start and end are dropped and neighbouring ones collapse into one. A
        // gap with a line count, here and in "shortened gap", is expected not to merge, while the
        // bare mark in "two hunks" does.
        QTest::newRow("gaps") << QList<QStringList> { { "\u2026", " a", "\u2026 12 lines", "\u2026", "+b", "\u2026" } }
                              << QStringList { " a", "gap", "+b" } << false;
        // Items without a known prefix are context: an empty one is an empty context line, and "x"
        // keeps its text whole. A bare "+" is an added empty line.
        QTest::newRow("prefixes") << QList<QStringList> { { "", "x", "+", "-y" } }
                                  << QStringList { " ", " x", "+", "-y" } << true;
        // The second part is matched against the new side of the first, which reads a, b, c. There
        // "b" is already an added line and stays so, while "c" turns from context into a removed
        // line.
        QTest::newRow("replace a line") << QList<QStringList> { { " a", "+b", " c" }, { " b", "-c", "+d" } }
                                        << QStringList { " a", "+b", "-c", "+d" } << true;
        QTest::newRow("insert between") << QList<QStringList> { { " a", " b", " c" }, { " b", "+x", " c" } }
                                        << QStringList { " a", " b", "+x", " c" } << true;
        // The line was added by one part and removed by the next, so the text before both never
        // held it and it leaves no row.
        QTest::newRow("added then removed")
            << QList<QStringList> { { " a", "+b", " c" }, { " a", "-b", " c" } } << QStringList { " a", " c" } << true;
        // The line to remove occurs twice in the first part, and choosing either place would be a
        // guess, so the parts stay apart.
        QTest::newRow("matches twice") << QList<QStringList> { { " a", " x", " a" }, { "-a", "+b" } }
                                       << QStringList { " a", " x", " a", "gap", "-a", "+b" } << false;
        QTest::newRow("no match") << QList<QStringList> { { " a" }, { "-q" } } << QStringList { " a", "gap", "-q" }
                                  << false;
        QTest::newRow("shortened gap") << QList<QStringList> { { " a", "+b" }, { "\u2026 3 lines", " b", "+c" } }
                                       << QStringList { " a", "+b", "gap", " b", "+c" } << false;
        // A hunk of added lines alone has no old line to find its place by.
        QTest::newRow("added only hunk") << QList<QStringList> { { " a" }, { "+z" } }
                                         << QStringList { " a", "gap", "+z" } << false;
        QTest::newRow("two hunks") << QList<QStringList> { { " a", " b", "\u2026", " c", " d" },
            { " a", "+x", "\u2026", "-d" } }
                                   << QStringList { " a", "+x", " b", "gap", " c", "-d" } << true;
    }
    void savedParts()
    {
        QFETCH(QList<QStringList>, parts);
        QFETCH(QStringList, rows);
        QFETCH(bool, merges);
        const auto merged = mergedItems(parts);
        QCOMPARE(merged.has_value(), merges);
        QStringList got;
        if (merged) {
            got = rowsText(resultFromItems(*merged).rows);
        } else {
            // The caller shows the parts one by one, "gap" standing for the separator between them.
            const QList<Result> results = resultsFromSavedParts(parts);
            for (const Result &r : results) {
                // The separator goes between results only, so a lone part whose own rows hold a
                // gap, as in "gaps", shows just that one.
                if (!got.isEmpty())
                    got << QStringLiteral("gap");
                got << rowsText(r.rows);
            }
        }
        QCOMPARE(got, rows);
    }

    void savedCounts()
    {
        const Result one = resultFromItems(savedItems({ " a", "-b", "+c", " d" }));
        QCOMPARE(one.added, 1);
        QCOMPARE(one.removed, 1);
        const Result merged = resultFromItems(*mergedItems({ { " a", "+b", " c" }, { " b", "-c", "+d" } }));
        QCOMPARE(merged.added, 2);
        QCOMPARE(merged.removed, 1);
        // Counts follow the merged rows and not the sum of the parts: the line added and then
        // removed counts for neither side.
        const Result vanished = resultFromItems(*mergedItems({ { " a", "+b", " c" }, { " a", "-b", " c" } }));
        QCOMPARE(vanished.added, 0);
        QCOMPARE(vanished.removed, 0);
    }

    void newSide()
    {
        const Result r { { Row { line(LineKind::context, "a") }, Row { line(LineKind::removed, "b") },
                             Row { line(LineKind::added, "c") }, Row { Row::Folded { 4 } },
                             Row { line(LineKind::context, "d") } },
            1, 1 };
        // Removed lines are left out, and the fold becomes a "⋯" set off by blank lines, so that
        // text from distant places does not read as adjacent. Separate results are joined the same
        // way below.
        QCOMPARE(newSideText({ r }), QStringLiteral("a\nc\n\n\u22EF\n\nd"));
        const Result two { { Row { line(LineKind::added, "x") } }, 1, 0 };
        QCOMPARE(newSideText({ two, two }), QStringLiteral("x\n\n\u22EF\n\nx"));
        QCOMPARE(newSideText({}), QString());
    }
};

HALVERY_TEST(EditDiffTest);
#include "EditDiffTest.moc"
