// The pure rules of permission requests: which card layout fits (with paths
// that try to leave the session's folder), the input's members in written
// order and their shown values, and which pending request shows.

#include "store/permissions/PermissionPresentation.h"
#include "store/permissions/PermissionStack.h"
#include "support/TestMain.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace halvery;

// Lets the data table carry the expected layout as a typed column.
Q_DECLARE_METATYPE(halvery::PermissionPresentation)

namespace {

// Only tool and input vary, since the rules under test read nothing else from the request.
PermissionRequest request(const QString &tool, const QString &input)
{
    return PermissionRequest { "s", "r", tool, "title", input, std::nullopt, 1 };
}

// Joins the path into the JSON without escaping, so it must not contain quotes or backslashes.
// "src/a.c" gives {"file_path":"src/a.c","old_string":"a"}.
QString filePath(const QString &path)
{
    return QStringLiteral(R"({"file_path":")") + path + QStringLiteral(R"(","old_string":"a"})");
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data; slots without
// such a partner run once.
class PermissionRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reading and searching tools get the compact card. Editing tools get it only if their path
    // resolves to a place inside the session's folder. A plan needs non-blank text, and whatever
    // fits no rule falls back to the full card.
    void presentation_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("folder"); // empty: none known
        QTest::addColumn<PermissionPresentation>("expected");
        using E = PermissionPresentation;
        const QString work = QStringLiteral("/work/app");
        // Compact although the path lies outside the folder: the folder check applies to edits,
        // not to reads.
        QTest::newRow("read outside") << "Read" << filePath("/etc/passwd") << work << E::compact;
        QTest::newRow("grep") << "Grep"
                              << R"({"pattern":"x"})" << work << E::compact;
        QTest::newRow("edit inside") << "Edit" << filePath("/work/app/src/a.c") << work << E::compact;
        QTest::newRow("edit, folder with slash") << "Edit" << filePath("/work/app/a.c") << "/work/app/" << E::compact;
        QTest::newRow("edit the folder itself") << "Write" << filePath("/work/app") << work << E::compact;
        // "/work/app2/x" begins with the characters of "/work/app", so a bare prefix comparison
        // would accept it. The match has to end at a path separator.
        QTest::newRow("sibling with the same start") << "Edit" << filePath("/work/app2/x") << work << E::full;
        QTest::newRow("relative inside") << "Edit" << filePath("src/a.c") << work << E::compact;
        // Joined to the folder this is /work/app/../../etc/x, which resolves to /etc/x.
        QTest::newRow("relative climbing out") << "Edit" << filePath("../../etc/x") << work << E::full;
        // The text starts with the folder, yet it resolves to /etc/x, so the dot segments must be
        // resolved before the comparison.
        QTest::newRow("absolute climbing out") << "Edit" << filePath("/work/app/../../etc/x") << work << E::full;
        // Resolves to /work/app/b.c, so ".." alone is no reason for the full card.
        QTest::newRow("climbing out and back") << "Edit" << filePath("/work/app/src/../b.c") << work << E::compact;
        QTest::newRow("dot segments inside") << "MultiEdit" << filePath("./src/./a.c") << work << E::compact;
        QTest::newRow("padded path") << "Write" << filePath("  /work/app/a.c ") << work << E::compact;
        QTest::newRow("no path") << "Edit"
                                 << R"({"old_string":"a"})" << work << E::full;
        QTest::newRow("blank path") << "Edit" << filePath("   ") << work << E::full;
        // With no known folder nothing can count as inside, so the edit gets the full card.
        QTest::newRow("no folder") << "Edit" << filePath("/work/app/a.c") << "" << E::full;
        // The root already ends in its separator. Adding another for the comparison would give
        // "//", which matches no ordinary path.
        QTest::newRow("root folder") << "Edit" << filePath("/etc/x") << "/" << E::compact;
        QTest::newRow("notebook path") << "NotebookEdit"
                                       << R"({"notebook_path":"/work/app/n.ipynb"})" << work << E::compact;
        QTest::newRow("plan") << "ExitPlanMode"
                              << R"({"plan":"# Do it"})" << work << E::plan;
        QTest::newRow("plan, blank") << "ExitPlanMode"
                                     << R"({"plan":"  "})" << work << E::full;
        QTest::newRow("plan, not text") << "ExitPlanMode"
                                        << R"({"plan":3})" << work << E::full;
        QTest::newRow("bash") << "Bash"
                              << R"({"command":"ls"})" << work << E::full;
        QTest::newRow("padded bash") << " Bash "
                                     << R"({"command":"ls"})" << work << E::full;
        QTest::newRow("mcp") << "mcp__github__get_issue"
                             << "{}" << work << E::full;
        // The text names a path inside the folder, but it does not parse as JSON, so no path is
        // found.
        QTest::newRow("not json") << "Edit"
                                  << "file_path=/work/app/a" << work << E::full;
    }
    void presentation()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, folder);
        QFETCH(PermissionPresentation, expected);
        // An empty cell stands for no folder, which the function takes as an empty optional and
        // not as an empty string.
        const std::optional<QString> sessionFolder = folder.isEmpty() ? std::nullopt : std::optional(folder);
        QCOMPARE(PermissionPresentations::of(request(tool, input), sessionFolder), expected);
    }

    void texts()
    {
        const std::optional<QString> folder = QStringLiteral("/home/ana/src");
        // A search without a path runs in the session's folder, so that is shown. An edit without
        // a path gets no such substitute.
        QCOMPARE(PermissionPresentations::rawPath(request("Grep", R"({"pattern":"x"})"), folder), folder);
        QCOMPARE(PermissionPresentations::rawPath(request("Edit", R"({"pattern":"x"})"), folder), std::nullopt);
        // A blank file_path counts as absent and does not hide the usable path member.
        QCOMPARE(PermissionPresentations::rawPath(request("Read", R"({"path":"/a","file_path":" "})"), folder),
            QStringLiteral("/a"));
        QCOMPARE(PermissionPresentations::pattern("Glob", R"({"pattern":" *.c "})"), QStringLiteral("*.c"));
        QCOMPARE(PermissionPresentations::pattern("Read", R"({"pattern":"*.c"})"), std::nullopt);
        // Bash rules compare the untrimmed name.
        QCOMPARE(
            PermissionPresentations::bashDescription("Bash", R"({"description":" List "})"), QStringLiteral("List"));
        QCOMPARE(PermissionPresentations::bashDescription(" Bash", R"({"description":"List"})"), std::nullopt);
        QCOMPARE(
            PermissionPresentations::displayInput("Bash", R"({"command":" ls -la "})"), QStringLiteral(" ls -la "));
        // With the leading space the name is not Bash, so the whole input shows as written.
        QCOMPARE(PermissionPresentations::displayInput(" Bash", R"({"command":"ls"})"),
            QStringLiteral(R"({"command":"ls"})"));
        // An empty command also falls back to the raw input, so the card is not left blank.
        QCOMPARE(
            PermissionPresentations::displayInput("Bash", R"({"command":""})"), QStringLiteral(R"({"command":""})"));
        QCOMPARE(PermissionPresentations::planText(R"({"plan":" keep "})"), QStringLiteral(" keep "));
        // Bash has no member list because its command is shown instead; the padded name is treated
        // like any other tool.
        QCOMPARE(PermissionPresentations::inputMembers("Bash", R"({"a":1})"), std::nullopt);
        QVERIFY(PermissionPresentations::inputMembers(" Bash", R"({"a":1})").has_value());
        // An empty object and a non-object both give no list at all, not an empty one.
        QCOMPARE(PermissionPresentations::inputMembers("Edit", "{}"), std::nullopt);
        QCOMPARE(PermissionPresentations::inputMembers("Edit", "[1]"), std::nullopt);
    }

    // QJsonObject keeps its keys sorted, so the written order has to be recovered from the input's
    // text. Sorting would turn the first row's b, a into a, b.
    void memberOrder_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("compact, b before a") << R"({"b":1,"a":2})" << QStringList { "b", "a" };
        // The nested "a" comes first in the text, but the indented top-level key decides.
        QTest::newRow("pretty, nested key earlier")
            << "{\n  \"z\": {\"a\": 1},\n  \"a\": 2\n}" << QStringList { "z", "a" };
        // Unescaped, the input is {"x":"\"y\"","y":1}: y stands in quotes inside the value of x
        // before it appears as a key.
        QTest::newRow("key only inside a value") << "{\"x\":\"\\\"y\\\"\",\"y\":1}" << QStringList { "x", "y" };
    }
    void memberOrder()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, keys);
        const auto members = PermissionPresentations::inputMembers("Edit", input);
        // Ends the test here if there is no list, before the loop dereferences it.
        QVERIFY(members);
        QStringList got;
        for (const auto &m : *members)
            got << m.key;
        QCOMPARE(got, keys);
    }

    void fieldValues_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("string") << QJsonValue("a/b") << "a/b";
        QTest::newRow("true") << QJsonValue(true) << "true";
        QTest::newRow("integer") << QJsonValue(qint64(3)) << "3";
        // This is 2^53 + 1, which a double cannot hold; going through one would show
        // 9007199254740992.
        QTest::newRow("big integer") << QJsonValue(qint64(9007199254740993)) << "9007199254740993";
        QTest::newRow("fraction") << QJsonValue(0.5) << "0.5";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "null";
        // Only an array made up of strings is joined line by line. One other element, as in the
        // mixed row, switches to compact JSON.
        QTest::newRow("strings") << QJsonValue(QJsonArray { "a", "b" }) << "a\nb";
        // Joining no strings gives empty text, not "[]".
        QTest::newRow("empty array") << QJsonValue(QJsonArray {}) << "";
        QTest::newRow("mixed array") << QJsonValue(QJsonArray { 1, "a" }) << R"([1,"a"])";
        QTest::newRow("object, sorted, slash kept")
            << QJsonValue(QJsonObject { { "z", "/x" }, { "a", 1 } }) << R"({"a":1,"z":"/x"})";
    }
    void fieldValues()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        QCOMPARE(PermissionPresentations::fieldValue(value), shown);
    }

    void bigIntegerFromText()
    {
        // Parsed from the request's text, an integer beyond a double's precision stays exact.
        const auto members = PermissionPresentations::inputMembers("Edit", R"({"n":9007199254740993})");
        QVERIFY(members);
        QCOMPARE(members->first().value, QStringLiteral("9007199254740993"));
    }

    // The request with the smallest time shows, wherever it stands in the list: for 3, 1, 2 that
    // is index 1.
    void shown_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<int>("index");
        QTest::newRow("3 1 2") << QList<double> { 3, 1, 2 } << 1;
        QTest::newRow("tie keeps the earlier") << QList<double> { 5, 2, 2 } << 1;
        QTest::newRow("one") << QList<double> { 7 } << 0;
        // Both times truncate to 1. Compared as integers they would tie and index 0 would win, so
        // the comparison must keep the fractions.
        QTest::newRow("fractions") << QList<double> { 1.5, 1.25 } << 1;
    }
    void shown()
    {
        QFETCH(QList<double>, times);
        QFETCH(int, index);
        QList<PermissionRequest> list;
        for (int i = 0; i < times.size(); ++i)
            list.append(PermissionRequest { "s", QString::number(i), "Bash", "", "{}", std::nullopt, times[i] });
        // Compares addresses, not contents: shown() returns a pointer into the caller's list,
        // valid only while that list lives unchanged. at() reads without detaching the list, so
        // the elements stay where they are.
        QCOMPARE(PermissionStack::shown(list), &list.at(index));
        QCOMPARE(PermissionStack::shown({}), nullptr);
    }
};

HALVERY_TEST(PermissionRulesTest);
#include "tst_permissionrules.moc"
