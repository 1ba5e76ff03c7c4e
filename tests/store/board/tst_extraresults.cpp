// Board extras as data: press keys, answer lines, titles and ages, the tl;dr's
// groups and rows, thread actions and answer phases, the tidy gist, and the
// edit-mode set.

#include "store/board/BoardEditMode.h"
#include "store/board/BoardExtrasStrip.h"
#include "store/board/ExtraResultModel.h"
#include "store/board/ThreadActions.h"
#include "support/TestMain.h"

#include <QtTest/QSignalSpy>

using namespace halvery;

// The macro has to stand outside any namespace, hence the fully qualified name. Declaring the
// element type is enough for QList of it to serve as the rows column in answerRows_data.
Q_DECLARE_METATYPE(halvery::TldrAnswerRow)

namespace {

// Builds a finished result. Tests that need another state or a cost set those fields on the
// returned copy; a text left out stays absent, which is not the same as an empty one.
ExtraResult resultWith(const QString &title, std::optional<QString> age, std::optional<QString> text = {})
{
    ExtraResult r;
    r.state = ExtraRunState::done;
    r.title = title;
    r.ageText = std::move(age);
    r.text = std::move(text);
    return r;
}

using Row = TldrAnswerRow;
using Gap = BoardRowGap;

} // namespace

// Most tests here wrap a hand-made ExtraResult in ExtraResultModel::make and check what the model
// derives from it. The rest check free functions on keys, thread buttons and reports, and the
// shared edit-mode object.
class ExtraResultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Key prefixes differ from the names of the kinds: tidy gives "cleanup" and tldr gives
    // "explain". Thread keys start with "t-" and the thread id, and the first answer carries its
    // index 0 like the others.
    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tidy toggle") << ExtraKind::tidy().key("toggle") << "cleanup-toggle";
        QTest::newRow("tl;dr again") << ExtraKind::tldr().key("again") << "explain-again";
        QTest::newRow("summary again") << ExtraKind::threadSummary("T").key("again") << "t-T-summary-again";
        QTest::newRow("first answer toggle") << threadAnswerKey("T", 0, "toggle") << "t-T-0-toggle";
        QTest::newRow("answer 3 again") << threadAnswerKey("T", 3, "again") << "t-T-3-again";
        QTest::newRow("follow-up") << threadFollowUpKey("T") << "t-T-follow-up";
    }
    void keys()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(key, expected);
    }

    // The age is added in parentheses after its own parentheses and a padding zero are removed, so
    // "(05m ago)" becomes "(5m ago)". The zero goes only when another digit follows: "00h" becomes
    // "0h", but "0m" stays.
    void titleText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("age");
        QTest::addColumn<QString>("expected");
        const int tldr = int(ExtraKind::Case::tldr);
        const int tidy = int(ExtraKind::Case::tidy);
        const int summary = int(ExtraKind::Case::threadSummary);
        QTest::newRow("v lead, padded age") << tldr << "  v Plan for today" << std::optional<QString>("(05m ago)")
                                            << "Plan for today (5m ago)";
        QTest::newRow("> lead") << tidy << "> Cleaned" << std::optional<QString>() << "Cleaned";
        // A title that already has a parenthesis gets no age, which avoids two bracketed parts in
        // a row.
        QTest::newRow("parenthesis keeps it bare") << tldr << "Plan (draft)" << std::optional<QString>("3m ago")
                                                   << "Plan (draft)";
        // A title that is blank after trimming falls back to a name fixed by the kind. The age
        // here is present but empty, and it must not leave an empty pair of parentheses behind.
        QTest::newRow("empty tl;dr") << tldr << "" << std::optional<QString>("") << "tl;dr";
        QTest::newRow("empty tidy") << tidy << " " << std::optional<QString>() << "tidy board";
        QTest::newRow("empty summary") << summary << "" << std::optional<QString>() << "summary";
        QTest::newRow("00h normalises") << tldr << "x" << std::optional<QString>("(00h ago)") << "x (0h ago)";
        QTest::newRow("0m stays") << tldr << "x" << std::optional<QString>("0m ago") << "x (0m ago)";
        QTest::newRow("10m stays") << tldr << "x" << std::optional<QString>("10m ago") << "x (10m ago)";
    }
    void titleText()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, age);
        QFETCH(QString, expected);
        // The kind travels through the table as an int and is cast back here. The thread id is
        // filled in for the other kinds as well, where it does not show in the title.
        const ExtraKind k { ExtraKind::Case(kind), QStringLiteral("T") };
        QCOMPARE(ExtraResultModel::make(k, resultWith(title, age)).titleText(), expected);
    }

    // Minutes count as old from 2 upwards, and the hour and day ages listed are old. Seconds,
    // "now", a missing age and an age without a number are not, so an unreadable age never marks a
    // result as old.
    void isOld_data()
    {
        QTest::addColumn<std::optional<QString>>("age");
        QTest::addColumn<bool>("old");
        QTest::newRow("1m") << std::optional<QString>("1m ago") << false;
        QTest::newRow("30s") << std::optional<QString>("30s ago") << false;
        QTest::newRow("now") << std::optional<QString>("now") << false;
        QTest::newRow("absent") << std::optional<QString>() << false;
        QTest::newRow("2m") << std::optional<QString>("2m ago") << true;
        QTest::newRow("(05m ago)") << std::optional<QString>("(05m ago)") << true;
        QTest::newRow("3h") << std::optional<QString>("3h ago") << true;
        QTest::newRow("2d") << std::optional<QString>("2d ago") << true;
        QTest::newRow("xm") << std::optional<QString>("xm ago") << false;
    }
    void isOld()
    {
        QFETCH(std::optional<QString>, age);
        QFETCH(bool, old);
        QCOMPARE(ExtraResultModel::make(ExtraKind::tldr(), resultWith("t", age)).isOld(), old);
    }

    // Blank lines before the first content are skipped and that line is trimmed. What follows is
    // kept exactly, with inner blank lines, indents and trailing spaces, because the grouping of
    // the rest depends on how lines begin.
    void answerLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("rest");
        QTest::newRow("blank lines first") << "\n  \n  content  \nnext\n\nlast" << "content"
                                           << QStringList { "next", "", "last" };
        QTest::newRow("spaces only") << "   " << "" << QStringList {};
        QTest::newRow("empty") << "" << "" << QStringList {};
        QTest::newRow("tabs trimmed, rest as written") << "\tNow\n  - a " << "Now" << QStringList { "  - a " };
    }
    void answerLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(QStringList, rest);
        QCOMPARE(AnswerLines::of(text), (AnswerLines { first, rest }));
    }

    // The "x" at the start of these texts is the first answer line, which belongs to no group;
    // grouping begins with the line after it.
    void restGroups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("items");
        // Headings match whatever their case, markdown marks or final colon, and Portuguese forms
        // map to the same English labels: "Concluído" gives "Done" and "a seguir" gives "Next".
        QTest::newRow("heading forms of Done")
            << "x\n## done\n- a\n**DONE:**\n- b\n### Done:\n- c\nConcluído\n- d\na seguir\n- e"
            << QStringList { "Done", "Done", "Done", "Done", "Next" } << QStringList { "a", "b", "c", "d", "e" };
        QTest::newRow("short line opens its own group, empty group dropped")
            << "x\nOpen questions\nRisks\n* the build may break" << QStringList { "Risks" }
            << QStringList { "the build may break" };
        // With no heading before them, both the long line and the bullet fall under an empty
        // label.
        QTest::newRow("long line before any heading is an item")
            << "x\nThis line has four words\n- bullet" << QStringList { "", "" }
            << QStringList { "This line has four words", "bullet" };
        // Dash and star markers are stripped from items, but a number stays, since it is part of
        // what the item says.
        QTest::newRow("numbered items stay as written") << "x\nNext\n1. the first numbered item" << QStringList { "Next" }
                                                        << QStringList { "1. the first numbered item" };
    }
    void restGroups()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, items);
        ExtraResult r = resultWith("t", {}, text);
        QStringList gotLabels, gotItems;
        for (const TldrGroup &g : ExtraResultModel::make(ExtraKind::tldr(), r).restGroups()) {
            // The label is repeated for each item, so the two lists line up by index and show
            // which group an item landed in.
            for (const QString &item : g.items) {
                gotLabels.append(g.label);
                gotItems.append(item);
            }
        }
        QCOMPARE(gotItems, items);
        QCOMPARE(gotLabels, labels);
    }

    // Expanded rows do not follow the order of the text: Done comes first though written last,
    // then the current line, then Next, then the cost. A label stands on the first item of its
    // group and is empty on the others.
    void answerRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addColumn<std::optional<QString>>("cost");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("working");
        QTest::addColumn<QList<Row>>("rows");
        const int done = int(ExtraRunState::done);
        const QString text = QStringLiteral("**Now:** Writing tests\nNext\n- a\n- b\nDone\n- c");
        QTest::newRow("Next(2), Done(1) and cost")
            << text << done << std::optional<QString>("$0.01") << true << true
            << QList<Row> { { "Done", "c", Row::Kind::item, Gap::none }, { "Now", "Writing tests", Row::Kind::now, Gap::paragraph },
                   { "Next", "a", Row::Kind::item, Gap::paragraph }, { "", "b", Row::Kind::item, Gap::item },
                   { "", "$0.01", Row::Kind::cost, Gap::paragraph } };
        // Folded, only the current line is left, and as the first row it has no gap. Working
        // chooses the label: "Now" while work goes on, "Last" when idle.
        QTest::newRow("folded, idle: Last") << text << done << std::optional<QString>() << false << false
                                            << QList<Row> { { "Last", "Writing tests", Row::Kind::now, Gap::none } };
        // The Portuguese lead "Agora:" and the bullet after it are both removed, so the row shows
        // the bare text.
        QTest::newRow("Agora and a bullet") << "Agora: - fazendo" << done << std::optional<QString>() << true << true
                                            << QList<Row> { { "Now", "fazendo", Row::Kind::now, Gap::none } };
        // A failed result gives one failure row, even when expanded and with a cost set: the "$1"
        // does not appear.
        QTest::newRow("failed") << "boom" << int(ExtraRunState::failed) << std::optional<QString>("$1") << true << true
                                << QList<Row> { { "Now", "boom", Row::Kind::failure, Gap::none } };
        // A heading with no items under it would make an empty group, so the line is shown as an
        // unlabelled item with its marks intact and the text is not lost.
        QTest::newRow("a lone heading is loose text")
            << "Working\n## Next" << done << std::optional<QString>() << true << false
            << QList<Row> { { "Last", "Working", Row::Kind::now, Gap::none }, { "", "## Next", Row::Kind::item, Gap::paragraph } };
    }
    void answerRows()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        QFETCH(std::optional<QString>, cost);
        QFETCH(bool, expanded);
        QFETCH(bool, working);
        QFETCH(QList<Row>, rows);
        ExtraResult r = resultWith("t", {}, text);
        r.state = ExtraRunState(state);
        r.cost = cost;
        const QList<Row> got = ExtraResultModel::make(ExtraKind::tldr(), r).answerRows(expanded, working);
        // QCOMPARE leaves the function when it fails, so the loop below cannot index past the end
        // of a shorter result.
        QCOMPARE(got.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(got[i].label, rows[i].label);
            QCOMPARE(got[i].markdown, rows[i].markdown);
            QCOMPARE(int(got[i].kind), int(rows[i].kind));
            QCOMPARE(int(got[i].gap), int(rows[i].gap));
        }
    }

    // Tells whether there is anything beyond the first line. Blank lines and a cost that is
    // present but empty do not count, while a cost alone, or a heading without items, does.
    void hasRest()
    {
        const auto has = [](const QString &text, std::optional<QString> cost) {
            ExtraResult r = resultWith("t", {}, text);
            r.cost = std::move(cost);
            return ExtraResultModel::make(ExtraKind::tldr(), r).hasRest();
        };
        QVERIFY(!has("only one line", std::nullopt));
        QVERIFY(!has("only one line\n  \n", QString()));
        QVERIFY(has("only one line", QStringLiteral("$0.01")));
        QVERIFY(has("one\n## Next", std::nullopt)); // loose text
        QVERIFY(has("one\nNext\n- a", std::nullopt));
    }

    // Of the five keys offered, the one for thread U and the unknown "weird" are dropped, and the
    // one naming a model goes to the summary buttons. The order is fixed by the function: detail
    // comes before summary though it was offered after it.
    void threadActions()
    {
        const QStringList offered { "t-T-summary", "t-T-detail", "t-U-add", "t-T-weird", "t-T-summary-sonnet" };
        const QList<ThreadActionButton> buttons = threadActionButtons("T", offered);
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons[0], (ThreadActionButton { "t-T-detail", "More detail" }));
        QCOMPARE(buttons[1], (ThreadActionButton { "t-T-summary", "Summarize" }));
        QCOMPARE(buttons[1].help(), QStringLiteral("Ask for a short version of this thread"));
        const QList<ThreadActionButton> summary = threadSummaryButtons("T", offered);
        QCOMPARE(summary, (QList<ThreadActionButton> { { "t-T-summary-sonnet", "Retry with Sonnet" } }));
        QCOMPARE(summary[0].help(), QStringLiteral("Ask for another answer with Sonnet"));
        // A title without a known help text gives an empty string, not a generic hint.
        QCOMPARE((ThreadActionButton { "k", "Other" }).help(), QString());
        // An unknown run state is treated as done, so such an answer is not shown as running or
        // failed.
        QCOMPARE(sideAnswerPhase(ExtraRunState::unknown), SideAnswerPhase::done);
        QCOMPARE(sideAnswerPhase(ExtraRunState::running), SideAnswerPhase::running);
        QCOMPARE(sideAnswerPhase(ExtraRunState::failed), SideAnswerPhase::failed);
    }

    // The number comes from the group header and the noun from the bullets: "Shortened 4" with one
    // bullet still gives 4. If the bullets are all sections the noun is sections, a mixture gives
    // items, and no section at all gives blocks. Later parts are joined with a comma and start in
    // lower case.
    void tidyGist_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("gist");
        QTest::newRow("sections then updated")
            << "Removed 2:\n- section \"A\"\n- section \"B\"\nUpdated 1:\n- the plan" << "Removed 2 sections, updated 1 block";
        QTest::newRow("mixed items") << "Removed 3:\n- section \"A\"\n- b\n- c" << "Removed 3 items";
        QTest::newRow("one block") << "Removed 1:\n- b" << "Removed 1 block";
        QTest::newRow("shortened") << "Shortened 4:\n- a" << "Shortened 4 blocks";
        // A skipped line counts only once a blank line has ended the group, and only the first
        // such line is used.
        QTest::newRow("skipped after a blank line")
            << "Removed 1:\n- b\n\n2 picks skipped: not found\n3 picks skipped: again" << "Removed 1 block, 2 picks skipped";
        QTest::newRow("skipped inside a group is passed over") << "Removed 1:\n- b\n2 picks skipped: x" << "Removed 1 block";
        QTest::newRow("no group: first line") << "\n  All tidy  \n1 pick skipped: x" << "All tidy";
        QTest::newRow("header with a note is no header") << "Removed 2: mostly\n- a" << "Removed 2: mostly";
        // A count that does not fit the integer type makes the line no header, so the gist falls
        // back to the first line with content, as it does when there is no group.
        QTest::newRow("count too large") << "Removed 99999999999999999999:\n- a" << "Removed 99999999999999999999:";
        QTest::newRow("empty") << "" << "";
    }
    void tidyGist()
    {
        QFETCH(QString, report);
        QFETCH(QString, gist);
        QCOMPARE(BoardExtrasStrip::tidyGist(report), gist);
    }

    // The edit mode is one shared object, so the test first sets the value it already has, which
    // must not signal whatever that is. Then "s" signals once, repeating it does nothing, and
    // clearing signals again and leaves the set empty for later users.
    void editModeNotifiesOnlyOnChange()
    {
        BoardEditMode &mode = BoardEditMode::shared();
        QSignalSpy spy(&mode, &BoardEditMode::changed);
        mode.setEditingIDs(mode.editingIDs());
        QCOMPARE(spy.count(), 0);
        mode.setEditingIDs({ "s" });
        QCOMPARE(spy.count(), 1);
        mode.setEditingIDs({ "s" });
        QCOMPARE(spy.count(), 1);
        mode.setEditingIDs({});
        QCOMPARE(spy.count(), 2);
    }
};

HALVERY_TEST(ExtraResultsTest);
#include "tst_extraresults.moc"
