// "@" mentions at the caret: tokens, ranking, session candidates, slugs, the
// popup's entries and order, insert texts and acceptance.

#include "store/StoreSamples.h"
#include "store/composer/MentionCompletion.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Sets the name alone, so matches in these tests can come from nothing else.
AgentEntry agent(const QString &name)
{
    return AgentEntry { name, QString(), std::nullopt, std::nullopt };
}

// All mentions built here share one folder, one time value and the live flag, which leaves id and
// title as the only differences that can affect ranking.
SessionMention mention(const QString &id, const QString &title)
{
    return SessionMention { id, title, QStringLiteral("/p"), 0, true };
}

FolderFile mentionFile(const QString &path, bool isDirectory = false)
{
    return FolderFile { path, path.section(u'/', -1), isDirectory };
}

// The ids carry their kind, as in "agent:reviewer" or "file:readme.md", so one list comparison
// covers kind, identity and order.
QStringList ids(const QList<ComposerSuggestion> &entries)
{
    QStringList out;
    for (const ComposerSuggestion &e : entries)
        out.append(e.id());
    return out;
}

} // namespace

class MentionCompletionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The range covers what an acceptance replaces, including the "@" and any quotes; the query is
    // the text between the opening and the caret. Fillers in the rows with found false are not
    // compared.
    void token_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<qint64>("caret"); // -1: absent
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("lone at sign") << "hi @" << qint64(-1) << true << qint64(3) << qint64(4) << "" << false;
        QTest::newRow("bare with path") << "see @src/ma" << qint64(-1) << true << qint64(4) << qint64(11) << "src/ma"
                                        << false;
        // The caret at 5 follows "@src/", which makes the query "src/", yet the range extends over
        // the whole word to 15.
        QTest::newRow("caret inside a word")
            << "@src/main.swift" << qint64(5) << true << qint64(0) << qint64(15) << "src/" << false;
        // An "@" starts a mention at the start of the draft or after whitespace, not after a
        // letter.
        QTest::newRow("at sign inside a word")
            << "mail@host" << qint64(-1) << false << qint64(0) << qint64(0) << "" << false;
        QTest::newRow("caret after whitespace")
            << "@a " << qint64(-1) << false << qint64(0) << qint64(0) << "" << false;
        QTest::newRow("quoted, open") << "@\"my fi" << qint64(-1) << true << qint64(0) << qint64(7) << "my fi" << true;
        // With no closing quote the token ends with the word under the caret: "file" stops at 9,
        // and "rest" stays outside.
        QTest::newRow("quoted, word end")
            << "@\"my file rest" << qint64(7) << true << qint64(0) << qint64(9) << "my fi" << true;
        // When a closing quote follows on the same line, the range runs through it: the quote is
        // at 9, so the end is 10.
        QTest::newRow("quoted, closing quote")
            << "@\"my file\" x" << qint64(7) << true << qint64(0) << qint64(10) << "my fi" << true;
        // The search for the closing quote stops at the line break, so the range ends at 7 and the
        // second line is left alone.
        QTest::newRow("quoted, quote on the next line")
            << "@\"my fi\nle\"" << qint64(7) << true << qint64(0) << qint64(7) << "my fi" << true;
        QTest::newRow("quoted, at line start")
            << "x\n@\"a b" << qint64(-1) << true << qint64(2) << qint64(7) << "a b" << true;
        // Once the quote is closed, text after it no longer belongs to the mention, so the caret
        // at the end finds no token.
        QTest::newRow("completed quoted, then a word")
            << "@\"my file\" next" << qint64(-1) << false << qint64(0) << qint64(0) << "" << false;
        QTest::newRow("bare at sign then quote")
            << "x@\"a" << qint64(-1) << false << qint64(0) << qint64(0) << "" << false;
        // A caret past the end is treated as the end of the draft, here 3.
        QTest::newRow("caret beyond the end") << "@ab" << qint64(50) << true << qint64(0) << qint64(3) << "ab" << false;
    }
    void token()
    {
        QFETCH(QString, draft);
        QFETCH(qint64, caret);
        QFETCH(bool, found);
        const auto token = mentionToken(draft, caret < 0 ? std::nullopt : std::optional<qint64>(caret));
        QCOMPARE(token.has_value(), found);
        // The remaining columns hold fillers in such a row, and there is no token to read.
        if (!found)
            return;
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QCOMPARE(token->range, (CharacterRange { start, end }));
        QTEST(token->query, "query");
        QTEST(token->isQuoted, "quoted");
    }

    // Names that begin with the query come before names that merely contain it, and input order
    // holds within each rank. "tree-walker" is first in the input but contains "re" further in, so
    // it ends up last; "Refactor" shows that case is ignored.
    void ranking()
    {
        const QList<AgentEntry> agents { agent("tree-walker"), agent("reviewer"), agent("Refactor") };
        QStringList got;
        for (const AgentEntry &a : MentionMatching::matchingAgents(agents, "re"))
            got << a.name;
        QCOMPARE(got, (QStringList { "reviewer", "Refactor", "tree-walker" }));

        // A title that does not begin with the query but whose slug does ranks as a prefix.
        const QList<SessionMention> sessions { mention("1", "Make fix-it work"), mention("2", "Fix: it!") };
        // The slug of "Fix: it!" is "fix-it", so session 2 ranks as a prefix match, ahead of
        // session 1, which has the query in the middle of its title.
        const QList<SessionMention> ranked = MentionMatching::matchingSessions(sessions, "fix-it");
        // Has to come before the indexing below, which needs a list that is not empty.
        QCOMPARE(ranked.size(), 2);
        QCOMPARE(ranked[0].id, QStringLiteral("2"));

        QList<AgentEntry> many;
        for (int i = 0; i < 8; ++i)
            many << agent(QStringLiteral("a%1").arg(i));
        QCOMPARE(MentionMatching::matchingAgents(many, QString()).size(), MentionMatching::kPerGroup);
        // The last of the kept entries is a4, so the cap leaves the first five in input order.
        QCOMPARE(MentionMatching::matchingAgents(many, "a").last().name, QStringLiteral("a4"));
    }

    // A slug is lower case, with each run of other characters turned into one hyphen and none left
    // at either end. A title that yields no usable character falls back to "session".
    void slug_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("slug");
        QTest::newRow("diacritics and punctuation")
            << QString::fromUtf8("Tidy the Ünïcode parser!") << "tidy-the-unicode-parser";
        QTest::newRow("punctuation only") << "?!… —"
                                          << "session";
        // Letters with no Latin base form are dropped, unlike "Ü", which loses its diaeresis and
        // becomes "u".
        QTest::newRow("non-Latin only") << QString::fromUtf8("ошибка") << "session";
        // 39 letters, a space, more: the cut at 40 ends in "-", which goes.
        QTest::newRow("cut ends in a hyphen") << QString(39, u'a') + " bcd" << QString(39, u'a');
        QTest::newRow("leading and trailing runs") << "  --Fix 42 bugs--  "
                                                   << "fix-42-bugs";
    }
    void slug()
    {
        QFETCH(QString, title);
        QTEST(MentionToken::sessionSlug(title), "slug");
    }

    // The entry column is an index into the list in insertText(), so a change to the order there
    // must be repeated here.
    void insertText_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        QTest::newRow("command") << 0 << "/compact ";
        // A folder goes in as its bare path, without an "@".
        QTest::newRow("folder") << 1 << "/p/app ";
        QTest::newRow("file") << 2 << "@src/a.c ";
        // The space in the path calls for quotes, and the "@" stays outside them, the form that
        // token_data() reads back as a quoted token.
        QTest::newRow("file with a space") << 3 << "@\"my dir/a b.c\" ";
        // No space follows a directory, so the caret stays directly behind the path and typing
        // there continues the same mention.
        QTest::newRow("directory") << 4 << "@src/lib";
        QTest::newRow("agent") << 5 << "@agent-reviewer ";
        // The title's slug is followed by the first four characters of the id in lower case:
        // "AB12cd" gives "ab12".
        QTest::newRow("session") << 6 << "@session:fix-the-build-ab12 ";
        // An id shorter than four characters is used whole.
        QTest::newRow("short session id") << 7 << "@session:x-ab ";
    }
    void insertText()
    {
        QFETCH(int, entry);
        const QList<ComposerSuggestion> entries { CommandInfo { "compact", {}, {}, {} },
            FolderEntry { "/p/app", "app", true }, mentionFile("src/a.c"), mentionFile("my dir/a b.c"), mentionFile("src/lib", true),
            agent("reviewer"), mention("AB12cd", "Fix the build"), mention("AB", "x") };
        QTEST(MentionToken::insertText(entries[entry]), "text");
    }

    // As in insertText_data(), entry is an index into the list of the test slot, here the one in
    // acceptance(). The caret expected is the one after the insertion, counted in the new text.
    void acceptance_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("newCaret");
        // The part behind the caret, "main.swift", goes as well, because the token's range is
        // replaced, not just its query.
        QTest::newRow("whole word replaced") << "@src/main.swift" << qint64(5) << 0 << "@src/main.c " << qint64(12);
        // The space before "now" takes the place of the one that an agent mention brings along,
        // and the caret lands behind it: 4 + 15 + 1 = 20.
        QTest::newRow("following space consumed")
            << "see @re now" << qint64(7) << 1 << "see @agent-reviewer now" << qint64(20);
        // A directory brings no space of its own, so the one in the draft is neither used up nor
        // skipped, and the caret stops before it at 8.
        QTest::newRow("directory keeps the space") << "@sr x" << qint64(3) << 2 << "@src/lib x" << qint64(8);
        QTest::newRow("no token: appended") << "hello" << qint64(5) << 1 << "hello@agent-reviewer " << qint64(21);
        // Both old quotes lie in the replaced range, so they are not doubled. The new mention is
        // 15 characters long and the caret passes the space, to 16.
        QTest::newRow("quoted token") << "@\"my d\" x" << qint64(5) << 3 << "@\"my dir/a b.c\" x" << qint64(16);
    }
    void acceptance()
    {
        QFETCH(QString, draft);
        QFETCH(qint64, caret);
        QFETCH(int, entry);
        const QList<ComposerSuggestion> entries { mentionFile("src/main.c"), agent("reviewer"), mentionFile("src/lib", true),
            mentionFile("my dir/a b.c") };
        const MentionAcceptance accepted = acceptMention(entries[entry], draft, caret);
        QTEST(accepted.text, "text");
        QTEST(accepted.caret, "newCaret");
    }

    // Open and past sessions are merged into one list without the current session and without
    // duplicates. A past entry is a duplicate when its id equals either the id or the agent's
    // session id of an open session.
    void sessionCandidates()
    {
        SessionInfo current = sampleInfo("cur");
        // Lets the past entry "agent-cur" be recognised as the current session, which must not be
        // offered from either list.
        current.sessionId = "agent-cur";
        SessionInfo ended = sampleInfo("e");
        ended.status = SessionStatus::ended;
        SessionInfo live = sampleInfo("l", 2'000'000);
        // A session from another folder is still offered and keeps its own folder in the mention.
        live.cwd = "/elsewhere";
        const QList<PastSession> past { { "agent-e", "dup by agent id", 0, false, false },
            { "agent-cur", "the current one", 0, false, false }, { "l", "dup by id", 0, false, false },
            { "old", "Old one", 5000, false, false } };
        const QList<SessionMention> got
            = MentionMatching::sessionMentions({ ended, current, live }, past, "/home/u/proj", "cur");
        QCOMPARE(got.size(), 3);
        // The live session comes first although it was passed last, and its time is divided by
        // 1000: 2'000'000 becomes 2000.
        QCOMPARE(got[0], (SessionMention { "l", live.title, "/elsewhere", 2000, true }));
        QCOMPARE(got[1].id, QStringLiteral("e"));
        QVERIFY(!got[1].isLive);
        // A past session takes the project folder passed in the call, and its 5000 becomes 5 by
        // the same division.
        QCOMPARE(got[2], (SessionMention { "old", "Old one", "/home/u/proj", 5, false }));

        // Untitled sessions, live or past, read as the session list names them.
        SessionInfo untitled = sampleInfo("n", 3'000'000);
        untitled.title = QString();
        SessionInfo named = sampleInfo("f", 3'000'000);
        // A title equal to the last part of the session's own folder counts as no title, just like
        // the empty one above and the blank one in the past list.
        named.title = QStringLiteral("proj");
        named.cwd = QStringLiteral("/home/u/proj");
        const QList<SessionMention> fallback = MentionMatching::sessionMentions(
            { untitled, named }, { { "gone", "  ", 0, false, false } }, "/home/u/proj", "cur");
        QCOMPARE(fallback.size(), 3);
        for (const SessionMention &mention : fallback)
            QCOMPARE(mention.title, QStringLiteral("New session"));
        // The rest of the text comes from the session id, so only the start is compared. It shows
        // that the fallback title is also what the slug is made from.
        QVERIFY(MentionToken::insertText(ComposerSuggestion(fallback[0]))
                    .startsWith(QStringLiteral("@session:new-session-")));
    }

    // The order of the groups depends on the query: agents, sessions, files by default, but files
    // first once it holds a dot or a slash. Agents and sessions are filtered by the query, while
    // the files are passed through as given, which is why "readme.md" is in each row, even for
    // "/".
    void suggestions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain query: agents, sessions, files")
            << "re" << QStringList { "agent:reviewer", "agent:re.view", "session:s1", "file:readme.md" };
        QTest::newRow("dot: files first") << "re." << QStringList { "file:readme.md", "agent:re.view" };
        QTest::newRow("slash: files first") << "/" << QStringList { "file:readme.md" };
        // The prefix is recognised in any case and removed before matching, which leaves "rev".
        // That is in "reviewer" but not in "re.view".
        QTest::newRow("agent- prefix") << "Agent-rev" << QStringList { "agent:reviewer", "file:readme.md" };
        // What remains, "rel", matches the title "Release notes", not the id "s1".
        QTest::newRow("session: prefix") << "session:rel" << QStringList { "session:s1", "file:readme.md" };
    }
    void suggestions()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const QList<FolderFile> files { mentionFile("readme.md") };
        const QList<AgentEntry> agents { agent("reviewer"), agent("builder"), agent("re.view") };
        const QList<SessionMention> sessions { mention("s1", "Release notes"), mention("s2", "Build") };
        // The range is the same for all rows and does not fit their queries; the expected lists
        // follow from the query alone.
        const MentionToken token { { 0, 1 }, query, false };
        QCOMPARE(ids(MentionMatching::suggestions(token, files, agents, sessions)), expected);
    }

    // Seven candidates of each kind against a limit of five per group give 15 entries, with the
    // groups starting at 0, 5 and 10. The limit applies to files too, although they are not
    // filtered.
    void suggestionsCap()
    {
        QList<FolderFile> files;
        QList<AgentEntry> agents;
        QList<SessionMention> sessions;
        for (int i = 0; i < 7; ++i) {
            files << mentionFile(QStringLiteral("f%1").arg(i));
            agents << agent(QStringLiteral("a%1").arg(i));
            sessions << mention(QString::number(i), QStringLiteral("s%1").arg(i));
        }
        const QStringList got = ids(MentionMatching::suggestions(MentionToken {}, files, agents, sessions));
        QCOMPARE(got.size(), 15);
        QCOMPARE(got[0], QStringLiteral("agent:a0"));
        QCOMPARE(got[5], QStringLiteral("session:0"));
        QCOMPARE(got[10], QStringLiteral("file:f0"));
    }
};

HALVERY_TEST(MentionCompletionTest);
#include "tst_mentioncompletion.moc"
