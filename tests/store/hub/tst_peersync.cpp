/*
 * Tests the planning half of the peer sync, which needs no network: from the known entries and
 * each server's view of its peers it derives an ordered list of grants, list writes and skips.
 * Small builders keep the table rows short. Lower-case ids such as "a" name entries in this app
 * and key the views, while upper-case ids such as "A" name the servers themselves and appear in
 * their peer lists. The last tests check the JSON form of the records exchanged with the servers.
 */
#include "store/hub/PeerSync.h"
#include "support/TestMain.h"

using namespace halvery;

Q_DECLARE_METATYPE(QList<halvery::PeerSyncEntry>)
Q_DECLARE_METATYPE(QList<halvery::PeerSyncAction>)
using ViewMap = QHash<QString, halvery::PeersView>;
// The alias keeps the comma of QHash<QString, PeersView> out of the macro call, where the
// preprocessor would split it into two arguments.
Q_DECLARE_METATYPE(ViewMap)

namespace {
const QString kPh = QString::fromLatin1(PeerSync::kTokenPlaceholder);

// A null url leaves outboundURL unset, which the planner treats as not reachable. A missing sid
// means that the server's own id is not known.
PeerSyncEntry entry(const char *id, std::optional<QString> sid, const char *name, const char *url)
{
    PeerSyncEntry e { QString::fromLatin1(id), std::move(sid), QString::fromLatin1(name), std::nullopt, std::nullopt };
    if (url)
        e.outboundURL = QUrl(QString::fromLatin1(url));
    return e;
}
// Describes what a caller holds for a target. A view carries the token's fingerprint, not the
// token.
PeersView::Outbound out(const char *sid, const char *name, const char *url, const char *fp)
{
    return { QString::fromLatin1(sid), QString::fromLatin1(name), QString::fromLatin1(url), QString::fromLatin1(fp) };
}
// Describes what a target has granted to a caller. The name and the closing 1.0 are the same for
// each grant, so rows differ by id, fingerprint and refusal.
PeersView::Inbound in(const char *sid, const char *fp, bool refused = false)
{
    return { QString::fromLatin1(sid), QStringLiteral("n"), refused,
        fp ? std::optional<QString>(QString::fromLatin1(fp)) : std::nullopt, 1.0 };
}
PeersView view(QList<PeersView::Outbound> o, QList<PeersView::Inbound> i)
{
    return { std::nullopt, o, i };
}
// Without the placeholder the token stays unset. The planner sees fingerprints alone, so it could
// not repeat a token that is already held.
PeersPutBody::Outbound put(const char *sid, const char *name, const char *url, bool placeholder = false)
{
    return { QString::fromLatin1(sid), QString::fromLatin1(name), QString::fromLatin1(url),
        placeholder ? std::optional<QString>(kPh) : std::nullopt };
}
// The target is an entry id, since the request goes to that server; the caller is given by server
// id and name, as the target will list it.
PeerSyncAction grant(const char *target, const char *callerSid, const char *callerName)
{
    return { PeerSyncAction::Grant {
        QString::fromLatin1(target), QString::fromLatin1(callerSid), QString::fromLatin1(callerName) } };
}
// The list replaces the caller's whole outbound list, so an empty one removes its entries.
PeerSyncAction write(const char *caller, const char *ownName, QList<PeersPutBody::Outbound> list)
{
    return { PeerSyncAction::SetPeers {
        QString::fromLatin1(caller), PeersPutBody { QString::fromLatin1(ownName), list } } };
}
PeerSyncAction skip(const char *caller, const char *target)
{
    return { PeerSyncAction::Skip {
        QString::fromLatin1(caller), QString::fromLatin1(target), PeerSkipReason::NotReachable } };
}

const char *kA = "https://a:13220";
const char *kB = "https://b:13220";
const char *kC = "https://c:13220";

// Alpha holds fp1 for Beta, Beta holds fp2 for Alpha: both grants valid.
ViewMap inStep()
{
    // A pair is checked across two views: "a" holds fp1 for B, and the view of "b" lists fp1 for
    // A.
    return { { "a", view({ out("B", "Beta", kB, "fp1") }, { in("B", "fp2") }) },
        { "b", view({ out("A", "Alpha", kA, "fp2") }, { in("A", "fp1") }) } };
}
} // namespace

class PeerSyncPlanTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plan_data()
    {
        QTest::addColumn<QList<PeerSyncEntry>>("entries");
        QTest::addColumn<ViewMap>("views");
        QTest::addColumn<QList<PeerSyncAction>>("expected");

        const PeerSyncEntry a = entry("a", "A", "Alpha", kA);
        const PeerSyncEntry b = entry("b", "B", "Beta", kB);
        const PeerSyncEntry c = entry("c", "C", "Gamma", kC);

        // Views alone cause nothing; a server also needs an entry.
        QTest::newRow("no entries") << QList<PeerSyncEntry> {} << inStep() << QList<PeerSyncAction> {};
        QTest::newRow("no views") << QList<PeerSyncEntry> { a, b } << ViewMap {} << QList<PeerSyncAction> {};
        QTest::newRow("in step") << QList<PeerSyncEntry> { a, b } << inStep() << QList<PeerSyncAction> {};

        // Grants come before writes, because a placeholder can be filled only once the target has
        // issued its token. Both directions are needed, hence four actions.
        QTest::newRow("never granted: grants, then placeholder writes")
            << QList<PeerSyncEntry> { a, b } << ViewMap { { "a", view({}, {}) }, { "b", view({}, {}) } }
            << QList<PeerSyncAction> { grant("b", "A", "Alpha"), grant("a", "B", "Beta"),
                   write("a", "Alpha", { put("B", "Beta", kB, true) }),
                   write("b", "Beta", { put("A", "Alpha", kA, true) }) };

        PeerSyncEntry renamed = b;
        // Only Alpha's list names Beta, so one write is enough; fp1 still matches and no token has
        // to be sent.
        renamed.name = QStringLiteral("Beta 2");
        QTest::newRow("valid grant, new name: write without token") << QList<PeerSyncEntry> { a,
            renamed } << inStep() << QList<PeerSyncAction> { write("a", "Alpha", { put("B", "Beta 2", kB) }) };

        ViewMap refused = inStep();
        // The target has turned Alpha down, so a new grant would go against that. Alpha loses its
        // entry, while Beta's way to Alpha stays as it was.
        refused["b"].inbound = { in("A", "fp1", true) };
        QTest::newRow("refused: entry removed, no grant, no skip")
            << QList<PeerSyncEntry> { a, b } << refused << QList<PeerSyncAction> { write("a", "Alpha", {}) };

        PeerSyncEntry unreachable = b;
        // Only calls to "b" are affected: "b" can still reach "a", so no skip is planned the other
        // way.
        unreachable.outboundURL.reset();
        QTest::newRow("target not reachable: skip and entry removed") << QList<PeerSyncEntry> { a,
            unreachable } << inStep() << QList<PeerSyncAction> { write("a", "Alpha", {}), skip("a", "b") };

        // Gamma has a server id but no view: Alpha keeps its entry for it.
        ViewMap mismatch {
            { "a", view({ out("C", "Gamma", kC, "fpc"), out("B", "Beta", kB, "old") }, { in("B", "fp2") }) },
            { "b", view({ out("A", "Alpha", kA, "fp2") }, { in("A", "fp1") }) }
        };
        // Alpha holds "old" where Beta lists fp1, so a new grant is needed. The order of the list
        // is kept: Gamma stays first without a token, and only Beta gets the placeholder.
        QTest::newRow("fingerprint mismatch: placeholder in the same place")
            << QList<PeerSyncEntry> { a, b, c } << mismatch
            << QList<PeerSyncAction> { grant("b", "A", "Alpha"),
                   write("a", "Alpha", { put("C", "Gamma", kC), put("B", "Beta", kB, true) }) };

        ViewMap unknown = inStep();
        // No entry has the server id Z, so it goes, and Beta keeps its place without a new token.
        unknown["a"].outbound.prepend(out("Z", "Gone", "https://z", "fpz"));
        QTest::newRow("unknown server id dropped") << QList<PeerSyncEntry> { a,
            b } << unknown << QList<PeerSyncAction> { write("a", "Alpha", { put("B", "Beta", kB) }) };

        ViewMap duplicate = inStep();
        // The first entry for B holds "old" and decides, although the second would match fp1. The
        // second is passed on unchanged and is not merged.
        duplicate["a"].outbound = { out("B", "Beta", kB, "old"), out("B", "Old", "https://old", "fp1") };
        QTest::newRow("only the first entry per server id is looked at")
            << QList<PeerSyncEntry> { a, b } << duplicate
            << QList<PeerSyncAction> { grant("b", "A", "Alpha"),
                   write("a", "Alpha", { put("B", "Beta", kB, true), put("B", "Old", "https://old") }) };

        // Beta gets no action either, since its only possible peer has no server id to name.
        QTest::newRow("entry without server id is neither caller nor target")
            << QList<PeerSyncEntry> { entry("a", std::nullopt, "Alpha", kA), b }
            << ViewMap { { "a", view({}, {}) }, { "b", view({}, {}) } } << QList<PeerSyncAction> {};

        // Same server twice under two entries: each is the other's target.
        PeerSyncEntry twin = a;
        // Only the entry id differs. Targets are told apart by entry id, but callers go by server
        // id, so both grants name "A".
        twin.id = QStringLiteral("a2");
        QTest::newRow("two entries of one server")
            << QList<PeerSyncEntry> { a, twin } << ViewMap { { "a", view({}, {}) }, { "a2", view({}, {}) } }
            << QList<PeerSyncAction> { grant("a2", "A", "Alpha"), grant("a", "A", "Alpha"),
                   write("a", "Alpha", { put("A", "Alpha", kA, true) }),
                   write("a2", "Alpha", { put("A", "Alpha", kA, true) }) };
    }
    void plan()
    {
        QFETCH(QList<PeerSyncEntry>, entries);
        QFETCH(ViewMap, views);
        QFETCH(QList<PeerSyncAction>, expected);
        const QList<PeerSyncAction> actual = PeerSync::plan(entries, views);
        // Printed before the comparisons because the first failing one ends the test; the index
        // tells which kind of action the variant holds.
        if (actual != expected) {
            for (const PeerSyncAction &action : actual)
                qWarning() << "got action of kind" << action.value.index();
        }
        // Comes before the loop, which uses one index for both lists.
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < actual.size(); ++i)
            QVERIFY2(actual[i] == expected[i], qPrintable(QStringLiteral("action %1 differs").arg(i)));
    }

    void skipReasonsKeepOnePerPair()
    {
        const auto reasons
            = PeerSync::skipReasons({ skip("a", "b"), grant("b", "A", "Alpha"), skip("a", "b"), skip("b", "a") });
        // Three skips give two reasons: the repeated pair a to b counts once, b to a is a pair of
        // its own, and the grant is ignored.
        QCOMPARE(reasons.size(), 2);
        QCOMPARE(reasons.value(PeerSkipKey { QStringLiteral("a"), QStringLiteral("b") }), PeerSkipReason::NotReachable);
        QVERIFY(PeerSync::skipReasons({ grant("b", "A", "Alpha") }).isEmpty());
    }

    void records_data()
    {
        // The rows show which fields are required: a view needs its inbound list and a grant its
        // createdAt, while the fingerprint may be missing and "self" may be null.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("view without inbound") << QByteArray(R"({"outbound":[]})") << false;
        QTest::newRow("view with self null") << QByteArray(R"({"self":null,"outbound":[],"inbound":[]})") << true;
        QTest::newRow("inbound without fingerprint")
            << QByteArray(R"({"outbound":[],"inbound":[{"serverId":"A","name":"n","refused":false,"createdAt":1}]})")
            << true;
        QTest::newRow("inbound without createdAt")
            << QByteArray(R"({"outbound":[],"inbound":[{"serverId":"A","name":"n","refused":false}]})") << false;
    }
    void records()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        bool ok = true;
        try {
            const PeersView v = wire::decodeJson<PeersView>(json);
            QVERIFY(!v.ownName);
            // Encoding and decoding again must lose nothing, including fields that were left out.
            QCOMPARE(wire::decodeJson<PeersView>(wire::encodeJson(v)), v);
        } catch (const wire::DecodeError &) {
            // A decode error is an expected result for some rows, so it is noted and compared
            // below.
            ok = false;
        }
        QCOMPARE(ok, decodes);
    }

    void putBodyForm()
    {
        const PeersPutBody empty { QStringLiteral("Alpha"), {} };
        // Bytes can be compared because the keys come out in alphabetical order. An empty list is
        // still written as [], which is what clears a server's entries.
        QCOMPARE(wire::encodeJson(empty), QByteArray("{\"outbound\":[],\"self\":\"Alpha\"}"));
        // An unset token leaves no "token" key at all, not a null.
        QCOMPARE(wire::encodeJson(put("B", "Beta", kB)),
            QByteArray("{\"name\":\"Beta\",\"serverId\":\"B\",\"url\":\"https://b:13220\"}"));
    }
};

HALVERY_TEST(PeerSyncPlanTest);

#include "tst_peersync.moc"
