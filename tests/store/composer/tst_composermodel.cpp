// The composer's model over a real store: the send rules and their texts,
// sending (prompts, app commands, refusals), suggestions at the caret with
// their precedence, highlight and acceptance, Escape, prompt history and the
// last-sent preview.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/composer/ComposerModel.h"
#include "store/composer/MentionSource.h"
#include "store/composer/PermissionModeCycle.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

namespace {

using ModelAction = AppToServer;

// Prompts share one time unless a test passes another, so where they stand in the list is what
// orders them.
ChatItem prompt(const QString &id, const QString &text, double at = 1'700'000'000'000.0)
{
    ChatItem i = person(id);
    i.text = text;
    i.at = at;
    return i;
}

// Leaving builtin out makes it absent, which the highlighting tests rely on for a custom command;
// true makes a built-in one.
CommandInfo modelCommand(const QString &name, std::optional<bool> builtin = std::nullopt)
{
    return CommandInfo { name, QString(), QString(), builtin };
}

DraftImage image()
{
    return DraftImage { QStringLiteral("img"), ImageMediaType::png, QStringLiteral("AAAA"), 1, 1 };
}

// A file that is still uploading is one without its server-side ChatFile. The send rules look at
// that: file(false) blocks sending and file(true) does not.
DraftFile file(bool uploaded)
{
    return DraftFile { QStringLiteral("f1"), QStringLiteral("a.txt"), 3,
        uploaded ? std::optional<ChatFile>(ChatFile { "srv-f1", "a.txt", 3 }) : std::nullopt };
}

// A store with one listed, online session "s".
struct ComposerModelFixture
{
    // The order matters: the store starts and goes online before the session list arrives, and the
    // list is drained before a test touches "s". Clearing sent at the end lets tests count only
    // the messages they cause themselves.
    ComposerModelFixture(SessionStatus status = SessionStatus::idle)
    {
        f.store->start();
        f.goOnline();
        SessionInfo info = sampleInfo("s");
        info.status = status;
        listed = { info };
        f.source.yield(ServerToApp { ServerToApp::Sessions { listed } });
        f.drain();
        f.source.sent.clear();
    }
    SessionState &state() { return f.store->state("s"); }
    // Builds a fresh model on each call. The optional argument is the draft text whose suggestions
    // were dismissed.
    ComposerModel model(std::optional<QString> dismissed = std::nullopt)
    {
        return ComposerModel(*f.store, "s", std::move(dismissed));
    }
    // Edits a copy and writes it back to the state directly, without a server message. The session
    // must have its info already, because the optional is dereferenced unchecked.
    void setInfo(const std::function<void(SessionInfo &)> &edit)
    {
        SessionInfo info = *state().info();
        edit(info);
        state().setInfo(info);
    }
    StoreFixture f;
    // Kept so that a test can add a session and send the whole list again with "s" still in it.
    QList<SessionInfo> listed;
};

} // namespace

// Tests that need a store build their own fixture, once per data row, so drafts, picks and sent
// messages never carry over from one row to the next.
class ComposerModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sendRules_data()
    {
        // The setup is a small script of parts split at "|". A draft text therefore cannot contain
        // "|", nor the words "working" or "ended", which are looked for in the whole string to
        // choose the status.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("canSend");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("help");
        QTest::newRow("empty") << "" << false << "send"
                               << "Pick an answer or type a message";
        // White space alone, including line breaks and tabs, counts as nothing to send.
        QTest::newRow("blank") << "text=  \n\t" << false << "send"
                               << "Pick an answer or type a message";
        // With nothing to send during a running turn, the button offers to stop it.
        QTest::newRow("blank while working") << "text=  |working" << false << "stop"
                                             << "Pick an answer or type a message";
        QTest::newRow("text") << "text=hello" << true << "send"
                              << "Send (Return)";
        // Text beside a pick becomes a note to the answer, and the title counts the picks: one
        // gives "1 answer".
        QTest::newRow("one pick and text") << "pick|text=note" << true << "send"
                                           << "Send 1 answer and note (Return)";
        // The command takes no images, so sending is refused and the help gives the reason instead
        // of the key.
        QTest::newRow("compact with image") << "text=/compact|image" << false << "send"
                                            << "Images can't go with /compact";
        QTest::newRow("clear with file") << "text=/clear|file" << false << "send"
                                         << "Files can't go with /clear";
        // The same draft as two rows above plus a pick. The pick turns it into an answer with a
        // note, so the text is no longer treated as a command and the image may go along.
        QTest::newRow("compact with image and pick") << "text=/compact|image|pick" << true << "send"
                                                     << "Send 1 answer and note (Return)";
        // The text alone could be sent, but the unfinished upload holds it back, and the help
        // falls back to its general line.
        QTest::newRow("file uploading") << "text=hi|uploading" << false << "send"
                                        << "Pick an answer or type a message";
        // An uploaded file is enough to send without text. The button still shows stop, so its
        // kind does not simply follow canSend.
        QTest::newRow("only files while working") << "file|working" << true << "stop"
                                                  << "Send (Return)";
        QTest::newRow("offline") << "text=hi|offline" << false << "send"
                                 << "Offline: reconnect to the server to send";
        QTest::newRow("ended") << "text=hi|ended" << false << "send"
                               << "Session stopped";
    }
    void sendRules()
    {
        QFETCH(QString, setup);
        QFETCH(bool, canSend);
        QFETCH(QString, kind);
        QFETCH(QString, help);
        // The status goes in through the constructor, since the session is first listed with it.
        // The other parts are applied to the finished fixture.
        ComposerModelFixture f(setup.contains("working") ? SessionStatus::working
                : setup.contains("ended")                ? SessionStatus::ended
                                                         : SessionStatus::idle);
        for (const QString &part : setup.split('|', Qt::SkipEmptyParts)) {
            // The prefix is five characters long and the rest is taken untouched, so blanks reach
            // the draft as written. The status words match no branch here and are passed over.
            if (part.startsWith("text="))
                f.state().setDraftText(part.mid(5));
            else if (part == "pick")
                f.state().setDraftPicks({ Pick { "Yes", "" } });
            else if (part == "image")
                f.state().setDraftImages({ image() });
            else if (part == "file")
                f.state().setDraftFiles({ file(true) });
            else if (part == "uploading")
                f.state().setDraftFiles({ file(false) });
            else if (part == "offline")
                f.f.goOffline();
        }
        // Built after the whole setup, so draft, picks, attachments and connection are all in
        // place.
        const ComposerModel m = f.model();
        QCOMPARE(m.canSend(), canSend);
        QCOMPARE(m.sendButtonKind() == SendButtonKind::stop ? QStringLiteral("stop") : QStringLiteral("send"), kind);
        // The key's name is passed in and appears in brackets only when sending is possible.
        QCOMPARE(m.sendHelp("Return").shown(), help);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("placeholder");
        // An empty string here means the model returns no ended line; the test replaces an absent
        // one with an empty MarkedText before comparing.
        QTest::addColumn<QString>("endedLine"); // empty: none
        QTest::newRow("live") << ""
                              << "Describe a task or ask a question"
                              << "";
        QTest::newRow("offline") << "offline"
                                 << "Offline: type now, it syncs when you reconnect"
                                 << "";
        QTest::newRow("finished") << "finished"
                                  << "Finished: send a message to continue"
                                  << "";
        // Archiving takes precedence over finishing: the hint to continue gives way to the
        // ordinary placeholder.
        QTest::newRow("finished, archived") << "finished|archived"
                                            << "Describe a task or ask a question"
                                            << "";
        QTest::newRow("ended") << "ended"
                               << "Resume it from New Session > Past sessions"
                               << "Session stopped";
        // The two texts are chosen separately. Being offline decides the placeholder, while the
        // ended line still tells that the session stopped.
        QTest::newRow("ended offline") << "ended|offline"
                                       << "Offline: reconnect to the server to send"
                                       << "Session stopped";
        QTest::newRow("server restart") << "ended|restart"
                                        << "Resume it from New Session > Past sessions"
                                        << "Session stopped (server restarted)";
        QTest::newRow("error with text") << "ended|error=boom"
                                         << "Resume it from New Session > Past sessions"
                                         << "Session failed: boom";
        // U+202E makes the text after it run right to left, so "fdp.exe" would be drawn as
        // "exe.pdf". The ended line spells the character out as a visible mark instead.
        QTest::newRow("error with hidden characters")
            << QStringLiteral("ended|error=in\u202Efdp.exe") << "Resume it from New Session > Past sessions"
            << QStringLiteral("Session failed: in\u27E8U+202E\u27E9fdp.exe");
        // An error with an empty text leaves out the colon as well, so no dangling "Session
        // failed: " appears.
        QTest::newRow("error, empty text") << "ended|error="
                                           << "Resume it from New Session > Past sessions"
                                           << "Session failed";
    }
    void texts()
    {
        QFETCH(QString, setup);
        QFETCH(QString, placeholder);
        QFETCH(QString, endedLine);
        ComposerModelFixture f;
        // All parts are applied in one edit, so the model never sees a half-built session such as
        // one with an ended reason but a live status.
        f.setInfo([&](SessionInfo &info) {
            for (const QString &part : setup.split('|', Qt::SkipEmptyParts)) {
                if (part == "ended")
                    info.status = SessionStatus::ended;
                else if (part == "finished")
                    info.finishedAt = 1;
                else if (part == "archived")
                    info.archivedAt = 2;
                else if (part == "restart")
                    info.endedReason = EndedReason::serverRestart;
                else if (part.startsWith("error=")) {
                    info.endedReason = EndedReason::error;
                    info.error = part.mid(6);
                }
            }
        });
        // Being offline belongs to the connection and not to the session info, so it is applied
        // apart from the edit above.
        if (setup.contains("offline"))
            f.f.goOffline();
        const ComposerModel m = f.model();
        QCOMPARE(m.placeholder().shown(), placeholder);
        QCOMPARE(m.endedLine().value_or(MarkedText()).shown(), endedLine);
    }

    void unknownSessionAndFolder()
    {
        ComposerModelFixture f;
        // A session the store has never listed has no info. The model must still answer with
        // general texts, and it refuses composing.
        const ComposerModel unknown(*f.f.store, "nobody");
        QVERIFY(!unknown.canCompose());
        QCOMPARE(unknown.placeholder().shown(), QStringLiteral("Describe a task or ask a question"));
        QCOMPARE(unknown.sendHelp("Return").shown(), QStringLiteral("Pick an answer or type a message"));
        f.setInfo([](SessionInfo &info) {
            info.status = SessionStatus::ended;
            info.folderMissing = true;
        });
        QCOMPARE(f.model().folderMissingLine()->shown(),
            QStringLiteral("Folder /home/u/proj no longer exists on the computer"));
        // The note is mentioned only beside at least one answer; with none, as on the next line,
        // the title is plain "Send".
        QCOMPARE(ComposerModel::sendTitle(3, true), QStringLiteral("Send 3 answers and note"));
        QCOMPARE(ComposerModel::sendTitle(0, true), QStringLiteral("Send"));
        // Only the first word decides, so the argument after "/cost" changes nothing.
        f.state().setDraftText("/cost now");
        QVERIFY(f.model().isLocalCommandDraft());
    }

    void sendPrompt()
    {
        ComposerModelFixture f;
        f.state().setDraftText("  fix the bug \n");
        f.state().setDraftPicks({ Pick { "Yes", "c" } });
        // The file has to be an uploaded one, or send() would refuse the whole prompt.
        f.state().setDraftFiles({ file(true) });
        f.model().send();
        const QList<ModelAction::Prompt> sent = f.f.source.sentOf<ModelAction::Prompt>();
        QCOMPARE(sent.size(), 1);
        // White space around the text is removed before it is sent.
        QCOMPARE(sent.first().text, QStringLiteral("fix the bug"));
        QCOMPARE(sent.first().picks, (QList<Pick> { Pick { "Yes", "c" } }));
        QCOMPARE(sent.first().files.size(), 1);
        // A send that goes through empties the draft; compare refusedSendKeepsDraft.
        QCOMPARE(f.state().draftText(), QString());
    }

    void sendAppCommands_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("withPick");
        QTest::addColumn<QString>("sheet"); // "mcp", "hooks" or "" (sent as a prompt)
        QTest::addColumn<QString>("draftAfter");
        QTest::newRow("mcp") << "/mcp" << false << "mcp"
                             << "";
        // Only the command itself is used up. The words behind it stay in the draft, so text typed
        // after it is not lost.
        QTest::newRow("hooks keeps the words after it") << "/hooks foo bar" << false << "hooks"
                                                        << "foo bar";
        // A pick makes the draft an answer with a note, so no sheet opens and "/mcp" goes to the
        // server as text.
        QTest::newRow("mcp with a pick is a prompt") << "/mcp" << true << ""
                                                     << "";
        // App commands match in lower case only; any other spelling travels as an ordinary prompt.
        QTest::newRow("other case is a prompt") << "/MCP" << false << ""
                                                << "";
    }
    void sendAppCommands()
    {
        QFETCH(QString, draft);
        QFETCH(bool, withPick);
        QFETCH(QString, sheet);
        QFETCH(QString, draftAfter);
        ComposerModelFixture f;
        f.state().setDraftText(draft);
        // Set to a real index beforehand, so that the final check shows send() leaving the history
        // walk in both the sheet and the prompt case.
        f.state().setHistoryIndex(2);
        if (withPick)
            f.state().setDraftPicks({ Pick { "Yes", "" } });
        f.model().send();
        QCOMPARE(f.state().mcp().isShown, sheet == "mcp");
        QCOMPARE(f.state().hooks().isShown, sheet == "hooks");
        // Exactly one thing happens per row: a sheet opens or a prompt is sent, never both.
        QCOMPARE(f.f.source.sentOf<ModelAction::Prompt>().size(), sheet.isEmpty() ? 1 : 0);
        QCOMPARE(f.state().draftText(), draftAfter);
        QCOMPARE(f.state().historyIndex(), std::nullopt);
    }

    void refusedSendKeepsDraft()
    {
        ComposerModelFixture f;
        f.state().setDraftText("keep me");
        f.f.goOffline();
        // Refusal must leave the draft alone, as clearing it would throw away text that has not
        // reached the server.
        f.model().send();
        QCOMPARE(f.state().draftText(), QStringLiteral("keep me"));
        QVERIFY(f.f.source.sentOf<ModelAction::Prompt>().isEmpty());
    }

    void suggestionPrecedence()
    {
        ComposerModelFixture f;
        f.state().setCommands({ modelCommand("review"), modelCommand("new-session") });
        // Agents are stored per folder, and this is the folder of "s"; under another path the
        // "@rev" below would find nothing.
        f.f.store->mentions().storeAgents(
            { AgentEntry { "reviewer", "", std::nullopt, std::nullopt } }, "/home/u/proj");
        // Slash commands.
        f.state().setDraftText("/rev");
        // "/rev" matches "review" but not "new-session", so one row is left.
        QCOMPARE(f.model().suggestions().size(), 1);
        QCOMPARE(f.model().suggestions().first().kind(), ComposerSuggestion::Kind::command);
        // A mention wins over the slash word elsewhere in the draft.
        f.state().setDraftText("/review @rev");
        // The test sets no caret, and the word being completed is the last one, "@rev", although
        // the draft starts with a full command.
        QCOMPARE(f.model().suggestions().first().kind(), ComposerSuggestion::Kind::agent);
        // A folder value wins over everything, even with no folder to offer.
        f.state().setDraftText("/new-session --folder ");
        // The space after "--folder" already starts a folder value, still empty. No command or
        // mention may be offered in its place.
        QVERIFY(f.model().suggestions().isEmpty());
        QVERIFY(f.model().matches().isEmpty());
        // A dismissed draft hides everything until it changes.
        f.state().setDraftText("/rev");
        // Dismissal holds for one exact draft: "/rev" hides its own list, while a dismissed "/re"
        // has no effect once the draft reads "/rev".
        QVERIFY(f.model("/rev").suggestions().isEmpty());
        QCOMPARE(f.model("/re").suggestions().size(), 1);
        // No info: "@" offers nothing.
        SessionState &other = f.f.store->state("unknown");
        // The store hands out a state for this id too, but without info there is no folder whose
        // agents could be looked up.
        other.setDraftText("@rev");
        QVERIFY(ComposerModel(*f.f.store, "unknown").suggestions().isEmpty());
    }

    void highlightWrapsAndClamps()
    {
        ComposerModelFixture f;
        f.state().setCommands({ modelCommand("a1"), modelCommand("a2"), modelCommand("a3") });
        f.state().setDraftText("/a");
        // One model is kept while the highlight changes underneath it, so it has to read the state
        // anew on each call.
        const ComposerModel m = f.model();
        f.state().setHighlightedSuggestion(2);
        // The three rows have indexes 0 to 2. One step down from 2 wraps to 0, and one step up
        // from 0 wraps back to 2.
        m.moveHighlight(1);
        QCOMPARE(f.state().highlightedSuggestion(), 0);
        m.moveHighlight(-1);
        QCOMPARE(f.state().highlightedSuggestion(), 2);
        // A stale index past the end counts as the last row.
        f.state().setHighlightedSuggestion(9);
        // Index 9 is first clamped to 2, the last row, and then moved up by one, giving 1.
        m.moveHighlight(-1);
        QCOMPARE(f.state().highlightedSuggestion(), 1);
        f.state().setHighlightedSuggestion(9);
        // Accepting clamps in the same way: 9 becomes 2, which is "a3", completed with a space.
        m.acceptHighlighted();
        QCOMPARE(f.state().draftText(), QStringLiteral("/a3 "));
    }

    void acceptCarets_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("newCaret");
        // The accepted word brings its own space, which replaces the one before "foo" so the two
        // do not double. The caret lands behind it: 7 characters of "/review" plus 1 is 8.
        QTest::newRow("mid-draft, following space replaced") << "/rev foo" << qint64(4) << "/review foo" << qint64(8);
        QTest::newRow("at the end") << "/rev" << qint64(4) << "/review " << qint64(8);
        // Carets count characters as a reader sees them, not UTF-16 units. The emoji with its skin
        // tone counts as 1, so emoji, space and "/rev" make 6; in QString units the same place
        // would be 9. After accepting it is 1 + 1 + 7 + 1 = 10.
        QTest::newRow("after an emoji") << "👍🏽 /rev" << qint64(6) << "👍🏽 /review " << qint64(10);
    }
    void acceptCarets()
    {
        QFETCH(QString, draft);
        QFETCH(qint64, caret);
        QFETCH(QString, text);
        QFETCH(qint64, newCaret);
        ComposerModelFixture f;
        f.state().setCommands({ modelCommand("review") });
        f.state().setDraftText(draft);
        f.state().setDraftCaret(caret);
        // Read before accepting, since the test checks for one new caret request and not for a
        // fixed number.
        const qint64 request = f.state().draftCaretRequest();
        f.model().acceptHighlighted();
        QCOMPARE(f.state().draftText(), text);
        QCOMPARE(f.state().draftCaret(), newCaret);
        QCOMPARE(f.state().draftCaretRequest(), request + 1);
    }

    void acceptMentionAndFolder()
    {
        ComposerModelFixture f;
        f.state().setDraftText("look at @src now");
        // Position 12 is right behind "@src": 8 characters of "look at " plus 4. The word under
        // the caret is the one replaced, and " now" survives.
        f.state().setDraftCaret(12);
        f.model().acceptMention(FolderFile { "src/main.cpp", "main.cpp", false });
        QCOMPARE(f.state().draftText(), QStringLiteral("look at @src/main.cpp now"));
        // 8 characters before the mention, 13 for "@src/main.cpp" and 1 for the space make 22.
        QCOMPARE(f.state().draftCaret(), 22);
        f.state().setDraftText("/new-session --folder ha");
        // With no caret the end of the draft is used, so the half-typed "ha" is the folder value
        // that gets replaced.
        f.state().setDraftCaret(std::nullopt);
        f.model().accept(FolderEntry { "/home/u/halvery", "halvery", true });
        QCOMPARE(f.state().draftText(), QStringLiteral("/new-session --folder /home/u/halvery "));
        QCOMPARE(f.state().draftCaret(), f.state().draftText().size());
    }

    void escape()
    {
        ComposerModelFixture f;
        ShellState shell;
        f.state().setCommands({ modelCommand("review") });
        f.state().setDraftText("/re");
        // Open suggestions take the first Escape, so focus stays where it is. The dismissed draft
        // is stored under the session's id, and a model given that text then hides the list.
        QCOMPARE(f.model().escape(shell), ComposerEscape::dismissedSuggestions);
        QCOMPARE(shell.dismissedSuggestionDrafts().value("s"), QStringLiteral("/re"));
        f.state().setDraftText("plain");
        shell.setIsSidebarShown(false);
        // With no suggestions left, the hidden sidebar decides: there is no list to focus, so the
        // key only leaves the editor and the request counter stays at 0.
        QCOMPARE(f.model().escape(shell), ComposerEscape::leaveEditor);
        QCOMPARE(shell.sessionListFocusRequest(), 0);
        shell.setIsSidebarShown(true);
        QCOMPARE(f.model().escape(shell), ComposerEscape::focusSessionList);
        QCOMPARE(shell.sessionListFocusRequest(), 1);
        // The focus moved by a key press, so focus rings have to be shown for the keyboard user.
        QVERIFY(shell.focusRingsFromKeyboard());
    }

    void history()
    {
        ComposerModelFixture f;
        f.state().setChat({ prompt("1", "first"), prompt("2", "second"), prompt("3", "third") });
        const ComposerModel m = f.model();
        // Each step goes one prompt further back from the newest, and the caret is put at the end
        // of the recalled text.
        for (const char *expected : { "third", "second", "first" }) {
            QVERIFY(m.recallOlderPrompt());
            QCOMPARE(f.state().draftText(), QString::fromLatin1(expected));
            QCOMPARE(f.state().draftCaret(), qint64(qstrlen(expected)));
        }
        const qint64 request = f.state().draftCaretRequest();
        // Already at the oldest prompt, so the call reports false and does not ask for a caret
        // move either.
        QVERIFY(!m.recallOlderPrompt());
        QCOMPARE(f.state().draftCaretRequest(), request);
        // Going down passes the newer prompts and ends with the draft from before the walk, which
        // was empty here.
        for (const char *expected : { "second", "third", "" }) {
            QVERIFY(m.recallNewerPrompt());
            QCOMPARE(f.state().draftText(), QString::fromLatin1(expected));
        }
        // Back at the user's own draft the walk is over, so a further step down has nothing to do.
        QCOMPARE(f.state().historyIndex(), std::nullopt);
        QVERIFY(!m.recallNewerPrompt());
    }

    void historyKeepsTypedTextAndEdits()
    {
        ComposerModelFixture f;
        f.state().setChat({ prompt("1", "first"), prompt("2", "second") });
        const ComposerModel m = f.model();
        f.state().setDraftText("typing");
        f.state().setDraftCaret(0);
        // The typed text is replaced by "second" but remembered, so that the step down can bring
        // "typing" back.
        QVERIFY(m.recallOlderPrompt());
        QVERIFY(m.recallNewerPrompt());
        QCOMPARE(f.state().draftText(), QStringLiteral("typing"));
        // An edited recalled prompt stays when going down.
        QVERIFY(m.recallOlderPrompt());
        f.state().setDraftText("second!");
        // "second!" no longer equals the recalled entry, so it counts as the user's own text.
        // Going down would overwrite it; instead the call reports false and the index is dropped.
        QVERIFY(!m.recallNewerPrompt());
        QCOMPARE(f.state().draftText(), QStringLiteral("second!"));
        QCOMPARE(f.state().historyIndex(), std::nullopt);
        // Caret on a second line: up moves the caret instead.
        f.state().setDraftText("a\nb");
        // Position 3 is behind "b", after the line break, so the caret has a line above it to move
        // to.
        f.state().setDraftCaret(3);
        QVERIFY(!m.recallOlderPrompt());
        // The caret-row test: another visual row, or an input method composing.
        f.state().setDraftText("long");
        f.state().setDraftCaret(2);
        // The callback can veto a recall that the text alone would allow: "long" has no line
        // break, yet false blocks it. An empty answer, as on the next line, does not block.
        QVERIFY(!m.recallOlderPrompt([](bool) { return std::optional<bool>(false); }));
        QVERIFY(m.recallOlderPrompt([](bool) { return std::optional<bool>(); }));
    }

    void lastSent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        // Three lines fit and a fourth is cut, as the next row confirms from the other side.
        QTest::newRow("four short lines") << "a\nb\nc\nd" << true;
        QTest::newRow("three short lines") << "a\nb\nc" << false;
        // The limit for a single line is 270 characters; one more cuts the preview.
        QTest::newRow("270 characters") << QString(270, 'x') << false;
        QTest::newRow("271 characters") << QString(271, 'x') << true;
        // Three line breaks make four lines, even though only the first has text.
        QTest::newRow("empty lines count") << "a\n\n\n" << true;
    }
    void lastSent()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QCOMPARE((LastSentPreview { MarkedText::prose(text), std::nullopt, 0, false }).isCut(), cut);
    }

    void lastSentChoice()
    {
        ChatItem q1 = prompt("q1", "queued one");
        q1.queued = true;
        ChatItem q2 = prompt("q2", "queued two");
        q2.queued = true;
        ChatItem blank = prompt("b", "   ");
        ChatItem sub = prompt("sub", "subagent");
        // Placed last in the list below, the subagent's prompt would win as the newest if it were
        // not left out.
        sub.parentToolUseId = "t";
        // Queued: the newest wins and counts the queue.
        auto got = LastSentPreview::latest({ prompt("p", "done"), q1, q2, sub }, {}, std::nullopt);
        QCOMPARE(got->text.shown(), QStringLiteral("queued two"));
        // Only q1 and q2 are counted; "p" is not queued and the subagent's prompt is ignored.
        QCOMPARE(got->queuedCount, 2);
        // White space is never shown; the one before is.
        got = LastSentPreview::latest({ prompt("p", " done "), blank }, {}, std::nullopt);
        QCOMPARE(got->text.shown(), QStringLiteral("done"));
        QCOMPARE(got->queuedCount, 0);
        // Earlier pages only: no time.
        got = LastSentPreview::latest({}, { "old", "older " }, std::nullopt);
        // The earlier prompts are listed oldest first, so the last one is taken, and it is
        // trimmed.
        QCOMPARE(got->text.shown(), QStringLiteral("older"));
        QCOMPARE(got->sentAt, std::nullopt);
        // A send not echoed yet.
        const PendingSendPreview pending { "new one", 5, QStringLiteral("p") };
        got = LastSentPreview::latest({ prompt("p", "done") }, {}, pending);
        // The pending send names "p", and "p" is still the newest prompt in the chat, so the send
        // is shown as under way.
        QVERIFY(got->isSending);
        QCOMPARE(got->text.shown(), QStringLiteral("new one"));
        got = LastSentPreview::latest({ prompt("p", "done"), prompt("p2", "new one") }, {}, pending);
        // Once "p2" follows "p" the chat has caught up, and the preview uses the chat's own prompt
        // instead of the pending one.
        QVERIFY(!got->isSending);
        QCOMPARE(LastSentPreview::latest({}, {}, std::nullopt), std::nullopt);
        // A prompt from the server shows its hidden characters as marks.
        got = LastSentPreview::latest({ prompt("p", "open invoice\u202Efdp.exe") }, {}, std::nullopt);
        QCOMPARE(got->text.shown(), QStringLiteral("open invoice\u27E8U+202E\u27E9fdp.exe"));
    }

    void highlightRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("coloured"); // the highlighted words, joined by "|"
        QTest::addColumn<QString>("marks");
        // A built-in command is coloured only at the very first character of the draft; the next
        // two rows show it plain after a word and even after one space.
        QTest::newRow("builtin at start") << "/clear now"
                                          << "/clear"
                                          << "";
        QTest::newRow("builtin later stays plain") << "do /clear"
                                                   << ""
                                                   << "";
        QTest::newRow("builtin after a space stays plain") << " /clear"
                                                           << ""
                                                           << "";
        QTest::newRow("custom anywhere") << "then /review it"
                                         << "/review"
                                         << "";
        QTest::newRow("case ignored") << "/Review"
                                      << "/Review"
                                      << "";
        // The comma and the full stop end the words and stay outside the coloured spans. "Helper"
        // matches the agent name "helper" regardless of case.
        QTest::newRow("punctuation stays plain") << "/review, @agent-Helper."
                                                 << "/review|@agent-Helper"
                                                 << "";
        // An accent left behind by a dead key is reported apart from the command, as a mark, and
        // does not stop the command from being recognised.
        QTest::newRow("dead key after command") << "/review´"
                                                << "/review"
                                                << "´";
        // The mark is reported even when the word before it is no known command.
        QTest::newRow("dead key on unknown word") << "/nope^"
                                                  << ""
                                                  << "^";
        // Two forms are accepted: a slug, a hyphen and the four-character prefix, or the prefix
        // alone. Upper case is fine in the prefix.
        QTest::newRow("session mention") << "@session:fix-it-ab12 @session:AB12"
                                         << "@session:fix-it-ab12|@session:AB12"
                                         << "";
        // Four ways to fail, in order: a capital in the slug, an empty slug, a prefix one
        // character short, and one that is a character too long.
        QTest::newRow("bad session slugs") << "@session:Fix-ab12 @session:-ab12 @session:x-ab1 @session:x-ab123"
                                           << ""
                                           << "";
        // Both "src" and "src/ok" are known paths; the mention is coloured as a whole and does not
        // stop at the shorter one.
        QTest::newRow("path with trailing slash") << "see @src/ok"
                                                  << "@src/ok"
                                                  << "";
        // Quotes let a path contain a space, and both of them belong to the coloured span. Without
        // the closing one, as in the next row, nothing is coloured.
        QTest::newRow("quoted path") << "@\"my dir\" rest"
                                     << "@\"my dir\""
                                     << "";
        QTest::newRow("unclosed quote") << "@\"my dir"
                                        << ""
                                        << "";
        // A slash or an "@" in the middle of a word starts neither a command nor a mention.
        QTest::newRow("inside a word") << "a/review b@src"
                                       << ""
                                       << "";
    }
    void highlightRanges()
    {
        QFETCH(QString, text);
        QFETCH(QString, coloured);
        QFETCH(QString, marks);
        MentionVocabulary vocabulary;
        vocabulary.agentNames = { "helper" };
        vocabulary.sessionPrefixes = { "ab12" };
        vocabulary.paths = { "src", "src/ok", "my dir" };
        // "review" is passed both as a custom and as a built-in command. The custom one must win,
        // or "/review" later in a text would stay plain.
        const ComposerHighlightRanges ranges = composerHighlightRanges(
            text, { modelCommand("clear", true), modelCommand("review"), modelCommand("review", true) }, vocabulary);
        QStringList words;
        // Spans are used directly with QString::mid, so they count UTF-16 units, unlike the draft
        // caret.
        for (const TextSpan &span : ranges.highlights)
            words << text.mid(span.start, span.length);
        QCOMPARE(words.join('|'), coloured);
        QStringList markTexts;
        for (const TextSpan &span : ranges.markRanges)
            markTexts << text.mid(span.start, span.length);
        QCOMPARE(markTexts.join('|'), marks);
    }

    void vocabulary()
    {
        ComposerModelFixture f;
        // Without info the session has no folder or mentions to offer, so the result equals the
        // empty vocabulary.
        QCOMPARE(ComposerModel(*f.f.store, "unknown").mentionVocabulary(), MentionVocabulary::empty());
        f.f.store->mentions().storeAgents(
            { AgentEntry { "Reviewer", "", std::nullopt, std::nullopt } }, "/home/u/proj");
        f.f.store->mentions().setKnownPathsByFolder({ { "/home/u/proj", { "src/", "a.txt" } } });
        SessionInfo other = sampleInfo("AbCdEf");
        f.listed.append(other);
        f.f.source.yield(ServerToApp { ServerToApp::Sessions { f.listed } });
        f.f.drain();
        const MentionVocabulary v = f.model().mentionVocabulary();
        // Names are kept in lower case, so a mention can be compared without regard to case.
        QCOMPARE(v.agentNames, (QSet<QString> { "reviewer" }));
        // The slash at the end of the folder "src/" is dropped, so "@src" matches it.
        QCOMPARE(v.paths, (QSet<QString> { "src", "a.txt" }));
        // The prefix is the first four characters of the id in lower case: "AbCdEf" gives "abcd".
        QVERIFY(v.sessionPrefixes.contains("abcd"));
        QVERIFY(!v.sessionPrefixes.contains("s"));
    }

    void permissionCycle_data()
    {
        QTest::addColumn<PermissionMode>("from");
        // PermissionMode::unknown serves as the row's marker for "no message", so it cannot also
        // be used as an expected target.
        QTest::addColumn<PermissionMode>("to"); // unknown: nothing sent
        QTest::addColumn<bool>("asksBypass");
        QTest::newRow("default") << PermissionMode::default_ << PermissionMode::acceptEdits << false;
        QTest::newRow("accept edits") << PermissionMode::acceptEdits << PermissionMode::plan << false;
        // Bypass would be the next mode after plan, but it is not set straight away. The shell
        // gets a candidate to ask about, and nothing goes to the server.
        QTest::newRow("plan asks") << PermissionMode::plan << PermissionMode::unknown << true;
        QTest::newRow("bypass") << PermissionMode::bypassPermissions << PermissionMode::default_ << false;
        // Auto is never reached by the cycle in these rows; starting from it leads to the default
        // mode.
        QTest::newRow("auto") << PermissionMode::auto_ << PermissionMode::default_ << false;
    }
    void permissionCycle()
    {
        QFETCH(PermissionMode, from);
        QFETCH(PermissionMode, to);
        QFETCH(bool, asksBypass);
        ComposerModelFixture f;
        ShellState shell;
        // The mode is written into the state directly, so the only SessionSet that can be found
        // below comes from the cycle itself.
        f.setInfo([&](SessionInfo &info) { info.permissionMode = from; });
        PermissionModeCycle::cycle(f.state().info(), *f.f.store, shell);
        const auto sent = f.f.source.sentOf<ModelAction::SessionSet>();
        QCOMPARE(sent.size(), to == PermissionMode::unknown ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(sent.first().permissionMode, std::optional<PermissionMode>(to));
        // The candidate is checked in every row, so an ordinary step that also raised the bypass
        // question would fail.
        QCOMPARE(shell.bypassCandidate().has_value(), asksBypass);
    }
};

HALVERY_TEST(ComposerModelTest);
#include "tst_composermodel.moc"
