// The quick-open model: tiers, kind order, archived last, caps of 50 and 20,
// recents with the current session left out, one folder row per server and
// path, server names searched even when not shown, and the offered commands.

#include "store/settings/SettingsSection.h"
#include "store/sidebar/QuickOpenModel.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;

// Lets the "sessions" column of the data table carry a whole list; like every use of this macro,
// it has to stay at global scope.
Q_DECLARE_METATYPE(QList<halvery::QuickOpenInput::Session>)

namespace {

// The server's shown name is derived from its id, so server "A" reads "Mac A" in the expected
// details. createdAt is not set here.
QuickOpenInput::Session session(const QString &server, const QString &id, const QString &title,
    const QString &cwd = QStringLiteral("/home/u/app"), bool archived = false)
{
    return { { server, id }, title, cwd, QStringLiteral("Mac ") + server, archived };
}

// Keeps the rows in order, so comparing ids checks the ranking as well as the content.
QStringList ids(const QList<QuickOpenRow> &rows)
{
    QStringList out;
    for (const QuickOpenRow &r : rows)
        out.append(r.id);
    return out;
}

} // namespace

// Each test fills a QuickOpenInput by hand and reads back what the model's static functions
// return, so no store or window is needed.
class QuickOpenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows that would read alike name what tells them apart: the whole
    // folder path where the folders share a name, the server where they
    // are on two servers (before, twin rows read the same).
    void twinsAreToldApart_data()
    {
        QTest::addColumn<QList<QuickOpenInput::Session>>("sessions");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("details");
        // Both folders would read "app", so the path is shown instead, with /home/u shortened to
        // "~".
        QTest::newRow("one title in two folders of one name") << QList<QuickOpenInput::Session> {
            session("A", "1", "Fix login", "/home/u/app"), session("A", "2", "Fix login", "/srv/work/app")
        } << "fix" << QStringList { "~/app", "/srv/work/app" };
        // The paths are equal here and could not separate the rows, so the server name is added to
        // the folder name.
        QTest::newRow("one title on two servers")
            << QList<QuickOpenInput::Session> { session("A", "1", "Fix login"), session("B", "2", "Fix login") }
            << "fix" << QStringList { "app \u00B7 Mac A", "app \u00B7 Mac B" };
        // Shortened, both homes would give "~/app" and the rows would still read alike, so the
        // paths are written out in full.
        QTest::newRow("with no query, in two people's homes") << QList<QuickOpenInput::Session> {
            session("A", "1", "Fix login", "/home/u/app"), session("A", "2", "Fix login", "/home/v/app")
        } << "" << QStringList { "/home/u/app", "/home/v/app" };
        // This query is matched by the folder, so the folder rows are compared. They show a path
        // even without a twin, and the server is added because the paths are equal.
        QTest::newRow("one folder on two servers") << QList<QuickOpenInput::Session> { session("A", "1", "One"),
            session("B", "2", "Two") } << "app" << QStringList { "~/app \u00B7 Mac A", "~/app \u00B7 Mac B" };
        // The titles already differ, so both rows keep the short "app" although their folders are
        // different ones.
        QTest::newRow("rows that differ already are left as they are") << QList<QuickOpenInput::Session> {
            session("A", "1", "Fix login", "/home/u/app"), session("A", "2", "Fix logout", "/srv/work/app")
        } << "fix" << QStringList { "app", "app" };
    }
    void twinsAreToldApart()
    {
        QFETCH(QList<QuickOpenInput::Session>, sessions);
        QFETCH(QString, query);
        QFETCH(QStringList, details);
        QuickOpenInput input;
        input.sessions = sessions;
        QStringList shown;
        for (const QuickOpenRow &row : QuickOpenModel::rows(input, query)) {
            // One query can return rows of several kinds. "app" is the table's folder case; the
            // other queries compare session rows.
            if (row.kind == (query == QLatin1String("app") ? QuickOpenKind::folder : QuickOpenKind::session))
                shown.append(row.detail);
        }
        QCOMPARE(shown, details);
    }

    // Two runs of one routine (one title, one folder, one server) name when
    // each started; the two "Reset" rows of the Appearance page name the
    // setting each stands beside (before, each pair read the same).
    void runsAndSettingsAreToldApart()
    {
        QuickOpenInput input;
        const double day = 86'400'000;
        QuickOpenInput::Session first = session("A", "1", "Nightly dependency check");
        first.createdAt = 1'765'492'000'000;
        QuickOpenInput::Session second = session("A", "2", "Nightly dependency check");
        // A full day apart, so the start times differ by date and not just by the hour.
        second.createdAt = first.createdAt + day;
        input.sessions = { first, second };
        // Typed and empty queries are both tried, since twins have to be told apart in either
        // list.
        for (const QString &query : { QStringLiteral("nightly"), QString() }) {
            QStringList details;
            for (const QuickOpenRow &row : QuickOpenModel::rows(input, query)) {
                if (row.kind == QuickOpenKind::session)
                    details.append(row.detail);
            }
            // Has to come before the indexing below: QCOMPARE leaves the test on a mismatch, so
            // details[1] is not read from a shorter list.
            QCOMPARE(details.size(), 2);
            QVERIFY2(details[0] != details[1], qPrintable(details[0]));
            // Only the fixed beginning is compared; how the start time is written is left open.
            for (const QString &detail : std::as_const(details))
                QVERIFY2(detail.startsWith(QStringLiteral("app \u00B7 started ")), qPrintable(detail));
        }

        const SettingsPage appearance = SettingsPage::section(SettingsSection::appearance);
        const auto entry = [&](const char *id, const char *title) {
            SettingsCatalogEntry e;
            e.id = QString::fromLatin1(id);
            e.title = QString::fromLatin1(title);
            e.page = appearance;
            e.pageTitle = QStringLiteral("Appearance");
            return e;
        };
        // Without the sessions, the rows collected below come from the settings entries alone.
        input.sessions.clear();
        // Each Reset follows the setting it belongs to and has that setting's id behind "reset-".
        // Keep both when adding entries, as the expected details name the setting.
        input.settingsEntries = { entry("font-size", "Font size"), entry("reset-font-size", "Reset"),
            entry("accent-color", "Accent color"), entry("reset-accent-color", "Reset") };
        QStringList resets;
        for (const QuickOpenRow &row : QuickOpenModel::rows(input, QStringLiteral("reset")))
            resets.append(row.detail);
        QCOMPARE(resets,
            (QStringList {
                "Settings \u00B7 Appearance \u00B7 Font size", "Settings \u00B7 Appearance \u00B7 Accent color" }));
    }

    void tiers_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("tier");
        QTest::newRow("equal") << "cafe"
                               << "cafe" << 0;
        QTest::newRow("prefix") << "cafe menu"
                                << "caf" << 1;
        // A hyphen separates words, so "caf" at index 4 of "the-cafe" begins one.
        QTest::newRow("word start") << "the-cafe"
                                    << "caf" << 2;
        QTest::newRow("substring") << "decaf"
                                   << "caf" << 3;
        // "x l" does occur in "fix login", but from the middle of a word, so it counts as a plain
        // substring.
        QTest::newRow("space never starts a word") << "fix login"
                                                   << "x l" << 3;
        // "f l" is not a substring of "fix login"; only its letters occur in that order, which is
        // the weakest match.
        QTest::newRow("subsequence ignores spaces") << "fix login"
                                                    << "f l" << 5;
        QTest::newRow("none") << "abc"
                              << "z" << -1;
    }
    void tiers()
    {
        QFETCH(QString, title);
        QFETCH(QString, query);
        QFETCH(int, tier);
        // No match is an empty optional, written as -1 because the int column cannot hold one.
        QCOMPARE(QuickOpenModel::tier(title, query).value_or(-1), tier);
        // The title lacks the query and another searched text has it. That ranks as 4, behind a
        // substring of the title and ahead of a subsequence.
        QCOMPARE(QuickOpenModel::tier("abc", "z", { "has z" }).value_or(-1), 4);
    }

    void ranking()
    {
        QuickOpenInput input;
        input.sessions = { session("A", "1", "Open the Café"), session("A", "2", "Café", "/home/u/app", true),
            session("A", "3", "café"), session("B", "4", "Other", "/home/u/app"),
            session("A", "5", "zzz", "/srv/cafe") };
        input.commands = { { "newSession", "Cafe New", "Ctrl+N" } };
        input.settingsPages = { { SettingsPage::section("general"), "general", "Café settings" } };
        // The spaces, the capitals and the missing accent must not matter: this has to match
        // "café" as an equal title.
        const QList<QuickOpenRow> rows = QuickOpenModel::rows(input, "  CAFE ");
        // Tier 0 holds the two sessions titled "café", the archived one last although it comes
        // earlier in the input, then the folder named cafe. The settings page and the command
        // match by prefix, in that order. "Open the Café" matches at a word start, and "zzz" only
        // through its folder.
        QCOMPARE(ids(rows),
            QStringList({ "session:A/3", "session:A/2", "folder:A//srv/cafe", "settings:general", "command:newSession",
                "session:A/1", "session:A/5" }));
        QCOMPARE(rows[0].detail, QStringLiteral("app"));
        QCOMPARE(rows[1].detail, QStringLiteral("app \u00B7 Archived"));
        // Outside a home folder there is nothing to shorten, so the path appears as it is.
        QCOMPARE(rows[2].detail, QStringLiteral("/srv/cafe"));
        QCOMPARE(rows[4].detail, QStringLiteral("Ctrl+N"));

        // A session matched only by its server name, names not shown.
        QCOMPARE(ids(QuickOpenModel::rows(input, "mac b")).first(), QStringLiteral("session:B/4"));
        // One folder row per server and path.
        const QList<QuickOpenRow> folders = QuickOpenModel::rows(input, "app");
        // Four sessions lie in this folder, three on A and one on B, yet each server gives one
        // row.
        QCOMPARE(ids(folders).filter("folder:"), QStringList({ "folder:A//home/u/app", "folder:B//home/u/app" }));
        // The folder's own name equals the query, while the sessions match only through their
        // folder, so the folder leads.
        QCOMPARE(folders.first().kind, QuickOpenKind::folder);
        // The same path on two servers: each names its server.
        QCOMPARE(folders.first().detail, QStringLiteral("~/app \u00B7 Mac A"));
        QCOMPARE(folders.at(1).detail, QStringLiteral("~/app \u00B7 Mac B"));
    }

    void caps()
    {
        QuickOpenInput input;
        // 70 is above both limits, and each session has its own title and folder, so no two could
        // be merged into one row.
        for (int i = 0; i < 70; ++i)
            input.sessions.append(
                session("A", QString::number(i), QStringLiteral("task %1").arg(i), QStringLiteral("/w%1").arg(i)));
        // The larger limit applies to a typed query, the smaller one to the list shown before
        // typing.
        QCOMPARE(QuickOpenModel::rows(input, "task").size(), 50);
        QCOMPARE(QuickOpenModel::rows(input, "").size(), 20);
    }

    void emptyQuery()
    {
        QuickOpenInput input;
        input.sessions = { session("A", "1", "one"), session("A", "2", "two", "/x", true), session("A", "3", "three"),
            session("B", "1", "b one") };
        // Recents set the order: A/2 appears although it is archived, the id that matches no
        // session is skipped, and A/1 is dropped as the current session. B/1 is not a recent and
        // follows them.
        input.recents = { { "A", "2" }, { "A", "gone" }, { "A", "3" }, { "A", "1" } };
        input.current = SessionKey { "A", "1" };
        input.commands = { { "settings", "Settings", "Ctrl+," } };
        // A query of nothing but whitespace counts as empty. The command in the input gives no row
        // in this list.
        QCOMPARE(ids(QuickOpenModel::rows(input, " \n")), QStringList({ "session:A/2", "session:A/3", "session:B/1" }));
    }

    void offeredCommands()
    {
        QCOMPARE(QuickOpenModel::commands({ false, false, false }),
            QStringList({ "newSession", "showShortcuts", "settings" }));
        // The first flag alone adds togglePane and the three session commands to the basic list.
        QCOMPARE(QuickOpenModel::commands({ true, false, false }),
            QStringList({ "newSession", "togglePane", "showShortcuts", "settings", "renameSession", "copySessionRef",
                "archiveSession" }));
        // With all three set, newSession, togglePane and archiveSession are gone. The last two
        // flags change together here, so this case does not tell which of them removes which
        // command.
        QCOMPARE(QuickOpenModel::commands({ true, true, true }),
            QStringList({ "showShortcuts", "settings", "renameSession", "copySessionRef" }));
    }
};

HALVERY_TEST(QuickOpenTest);

#include "tst_quickopen.moc"
