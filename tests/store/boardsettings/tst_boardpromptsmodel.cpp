/*
 * Drives the prompt editor's model through selecting, editing, saving, restoring and leaving, with
 * a scripted server on the other side. The model keeps one draft, made of a key, the edited text
 * and the original it is compared with. Picking a row or going back with a dirty draft does not
 * act at once but waits for an answer of save, discard or cancel. New configurations from the
 * server reach the same draft, so the tests also cover how they meet an edit in progress. What the
 * model sends is read from the source's list of messages.
 */
#include "store/boardsettings/BoardPromptsModel.h"
#include "support/TestMain.h"

#include "BoardSettingsSamples.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// A configuration with one prompt of a catalog section, one the catalog does
// not know, then two more of the first's kind.
BoardConfigView promptsConfig()
{
    // The global scope chosen here is the "scope" that the expected messages carry.
    BoardConfigView c = boardConfig(BoardConfigScope::global);
    c.prompts = { boardPrompt(QStringLiteral("btwPrompt"), QStringLiteral("Answer briefly."), true),
        boardPrompt(QStringLiteral("mysteryPrompt"), QStringLiteral("Who knows.")),
        boardPrompt(QStringLiteral("summarySystem"), QStringLiteral("Summarise.")) };
    c.prompts[0].placeholders = { QStringLiteral("{question}") };
    // A number where a prompt would have text, for the case of restoring a default that cannot be
    // shown as one.
    c.prompts[2].defaultValue = BoardConfigValue::fromNumber(1);
    return c;
}

// The model is a member of the derived fixture: it is built before the constructor body delivers
// the configuration, and destroyed before the store that it was given by reference.
struct PromptsFixture : BoardStoreFixture
{
    PromptsFixture()
    {
        answer(promptsConfig());
        source.sent.clear();
    }
    BoardPromptsModel model { *store, kBoardSession };
};

} // namespace

class BoardPromptsModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsKeepTheServerOrder()
    {
        PromptsFixture f;
        const QList<BoardPromptsModel::Section> sections = f.model.sections();
        QStringList names;
        for (const auto &s : sections)
            names.append(s.name);
        // "Other" stands where its first prompt stands.
        QCOMPARE(names.indexOf(QStringLiteral("Other")), 1);
        // Prompts the catalog does not know are gathered under "Other". With one such prompt in
        // second place, that section is second too and holds just this one.
        QCOMPARE(sections.at(1).prompts.size(), 1);
        QCOMPARE(sections.at(1).prompts.first().key, QStringLiteral("mysteryPrompt"));
    }

    void firstSelectionOnAppearanceOnly()
    {
        PromptsFixture f;
        QSignalSpy unsaved(&f.model, &BoardPromptsModel::unsavedChanged);
        f.model.appear();
        // appear() selects the first prompt and loads its text. Loading is not an edit, so the
        // draft is clean and no unsavedChanged is emitted.
        QCOMPARE(f.model.draft().key, std::optional(QStringLiteral("btwPrompt")));
        QCOMPARE(f.model.draft().text, QStringLiteral("Answer briefly."));
        QVERIFY(!f.model.draft().isDirty());
        QCOMPARE(unsaved.size(), 0);

        // Without a configuration nothing is chosen, nor later when one arrives.
        BoardStoreFixture empty;
        BoardPromptsModel model(*empty.store, kBoardSession);
        // The selection is tried once, at this call. The store has no configuration yet, so the
        // one delivered next leaves the draft without a key.
        model.appear();
        empty.answer(promptsConfig());
        QVERIFY(!model.draft().key);
        QVERIFY(!model.selected());
    }

    void pickingRowsAndLeaving()
    {
        PromptsFixture f;
        f.model.appear();
        QSignalSpy asked(&f.model, &BoardPromptsModel::leaveAsked);
        QSignalSpy left(&f.model, &BoardPromptsModel::leave);
        QSignalSpy unsaved(&f.model, &BoardPromptsModel::unsavedChanged);
        // Picking nothing and picking the row that is already selected are both ignored: no
        // question, and the selection stays.
        f.model.pick(std::nullopt);
        f.model.pick(QStringLiteral("btwPrompt"));
        QCOMPARE(asked.size(), 0);
        QCOMPARE(f.model.draft().key, std::optional(QStringLiteral("btwPrompt")));

        f.model.setText(QStringLiteral("Answer in one line."));
        QCOMPARE(unsaved.takeLast().first().toBool(), true);
        // With a dirty draft the pick is only remembered as pending. The draft changes over once
        // the question is answered.
        f.model.pick(QStringLiteral("summarySystem"));
        QCOMPARE(asked.size(), 1);
        // The question names the prompt being left, not the one that was picked.
        QCOMPARE(f.model.leaveQuestion(), QStringLiteral("Save changes to ")
                + BoardSettingNames::prompt(promptsConfig().prompts.first()).fullTitle + QStringLiteral("?"));
        QVERIFY(f.model.leaveOffersSave());
        f.model.answerLeave(BoardPromptsModel::LeaveAnswer::cancel);
        QCOMPARE(f.model.draft().key, std::optional(QStringLiteral("btwPrompt")));
        QCOMPARE(f.model.draft().text, QStringLiteral("Answer in one line."));
        // Cancelling has to drop the pending target as well as keep the edit, or a later answer
        // could act on a pick the user had given up.
        QVERIFY(!f.model.pendingLeave());

        f.model.pick(QStringLiteral("summarySystem"));
        // Saving first sends the edited prompt alone, then carries out the pending pick. The new
        // draft is clean although no server answer has arrived.
        f.model.answerLeave(BoardPromptsModel::LeaveAnswer::save);
        QCOMPARE(f.boardMessages(),
            QList<QJsonObject> { jsonObject(R"({"type":"board.config.set","id":"s1","scope":"global",)"
                                            R"("values":{"btwPrompt":"Answer in one line."}})") });
        QCOMPARE(f.model.draft().key, std::optional(QStringLiteral("summarySystem")));
        QVERIFY(!f.model.draft().isDirty());

        f.model.setText(QStringLiteral("Sum up."));
        f.model.pick(QStringLiteral("mysteryPrompt"));
        f.model.answerLeave(BoardPromptsModel::LeaveAnswer::discard);
        QCOMPARE(f.model.draft().text, QStringLiteral("Who knows."));
        // Still the one message from the save above: discarding sends nothing.
        QCOMPARE(f.boardMessages().size(), 1);

        // Back: at once while clean, through the question while dirty.
        f.model.setText(QStringLiteral("Who?"));
        f.model.back();
        // The draft is dirty, so back() has only raised the question; leave is emitted by the
        // answer.
        QCOMPARE(left.size(), 0);
        f.model.answerLeave(BoardPromptsModel::LeaveAnswer::discard);
        QCOMPARE(left.size(), 1);
        QCOMPARE(unsaved.last().first().toBool(), false);
        // Makes sure that the draft is clean, so that the next back() leaves without a question.
        f.model.revert();
        f.model.back();
        QCOMPARE(left.size(), 2);
    }

    void savingIsUntrimmedAndNeverBlank()
    {
        PromptsFixture f;
        f.model.appear();
        // Spaces and line breaks alone count as blank. save() then sends nothing and keeps the
        // draft dirty, so the refused edit is not mistaken for a saved one.
        f.model.setText(QStringLiteral(" \n  "));
        QVERIFY(f.model.draft().isBlank());
        QVERIFY(!f.model.leaveOffersSave());
        f.model.save();
        QVERIFY(f.source.sent.isEmpty());
        QVERIFY(f.model.draft().isDirty());
        // Differs from the stored text only in the spaces in front and the line break at the end.
        // Both must reach the server unchanged.
        f.model.setText(QStringLiteral("  Answer briefly.\n"));
        f.model.save();
        QCOMPARE(f.boardMessages(),
            QList<QJsonObject> { jsonObject(R"({"type":"board.config.set","id":"s1","scope":"global",)"
                                            R"("values":{"btwPrompt":"  Answer briefly.\n"}})") });
        // The draft is clean as soon as the message is sent, without waiting for the server to
        // send a configuration back.
        QVERIFY(!f.model.draft().isDirty());
    }

    void restoreSendsAndFillsTheDefault()
    {
        PromptsFixture f;
        f.model.appear();
        f.model.setText(QStringLiteral("edited"));
        // Restoring names the key under "cleared" and sends no value. The draft shows the default
        // right away, while its original stays at the server's last known text until a new
        // configuration comes.
        f.model.restore();
        QCOMPARE(f.boardMessages(),
            QList<QJsonObject> { jsonObject(R"({"type":"board.config.set","id":"s1","scope":"global",)"
                                            R"("values":{},"cleared":["btwPrompt"]})") });
        QCOMPARE(f.model.draft().text, QStringLiteral("default text"));
        QCOMPARE(f.model.draft().original, QStringLiteral("Answer briefly."));
        // A default that is not text leaves an empty, blank draft.
        f.model.answerLeave(BoardPromptsModel::LeaveAnswer::cancel);
        f.model.pick(QStringLiteral("summarySystem"));
        f.model.answerLeave(BoardPromptsModel::LeaveAnswer::discard);
        // The default of this prompt is the number 1, so there is no text to fill in.
        f.model.restore();
        QCOMPARE(f.model.draft().text, QString());
        QVERIFY(f.model.draft().isBlank());
    }

    void insertion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ranges"); // -1: selection unknown
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret"); // -1: unchanged
        // Ranges and carets count whole characters as a reader sees them. The caret ends up behind
        // the insertion: from 3 plus the three characters of "{q}" gives 6.
        QTest::newRow("caret after the third") << "abcdef" << 1 << 3 << 3 << "abc{q}def" << 6;
        // A range that is not empty is replaced: 1 to 4 covers "bcd", and the caret lands at 1 + 3
        // = 4.
        QTest::newRow("over the second to fourth") << "abcdef" << 1 << 1 << 4 << "a{q}ef" << 4;
        QTest::newRow("after a thumbs up") << "👍ok" << 1 << 1 << 1 << "👍{q}ok" << 4;
        // The family is several code points joined into one visible character. Position 1 is
        // therefore behind all of it, and the caret is again 1 + 3 = 4; counting UTF-16 units
        // would cut the emoji apart.
        QTest::newRow("after a family") << "👨‍👩‍👧x" << 1 << 1 << 1 << "👨‍👩‍👧{q}x" << 4;
        QTest::newRow("unknown selection") << "abc" << -1 << 0 << 0 << "abc{q}" << -1;
        QTest::newRow("several ranges") << "abc" << 2 << 0 << 1 << "abc{q}" << -1;
        // A range that does not fit the text is not clamped. It is handled like an unknown
        // selection: the text goes to the end and no caret is returned.
        QTest::newRow("range past the end") << "abc" << 1 << 2 << 9 << "abc{q}" << -1;
    }
    void insertion()
    {
        QFETCH(QString, text);
        QFETCH(int, ranges);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, result);
        QFETCH(int, caret);
        PromptsFixture f;
        f.model.appear();
        f.model.setText(text);
        std::optional<QList<PromptTextRange>> selection;
        // A count of -1 leaves the selection unset. A count of 2 adds a second, empty range, so a
        // selection whose first range would be fine alone still has to be turned down.
        if (ranges >= 1) {
            selection = QList<PromptTextRange> { { from, to } };
            if (ranges == 2)
                selection->append({ 2, 2 });
        }
        const BoardPromptsModel::Insertion done = f.model.insert(QStringLiteral("{q}"), selection);
        QCOMPARE(f.model.draft().text, result);
        QCOMPARE(done.caret ? int(*done.caret) : -1, caret);
    }

    void serverChangesOfTheEditedPrompt()
    {
        PromptsFixture f;
        f.model.appear();
        BoardConfigView changed = promptsConfig();
        changed.prompts[0].value = BoardConfigValue::fromText(QStringLiteral("From elsewhere."));
        f.answer(changed);
        // A clean draft follows the server: text and original both take the new value.
        QCOMPARE(f.model.draft().text, QStringLiteral("From elsewhere."));
        QVERIFY(!f.model.draft().isDirty());

        f.model.setText(QStringLiteral("Mine."));
        changed.prompts[0].value = BoardConfigValue::fromText(QStringLiteral("Theirs."));
        f.answer(changed);
        // A dirty draft keeps the user's text, and only the original moves on. Whether it is dirty
        // is then judged against "Theirs.".
        QCOMPARE(f.model.draft().text, QStringLiteral("Mine."));
        QCOMPARE(f.model.draft().original, QStringLiteral("Theirs."));
        // The same text on the server makes the edit clean.
        changed.prompts[0].value = BoardConfigValue::fromText(QStringLiteral("Mine."));
        f.answer(changed);
        QVERIFY(!f.model.draft().isDirty());

        // The prompt goes away: the draft stays, the question names "the prompt".
        f.model.setText(QStringLiteral("Mine, again."));
        changed.prompts.removeFirst();
        f.answer(changed);
        QVERIFY(!f.model.selected());
        QVERIFY(f.model.draft().isDirty());
        f.model.back();
        QCOMPARE(f.model.leaveQuestion(), QStringLiteral("Save changes to the prompt?"));
        // The draft is still dirty, but its prompt is no longer in the configuration, so saving is
        // not offered.
        QVERIFY(!f.model.leaveOffersSave());
    }

    void offlineSendsNothing()
    {
        PromptsFixture f;
        f.model.appear();
        f.goOffline();
        // Only the source's own flag goes back to online. The empty list of sent messages below
        // can then not be put down to the source being offline.
        f.source.online = true;
        QVERIFY(!f.model.isEditable());
        f.model.setText(QStringLiteral("edit"));
        QVERIFY(!f.model.leaveOffersSave());
        f.model.save();
        f.model.restore();
        QVERIFY(f.source.sent.isEmpty());
        // Nothing counts as saved; Revert still works.
        QCOMPARE(f.model.draft().text, QStringLiteral("edit"));
        QVERIFY(f.model.draft().isDirty());
        // Reverting needs no server: it puts the draft's original text back.
        f.model.revert();
        QCOMPARE(f.model.draft().text, QStringLiteral("Answer briefly."));
    }
};

HALVERY_TEST(BoardPromptsModelTest);
#include "tst_boardpromptsmodel.moc"
