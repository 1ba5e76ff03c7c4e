// The server pages and pairing views: the add-server form probing a test
// session server on loopback, the server page (its switches by click, Space
// and a screen reader's toggle; the servers that may start sessions on it,
// against peer endpoints on loopback), the pairing code field, the
// confirmation sheet, the paired device list, the questions before removing,
// and their renders (light and dark) under $HALVERY_TEST_OUTPUT/menus.

#include "net/DeviceToken.h"
#include "net/ServerError.h"
#include "net/api/PairingAPI.h"
#include "net/api/PairingRecords.h"
#include "store/hub/HubFixture.h"
#include "store/hub/PeerSyncRunner.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/pairing/PairingCodeInput.h"
#include "store/pairing/PairingModel.h"
#include "store/pairing/PairingSamples.h"
#include "store/pairing/RelayPairingQRModel.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestPeersServer.h"
#include "support/TestSessionServer.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/pairing/PairingConfirmSheet.h"
#include "ui/pairing/PairingScannerSheet.h"
#include "ui/pairing/PairingSettingsView.h"
#include "ui/pairing/PairingTexts.h"
#include "ui/servers/AddServerView.h"
#include "ui/servers/ServerPageView.h"
#include "ui/shell/ShellFixture.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QInputMethodEvent>
#include <QtNetwork/QTcpServer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

using namespace halvery;
using namespace halvery::test;

namespace {

// A pairing server in memory: records the code, lists devices.
class FakePairingAPI final : public PairingAPI
{
public:
    QStringList codes;
    QList<PairedDevice> list;
    // As a server does: no relay status for a device that has not paired.
    bool refusesUnpaired = false;
    QCoro::Task<PairingGrant> pair(QString code, QString, QString) override
    {
        codes.append(code);
        PairingGrant grant;
        grant.token = QStringLiteral("token");
        refusesUnpaired = false;
        co_return grant;
    }
    QCoro::Task<PairingCode> pairingCode() override { co_return PairingCode {}; }
    QCoro::Task<RelayStatusInfo> relayStatus() override
    {
        if (refusesUnpaired)
            throw ServerError::http(401, QStringLiteral("unauthorized"));
        RelayStatusInfo status;
        status.enabled = true;
        co_return status;
    }
    QCoro::Task<RelayPairingOfferInfo> relayPairingOffer() override { co_return RelayPairingOfferInfo {}; }
    QCoro::Task<QList<PairedDevice>> devices() override { co_return list; }
    QCoro::Task<TailscaleStatus> tailscale() override { co_return TailscaleStatus {}; }
    QStringList removed;
    QCoro::Task<void> removeDevice(QString id) override
    {
        removed.append(id);
        co_return;
    }
};

bool hasContent(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ++differing;
        }
    }
    return differing > 20;
}

void render(QWidget *widget, const QString &name, bool dark)
{
    // The app's palette follows the look, as the running app applies it.
    AppLook::current().applyToApplication();
    widget->resize(QSize(520, 0).expandedTo(widget->sizeHint()));
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QCoreApplication::processEvents();
    const QString dir
        = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
        + QStringLiteral("/menus");
    QVERIFY(QDir().mkpath(dir));
    const QPixmap pixmap = widget->grab();
    QVERIFY(pixmap.save(dir + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    QVERIFY2(pixmap.width() >= 300 && pixmap.height() >= 100, qPrintable(name));
    QVERIFY2(hasContent(pixmap.toImage()), qPrintable(name + QStringLiteral(" renders empty")));
}

PairingOffer sampleOffer(double nowMs)
{
    PairingOffer offer;
    offer.route.host = QStringLiteral("relay.example.net");
    offer.route.serverKey = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8");
    offer.secret = QStringLiteral("c2VjcmV0c2VjcmV0c2VjcmV0");
    offer.expiresAt = nowMs + 300'000;
    offer.macName = QStringLiteral("Studio Mac");
    return offer;
}

// Servers behind a real hub, each with peer endpoints on loopback: Beta, whose
// page is shown (paired, online, reporting its keep-awake and summary
// states), Alpha, and with `withGamma` Gamma, which stays offline; then the
// demo stack and a server without an id, which are never callers.
struct PageServers
{
    explicit PageServers(bool withGamma = false)
    {
        f.demoFirst = true;
        ServerEntry demo = HubFixture::entry(QStringLiteral("demo"), QStringLiteral("http://demo.example:13220"));
        demo.serverID = QStringLiteral("DEMO");
        ServerEntry alpha = HubFixture::entry(QStringLiteral("a"), a.baseURL().toString(), QStringLiteral("Alpha"));
        alpha.serverID = a.serverID();
        ServerEntry beta = HubFixture::entry(QStringLiteral("b"), b.baseURL().toString(), QStringLiteral("Beta"));
        beta.serverID = b.serverID();
        QList<ServerEntry> entries { demo, alpha, beta };
        if (withGamma) {
            ServerEntry gamma = HubFixture::entry(QStringLiteral("c"), c.baseURL().toString(), QStringLiteral("Gamma"));
            gamma.serverID = c.serverID();
            entries.append(gamma);
        }
        entries.append(HubFixture::entry(QStringLiteral("x"), QStringLiteral("http://x.example:13220")));
        f.storeList(entries);
        ServerHub::Setup setup = f.setup();
        setup.makeClient = [](const QUrl &url) { return std::make_shared<LoopbackPeersClient>(url); };
        f.hub = std::make_unique<ServerHub>(setup);
        hub = f.hub.get();
        hub->startAll();
        // Beta is paired: its page shows its settings.
        ServerConnection *page = hub->connection(QStringLiteral("b"));
        const QUrl url = page->entry().url;
        QCoro::waitFor(KeychainTokenStore(f.secrets).write(QStringLiteral("token"), DeviceToken::account(url)));
        page->setPairing(std::make_unique<PairingModel>(
            [url] { return url; }, KeychainTokenStore(f.secrets), PairingModel::defaultMakeAPI(f.secrets, f.clock)));
        f.setOnline(hub->connection(QStringLiteral("a")), true);
        f.setOnline(page, true);
        f.feed(page, R"({"type": "awake", "awake": {"isEnabled": true, "isHeld": false}})");
        f.feed(page, R"({"type": "tool.summaries", "enabled": false})");
        sync();
    }
    ServerConnection *page() const { return hub->connection(QStringLiteral("b")); }
    SourceProbe &sent() { return *f.stackOf(page()).probe; }
    void sync()
    {
        QCoro::waitFor(hub->peers().syncPeers());
        QVERIFY(QTest::qWaitFor([this] { return !hub->peers().peersSyncing() && !hub->peers().peersSyncQueued(); }));
    }
    // Whether Beta lets Alpha start sessions on it (the first peer sync does).
    bool alphaAllowed() const
    {
        const auto record = b.inbound.constFind(a.serverID());
        return record != b.inbound.cend() && record->token && !record->refused;
    }

    TestPeersServer a { QStringLiteral("A") };
    TestPeersServer b { QStringLiteral("B") };
    TestPeersServer c { QStringLiteral("C") };
    HubFixture f;
    ServerHub *hub = nullptr;
};

// Changes a switch the way a user does: a click, Space on it, or a screen
// reader's toggle action as the AT-SPI bridge performs it.
void changeSwitch(QCheckBox *box, const QString &way)
{
    if (way == u"click") {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    } else if (way == u"space") {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    } else {
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(box);
        QVERIFY(read && read->actionInterface());
        QVERIFY(read->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        read->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
}

} // namespace

class ServerViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One port answers: the server is added with that port. None answers:
    // the form names the host and the ports tried. Plain http to another
    // host is refused before any probe.
    void addServerProbes_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("one port answers") << true;
        QTest::newRow("none answers") << false;
    }
    // The server's machine is named as this desktop names machines: a server
    // on a Mac, or one that does not say, is a computer.
    void keepAwakeWords_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("darwin") << "darwin"
                                << "Keep computer awake"
                                << "Holds the computer awake while a session is open.";
        QTest::newRow("unsaid") << ""
                                << "Keep computer awake"
                                << "Holds the computer awake while a session is open.";
        QTest::newRow("linux") << "linux"
                               << "Keep server awake"
                               << "Holds the server awake while a session is open.";
    }
    void keepAwakeWords()
    {
        QFETCH(QString, platform);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        const std::optional<QString> p = platform.isEmpty() ? std::nullopt : std::optional<QString>(platform);
        QCOMPARE(ServerPageView::keepAwakeTitle(p), title);
        QCOMPARE(ServerPageView::keepAwakeCaption(false, p), caption);
    }

    void addServerProbes()
    {
        QFETCH(bool, answers);
        ShellFixture f;
        f.build();
        TestSessionServer server;
        QVERIFY(server.listen());
        server.setReply("GET", "/api/health", TestSessionServer::Reply::json(QJsonObject { { "ok", answers } }));
        // A port nothing listens on any more.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const int closedPort = silent.serverPort();
        silent.close();

        AddServerView view(f.controller->hub(), Clock::system(), std::nullopt);
        view.setProbePorts({ closedPort, server.port() });
        auto *name = view.findChild<QLineEdit *>(QStringLiteral("addServer.name"));
        auto *url = view.findChild<QLineEdit *>(QStringLiteral("addServer.url"));
        auto *add = view.findChild<QPushButton *>(QStringLiteral("addServer.add"));
        QVERIFY(!add->isEnabled());
        QTest::keyClicks(url, QStringLiteral("http://192.168.1.5:13220"));
        QVERIFY(view.statusText().startsWith(QStringLiteral("Enter a server address, for example")));
        QVERIFY(!add->isEnabled());
        url->clear();
        QTest::keyClicks(url, QStringLiteral("127.0.0.1"));
        QVERIFY(add->isEnabled());
        QTest::keyClicks(name, QStringLiteral("  Lab  "));

        QSignalSpy added(&view, &AddServerView::added);
        const qsizetype before = f.controller->hub().connections().size();
        QCoro::Task<void> adding = view.add();
        // While the ports are probed, a spinner leads the probing line.
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("addServer.probeSpinner"))->isHidden());
        QVERIFY(view.statusText().startsWith(QStringLiteral("Looking for the server on port")));
        await(std::move(adding));
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("addServer.probeSpinner"))->isHidden());
        if (answers) {
            QCOMPARE(added.size(), 1);
            ServerConnection *c = f.controller->hub().connections().last();
            QCOMPARE(f.controller->hub().connections().size(), before + 1);
            QCOMPARE(c->entry().name, QStringLiteral("Lab"));
            QCOMPARE(c->entry().url.port(), int(server.port()));
        } else {
            QCOMPARE(added.size(), 0);
            QCOMPARE(f.controller->hub().connections().size(), before);
            QCOMPARE(view.statusText(),
                QStringLiteral("Nothing answered at 127.0.0.1 on port %1 or %2.").arg(closedPort).arg(server.port()));
            // Editing the address drops the message.
            QTest::keyClick(url, Qt::Key_Backspace);
            QVERIFY(!view.statusText().startsWith(QStringLiteral("Nothing")));
        }
    }

    // A refused pairing link says why and keeps "Add" disabled.
    void addServerPairingLinks()
    {
        ShellFixture f;
        f.build();
        AddServerView view(f.controller->hub(), f.clock, std::nullopt);
        auto *url = view.findChild<QLineEdit *>(QStringLiteral("addServer.url"));
        url->setText(QStringLiteral("halvery://pair?v=1"));
        QVERIFY(!view.canAdd());
        QVERIFY(!view.statusText().isEmpty());
    }

    // The add-server field and the scanner sheet read a pasted link alike:
    // the same links pair, with the same offer.
    void pasteFieldAndScannerReadLinksAlike_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("pairs");
        QTest::newRow("relay link") << pairingLink() << true;
        QTest::newRow("relay link with url and code")
            << pairingLink({ { "url", "https%3A%2F%2Fmac.local%3A8443" }, { "code", "123456" } }) << true;
        QTest::newRow("code and url first") << pairingLink({ { "code", "1" }, { "url", "u" } }) << true;
        QTest::newRow("older direct link") << "halvery://pair?url=https%3A%2F%2Fmac.local%3A8443&code=123456" << false;
        QTest::newRow("expired") << pairingLink({ { "exp", "1600000000" }, { "url", "u" }, { "code", "1" } }) << false;
        QTest::newRow("newer version") << pairingLink({ { "v", "2" } }) << false;
        QTest::newRow("capital scheme") << pairingLink({}, "HALVERY://pair") << false;
    }
    void pasteFieldAndScannerReadLinksAlike()
    {
        QFETCH(QString, link);
        QFETCH(bool, pairs);
        ShellFixture f;
        f.build();

        std::optional<PairingOffer> fromField;
        AddServerView view(f.controller->hub(), f.clock, std::nullopt);
        view.setPairRelay([&](PairingOffer offer) -> QCoro::Task<ServerConnection *> {
            fromField = offer;
            co_return nullptr;
        });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *url = view.findChild<QLineEdit *>(QStringLiteral("addServer.url"));
        QTest::mouseClick(url, Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), link);
        auto *add = view.findChild<QPushButton *>(QStringLiteral("addServer.add"));
        QCOMPARE(add->isEnabled(), pairs);
        if (add->isEnabled())
            QTest::mouseClick(add, Qt::LeftButton);

        std::optional<PairingOffer> fromScanner;
        PairingScannerSheet sheet(f.clock, [&](const PairingOffer &offer) { fromScanner = offer; });
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::mouseClick(sheet.findChild<QLineEdit *>(QStringLiteral("pairingScanner.link")), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), link);
        QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("pairingScanner.pair")), Qt::LeftButton);
        QCOMPARE(sheet.findChild<QLabel *>(QStringLiteral("pairingScanner.error"))->isVisibleTo(&sheet), !pairs);

        QCOMPARE(fromField.has_value(), pairs);
        QCOMPARE(fromScanner, fromField);
    }

    void pairingCodeFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("complete");
        QTest::newRow("spaces and dash") << "12 34-56"
                                         << "123456" << true;
        QTest::newRow("too long") << "1234567"
                                  << "123456" << true;
        QTest::newRow("five") << "12345"
                              << "12345" << false;
        QTest::newRow("vulgar fraction") << QString::fromUtf8("½12345") << "12345" << false;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣٤٥٦") << "" << false;
        QTest::newRow("fullwidth digits") << QString::fromUtf8("１２３456") << "456" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }
    void pairingCodeFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, complete);
        QCOMPARE(PairingCodeInput::digits(typed), kept);
        QCOMPARE(PairingCodeInput::isComplete(PairingCodeInput::digits(typed)), complete);

        ShellFixture f;
        f.build();
        PairingSettingsView view(f.store(), nullptr, std::nullopt, f.clock);
        auto *code = view.findChild<QLineEdit *>(QStringLiteral("pairing.code"));
        auto *pair = view.findChild<QPushButton *>(QStringLiteral("pairing.pair"));
        // Typed through the input method, as a paste or an on-screen keyboard would.
        code->setFocus();
        QInputMethodEvent input;
        input.setCommitString(typed);
        QCoreApplication::sendEvent(code, &input);
        QCOMPARE(code->text(), kept);
        QVERIFY(!pair->isEnabled()); // no pairing model here
    }

    // Pairing by code with six digits; the paired device list then loads and
    // renders, the current device without "Remove".
    void pairAndListDevices()
    {
        ShellFixture f;
        f.build();
        auto api = std::make_shared<FakePairingAPI>();
        PairedDevice me { QStringLiteral("d1"), QStringLiteral("This laptop"), QStringLiteral("linux") };
        me.isCurrent = true;
        me.lastSeenAt = f.clock.nowMs() - 86'400'000.0 - 5000;
        PairedDevice phone { QStringLiteral("d2"), QStringLiteral("Phone"), QStringLiteral("ios") };
        api->list = { me, phone };
        const QUrl serverURL(QStringLiteral("http://127.0.0.1:13220"));
        PairingModel model([serverURL] { return serverURL; }, KeychainTokenStore(f.secrets),
            [api](QUrl, std::optional<QString>) { return std::static_pointer_cast<PairingAPI>(api); });
        api->refusesUnpaired = true;
        PairingSettingsView view(f.store(), &model, std::nullopt, f.clock);
        render(&view, QStringLiteral("pairing-code"), false);
        auto *relayQR = view.findChild<QWidget *>(QStringLiteral("relayQR"));
        QVERIFY(relayQR && !relayQR->isVisibleTo(&view));
        auto *code = view.findChild<QLineEdit *>(QStringLiteral("pairing.code"));
        auto *pair = view.findChild<QPushButton *>(QStringLiteral("pairing.pair"));
        QTest::keyClicks(code, QStringLiteral("12345"));
        QVERIFY(!pair->isEnabled());
        QTest::keyClicks(code, QStringLiteral("6"));
        QVERIFY(pair->isEnabled());
        QTest::mouseClick(pair, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return model.isPaired(); }, halvery::test::kEventuallyMs));
        QCOMPARE(api->codes, QStringList { "123456" });
        QVERIFY(QTest::qWaitFor([&] { return view.findChild<QWidget *>(QStringLiteral("pairing.device.d1")); },
            halvery::test::kEventuallyMs));
        QVERIFY(!view.findChild<QPushButton *>(QStringLiteral("pairing.remove.d1")));
        QVERIFY(view.findChild<QPushButton *>(QStringLiteral("pairing.remove.d2")));
        // The relay's QR block shows at once, without opening the page again.
        QVERIFY(QTest::qWaitFor([&] { return relayQR->isVisibleTo(&view); }, halvery::test::kEventuallyMs));
        render(&view, QStringLiteral("pairing-devices"), false);
        f.scheme.setPrefersDark(true);
        QCoreApplication::processEvents();
        render(&view, QStringLiteral("pairing-devices"), true);
        // Relative dates follow the user's language: read them in English here.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(
            PairingTexts::deviceDetail(PairedDeviceRow::of(me), f.clock.nowMs()).shown().section(u',', 1).trimmed(),
            QStringLiteral("last seen yesterday"));
    }

    // The confirmation names the relay host and the key's fingerprint, and
    // Return does not pair: "Cancel" is the default button.
    void confirmSheet()
    {
        ShellFixture f;
        int attempts = 0;
        for (const bool dark : { false, true }) {
            f.scheme.setPrefersDark(dark);
            PairingConfirmSheet sheet(
                sampleOffer(f.clock.nowMs()), [&](PairingOffer) -> QCoro::Task<ServerConnection *> {
                    ++attempts;
                    co_return nullptr;
                });
            auto text = [&](const char *name) { return sheet.findChild<QLabel *>(QLatin1String(name))->text(); };
            QCOMPARE(text("pairingConfirm.relay"), QStringLiteral("Relay: relay.example.net"));
            QCOMPARE(text("pairingConfirm.name"), QStringLiteral("Studio Mac"));
            const QString fingerprint = text("pairingConfirm.fingerprint");
            QVERIFY(QRegularExpression(QStringLiteral("^Server key: [0-9a-f]{4}( [0-9a-f]{4}){3}$"))
                        .match(fingerprint)
                        .hasMatch());
            auto *pair = sheet.findChild<QPushButton *>(QStringLiteral("pairingConfirm.pair"));
            QVERIFY(!pair->isDefault() && !pair->autoDefault());
            QVERIFY(sheet.findChild<QPushButton *>(QStringLiteral("pairingConfirm.cancel"))->isDefault());
            // At its own size the title bar has room for the whole window
            // title (as the desktop shows it, with the app's name) and its buttons.
            const QFontMetrics titleFont(appFont(TextStyle::headline));
            const QString shownTitle = sheet.windowTitle() + QStringLiteral(" \u2014 Halvery");
            sheet.adjustSize();
            QVERIFY2(sheet.width() >= titleFont.horizontalAdvance(shownTitle) + 120,
                qPrintable(QString::number(sheet.width())));
            render(&sheet, QStringLiteral("pairing-confirm"), dark);
            QTest::keyClick(&sheet, Qt::Key_Return);
            QCOMPARE(attempts, 0);
        }
        QCOMPARE(PairingTexts::keyFingerprint(QStringLiteral("not base64 !")), QString());
    }

    void scannerSheet()
    {
        ShellFixture f;
        std::optional<PairingOffer> handed;
        for (const bool dark : { false, true }) {
            f.scheme.setPrefersDark(dark);
            PairingScannerSheet sheet(f.clock, [&](const PairingOffer &offer) { handed = offer; });
            auto *link = sheet.findChild<QLineEdit *>(QStringLiteral("pairingScanner.link"));
            auto *pair = sheet.findChild<QPushButton *>(QStringLiteral("pairingScanner.pair"));
            QTest::keyClicks(link, QStringLiteral("   "));
            QVERIFY(!pair->isEnabled());
            QVERIFY(!sheet.accept(QStringLiteral("https://example.com")));
            QVERIFY(sheet.findChild<QLabel *>(QStringLiteral("pairingScanner.error"))->isVisibleTo(&sheet));
            render(&sheet, QStringLiteral("pairing-scanner"), dark);
            QVERIFY(!handed);
            QVERIFY(sheet.minimumWidth() >= 460 && sheet.minimumHeight() >= 560);
            // Coming on screen and leaving it are logged.
            QLoggingCategory::setFilterRules(QStringLiteral("io.corbelt.quorvane.pairing-scanner.info=true"));
            sheet.hide();
            QTest::ignoreMessage(QtInfoMsg, "Add Server scanner sheet appeared");
            sheet.show();
            QTest::ignoreMessage(QtInfoMsg, "Add Server scanner sheet disappeared");
            sheet.hide();
        }
    }

    // Each switch of the page answers a click, Space and a screen reader's
    // toggle alike: keep awake and tool-run summaries send their message, a
    // session caller's switch asks the hub. The switch then shows what the
    // server holds and moves when the server reports the change; the page
    // showing that sends nothing more.
    void pageSwitchesAnswerEveryWayOfChanging_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("way");
        for (const char *control : { "serverPage.keepAwake", "serverPage.summaries", "sessions-from-other-servers" }) {
            for (const char *way : { "click", "space", "accessible toggle" })
                QTest::addRow("%s, %s", control, way) << control << way;
        }
    }
    void pageSwitchesAnswerEveryWayOfChanging()
    {
        QFETCH(QString, control);
        QFETCH(QString, way);
        PageServers s;
        QVERIFY(QTest::qWaitFor([&] { return s.page()->pairing()->isPaired(); }, kEventuallyMs));
        ServerPageView page(*s.hub, s.f.clock, QStringLiteral("b"));
        page.resize(520, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto box = [&] { return page.findChild<QCheckBox *>(control); };
        QVERIFY(box() && box()->isVisible() && box()->isEnabled());
        const bool before = box()->isChecked();
        const qsizetype sentBefore = s.sent().sent.size();
        changeSwitch(box(), way);
        QCOMPARE(box()->isChecked(), before); // what the server holds, until it reports

        if (control == u"serverPage.keepAwake") {
            QVERIFY(before);
            QCOMPARE(s.sent().sentOf<AppToServer::AwakeSet>().size(), 1);
            QCOMPARE(s.sent().sentOf<AppToServer::AwakeSet>().first().enabled, false);
            s.f.feed(s.page(), R"({"type": "awake", "awake": {"isEnabled": false, "isHeld": false}})");
            QVERIFY(!box()->isChecked());
            QCOMPARE(s.sent().sentOf<AppToServer::AwakeSet>().size(), 1);
        } else if (control == u"serverPage.summaries") {
            QVERIFY(!before);
            QCOMPARE(s.sent().sentOf<AppToServer::ToolSummariesSet>().size(), 1);
            QCOMPARE(s.sent().sentOf<AppToServer::ToolSummariesSet>().first().enabled, true);
            s.f.feed(s.page(), R"({"type": "tool.summaries", "enabled": true})");
            QVERIFY(box()->isChecked());
            QCOMPARE(s.sent().sentOf<AppToServer::ToolSummariesSet>().size(), 1);
        } else {
            // The peer sync let Alpha start sessions on Beta; the hub now
            // refuses it there and syncs, and the switch follows.
            QVERIFY(before);
            QVERIFY(QTest::qWaitFor([&] { return !s.alphaAllowed(); }, kEventuallyMs));
            s.sync();
            QTRY_VERIFY(!box()->isChecked());
        }
        // The message of the one change, no more.
        QCOMPARE(s.sent().sent.size(), sentBefore + (control == u"sessions-from-other-servers" ? 0 : 1));
    }

    // "Sessions from other servers": one switch per other server that has an
    // id (not the demo), named for it, keyed for the settings search (the
    // first by the section's key, each further one by its server's entry
    // id), disabled with a caption while the pair cannot be changed. The rows
    // stay the same widgets while the page updates, so the keyboard stays
    // where it is; without another server there is no section.
    void sessionCallersSection()
    {
        ShellFixture look;
        PageServers s(true);
        QVERIFY(QTest::qWaitFor([&] { return s.page()->pairing()->isPaired(); }, kEventuallyMs));
        ServerPageView page(*s.hub, s.f.clock, QStringLiteral("b"));
        page.resize(520, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QList<QCheckBox *> switches;
        for (QCheckBox *box : page.findChildren<QCheckBox *>()) {
            if (box->isVisibleTo(&page) && box->text().endsWith(QLatin1String(" can start sessions here")))
                switches.append(box);
        }
        QCOMPARE(switches.size(), 2);
        std::sort(switches.begin(), switches.end(), [](QWidget *l, QWidget *r) { return l->y() < r->y(); });
        QCOMPARE(switches.at(0)->text(), QStringLiteral("Alpha can start sessions here"));
        QCOMPARE(switches.at(1)->text(), QStringLiteral("Gamma can start sessions here"));
        QCOMPARE(SettingsRowTag::find(&page, QStringLiteral("sessions-from-other-servers")), switches.at(0));
        QCOMPARE(SettingsRowTag::find(&page, QStringLiteral("session-caller-c")), switches.at(1));
        QCOMPARE(switches.at(0)->objectName(), QStringLiteral("sessions-from-other-servers"));
        QCOMPARE(switches.at(1)->objectName(), QStringLiteral("session-caller-c"));
        QVERIFY(switches.at(0)->isEnabled());
        QVERIFY(!switches.at(1)->isEnabled());
        bool headed = false;
        bool captioned = false;
        for (QLabel *label : page.findChildren<QLabel *>()) {
            if (!label->isVisibleTo(&page))
                continue;
            headed = headed || label->text() == QStringLiteral("Sessions from other servers");
            captioned = captioned
                || (label->text() == QStringLiteral("Connect both servers to change this.")
                    && label->y() > switches.at(1)->y());
        }
        QVERIFY(headed);
        QVERIFY(captioned);
        for (const bool dark : { false, true }) {
            look.scheme.setPrefersDark(dark);
            QCoreApplication::processEvents();
            render(&page, QStringLiteral("server-page-callers"), dark);
        }

        // The page updates with the store and the peer lists; the keyboard
        // stays on the switch it was on.
        const QPointer<QCheckBox> alpha = switches.at(0);
        alpha->setFocus();
        QVERIFY(alpha->hasFocus());
        s.f.feed(s.page(), R"({"type": "tool.summaries", "enabled": true})");
        s.sync();
        QVERIFY(alpha);
        QVERIFY(alpha->hasFocus());

        // The switch's change asks the hub to refuse Alpha on Beta.
        QVERIFY(switches.at(0)->isChecked());
        changeSwitch(switches.at(0), QStringLiteral("accessible toggle"));
        QVERIFY(QTest::qWaitFor([&] { return !s.alphaAllowed(); }, kEventuallyMs));
        s.sync();
        QTRY_VERIFY(!switches.at(0)->isChecked());

        // Alone with the demo and a server without an id: no section.
        s.hub->remove(QStringLiteral("a"));
        s.hub->remove(QStringLiteral("c"));
        QCoreApplication::processEvents();
        for (QLabel *label : page.findChildren<QLabel *>())
            QVERIFY(!label->isVisibleTo(&page) || label->text() != QStringLiteral("Sessions from other servers"));
        QVERIFY(!SettingsRowTag::find(&page, QStringLiteral("sessions-from-other-servers"))
            || !SettingsRowTag::find(&page, QStringLiteral("sessions-from-other-servers"))->isVisibleTo(&page));
    }

    // The page of the demo server, and the add form, light and dark; a
    // loopback server has no remove section.
    void renderPages()
    {
        for (const bool dark : { false, true }) {
            ShellFixture f(dark);
            f.build();
            ServerConnection *c = f.controller->hub().connections().first();
            ServerPageView page(f.controller->hub(), f.clock, c->entry().id);
            QCOMPARE(page.windowTitle(), c->displayName());
            // The demo's page agrees with the demo banner: no computer is connected.
            QVERIFY(c->isDemo());
            const auto *connection = page.findChild<QLabel *>(QStringLiteral("serverPage.connection"));
            const auto *light = page.findChild<QLabel *>(QStringLiteral("serverPage.light"));
            QVERIFY(connection && light);
            QCOMPARE(connection->text(), QStringLiteral("No computer connected"));
            QCOMPARE(light->text(), QStringLiteral("● Demo"));
            render(&page, QStringLiteral("server-page"), dark);
            AddServerView form(
                f.controller->hub(), f.clock, QStringLiteral("Add a server to start. Enter its address."));
            render(&form, QStringLiteral("add-server"), dark);
            ServerPageView gone(f.controller->hub(), f.clock, QStringLiteral("no-such-entry"));
            QVERIFY(gone.findChild<QLabel *>(QStringLiteral("serverPage.removed"))->isVisibleTo(&gone));
        }
    }

    // Renaming and removing through the page; the last server gets the
    // longer message.
    void renameAndRemove()
    {
        ShellFixture f;
        f.build();
        ServerHub &hub = f.controller->hub();
        ServerConnection *added = hub.add(QStringLiteral("Other"), QUrl(QStringLiteral("https://build.example:13220")));
        const QString id = added->entry().id;
        ServerPageView page(hub, f.clock, id);
        auto *name = page.findChild<QLineEdit *>(QStringLiteral("serverPage.name"));
        QCOMPARE(name->text(), QStringLiteral("Other"));
        name->setText(QStringLiteral("  Build box "));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(f.controller->connection(id)->entry().name, QStringLiteral("Build box"));
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("serverPage.remove"))->isVisibleTo(&page));
        QVERIFY(page.removeMessage().contains(QStringLiteral("pair again from Add Server")));
        QSignalSpy removed(&page, &ServerPageView::removed);
        page.remove(true);
        QCOMPARE(removed.size(), 1);
        QVERIFY(!f.controller->connection(id));
    }

    // Removing a server or a paired device asks first, in a sheet over the
    // view's window (one question at a time): a click on the window and
    // "Cancel" keep it, "Remove" removes it.
    void removeQuestions_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("answer"); // a button of the question; empty: a click on the window
        QTest::addColumn<bool>("removes");
        for (const char *view : { "serverPage", "pairing" }) {
            QTest::addRow("%s, click on the window", view) << view << QString() << false;
            QTest::addRow("%s, Cancel", view) << view << "cancel" << false;
            QTest::addRow("%s, Remove", view) << view << "remove" << true;
        }
    }
    void removeQuestions()
    {
        QFETCH(QString, view);
        QFETCH(QString, answer);
        QFETCH(bool, removes);
        ShellFixture f;
        f.build();
        auto api = std::make_shared<FakePairingAPI>();
        const QUrl serverURL(QStringLiteral("http://127.0.0.1:13220"));
        PairingModel model([serverURL] { return serverURL; }, KeychainTokenStore(f.secrets),
            [api](QUrl, std::optional<QString>) { return std::static_pointer_cast<PairingAPI>(api); });
        std::unique_ptr<QWidget> window;
        std::function<void()> ask;
        std::function<bool()> removed;
        if (view == QLatin1String("serverPage")) {
            ServerHub &hub = f.controller->hub();
            const QString id
                = hub.add(QStringLiteral("Other"), QUrl(QStringLiteral("https://build.example:13220")))->entry().id;
            auto *page = new ServerPageView(hub, f.clock, id);
            window.reset(page);
            ask = [page] { page->remove(); };
            removed = [&f, id] { return !f.controller->connection(id); };
        } else {
            auto *pairing = new PairingSettingsView(f.store(), &model, std::nullopt, f.clock);
            window.reset(pairing);
            PairedDeviceRow phone;
            phone.id = QStringLiteral("d2");
            phone.name = u"Phone";
            ask = [pairing, phone] { pairing->remove(phone); };
            removed = [api] { return api->removed == QStringList { QStringLiteral("d2") }; };
        }
        window->resize(520, 420);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ask();
        ask();
        const QList<QMessageBox *> boxes = window->findChildren<QMessageBox *>();
        QCOMPARE(boxes.size(), 1);
        QPointer<QMessageBox> box = boxes.first();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QVERIFY(SheetPresentation::isSheet(box));
        QVERIFY(SheetPresentation::hasSheet(window.get()));
        QVERIFY(!removed());
        if (answer.isEmpty())
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        else
            box->findChild<QPushButton *>(box->objectName() + u'.' + answer)->click();
        QTRY_VERIFY(!box);
        QVERIFY(!SheetPresentation::hasSheet(window.get()));
        QTRY_COMPARE(removed(), removes);
    }
};

HALVERY_TEST(ServerViewsTest);
#include "tst_serverviews.moc"
