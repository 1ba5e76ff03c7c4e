/*
 * Checks the way from a board row to a finished menu action: which rows yield a passage, which
 * entries its menu shows, when the extra entries are open, and what choosing one does. The
 * functions under test are static and take what they need as arguments, so the first three groups
 * run on plain values alone. Only the actions need a session store, which must be started and
 * online before they run; their effects are read back from the session's state and from a list
 * that stands for the clipboard.
 */
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/session/SessionState.h"
#include "support/TestMain.h"
#include "ui/board/flow/BoardFlowPassages.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Builds an item with an answer, at depth 0, with no gap before it and no change mark, so that a
// test varies the text alone.
BoardRow itemRow(const QString &text)
{
    ListItem item;
    item.text = text;
    item.answer = QStringLiteral("a");
    return BoardRow { BoardRow::Item { item }, 0, BoardRowGap::none, false };
}

} // namespace

class BoardFlowPassagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows with text have a passage; nested sections, copy boxes, runs and media have none.
    void passageTexts()
    {
        QCOMPARE(BoardFlowPassages::passageText(BoardRow { TextParagraph { QStringLiteral("A paragraph"), 2 } }),
            std::optional<QString>(QStringLiteral("A paragraph")));
        ListHeading heading;
        heading.title = QStringLiteral("Pick one");
        QCOMPARE(BoardFlowPassages::passageText(BoardRow { heading }), std::optional<QString>(QStringLiteral("Pick one")));
        // A nested section has a title, yet gives no passage: having words to show is not enough,
        // the kind of row decides.
        QVERIFY(!BoardFlowPassages::passageText(BoardRow { BoardRowNestedSection { QStringLiteral("Notes"), 3, {} } }));
        QVERIFY(!BoardFlowPassages::passageText(BoardRow { BoardRowCopy { QStringLiteral("make"), 4 } }));
        QVERIFY(!BoardFlowPassages::passageText(BoardRow { BoardRowRun { 5, QStringLiteral("/test") } }));
        QVERIFY(!BoardFlowPassages::passageText(BoardRow { BoardRowMedia { 6, QStringLiteral("a.png"), QString() } }));
        // An item's inline slash commands travel with its passage.
        const std::optional<FlowPassage> passage = BoardFlowPassages::passage(itemRow(QStringLiteral("Run `npm test` now")));
        // A failed QVERIFY leaves the test function, so the dereference on the next line is
        // reached only with a passage present.
        QVERIFY(passage);
        QCOMPARE(passage->commands, QStringList { QStringLiteral("npm test") });
        // The same inline command in a paragraph is not collected. The paragraph still has a
        // passage, only with an empty command list.
        QVERIFY(BoardFlowPassages::passage(BoardRow { TextParagraph { QStringLiteral("See `npm test`"), 1 } })
                    ->commands.isEmpty());
    }

    // The menu in order: quote always, expand and ask only while writable with
    // extras, one "Copy Command" or one titled entry per command, copy last.
    void menuEntries_data()
    {
        QTest::addColumn<bool>("hasExtras");
        QTest::addColumn<bool>("canAsk");
        QTest::addColumn<bool>("isReadOnly");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("titles");
        // At 51 characters this is too long for a title. The expected title keeps the first 19 and
        // the last 20 around one ellipsis, 40 in all, so both the program and its closing options
        // stay readable, while "make" is shown whole.
        const QString longCommand = QStringLiteral("npm run test -- --grep 'the board flow view' --bail");
        QTest::newRow("plain") << false << false << false << QStringList {}
                               << QStringList { QStringLiteral("Quote in Message"), QStringLiteral("Copy") };
        QTest::newRow("extras and ask")
            << true << true << false << QStringList {}
            << QStringList { QStringLiteral("Quote in Message"), QStringLiteral("Expand"),
                   QStringLiteral("Ask About This..."), QStringLiteral("Copy") };
        // Extras and asking are both on here, so the missing Expand and Ask entries come from
        // read-only alone. Quote stays in the list and is disabled instead, and a single command
        // needs no name in its title.
        QTest::newRow("read-only") << true << true << true << QStringList { QStringLiteral("make") }
                                   << QStringList { QStringLiteral("Quote in Message"), QStringLiteral("Copy Command"),
                                          QStringLiteral("Copy") };
        QTest::newRow("two commands")
            << false << false << false << QStringList { QStringLiteral("make"), longCommand }
            << QStringList { QStringLiteral("Quote in Message"), QStringLiteral("Copy Command: make"),
                   QStringLiteral("Copy Command: npm run test -- --g") + QChar(0x2026)
                       + QStringLiteral("rd flow view' --bail"),
                   QStringLiteral("Copy") };
    }
    void menuEntries()
    {
        QFETCH(bool, hasExtras);
        QFETCH(bool, canAsk);
        QFETCH(bool, isReadOnly);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, titles);
        const QList<PassageMenuEntry> entries
            = BoardFlowPassages::passageMenuEntries(hasExtras, canAsk, isReadOnly, false, commands);
        QStringList shown;
        for (const PassageMenuEntry &entry : entries)
            shown << entry.title;
        // Comparing the titles first also guards the next steps: a list that matches is not empty,
        // so first() and begin() + 1 are valid.
        QCOMPARE(shown, titles);
        // Quoting is refused while read-only; every other entry stays enabled.
        QCOMPARE(entries.first().isEnabled, !isReadOnly);
        QVERIFY(std::all_of(entries.cbegin() + 1, entries.cend(), [](const PassageMenuEntry &e) { return e.isEnabled; }));
        // A command entry carries the whole command, however it is titled.
        for (const PassageMenuEntry &entry : entries) {
            // The cut title is for display only. The long command must come back with all its 51
            // characters, or copying it would put an ellipsis on the clipboard.
            if (entry.action.kind == PassageMenuAction::Kind::copyCommand)
                QVERIFY(commands.contains(entry.action.command));
        }
    }

    void gates()
    {
        BoardView board;
        // A board without extras is closed to both gates, before any flag in them is asked.
        QVERIFY(!BoardFlowPassages::canExtras(board, false));
        board.extras = BoardExtras {};
        QVERIFY(BoardFlowPassages::canExtras(board, false));
        // Extras alone do not allow asking: canBtw starts out false and has to be set as well.
        QVERIFY(!BoardFlowPassages::canAsk(board, false));
        QVERIFY(!BoardFlowPassages::canExtras(board, true));
        board.extras->canBtw = true;
        QVERIFY(BoardFlowPassages::canAsk(board, false));
        // Passing true as the second argument closes the gate even with every permission given.
        QVERIFY(!BoardFlowPassages::canAsk(board, true));
        // With no board at all the answer is no, so callers may pass an empty optional.
        QVERIFY(!BoardFlowPassages::canExtras(std::nullopt, false));
    }

    // Asking about four words of a right-clicked paragraph: the words are the text, the paragraph the source.
    // Quoting sends only the text; copying puts exactly the text, or only the command, on the clipboard.
    void actions()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        const QString id = QStringLiteral("s");
        const QString paragraph = QStringLiteral("The board keeps its rows while the session writes.");
        QStringList copied;
        // Captures the list by reference and appends to it, so the order and the number of copies
        // can be checked at the end without touching the real clipboard.
        auto copy = [&](const QString &text) { copied.append(text); };
        using K = PassageMenuAction::Kind;
        BoardFlowPassages::perform(PassageMenuAction { K::ask }, QStringLiteral("keeps its rows while"), std::nullopt,
            paragraph, *f.store, id, copy);
        const std::optional<PassageRequest> request = f.store->state(id).passageRequest();
        QVERIFY(request);
        QCOMPARE(request->kind, PassageRequest::Kind::ask);
        QCOMPARE(request->text, QStringLiteral("keeps its rows while"));
        QCOMPARE(request->sourceText, paragraph);
        BoardFlowPassages::perform(
            PassageMenuAction { K::expand }, paragraph, std::nullopt, std::nullopt, *f.store, id, copy);
        // No source was handed in, so the text itself becomes the source of the request.
        QCOMPARE(f.store->state(id).passageRequest()->sourceText, paragraph);
        // Both optional arguments are filled here to show that quoting uses neither.
        BoardFlowPassages::perform(PassageMenuAction { K::quote }, QStringLiteral("its rows"),
            QStringLiteral("ignored source"), paragraph, *f.store, id, copy);
        QVERIFY(f.store->state(id).draftText().contains(QStringLiteral("its rows")));
        // These words occur only in the surrounding paragraph, so finding them in the draft would
        // mean that more than the chosen text was quoted.
        QVERIFY(!f.store->state(id).draftText().contains(QStringLiteral("session writes")));
        BoardFlowPassages::perform(PassageMenuAction { K::copy }, paragraph, std::nullopt, std::nullopt, *f.store, id, copy);
        BoardFlowPassages::perform(PassageMenuAction { K::copyCommand, QStringLiteral("npm test") }, paragraph,
            std::nullopt, std::nullopt, *f.store, id, copy);
        // Exactly two entries also show that ask, expand and quote copied nothing. The command
        // action was given the paragraph as its text, yet copied only its command.
        QCOMPARE(copied, (QStringList { paragraph, QStringLiteral("npm test") }));
    }
};

HALVERY_TEST(BoardFlowPassagesTest);
#include "BoardFlowPassagesTest.moc"
