// The "--folder" value of a "/new-session" draft: its token, the matching
// recent folders, insertion and completion, and the "~" form of home paths.

#include "store/composer/FolderCompletion.h"
#include "store/newsession/FolderPathDisplay.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;

namespace {

// The name is whatever follows the last slash, so "/srv/app" is named "app". A path ending in a
// slash would get an empty name, which is why the rows here pass paths without one.
FolderEntry folder(const QString &path)
{
    return FolderEntry { path, path.section(u'/', -1), false };
}

// Keeps the order of the list, so a comparison with the result checks ranking as well as
// membership.
QStringList paths(const QList<FolderEntry> &list)
{
    QStringList out;
    for (const FolderEntry &f : list)
        out.append(f.path);
    return out;
}

} // namespace

// QtTest runs each private slot as a test and calls the slot of the same name plus "_data" first
// to fill its rows. Renaming one of a pair without the other leaves the test without its rows, and
// the QFETCH and QTEST column names must match those added by addColumn.
class FolderCompletionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tilde_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("home") << "/Users/u"
                              << "~";
        QTest::newRow("home slash") << "/Users/u/"
                                    << "~";
        QTest::newRow("inside") << "/Users/u/code/app"
                                << "~/code/app";
        // Repeated and trailing slashes both go once a home folder is recognised.
        QTest::newRow("doubled slashes") << "/Users/u//code/"
                                         << "~/code";
        QTest::newRow("linux home") << "/home/w/x"
                                    << "~/x";
        QTest::newRow("no user") << "/Users"
                                 << "/Users";
        // With nothing after "/Users/" there is no home to shorten, and the path comes back
        // unchanged, trailing slash included.
        QTest::newRow("empty user") << "/Users/"
                                    << "/Users/";
        // The home prefix is matched with its case, unlike the folder queries in matches_data().
        QTest::newRow("lower case") << "/users/u/x"
                                    << "/users/u/x";
        // "/Users" counts only at the very start of the path.
        QTest::newRow("nested") << "/Volumes/Users/u"
                                << "/Volumes/Users/u";
        QTest::newRow("relative") << "Users/u/x"
                                  << "Users/u/x";
    }
    void tilde()
    {
        QFETCH(QString, path);
        QTEST(FolderPathDisplay::tilde(path), "shown");
    }

    // Offsets are positions in the draft: "/new-session " takes 13 characters and "--folder " 9,
    // so a value directly after them starts at 22. Rows with found false carry zeros and an empty
    // query as fillers that token() does not compare.
    void token_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<qint64>("caret"); // -1: absent
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QString>("query");
        QTest::newRow("empty value") << "/new-session --folder " << qint64(-1) << true << qint64(22) << qint64(22)
                                     << "";
        QTest::newRow("no blank after the option")
            << "/new-session --folder" << qint64(-1) << false << qint64(0) << qint64(0) << "";
        QTest::newRow("after --name") << "/new-session --name x --folder a" << qint64(-1) << true << qint64(31)
                                      << qint64(32) << "a";
        // Position 20 lies just before the "x" of the name, so the folder value further on is not
        // reported.
        QTest::newRow("caret in the name")
            << "/new-session --name x --folder a" << qint64(20) << false << qint64(0) << qint64(0) << "";
        // The range takes in the opening quote, the query does not: nine characters from 22 give
        // the end 31.
        QTest::newRow("quoted, open") << "/new-session --folder \"~/my pro" << qint64(-1) << true << qint64(22)
                                      << qint64(31) << "~/my pro";
        // The range 22 to 28 spans both quotes, while the query stops at the caret: position 25 is
        // after the quote and "/a".
        QTest::newRow("quoted, closed") << "/new-session --folder '/a b' --name x" << qint64(25) << true << qint64(22)
                                        << qint64(28) << "/a";
        // The query is the part before the caret, but the range runs to the end of the value, so a
        // completion replaces "/app" too.
        QTest::newRow("caret mid-value") << "/new-session --folder /srv/app" << qint64(26) << true << qint64(22)
                                         << qint64(30) << "/srv";
        QTest::newRow("second line only")
            << "/new-session hi\n--folder x" << qint64(-1) << false << qint64(0) << qint64(0) << "";
        QTest::newRow("other word first")
            << "/new-session fix --folder x" << qint64(-1) << false << qint64(0) << qint64(0) << "";
        QTest::newRow("command glued") << "/new-sessions --folder x" << qint64(-1) << false << qint64(0) << qint64(0)
                                       << "";
        // An absent caret stands for the end of the draft, here on the second line and so outside
        // the value.
        QTest::newRow("value on line one, caret on line two")
            << "/new-session --folder \nx" << qint64(-1) << false << qint64(0) << qint64(0) << "";
    }
    void token()
    {
        QFETCH(QString, draft);
        QFETCH(qint64, caret);
        QFETCH(bool, found);
        const auto token = folderToken(draft, caret < 0 ? std::nullopt : std::optional<qint64>(caret));
        // QCOMPARE leaves the slot on a mismatch, so a row that expects a token gets past this
        // line only when there is one to dereference.
        QCOMPARE(token.has_value(), found);
        if (!found)
            return;
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QCOMPARE(token->range, (CharacterRange { start, end }));
        QTEST(token->query, "query");
    }

    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The empty list is a filler: for an empty query matches() compares with the whole input
        // instead.
        QTest::newRow("empty: every folder, no cap") << "" << QStringList {};
        // The paths are compared in their "~" form, as in "~/code/myapp" and "~/Coding", ignoring
        // case. The three hits keep their input order.
        QTest::newRow("~ matches the home form")
            << "~/co" << QStringList { "/Users/u/code/myapp", "/Users/u/code", "/home/w/Coding" };
        QTest::newRow("absolute, case ignored") << "/SRV" << QStringList { "/srv/app" };
        // "/srv/app" comes first because its name begins with the query, although "myapp", which
        // merely contains it, stands earlier in the input.
        QTest::newRow("name prefix, then contains") << "app" << QStringList { "/srv/app", "/Users/u/code/myapp" };
        QTest::newRow("diacritics ignored") << "resume" << QStringList { QString::fromUtf8("/Users/u/Résumé") };
    }
    void matches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QList<FolderEntry> folders { folder("/Users/u/code/myapp"), folder("/srv/app"), folder("/Users/u/code"),
            folder("/home/w/Coding"), folder(QString::fromUtf8("/Users/u/Résumé")) };
        // These four match none of the non-empty queries. They bring the list to nine, one above
        // the cap of eight seen in matchesCap(), so the empty query shows that it is not capped.
        for (int i = 0; i < 4; ++i)
            folders << folder(QStringLiteral("/tmp/x%1").arg(i));
        const QString draft = QStringLiteral("/new-session --folder ") + query;
        const QList<FolderEntry> got = folderMatches(draft, std::nullopt, folders);
        if (query.isEmpty())
            QCOMPARE(got, folders);
        else
            QCOMPARE(paths(got), expected);
    }

    // The input alternates other0, o0, other1, o1 and so on, so the eighth entry is o3. A sort by
    // name or length would change the first or last result.
    void matchesCap()
    {
        QList<FolderEntry> folders;
        for (int i = 0; i < 6; ++i)
            folders << folder(QStringLiteral("/p/other%1").arg(i)) << folder(QStringLiteral("/p/o%1").arg(i));
        const QStringList got = paths(folderMatches("/new-session --folder o", std::nullopt, folders));
        // Must precede first() and last(), which need a list that is not empty.
        QCOMPARE(got.size(), 8);
        QCOMPARE(got.first(), QStringLiteral("/p/other0"));
        QCOMPARE(got.last(), QStringLiteral("/p/o3")); // all twelve are prefix matches, in order
    }

    void completion_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("newCaret");
        // The absolute path replaces the typed "~" form and is quoted because it contains a space.
        // Counting 22 for the command, 17 for the quoted path and 1 for the space after it puts
        // the caret at 40.
        QTest::newRow("quoted half-typed value") << "/new-session --folder \"~/my" << qint64(-1) << "/Users/u/my app"
                                                 << "/new-session --folder \"/Users/u/my app\" " << qint64(40);
        // The space already in front of "--name" is reused, not doubled, and the caret moves past
        // it: 22 + 4 + 1 = 27.
        QTest::newRow("following space absorbed") << "/new-session --folder /sr --name x" << qint64(25) << "/srv"
                                                  << "/new-session --folder /srv --name x" << qint64(27);
        // Without a token the path goes directly after the draft, with no space between them but
        // one behind: 2 + 4 + 1 = 7.
        QTest::newRow("no token: appended") << "hi" << qint64(-1) << "/srv"
                                            << "hi/srv " << qint64(7);
    }
    // Text and caret come from two separate calls on the same input, so both are checked on each
    // row to show that they agree about quoting and the space.
    void completion()
    {
        QFETCH(QString, draft);
        QFETCH(qint64, caret);
        QFETCH(QString, path);
        const std::optional<qint64> at = caret < 0 ? std::nullopt : std::optional<qint64>(caret);
        QTEST(folderCompletionText(folder(path), draft, at), "text");
        QTEST(folderCompletionCaret(folder(path), draft, at), "newCaret");
    }
};

// The .moc include below has to stay: the Q_OBJECT class is defined in this .cpp file, and its
// generated meta-object code is compiled in from there.
HALVERY_TEST(FolderCompletionTest);
#include "tst_foldercompletion.moc"
