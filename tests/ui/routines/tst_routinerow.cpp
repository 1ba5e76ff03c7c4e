// A routine in the sidebar: its caption (an error first, in the secondary
// colour), labels and identifiers, the card's insets and the badge only
// while folded, rendered light and dark; and its menu: the entries a server
// offers, what is disabled while running, read-only or broken, Run Now
// showing the routine first, and Edit in a Session through a recording
// server.

#include "RoutineFixture.h"
#include "store/sidebar/StatusLight.h"
#include "ui/routines/RoutineMenuItems.h"
#include "ui/routines/RoutineRow.h"
#include "ui/sidebar/SidebarRowPainter.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// A fixed instant in milliseconds. Run times in this file are offsets from it and it is handed to
// the rows as the present, so a caption such as "next in 2 h 5 min" doesn't depend on the
// machine's clock.
const double kNow = berlin(2025, 6, 10, 12, 0);

// A column of routine rows as the sidebar paints them.
class RowsView final : public QWidget
{
public:
    // A RoutineRow is built from the address of a RoutineInfo, so the infos must outlive this
    // view. Declare them before it, as renders() does.
    QList<RoutineRow> rows;
    QList<bool> selected;

protected:
    // Stacks the rows from y 8 with a margin of 8 on either side and a gap of 2. In a view 300
    // wide each row is 284 wide. Colours are read from the current look at paint time, so that
    // look has to be in force before the view is rendered.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppPalette::system(SystemColor::windowBackground, AppLook::current().isDark()));
        const SidebarRowPainter::Metrics metrics = SidebarRowPainter::Metrics::current();
        double y = 8;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            SidebarRowPainter::RowState state;
            state.isDark = AppLook::current().isDark();
            state.accent = AppLook::current().accent();
            // Matched to rows by index. QList::value gives false past the end, so a shorter list
            // leaves the remaining rows unselected.
            state.isSelected = selected.value(i);
            state.isOpen = rows[i].isOpen;
            state.animate = false;
            const QRectF r(8, y, width() - 16, RoutineRow::height(metrics));
            SidebarRowPainter::paintBackground(p, r, state);
            rows[i].paint(p, r, state, metrics);
            y += r.height() + 2;
        }
    }
};

// An idle session for the rows that carry a badge. The light is passed to the row separately, so
// the status set here and StatusLight::waiting have to be kept in step by hand.
SessionInfo waitingSession()
{
    SessionInfo s = sampleInfo(QStringLiteral("s1"));
    s.status = SessionStatus::idle;
    return s;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the test named before the suffix, which then runs once per row. The name and type in QFETCH must
// match those in addColumn, or the test aborts.
class RoutineRowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix which caption wins: a server error beats both a failed last run and the
    // disabled state, and each of those two beats the next run. An empty caption column means the
    // row has none. isError is true just for "Last run failed"; the server's own error text stays
    // in the secondary colour, so its rows expect false.
    void captions_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("lastFailed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("hasNext");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("isError");
        QTest::newRow("next run") << true << false << "" << true << "next in 2 h 5 min" << false;
        QTest::newRow("no caption") << true << false << "" << false << "" << false;
        QTest::newRow("disabled") << false << false << "" << true << "Disabled" << false;
        QTest::newRow("last run failed") << true << true << "" << true << "Last run failed" << true;
        QTest::newRow("error over failure") << true << true << "Bad schedule" << true << "Bad schedule" << false;
        QTest::newRow("error over disabled") << false << false << "Bad schedule" << false << "Bad schedule" << false;
    }
    void captions()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, lastFailed);
        QFETCH(QString, error);
        QFETCH(bool, hasNext);
        QFETCH(QString, caption);
        QFETCH(bool, isError);
        RoutineInfo r = sampleRoutine();
        r.enabled = enabled;
        if (lastFailed)
            r.lastRun = sampleRun(kNow - 3'600'000, RoutineRunResult::error);
        // Without an error text the field stays unset, which keeps "no error" apart from an error
        // that happens to be empty.
        if (!error.isEmpty())
            r.error = error;
        // 7,200,000 plus 300,000 milliseconds ahead, which the caption has to read as "next in 2 h
        // 5 min".
        if (hasNext)
            r.nextRunAt = kNow + 2 * 3'600'000 + 5 * 60'000;
        const RoutineRow row { &r, kNow };
        QCOMPARE(row.title(), QStringLiteral("Nightly tidy")); // cleaned like session titles
        // Checked before the caption is read: a failed QCOMPARE leaves the function, so the
        // dereferences below are reached only with a caption present.
        QCOMPARE(row.caption().has_value(), !caption.isEmpty());
        if (!caption.isEmpty()) {
            QCOMPARE(row.caption()->text, caption);
            QCOMPARE(row.caption()->isError, isError);
            QCOMPARE(row.accessibilityLabel(), QStringLiteral("Nightly tidy, ") + caption);
        } else {
            // With no caption the label is the bare title, with no comma left hanging after it.
            QCOMPARE(row.accessibilityLabel(), QStringLiteral("Nightly tidy"));
        }
    }

    // A routine's name and its error from the server show each character
    // that would make them read otherwise as a mark; a long error is cut.
    void nameAndErrorShowHiddenCharactersAsMarks_data()
    {
        // A mark is the code point in hexadecimal between the brackets U+27E8 and U+27E9, so one
        // hidden character turns into eight visible ones. The text around it stays as it was.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Unmarked, the override would lay out what follows it from right to left, and
        // "exe.tnemyap" would read as "payment.exe".
        QTest::newRow("right-to-left override")
            << QStringLiteral("tidy \u202Eexe.tnemyap") << QStringLiteral("tidy \u27E8U+202E\u27E9exe.tnemyap");
        // Both the opening and the closing isolate are marked, not just the first of the pair.
        QTest::newRow("isolates") << QStringLiteral("a \u2066b\u2069")
                                  << QStringLiteral("a \u27E8U+2066\u27E9b\u27E8U+2069\u27E9");
        // This character and the zero-width space below take up no room, so the names would look
        // just like "main" and "Bash" while being different strings.
        QTest::newRow("word joiner") << QStringLiteral("ma\u2060in") << QStringLiteral("ma\u27E8U+2060\u27E9in");
        QTest::newRow("zero-width space") << QStringLiteral("Ba\u200Bsh") << QStringLiteral("Ba\u27E8U+200B\u27E9sh");
    }
    void nameAndErrorShowHiddenCharactersAsMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        RoutineInfo r = sampleRoutine();
        // Name and error get the same text, so one expected string checks the title, the caption
        // and the two halves of the accessibility label.
        r.name = text;
        r.error = text;
        const RoutineRow row { &r, kNow };
        QCOMPARE(row.title(), shown);
        QCOMPARE(row.caption()->text, shown);
        QCOMPARE(row.accessibilityLabel(), shown + QStringLiteral(", ") + shown);
        // The hidden character sits at the front, so the cut caption must still begin with the
        // complete mark. It ends in an ellipsis (U+2026) and stays under 400 characters, although
        // more than 60,000 went in.
        r.error = text + QString(60'000, u'x');
        const RoutineRow long_ { &r, kNow };
        QVERIFY(long_.caption()->text.startsWith(shown));
        QVERIFY(long_.caption()->text.size() < 400);
        QVERIFY(long_.caption()->text.endsWith(QChar(0x2026)));
    }

    // Labels are built from the cleaned title, identifiers from the routine's id. That is why
    // "Nightly tidy" appears in the first and "nightly" in the second.
    void labelsInsetsAndBadge()
    {
        const RoutineInfo r = sampleRoutine(QStringLiteral("nightly"));
        const SessionInfo s = waitingSession();
        RoutineRow row { &r, kNow, false, &s, StatusLight(StatusLight::waiting), false };
        QCOMPARE(row.foldLabel(), QStringLiteral("Show sessions of Nightly tidy"));
        QCOMPARE(row.foldIdentifier(), QStringLiteral("sidebar.routineFold.nightly"));
        QCOMPARE(row.rowIdentifier(), QStringLiteral("sidebar.routine.nightly"));
        QVERIFY(row.showsBadge());
        // The rectangle starts at x 0, so the chevron's left edge is the inset itself: 18 for a
        // row on its own and 10 inside a card. The trailing inset differs by the same 8, 10
        // against 2.
        const QRectF rect(0, 0, 240, 26);
        QCOMPARE(row.chevronRect(rect).left(), 18.0);
        row.isInCard = true;
        QCOMPARE(row.chevronRect(rect).left(), 10.0);
        QCOMPARE(RoutineRow::trailingInset(true), 2.0);
        QCOMPARE(RoutineRow::trailingInset(false), 10.0);
        // Opening the fold takes the badge away, whoever still needs the user.
        row.isOpen = true;
        // The session and its waiting light are still set on the row; isOpen alone decides here.
        // The fold label turns from "Show" to "Hide" with the same flag.
        QVERIFY(!row.showsBadge());
        QCOMPARE(row.foldLabel(), QStringLiteral("Hide sessions of Nightly tidy"));
    }

    void renders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void renders()
    {
        QFETCH(bool, dark);
        // Comes first and lives to the end of the test, because RowsView asks AppLook for the
        // colours each time it paints.
        LookFixture look(dark);
        // The four infos are named locals since the rows keep to their addresses. They are
        // declared before the view and so are destroyed after it.
        RoutineInfo next = sampleRoutine(QStringLiteral("a"));
        next.nextRunAt = kNow + 5 * 60'000;
        RoutineInfo failed = sampleRoutine(QStringLiteral("b"));
        failed.name = QStringLiteral("Weekly report");
        failed.lastRun = sampleRun(kNow - 60'000, RoutineRunResult::error);
        RoutineInfo broken = sampleRoutine(QStringLiteral("c"));
        // Tags in the name and quotes in the error put characters into the picture that a rich
        // text renderer would treat as markup.
        broken.name = QStringLiteral("Broken <b>one</b>");
        broken.error = QStringLiteral("Unknown schedule \"every blue moon\"");
        RoutineInfo disabled = sampleRoutine(QStringLiteral("d"));
        // Too long for a row 284 wide, so the picture shows how the name yields room to the
        // caption "Disabled".
        disabled.name = QStringLiteral("A routine with a long name that gives way to its caption");
        disabled.enabled = false;
        const SessionInfo s = waitingSession();
        RowsView view;
        view.rows = { RoutineRow { &next, kNow, false, &s, StatusLight(StatusLight::waiting), false },
            RoutineRow { &failed, kNow, true, nullptr, std::nullopt, false },
            RoutineRow { &broken, kNow, false, nullptr, std::nullopt, true },
            RoutineRow { &disabled, kNow, false, nullptr, std::nullopt, true } };
        // One flag per row in the same order; the second row, whose last run failed, is drawn
        // selected, so its error caption is seen on the selection's background.
        view.selected = { false, true, false, false };
        renderRoutineView(&view, QStringLiteral("sidebar-rows"), QSize(300, 130));
    }

    // ------------------------------------------------------------ menu

    void menuEntries_data()
    {
        // The enabled list runs parallel to the titles, one flag per entry. The empty title is the
        // separator, which reports itself as disabled in each row of the table that has it.
        QTest::addColumn<bool>("openFolder");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<bool>>("enabled");
        const QStringList all { "Run Now", "Edit in a Session", "", "Open in File Manager", "Open in Terminal", "Open in Zed",
            "Open in VS Code" };
        QTest::newRow("full") << true << false << false << false << all
                              << QList<bool> { true, true, false, true, true, true, true };
        // Without openFolder the separator goes as well as the four entries after it, so the menu
        // does not end in a bare line.
        QTest::newRow("no openFolder") << false << false << false << false
                                       << QStringList { "Run Now", "Edit in a Session" } << QList<bool> { true, true };
        // A run in progress turns off Run Now alone, and so does an error two rows down. Read-only
        // turns off the whole menu, the entries that open the folder included.
        QTest::newRow("running") << true << true << false << false << all
                                 << QList<bool> { false, true, false, true, true, true, true };
        QTest::newRow("read-only") << true << false << true << false << all
                                   << QList<bool> { false, false, false, false, false, false, false };
        QTest::newRow("error") << true << false << false << true << all
                               << QList<bool> { false, true, false, true, true, true, true };
    }
    void menuEntries()
    {
        QFETCH(bool, openFolder);
        QFETCH(bool, running);
        QFETCH(bool, readOnly);
        QFETCH(bool, hasError);
        QFETCH(QStringList, titles);
        QFETCH(QList<bool>, enabled);
        RoutineServer s;
        QVERIFY(s.listening);
        if (!openFolder)
            s.unavailable({ QStringLiteral("openFolder") });
        RoutineInfo r = sampleRoutine();
        if (hasError)
            r.error = QStringLiteral("Bad schedule");
        s.routines({ r });
        // Declared outside the block so that the handle of the started run is still there when the
        // entries are built.
        Started<RoutineRunOutcome> inFlight;
        if (running) {
            // The held reply leaves the request unanswered, so the routine still counts as running
            // when the menu asks the store.
            s.server.setReply("POST", "/api/routines/r1/run", TestSessionServer::Reply::hold());
            inFlight = start(s.f->store->runRoutineNow(QStringLiteral("r1")));
        }
        // Comes after the routine is served and the run begun, as both need the connection. The
        // entries are built last because they carry the enabled state of that moment.
        if (readOnly)
            s.f->goOffline();
        const QList<ActionMenuEntry> entries = RoutineMenuItems::entries(r, *s.f->store, s.shell);
        QStringList shownTitles;
        QList<bool> shownEnabled;
        for (const ActionMenuEntry &e : entries) {
            shownTitles.append(e.title);
            shownEnabled.append(e.isEnabled);
        }
        QCOMPARE(shownTitles, titles);
        QCOMPARE(shownEnabled, enabled);
    }

    void runNowShowsTheRoutineFirst()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        s.routines({ sampleRoutine() });
        // Some other selection has to be in place first; otherwise the test could not tell that
        // Run Now moved the window to the routine.
        s.shell.select(QStringLiteral("elsewhere"), QStringLiteral("srv"));
        std::optional<RoutineKey> shownWhenSent;
        // Notes what the window shows at the moment the request arrives, then returns nullopt so
        // that the reply set below still answers it.
        s.server.setHandler([&](const TestSessionServer::Request &r) -> std::optional<TestSessionServer::Reply> {
            if (r.path == "/api/routines/r1/run")
                shownWhenSent = s.shell.shownRoutine();
            return std::nullopt;
        });
        s.server.setReply("POST", "/api/routines/r1/run",
            TestSessionServer::Reply::raw("{\"run\":" + runJson(sampleRun(kNow, RoutineRunResult::ran)) + "}",
                "application/json"));
        const QList<ActionMenuEntry> entries = RoutineMenuItems::entries(sampleRoutine(), *s.f->store, s.shell);
        entries[0].action();
        // Checked straight after the action, before events are processed: the window must switch
        // at once and not wait for the server. The session selected before is gone too.
        QCOMPARE(s.shell.shownRoutine(), (std::optional<RoutineKey>(RoutineKey { QStringLiteral("srv"), QStringLiteral("r1") })));
        QVERIFY(!s.shell.selectedID());
        spinUntil([&] { return s.f->store->routineRunOutcomes().contains(QStringLiteral("r1")); });
        // Read after the outcome is in, since by then the handler has run. Had the request gone
        // out before the switch, an earlier selection could have been noted.
        QCOMPARE(shownWhenSent, s.shell.shownRoutine());
    }

    void editStartsASession_data()
    {
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<QString>("cwd");
        // A working routine is edited in its own folder. One with an error gets the scratch folder
        // instead, sent with its tilde unexpanded.
        QTest::newRow("its folder") << false << "/home/u/app";
        QTest::newRow("scratch for an error") << true << "~/code/.qv-scratch";
    }
    void editStartsASession()
    {
        QFETCH(bool, hasError);
        QFETCH(QString, cwd);
        RoutineServer s;
        QVERIFY(s.listening);
        RoutineInfo r = sampleRoutine();
        if (hasError)
            r.error = QStringLiteral("Bad schedule");
        s.routines({ r });
        // Echoes the id and folder from the request, as the id is chosen on the client's side and
        // the answer must describe that same session. Other requests return nullopt and get their
        // usual answers.
        s.server.setHandler([](const TestSessionServer::Request &req) -> std::optional<TestSessionServer::Reply> {
            if (req.method != "POST" || req.path != "/api/sessions")
                return std::nullopt;
            const QJsonObject body = QJsonDocument::fromJson(req.body).object();
            SessionInfo info = sampleInfo(body.value("id").toString());
            info.cwd = body.value("cwd").toString();
            return TestSessionServer::Reply::raw(wire::encodeJson(info), "application/json");
        });
        const QList<ActionMenuEntry> entries = RoutineMenuItems::entries(r, *s.f->store, s.shell);
        // The second entry is Edit in a Session, in the order that menuEntries() checks.
        entries[1].action();
        spinUntil([&] { return s.count("POST", "/api/sessions") == 1 && s.shell.selectedID().has_value(); });
        const QJsonObject body = QJsonDocument::fromJson(s.server.lastRequest().body).object();
        QCOMPARE(body.value("cwd").toString(), cwd);
        // The prompt names the routine's file by its full path and is the same for both rows, so
        // it finds the file from the scratch folder as well.
        QCOMPARE(body.value("prompt").toString(),
            QStringLiteral("/plinthkit:routine edit /home/u/app/.routines/nightly/routine.md"));
    }
};

// The class uses Q_OBJECT inside a source file, so the .moc file has to be included at the end,
// after the class it belongs to.
HALVERY_TEST(RoutineRowTest);
#include "tst_routinerow.moc"
