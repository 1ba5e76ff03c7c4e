// The first-run checklist: its rows for every status, the refresh that
// changes everything together and only on change, one polling loop in
// virtual time, and the consent answer that updates its row at once.

#include "store/firstrun/FirstRunChecklist.h"
#include "store/hub/ServerHub.h"
#include "support/AwaitTask.h"
#include "net/ServerError.h"
#include "support/TestMain.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

using K = ChecklistBadgeKind;
using SetupRead = StatusRead<SetupStatus>;
using DevicesRead = StatusRead<QList<PairedDevice>>;

// Answers from what the test set; counts the reads.
class ScriptedStatusSource final : public FirstRunStatusSource
{
public:
    // The count goes up before the throw, so failed reads are counted too. The polling test relies
    // on this when it checks that polling goes on after setup is reset.
    QCoro::Task<SetupStatus> setupStatus() override
    {
        ++setupReads;
        if (!setup)
            throw ServerError::unreachable();
        // Returns a copy, so the scripted value stays in place for the next read.
        co_return SetupStatus(*setup);
    }
    QCoro::Task<QList<PairedDevice>> devices() override
    {
        ++deviceReads;
        // Fails with an HTTP error where setupStatus() fails as unreachable. The refresh test
        // expects both kinds of failure to show as "Server offline".
        if (!deviceList)
            throw ServerError::http(500, QStringLiteral("broken"));
        co_return QList<PairedDevice>(*deviceList);
    }
    // Has no counter and cannot fail, so a refresh always gets a login item state even while the
    // other two reads throw.
    QCoro::Task<LoginItemState> loginItem() override { co_return login; }

    // An empty optional makes the matching read fail; it does not stand for an empty answer. A
    // server with no paired devices is a set but empty deviceList.
    std::optional<SetupStatus> setup;
    std::optional<QList<PairedDevice>> deviceList;
    LoginItemState login = LoginItemState::enabled;
    int setupReads = 0;
    int deviceReads = 0;
};

// Consent kept in two flags: value means something once answered is true. Answering with false
// therefore still counts as an answer, which is how "Not sharing" differs from "Not answered".
class MemoryConsent final : public ShareDiagnosticsConsent
{
public:
    bool shareDiagnostics() const override { return value; }
    bool hasAnsweredShareDiagnostics() const override { return answered; }
    void answerShareDiagnostics(bool enabled) override
    {
        value = enabled;
        answered = true;
    }
    bool value = false;
    bool answered = false;
};

// Leaving relay out gives a status with no relay object at all. That is a different input from
// relayStatus(false, ...), although the rules show "Off" for both.
SetupStatus status(bool installed, bool signedIn, std::optional<RelayStatusInfo> relay = std::nullopt)
{
    SetupStatus s;
    s.engine.installed = installed;
    s.engine.signedIn = signedIn;
    s.engine.signInCommand = QStringLiteral("claude login");
    s.relay = std::move(relay);
    return s;
}

RelayStatusInfo relayStatus(bool enabled, bool connected, std::optional<QString> lastError = std::nullopt)
{
    RelayStatusInfo r;
    r.enabled = enabled;
    r.connected = connected;
    r.lastError = std::move(lastError);
    return r;
}

// The platform doubles as the id, so ids within one list are distinct as long as the platforms
// are. devicesOn({ "mac", "ipad" }) gives two devices with the ids "mac" and "ipad".
QList<PairedDevice> devicesOn(const QStringList &platforms)
{
    QList<PairedDevice> out;
    for (const QString &platform : platforms) {
        PairedDevice d;
        d.id = platform;
        d.platform = platform;
        out.append(d);
    }
    return out;
}

// Uses the enum value as the index, which holds only while the list has its rows in enum order.
// The result points into the caller's list, so pass a list that outlives it and not a temporary.
const ChecklistRow &rowOf(const QList<ChecklistRow> &rows, ChecklistRowID id)
{
    return rows[int(id)];
}

} // namespace

// QtTest keeps column values by meta type, so these types must be declared before addColumn and
// QFETCH use them. The macro specialises a Qt template and has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(SetupRead)
Q_DECLARE_METATYPE(DevicesRead)
Q_DECLARE_METATYPE(halvery::LoginItemState)
Q_DECLARE_METATYPE(halvery::DiagnosticsAnswer)
Q_DECLARE_METATYPE(halvery::ChecklistRowID)
Q_DECLARE_METATYPE(halvery::ChecklistBadgeKind)

class FirstRunChecklistTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs this with rowRules() by the _data suffix and runs that test once per newRow.
    // Values are streamed in the order of the columns, so a new column means a new value in every
    // row below.
    void rowRules_data()
    {
        QTest::addColumn<SetupRead>("setup");
        QTest::addColumn<LoginItemState>("login");
        QTest::addColumn<DevicesRead>("devices");
        QTest::addColumn<DiagnosticsAnswer>("answer");
        QTest::addColumn<ChecklistRowID>("row");
        QTest::addColumn<ChecklistBadgeKind>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");

        const SetupRead signedIn = SetupRead::of(status(true, true));
        // A read that succeeded with an empty list. It is distinct from DevicesRead {}, which has
        // not been read yet, and from DevicesRead::failed(); the iphone row shows something
        // different for the three.
        const DevicesRead none = DevicesRead::of({});
        const auto L = LoginItemState::enabled;
        const auto D = DiagnosticsAnswer::notUsed;
        const QString offline = QStringLiteral("Start the server on this computer; this row updates on its own.");
        const auto E = ChecklistRowID::engine;
        const auto R = ChecklistRowID::relay;
        const auto P = ChecklistRowID::iphone;
        const auto G = ChecklistRowID::loginItem;
        const auto X = ChecklistRowID::diagnostics;

        QTest::newRow("engine not read") << SetupRead {} << L << none << D << E << K::checking << "Checking"
                                         << "This updates on its own.";
        QTest::newRow("engine offline") << SetupRead::failed() << L << none << D << E << K::missing
                                        << "Server offline" << offline;
        // Signed in but not installed: the missing engine is reported first and the sign-in state
        // does not matter.
        QTest::newRow("not installed, signed in") << SetupRead::of(status(false, true)) << L << none << D << E
                                                  << K::missing << "Not found"
                                                  << "The session engine is missing on this computer.";
        QTest::newRow("signed in") << signedIn << L << none << D << E << K::done << "Signed in"
                                   << "Sessions run with this account.";
        QTest::newRow("signed out") << SetupRead::of(status(true, false)) << L << none << D << E << K::missing
                                    << "Signed out" << "Sign in once in a terminal with this command.";

        // The login item rows differ only in the login state; the setup read stays at a good value
        // so that it cannot affect the result.
        QTest::newRow("login not used") << signedIn << LoginItemState::notUsed << none << D << G << K::notUsed
                                        << "Not used" << "This build runs its server as a separate service.";
        QTest::newRow("login enabled") << signedIn << L << none << D << G << K::done << "Allowed"
                                       << "The server starts whenever you log in.";
        QTest::newRow("login not registered") << signedIn << LoginItemState::notRegistered << none << D << G
                                              << K::missing << "Not registered"
                                              << "Open the app once so it registers the login item.";

        QTest::newRow("relay not read") << SetupRead {} << L << none << D << R << K::checking << "Checking"
                                        << "This updates on its own.";
        QTest::newRow("relay offline") << SetupRead::failed() << L << none << D << R << K::missing
                                       << "Server offline" << offline;
        QTest::newRow("no relay object") << signedIn << L << none << D << R << K::notUsed << "Off"
                                         << "This server runs without the Halvery relay.";
        // connected is true here on purpose. enabled decides first, so a relay that is switched
        // off shows "Off" whatever its connection says.
        QTest::newRow("relay off") << SetupRead::of(status(true, true, relayStatus(false, true))) << L << none << D << R
                                   << K::notUsed << "Off" << "This server runs without the Halvery relay.";
        QTest::newRow("relay connected") << SetupRead::of(status(true, true, relayStatus(true, true))) << L << none << D
                                         << R << K::done << "Connected"
                                         << "Your phone reaches this computer through the Halvery relay.";
        // The relay's own error text becomes the caption once outer whitespace is removed: "  room
        // closed\n" becomes "room closed".
        QTest::newRow("relay error trimmed")
            << SetupRead::of(status(true, true, relayStatus(true, false, QStringLiteral("  room closed\n")))) << L << none
            << D << R << K::missing << "Not connected" << "room closed";
        // An error made of whitespace trims to nothing, so the caption falls back to the general
        // hint instead of showing blank.
        QTest::newRow("relay blank error")
            << SetupRead::of(status(true, true, relayStatus(true, false, QStringLiteral(" \n\t ")))) << L << none << D << R
            << K::missing << "Not connected"
            << "Check this computer's internet connection; this row updates on its own.";

        QTest::newRow("devices failed") << signedIn << L << DevicesRead::failed() << D << P << K::missing
                                        << "Server offline" << offline;
        QTest::newRow("devices not read") << signedIn << L << DevicesRead {} << D << P << K::checking << "Checking"
                                          << "This updates on its own.";
        // A successful read with devices in it is still "Not paired" when none of them is a phone
        // or tablet platform.
        QTest::newRow("only a computer") << signedIn << L << DevicesRead::of(devicesOn({ "mac", "linux" })) << D << P
                                         << K::missing << "Not paired" << "Open Settings > Pairing to pair your phone.";
        QTest::newRow("no devices") << signedIn << L << none << D << P << K::missing << "Not paired"
                                    << "Open Settings > Pairing to pair your phone.";
        // One matching device is enough, wherever it stands in the list, and "ipad" counts as well
        // as "iphone".
        QTest::newRow("an ipad") << signedIn << L << DevicesRead::of(devicesOn({ "mac", "ipad" })) << D << P
                                 << K::done << "Paired" << "Your phone can open this computer's sessions.";
        // Platforms are matched exactly, with letter case: "iPhone" does not count, while "iphone"
        // in the refresh test completes the row.
        QTest::newRow("letter case") << signedIn << L << DevicesRead::of(devicesOn({ "iPhone" })) << D << P
                                     << K::missing << "Not paired" << "Open Settings > Pairing to pair your phone.";

        // The short consent text stands while there is no answer, and the long one replaces it
        // after either answer.
        QTest::newRow("no consent") << signedIn << L << none << DiagnosticsAnswer::notUsed << X << K::notUsed
                                    << "Not used" << FirstRunChecklist::kShortConsent;
        QTest::newRow("not answered") << signedIn << L << none << DiagnosticsAnswer::notAnswered << X << K::missing
                                      << "Not answered" << FirstRunChecklist::kShortConsent;
        QTest::newRow("sharing") << signedIn << L << none << DiagnosticsAnswer::sharing << X << K::done << "Sharing"
                                 << FirstRunChecklist::kLongConsent;
        // Declining is also K::done, because the row asks for an answer and not for a yes.
        QTest::newRow("not sharing") << signedIn << L << none << DiagnosticsAnswer::notSharing << X << K::done
                                     << "Not sharing" << FirstRunChecklist::kLongConsent;
    }

    // Exercises the static rows() function directly, so no source, clock or event loop takes part
    // and a failure here points at the rules alone.
    void rowRules()
    {
        QFETCH(SetupRead, setup);
        QFETCH(LoginItemState, login);
        QFETCH(DevicesRead, devices);
        QFETCH(DiagnosticsAnswer, answer);
        QFETCH(ChecklistRowID, row);
        const QList<ChecklistRow> rows = FirstRunChecklist::rows(setup, login, devices, answer);
        // QCOMPARE leaves the test function on failure, so the size and order checks guard the
        // indexing in rowOf() below.
        QCOMPARE(rows.size(), 5);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(int(rows[i].id), i);
            QCOMPARE(rows[i].title, FirstRunChecklist::title(rows[i].id));
        }
        const ChecklistRow &r = rowOf(rows, row);
        // QTEST compares with the column of that name in the current data row, which is why kind,
        // label and caption are not fetched above.
        QTEST(r.kind, "kind");
        QTEST(r.label, "label");
        QTEST(r.caption, "caption");
    }

    void startsCheckingAndRefreshesEverythingTogether()
    {
        VirtualClock clock;
        auto source = std::make_shared<ScriptedStatusSource>();
        FirstRunChecklist checklist(source, nullptr, clock);
        QCOMPARE(checklist.rows().size(), 5);
        // Rows 0 to 3 wait for a first read. Row 4 depends on the consent holder alone, and with a
        // null holder it says "Not used" from the start.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(checklist.rows()[i].kind, K::checking);
            QCOMPARE(checklist.rows()[i].label, QStringLiteral("Checking"));
        }
        QCOMPARE(checklist.rows()[4].label, QStringLiteral("Not used"));
        QVERIFY(!checklist.isComplete());

        source->setup = status(true, true, relayStatus(true, true));
        source->deviceList = devicesOn({ "iphone" });
        // Observers see the rows only once every other property is set.
        QStringList order;
        connect(&checklist, &FirstRunChecklist::loginItemChanged, this, [&] { order << "login"; });
        connect(&checklist, &FirstRunChecklist::setupChanged, this, [&] { order << "setup"; });
        connect(&checklist, &FirstRunChecklist::devicesChanged, this, [&] { order << "devices"; });
        connect(&checklist, &FirstRunChecklist::rowsChanged, this, [&] { order << "rows"; });
        // await returns once the refresh has finished, so the recorded order covers the whole
        // refresh and nothing is still on its way.
        await(checklist.refresh());
        QCOMPARE(order, (QStringList { "login", "setup", "devices", "rows" }));
        // The diagnostics row is "Not used" here, so completeness accepts notUsed as well as done.
        QVERIFY(checklist.isComplete());

        // The same statuses again change nothing and signal nothing.
        order.clear();
        // The source returns fresh copies of equal values, so staying silent requires comparing by
        // value.
        await(checklist.refresh());
        QVERIFY2(order.isEmpty(), qPrintable(order.join(u',')));

        // A failed request clears its status; no row is left checking.
        source->setup.reset();
        source->deviceList.reset();
        await(checklist.refresh());
        // "login" is absent because the login item was read again with the same state; only what
        // really changed is signalled, with the rows still last.
        QCOMPARE(order, (QStringList { "setup", "devices", "rows" }));
        // The last good values are dropped on failure and not kept as stale data.
        QVERIFY(!checklist.setup() && !checklist.devices());
        for (const ChecklistRow &r : checklist.rows())
            QVERIFY(r.kind != K::checking);
        // Row 1, the login item, is left out of these checks: it does not come from the server and
        // keeps its state when the server is unreachable.
        QCOMPARE(checklist.rows()[0].label, QStringLiteral("Server offline"));
        QCOMPARE(checklist.rows()[2].label, QStringLiteral("Server offline"));
        QCOMPARE(checklist.rows()[3].label, QStringLiteral("Server offline"));
    }

    void pollsOneSecondAfterEachRefreshInOneLoop()
    {
        // The clock and source are declared outside the inner block so that they outlive the
        // checklist and can still be used after it is destroyed.
        VirtualClock clock;
        auto source = std::make_shared<ScriptedStatusSource>();
        source->setup = status(true, true);
        source->deviceList = devicesOn({});
        {
            FirstRunChecklist checklist(source, nullptr, clock);
            checklist.startMonitoring();
            checklist.startMonitoring(); // one loop
            // The first read needs no clock time; the event loop just has to turn. A second loop
            // would push the count past 1 and break the exact counts below.
            spinUntil([&] { return source->setupReads == 1; });
            QCOMPARE(source->deviceReads, 1);
            // The two steps pin the wait to exactly 1000 ms: nothing at 999, the second read at
            // 1000.
            clock.advance(999);
            QCOMPARE(source->setupReads, 1);
            clock.advance(1);
            QCOMPARE(source->setupReads, 2);
            clock.advance(1000);
            QCOMPARE(source->setupReads, 3);
            QCOMPARE(source->deviceReads, 3);
            // Failures do not stop it.
            source->setup.reset();
            // Two waits of 1000 ms give two more reads, from 3 to 5, although both of them throw.
            clock.advance(2000);
            QCOMPARE(source->setupReads, 5);

            checklist.stopMonitoring();
            QVERIFY(!checklist.isMonitoring());
            // Five waits would fit into this time, so an unchanged count shows that the pending
            // wait was cancelled too.
            clock.advance(5000);
            QCOMPARE(source->setupReads, 5);
            checklist.startMonitoring();
            // Monitoring can be started again after a stop, and it reads at once without the clock
            // moving.
            spinUntil([&] { return source->setupReads == 6; });
        }
        // The checklist is gone: nothing runs any more.
        clock.advance(5000);
        // The block ended while monitoring was on, so destroying the checklist has to end the loop
        // without a call to stopMonitoring().
        QCOMPARE(source->setupReads, 6);
    }

    void answerUpdatesTheConsentRowAtOnce()
    {
        VirtualClock clock;
        auto source = std::make_shared<ScriptedStatusSource>();
        MemoryConsent consent;
        // The checklist gets a plain pointer to consent, which is declared first and so is
        // destroyed after it.
        FirstRunChecklist checklist(source, &consent, clock);
        QCOMPARE(checklist.rows()[4].kind, K::missing);
        QCOMPARE(checklist.rows()[4].label, QStringLiteral("Not answered"));
        QSignalSpy rows(&checklist, &FirstRunChecklist::rowsChanged);
        checklist.answerDiagnostics(true);
        QVERIFY(consent.answered && consent.value);
        // One answer gives exactly one signal, although both the value and the answered flag
        // change.
        QCOMPARE(rows.count(), 1);
        QCOMPARE(checklist.rows()[4],
            (ChecklistRow { ChecklistRowID::diagnostics, QStringLiteral("Usage and crash reports"), K::done,
                QStringLiteral("Sharing"), FirstRunChecklist::kLongConsent }));
        // The new row comes from the consent holder alone; answering does not trigger a read of
        // the server.
        QCOMPARE(source->setupReads, 0);
        // An answer can be changed later, and the row follows the latest one.
        checklist.answerDiagnostics(false);
        QCOMPARE(checklist.rows()[4].label, QStringLiteral("Not sharing"));

        // Without a consent holder nothing changes.
        FirstRunChecklist without(source, nullptr, clock);
        // Copies the rows before the call, so the comparison covers the full list and not just the
        // consent row.
        const QList<ChecklistRow> before = without.rows();
        QSignalSpy none(&without, &FirstRunChecklist::rowsChanged);
        without.answerDiagnostics(true);
        QCOMPARE(without.rows(), before);
        QCOMPARE(none.count(), 0);
    }
};

HALVERY_TEST(FirstRunChecklistTest);
#include "tst_firstrunchecklist.moc"
