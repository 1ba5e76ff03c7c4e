// The two server-wide settings sections of a server's page, against a test
// session server on loopback: "New sessions" (the default permission mode)
// and "Anthropic API proxy"; their loads, saves, reverts and refusals, the
// demo stack's answers, and their renders (light and dark) under
// $HALVERY_TEST_OUTPUT/servers.

#include "net/Clock.h"
#include "net/api/ServerClient.h"
#include "store/ScriptedSource.h"
#include "store/composer/CompactRuns.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/RetryErrorRow.h"
#include "ui/kit/SettingsSaveStatusLine.h"
#include "ui/servers/CompactModelSettings.h"
#include "ui/servers/LaunchDefaultsForm.h"
#include "ui/servers/ModelProxyForm.h"
#include "ui/servers/ServerPageView.h"
#include "ui/shell/ShellFixture.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

namespace {

using Reply = TestSessionServer::Reply;

// A server that keeps both settings and can be told to fail.
struct SettingsServer
{
    // The address given to the store is only the one it is configured with. Requests go through
    // the client, which is created with the test server's real address, so tests can give two
    // stores different addresses without anything listening there.
    explicit SettingsServer(const QString &baseURL = QStringLiteral("http://127.0.0.1:1"))
    {
        // The result is kept in a field for the tests to check with QVERIFY(s.listening), which
        // ends a test early instead of letting its waits run against no server.
        listening = server.listen();
        client = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, httpClock);
        AppStore::Config config;
        config.api = client;
        config.baseURL = QUrl(baseURL);
        f = std::make_unique<StoreFixture>(config);
        f->store->setWorkspaceAPI(client);
        f->store->start();
        f->goOnline();
        // The handler captures this and reads the fields on each request, so a test can change a
        // value or a failure between two requests. The object must stay where it was built: a
        // copied or moved one would leave the handler pointing at the old fields.
        server.setHandler([this](const TestSessionServer::Request &r) -> std::optional<Reply> {
            const QByteArray key = r.method + ' ' + r.path;
            // Checked before any route, so a failing PUT stores nothing and the last accepted
            // value stays. A key is the method, one space and the path, for example "PUT
            // /api/model-proxy".
            if (failing.contains(key))
                return Reply::error(500, QStringLiteral("broken"));
            if (key == "GET /api/launch-defaults")
                return Reply::json(defaults);
            if (key == "GET /api/model-proxy")
                return Reply::json(proxy);
            if (key == "GET /api/compact-model")
                return Reply::json(QJsonObject { { "model", compactModel } });
            if (key == "PUT /api/compact-model") {
                // Held before the value is stored: the request is recorded but gets no reply, so
                // the write stays in flight and compactModel keeps its old value.
                if (holdCompactWrite)
                    return Reply::hold();
                compactModel = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("model")).toString();
                return Reply::json(QJsonObject { { "model", compactModel } });
            }
            if (key == "PUT /api/launch-defaults") {
                // The body replaces the whole object instead of being merged into it, so a PUT of
                // {} removes a stored permissionMode.
                defaults = QJsonDocument::fromJson(r.body).object();
                return Reply::json(defaults);
            }
            if (key == "PUT /api/model-proxy") {
                proxy = QJsonDocument::fromJson(r.body).object();
                return Reply::json(proxy);
            }
            // Any other request, such as one the store makes for itself, gets no answer from this
            // handler.
            return std::nullopt;
        });
    }

    // Returns the bodies of the PUTs to this path in the order they were recorded. Failed and held
    // writes count too, since the list comes from the request log and not from what was stored.
    QList<QJsonObject> puts(const QByteArray &path) const
    {
        QList<QJsonObject> out;
        for (const auto &r : server.requests()) {
            if (r.method == "PUT" && r.path == path)
                out.append(QJsonDocument::fromJson(r.body).object());
        }
        return out;
    }
    // Counts the GETs for this path, failed ones included, so a failed load and its retry make 2.
    int gets(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : server.requests())
            n += r.method == "GET" && r.path == path;
        return n;
    }

    // Members are destroyed in reverse order: the store fixture goes before this reference to the
    // client, and both go before the clock and the server that the client was created with.
    TestSessionServer server;
    VirtualClock httpClock;
    std::shared_ptr<ServerClient> client;
    std::unique_ptr<StoreFixture> f;
    QJsonObject defaults;
    // There is no agentsFile key here, so a form loaded from this value must cope with its
    // absence; modelProxySaves expects an empty field and an empty string in the save.
    QJsonObject proxy { { "enabled", false }, { "baseUrl", "" }, { "startCommand", "" } };
    QSet<QByteArray> failing;
    QString compactModel = QStringLiteral("haiku");
    bool holdCompactWrite = false;
    bool listening = false;
};

// Tells a drawn form from a blank one. The top left pixel stands for the background, and every
// second pixel of every second row is compared with it. The image must not be empty, which
// renderForm checks first.
bool formsHaveContent(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up, and the sum must exceed 60. Against a
            // background of (30, 30, 30), a pixel of (50, 50, 50) gives exactly 60 and does not
            // count, while (51, 50, 50) gives 61 and does.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ++differing;
        }
    }
    return differing > 20;
}

// Shows the widget, saves its picture as name-light.png or name-dark.png and checks that something
// was drawn. A failing QVERIFY in here returns from this helper only: the test is marked as
// failed, but its caller carries on with the next picture.
void renderForm(QWidget *widget, const QString &name, bool dark)
{
    AppLook::current().applyToApplication();
    widget->setAutoFillBackground(true);
    // At least 520 wide and otherwise as large as the size hint: a hint of 400 by 120 gives 520 by
    // 120, and one of 600 by 120 stays as it is.
    widget->resize(QSize(520, 0).expandedTo(widget->sizeHint()));
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    // Handles the events still queued after the window was exposed, so that pending layout and
    // paint work is done before the grab.
    QCoreApplication::processEvents();
    const QString dir
        = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
        + QStringLiteral("/servers");
    QVERIFY(QDir().mkpath(dir));
    const QPixmap pixmap = widget->grab();
    QVERIFY(pixmap.save(dir + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    // These checks come after the save, so a picture that fails them is still on disk to look at.
    QVERIFY2(pixmap.width() >= 300 && pixmap.height() >= 40, qPrintable(name));
    QVERIFY2(formsHaveContent(pixmap.toImage()), qPrintable(name + QStringLiteral(" renders empty")));
}

// Gives the form its store, makes it active and waits for a setting or an error. For a form that
// already holds a setting, as in launchDefaultsReloads, the wait is only useful if the form drops
// the old one within these two calls; otherwise it would end at once on the old value.
template <class Form> void loadInto(Form &form, AppStore &store)
{
    form.setStore(&store);
    form.setActive(true);
    spinUntil([&] { return form.edit().setting || form.edit().errorMessage; });
}

// Waits for a running save to end, whether it succeeded or failed. It returns at once when none is
// running, so it relies on isSaving being set before the call or event that starts the save
// returns.
template <class Form> void settle(Form &form)
{
    spinUntil([&] { return !form.edit().isSaving; });
}

} // namespace

class ServerFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The compact model: shown from the server, written at once, one write at a time.
    void compactModelReadsAndWrites()
    {
        // As in the other tests, the ShellFixture comes first and the servers and stores are built
        // afresh, so no setting or request count carries over from one test to the next.
        ShellFixture look;
        SettingsServer s;
        QVERIFY(s.listening);
        CompactModelSettings block;
        block.setStore(s.f->store.get());
        block.setActive(true);
        // Waiting for the error as well lets a failed load end the wait, so that the comparison
        // below reports it.
        spinUntil([&] { return block.model() || block.loadError(); });
        QCOMPARE(block.model(), std::optional(QStringLiteral("haiku")));
        QCOMPARE(block.picker()->currentText(), QStringLiteral("Haiku"));

        // The same choice sends nothing; Sonnet sends {"model":"sonnet"} and shows the reply.
        block.choose(QStringLiteral("haiku"));
        QCOMPARE(s.puts("/api/compact-model").size(), 0);
        s.compactModel = QStringLiteral("sonnet");
        // The signal is emitted by hand because a QComboBox sends activated only for a user's
        // choice, not when code sets the index. Entry 1 is Sonnet.
        Q_EMIT block.picker()->activated(1);
        QVERIFY(block.isSaving());
        // Another choice while it saves is refused: the picker shows Sonnet.
        block.choose(QStringLiteral("haiku"));
        QCOMPARE(block.picker()->currentText(), QStringLiteral("Sonnet"));
        spinUntil([&] { return !block.isSaving(); });
        // The whole list is compared, so it also shows that neither the repeated Haiku choice nor
        // the one made during the save was sent later.
        QCOMPARE(s.puts("/api/compact-model"), (QList<QJsonObject> { QJsonObject { { "model", "sonnet" } } }));
        QCOMPARE(block.model(), std::optional(QStringLiteral("sonnet")));

        // A write while one is in flight sends nothing; the reply in flight sets the picker.
        s.holdCompactWrite = true;
        block.choose(QStringLiteral("haiku"));
        // The count reaches 2 once the server has recorded the held write; the first PUT was the
        // Sonnet write above. No reply follows, so the block is still saving when the next two
        // choices arrive.
        spinUntil([&] { return s.puts("/api/compact-model").size() == 2; });
        block.choose(QStringLiteral("sonnet"));
        block.choose(QStringLiteral("haiku"));
        QCoreApplication::processEvents();
        QCOMPARE(s.puts("/api/compact-model").size(), 2);

        // An unknown value selects no entry.
        CompactModelSettings other;
        s.compactModel = QStringLiteral("opus");
        other.setStore(s.f->store.get());
        other.setActive(true);
        spinUntil([&] { return other.model().has_value(); });
        // The model is known here, so -1 means that no entry matches "opus" and not that nothing
        // was loaded.
        QCOMPARE(other.picker()->currentIndex(), -1);
    }

    void compactModelFailures()
    {
        ShellFixture look;
        SettingsServer s;
        QVERIFY(s.listening);
        CompactModelSettings block;
        block.setStore(s.f->store.get());
        block.setActive(true);
        spinUntil([&] { return block.model().has_value(); });

        // A failed write with a good read: the server's value and the red line.
        s.failing.insert("PUT /api/compact-model");
        block.choose(QStringLiteral("sonnet"));
        // The model is checked right after this wait, so isSaving has to stay set through the read
        // that follows a failed write, not just through the write. Otherwise the checks could run
        // before the server's value is back.
        spinUntil([&] { return !block.isSaving(); });
        QCOMPARE(block.model(), std::optional(QStringLiteral("haiku")));
        QVERIFY(block.saveError());
        // The block is never shown in this test, so isVisible would be false whatever its state.
        // isVisibleTo asks whether the label would be visible if the block were.
        QVERIFY(block.saveErrorLabel()->isVisibleTo(&block));

        // Both fail: the retry row; its retry clears both errors and reads again.
        s.failing.insert("GET /api/compact-model");
        block.choose(QStringLiteral("sonnet"));
        spinUntil([&] { return !block.isSaving(); });
        QVERIFY(!block.model());
        QVERIFY(block.loadError());
        QVERIFY(block.retryRow()->isVisibleTo(&block));
        // The failures are cleared before the retry is emitted, since the handler looks at them
        // when the new read arrives.
        s.failing.clear();
        Q_EMIT block.retryRow()->retry();
        spinUntil([&] { return block.model().has_value(); });
        QVERIFY(!block.saveError() && !block.loadError());

        // Read-only: the picker is disabled and nothing is written.
        const qsizetype sent = s.puts("/api/compact-model").size();
        s.f->goOffline();
        QVERIFY(!block.picker()->isEnabled());
        // Calling choose directly goes past the disabled picker, so this tests the refusal in the
        // block itself.
        block.choose(QStringLiteral("sonnet"));
        QCoreApplication::processEvents();
        QCOMPARE(s.puts("/api/compact-model").size(), sent);
    }

    void compactModelFollowsTheStoreAndItsAddress()
    {
        ShellFixture look;
        SettingsServer s;
        // Both servers use the same default address for their stores, so only the change of store
        // can make the block read again.
        SettingsServer t;
        QVERIFY(s.listening && t.listening);
        t.compactModel = QStringLiteral("sonnet");
        CompactModelSettings block;
        block.setStore(s.f->store.get());
        block.setActive(true);
        spinUntil([&] { return block.model().has_value(); });
        // Another store (the page's new connection after a URL change) reads again.
        block.setStore(t.f->store.get());
        spinUntil([&] { return block.model() == std::optional(QStringLiteral("sonnet")); });
        // Giving an active block a new store starts exactly one read, with no further call to
        // setActive.
        QCOMPARE(t.gets("/api/compact-model"), 1);

        // Without any workspace API the retry row names what is missing.
        StoreFixture bare;
        CompactModelSettings missing;
        missing.setStore(bare.store.get());
        missing.setActive(true);
        spinUntil([&] { return missing.loadError().has_value(); });
        QCOMPARE(*missing.loadError(), QStringLiteral("Compact model settings are not available"));
    }

    void compactModelRenders()
    {
        for (bool dark : { false, true }) {
            ShellFixture look(dark);
            SettingsServer s;
            CompactModelSettings block;
            block.setStore(s.f->store.get());
            block.setActive(true);
            spinUntil([&] { return block.model().has_value(); });
            // The name is the same in both rounds; the suffix added by renderForm keeps the light
            // and dark pictures apart.
            renderForm(&block, QStringLiteral("compact-model"), dark);
        }
    }

    // A picker chosen with the arrow keys keeps the keyboard through the
    // save (a picker disabled under it sent the focus on).
    void pickersKeepTheKeyboardWhileSaving_data()
    {
        // True tests the compact model's picker and false the permission mode's. Both are built
        // and loaded in either row, so the window is the same.
        QTest::addColumn<bool>("compact");
        QTest::newRow("compact model") << true;
        QTest::newRow("default permission mode") << false;
    }
    void pickersKeepTheKeyboardWhileSaving()
    {
        QFETCH(bool, compact);
        ShellFixture look;
        SettingsServer s;
        QVERIFY(s.listening);
        QWidget window;
        // The layout hands the three widgets to the window, which deletes them. The window is
        // declared after the server, so they go before the store they use.
        auto *column = new QVBoxLayout(&window);
        auto *block = new CompactModelSettings;
        auto *form = new LaunchDefaultsForm;
        // A place for the focus to go: if a picker were disabled while it saves, the keyboard
        // could move on to another widget such as this one, and the focus checks would notice.
        auto *after = new QLineEdit;
        column->addWidget(block);
        column->addWidget(form);
        column->addWidget(after);
        block->setStore(s.f->store.get());
        block->setActive(true);
        loadInto(*form, *s.f->store);
        spinUntil([&] { return block->model().has_value(); });
        window.show();
        window.activateWindow();
        // A widget gets the keyboard focus only in the active window, so the steps below depend on
        // this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QComboBox *picker
            = compact ? block->picker() : form->findChild<QComboBox *>(QStringLiteral("default-permission-mode"));
        picker->setFocus();
        QTRY_VERIFY(picker->hasFocus());
        const int before = picker->currentIndex();
        QTest::keyClick(picker, Qt::Key_Down);
        // Down moves from entry 0 to entry 1 in both rows: from Haiku to Sonnet, or from the
        // no-default entry to "Default". It needs a following entry, so the loaded value must not
        // be the last one.
        QCOMPARE(picker->currentIndex(), before + 1);
        QVERIFY(compact ? block->isSaving() : form->edit().isSaving);
        // Checked while the save runs and again after it, as the focus could be lost either when
        // saving starts or when the reply is shown.
        QCOMPARE(QApplication::focusWidget(), picker);
        spinUntil([&] { return !(compact ? block->isSaving() : form->edit().isSaving); });
        QCOMPARE(compact ? s.puts("/api/compact-model").size() : s.puts("/api/launch-defaults").size(), 1);
        QCOMPARE(QApplication::focusWidget(), picker);
    }

    // The no-default entry clears the default ({}); "Default" sends the mode.
    void launchDefaultsSaves()
    {
        ShellFixture look;
        SettingsServer s;
        QVERIFY(s.listening);
        // Starting from a stored mode makes the clearing visible: the server goes from "plan" to
        // an empty object.
        s.defaults = QJsonObject { { "permissionMode", "plan" } };
        LaunchDefaultsForm form;
        loadInto(form, *s.f->store);
        auto *picker = form.findChild<QComboBox *>(QStringLiteral("default-permission-mode"));
        QCOMPARE(picker->itemText(0), QStringLiteral("Default (Ask before edits)"));
        QCOMPARE(picker->currentText(), QStringLiteral("Plan"));

        picker->setFocus();
        Q_EMIT picker->activated(0);
        settle(form);
        QCOMPARE(s.puts("/api/launch-defaults").last(), QJsonObject());
        QCOMPARE(form.edit().statusMessage, std::optional<QString>(QStringLiteral("Saved")));
        QCOMPARE(picker->currentIndex(), 0);
        // Entry 1 is a stored choice of its own. Entry 0 sends {} and entry 1 sends
        // {"permissionMode":"default"}, although both labels begin with "Default".
        Q_EMIT picker->activated(1);
        settle(form);
        QCOMPARE(s.puts("/api/launch-defaults").last(), (QJsonObject { { "permissionMode", "default" } }));

        // Bypass shows its note at once; a failed save puts the picker back.
        auto *note = form.findChild<QLabel *>(QStringLiteral("launchDefaults.bypassNote"));
        s.failing.insert("PUT /api/launch-defaults");
        form.pick(PermissionMode::bypassPermissions);
        QVERIFY(note->isVisibleTo(&form));
        // Another choice while it saves is refused.
        form.pick(PermissionMode::plan);
        // Had the second choice been accepted, the picker would have moved to Plan and the note
        // would be gone.
        QVERIFY(note->isVisibleTo(&form));
        settle(form);
        QVERIFY(!note->isVisibleTo(&form));
        // The last value the server accepted was "default", so the picker goes back to entry 1,
        // not to the "plan" it was loaded with.
        QCOMPARE(picker->currentText(), QStringLiteral("Default"));
        auto *status = form.findChild<SettingsSaveStatusLine *>();
        QVERIFY(status->showsError());
        // The line gives the status code in the app's own words; the server's message "broken"
        // does not appear.
        QCOMPARE(status->text(), QStringLiteral("The server had a problem (500). Try again."));

        // Read-only: disabled, nothing sent.
        const qsizetype sent = s.puts("/api/launch-defaults").size();
        s.f->goOffline();
        QVERIFY(!picker->isEnabled());
        form.pick(PermissionMode::plan);
        QCoreApplication::processEvents();
        QCOMPARE(s.puts("/api/launch-defaults").size(), sent);
    }

    // An unknown mode matches no entry; a new address loads again and
    // clears "Saved"; a failed load shows the retry row, which loads again.
    void launchDefaultsReloads()
    {
        ShellFixture look;
        SettingsServer s;
        QVERIFY(s.listening);
        s.defaults = QJsonObject { { "permissionMode", "someday" } };
        LaunchDefaultsForm form;
        loadInto(form, *s.f->store);
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("default-permission-mode"))->currentIndex(), -1);
        // Saves {} so that the form shows "Saved", which the change of store below has to clear.
        form.pick(std::nullopt);
        settle(form);
        QVERIFY(form.edit().statusMessage);

        // A different address from the first server's, so the form sees a move to another server
        // and not just a new store.
        SettingsServer moved(QStringLiteral("http://127.0.0.1:2"));
        moved.failing.insert("GET /api/launch-defaults");
        loadInto(form, *moved.f->store);
        QVERIFY(!form.edit().statusMessage);
        QVERIFY(!form.edit().setting);
        auto *retry = form.findChild<RetryErrorRow *>();
        QVERIFY(retry->isVisibleTo(&form));
        QCOMPARE(retry->message(), QStringLiteral("The server had a problem (500). Try again."));
        moved.failing.clear();
        QTest::mouseClick(retry->tryAgainButton(), Qt::LeftButton);
        spinUntil([&] { return form.edit().setting.has_value(); });
        // One failed load and one retry make 2; the failed request is in the log too.
        QCOMPARE(moved.gets("/api/launch-defaults"), 2);
        // Hiding and showing again for the same store loads nothing more.
        form.setActive(false);
        form.setActive(true);
        QCoreApplication::processEvents();
        QCOMPARE(moved.gets("/api/launch-defaults"), 2);
    }

    // The toggle needs a base URL to turn on; the save carries all four
    // keys; an insecure URL is refused before anything is sent.
    void modelProxySaves()
    {
        ShellFixture look;
        SettingsServer s;
        QVERIFY(s.listening);
        ModelProxyForm form;
        loadInto(form, *s.f->store);
        auto *toggle = form.findChild<QCheckBox *>(QStringLiteral("anthropic-api-proxy"));
        auto *baseUrl = form.findChild<QLineEdit *>(QStringLiteral("base-url"));
        auto *agentsFile = form.findChild<QLineEdit *>(QStringLiteral("subagents-file"));
        QVERIFY(form.findChild<QLineEdit *>(QStringLiteral("start-command")));
        QCOMPARE(agentsFile->text(), QString());
        QCOMPARE(baseUrl->placeholderText(), QStringLiteral("https://proxy.example.com"));
        QVERIFY(!toggle->isEnabled());
        // A blank does not count as a base URL. The next key makes the text " h", which is enough
        // to enable the toggle: it follows the typed text, not the saved value, and no check of
        // the address is made yet.
        QTest::keyClicks(baseUrl, QStringLiteral(" "));
        QVERIFY(!toggle->isEnabled());
        QTest::keyClicks(baseUrl, QStringLiteral("h"));
        QVERIFY(toggle->isEnabled());
        QVERIFY(s.puts("/api/model-proxy").isEmpty());

        baseUrl->clear();
        QTest::keyClicks(baseUrl, QStringLiteral("http://example.com"));
        // The host label follows the typing, before anything is saved.
        QCOMPARE(
            form.findChild<QLabel *>(QStringLiteral("modelProxy.host"))->text(), QStringLiteral("Host: example.com"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        settle(form);
        QVERIFY(s.puts("/api/model-proxy").isEmpty());
        QVERIFY(!toggle->isChecked());
        QCOMPARE(form.edit().errorMessage, std::optional<QString>(QStringLiteral("The base URL must use https.")));

        baseUrl->clear();
        QTest::keyClicks(baseUrl, QStringLiteral("http://127.0.0.1:4000"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        settle(form);
        QCOMPARE(s.puts("/api/model-proxy").last(),
            (QJsonObject { { "enabled", true }, { "baseUrl", "http://127.0.0.1:4000" }, { "startCommand", "" },
                { "agentsFile", "" } }));
        QCOMPARE(form.edit().statusMessage, std::optional<QString>(QStringLiteral("Saved")));
        QVERIFY(toggle->isChecked());

        // With the proxy on, clearing the URL keeps the toggle usable.
        baseUrl->clear();
        QTest::keyClicks(baseUrl, QStringLiteral(" "));
        // The toggle must stay enabled while the proxy is on, or a user who cleared the URL could
        // no longer turn it off.
        QVERIFY(toggle->isEnabled());

        // A failed save (Return) flips the toggle back to the last confirmed
        // value and keeps the typed strings.
        baseUrl->clear();
        QTest::keyClicks(baseUrl, QStringLiteral("https://proxy.example.com"));
        s.failing.insert("PUT /api/model-proxy");
        QTest::mouseClick(toggle, Qt::LeftButton);
        settle(form);
        QVERIFY(toggle->isChecked());
        QCOMPARE(baseUrl->text(), QStringLiteral("https://proxy.example.com"));
        QVERIFY(form.findChild<SettingsSaveStatusLine *>()->showsError());
        s.failing.clear();
        QTest::keyClick(baseUrl, Qt::Key_Return);
        settle(form);
        // The three are the accepted toggle, the failed toggle and this Return. The insecure URL
        // never reached the server.
        QCOMPARE(s.puts("/api/model-proxy").size(), 3);
        QCOMPARE(
            s.puts("/api/model-proxy").last().value("baseUrl").toString(), QStringLiteral("https://proxy.example.com"));

        // Read-only: Return and the toggle send nothing.
        s.f->goOffline();
        QVERIFY(!toggle->isEnabled());
        QVERIFY(!baseUrl->isEnabled());
        // Called directly, since a disabled toggle would swallow a click before the form's own
        // refusal could be tested.
        form.setEnabledValue(false);
        settle(form);
        QCOMPARE(s.puts("/api/model-proxy").size(), 3);
    }

    // The proxy's switch answers a click, Space and a screen reader's toggle
    // alike: each saves the working copy with the new state once; the
    // server's answer shown on the switch saves nothing more. The keyboard
    // stays where it was through the save.
    void modelProxyToggleAnswersEveryWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("click") << "click";
        QTest::newRow("space") << "space";
        QTest::newRow("accessible toggle") << "accessible toggle";
    }
    void modelProxyToggleAnswersEveryWay()
    {
        QFETCH(QString, way);
        ShellFixture look;
        SettingsServer s;
        QVERIFY(s.listening);
        // The URL is already saved, so the toggle is enabled as soon as the form has loaded and no
        // typing is needed.
        s.proxy = QJsonObject { { "enabled", false }, { "baseUrl", "https://proxy.example.com" },
            { "startCommand", "" }, { "agentsFile", "" } };
        ModelProxyForm form;
        loadInto(form, *s.f->store);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *toggle = form.findChild<QCheckBox *>(QStringLiteral("anthropic-api-proxy"));
        auto *baseUrl = form.findChild<QLineEdit *>(QStringLiteral("base-url"));
        QVERIFY(toggle->isEnabled() && !toggle->isChecked());
        const bool reader = way == u"accessible toggle";
        // A screen reader's toggle leaves the keyboard in the field.
        if (reader)
            baseUrl->setFocus();
        // The second round starts from the state the first one saved, so each way is tested for
        // turning the proxy on and off.
        for (const bool on : { true, false }) {
            if (way == u"click") {
                // A QCheckBox takes clicks only on its indicator and label, which may end before
                // the centre of a wide widget, so the click goes 8 pixels in from the left.
                QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
            } else if (way == u"space") {
                toggle->setFocus();
                QTest::keyClick(toggle, Qt::Key_Space);
            } else {
                // The interface belongs to Qt's accessibility cache and must not be deleted here.
                QAccessibleInterface *read = QAccessible::queryAccessibleInterface(toggle);
                QVERIFY(read && read->actionInterface());
                read->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            }
            settle(form);
            // The count is 1 after the first round and 2 after the second. A second write caused
            // by showing the reply on the switch would make it too high.
            QCOMPARE(s.puts("/api/model-proxy").size(), on ? 1 : 2);
            QCOMPARE(s.puts("/api/model-proxy").last().value("enabled").toBool(), on);
            QCOMPARE(form.edit().statusMessage, std::optional<QString>(QStringLiteral("Saved")));
            QCOMPARE(toggle->isChecked(), on);
            // A click or Space leaves the focus on the toggle, while the accessible action must
            // not take it from the field. The cast gives both branches a common type, as a line
            // edit and a check box pointer do not convert to each other.
            QCOMPARE(QApplication::focusWidget(), reader ? static_cast<QWidget *>(baseUrl) : toggle);
        }
        // Return in a field saves and leaves the keyboard there.
        baseUrl->setFocus();
        QTest::keyClick(baseUrl, Qt::Key_Return);
        settle(form);
        QCOMPARE(s.puts("/api/model-proxy").size(), 3);
        QCOMPARE(QApplication::focusWidget(), baseUrl);
    }

    // The demo stack answers both loads and echoes both saves.
    void demoPage()
    {
        ShellFixture f;
        f.build();
        // The hub must have at least one connection after build, as first() may not be called on
        // an empty list.
        ServerConnection *c = f.controller->hub().connections().first();
        ServerPageView page(f.controller->hub(), f.clock, c->entry().id);
        page.show();
        auto *defaults = page.findChild<LaunchDefaultsForm *>();
        auto *proxy = page.findChild<ModelProxyForm *>();
        // The test never calls setActive on the two sections; showing the page has to make them
        // active, and that starts their loads.
        QVERIFY(defaults->isActive() && proxy->isActive());
        spinUntil([&] { return defaults->edit().setting && proxy->edit().setting; });
        QCOMPARE(defaults->edit().setting->permissionMode, std::optional<PermissionMode>());
        defaults->pick(PermissionMode::plan);
        settle(*defaults);
        QCOMPARE(defaults->edit().statusMessage, std::optional<QString>(QStringLiteral("Saved")));
        // The URL is typed before the proxy is turned on, because turning it on needs one; it uses
        // https, so the form accepts it.
        QTest::keyClicks(
            proxy->findChild<QLineEdit *>(QStringLiteral("base-url")), QStringLiteral("https://p.example"));
        proxy->setEnabledValue(true);
        settle(*proxy);
        QCOMPARE(proxy->edit().statusMessage, std::optional<QString>(QStringLiteral("Saved")));
        QVERIFY(proxy->edit().setting->enabled);
    }

    void renders()
    {
        for (const bool dark : { false, true }) {
            ShellFixture look(dark);
            SettingsServer s;
            QVERIFY(s.listening);
            s.defaults = QJsonObject { { "permissionMode", "bypassPermissions" } };
            s.proxy = QJsonObject { { "enabled", true }, { "baseUrl", "https://proxy.example.com" },
                { "startCommand", "proxy start --port 4000" }, { "agentsFile", "" } };
            LaunchDefaultsForm defaults;
            // The pictures of the loaded state are taken first; the same two widgets are then used
            // for the failed saves further down.
            loadInto(defaults, *s.f->store);
            renderForm(&defaults, QStringLiteral("launch-defaults"), dark);
            ModelProxyForm proxy;
            loadInto(proxy, *s.f->store);
            renderForm(&proxy, QStringLiteral("model-proxy"), dark);

            s.failing.insert("PUT /api/model-proxy");
            // The save fails, so the picture shows the toggle back at on together with the error
            // line.
            proxy.setEnabledValue(false);
            settle(proxy);
            renderForm(&proxy, QStringLiteral("model-proxy-failed-save"), dark);
            s.failing.insert("PUT /api/launch-defaults");
            // Plan is refused as well, so the picker is drawn back at the bypass mode it was
            // loaded with.
            defaults.pick(PermissionMode::plan);
            settle(defaults);
            renderForm(&defaults, QStringLiteral("launch-defaults-failed-save"), dark);

            // A separate server whose reads fail from the start. New forms are used, so no setting
            // loaded earlier can show beside the error.
            SettingsServer down(QStringLiteral("http://127.0.0.1:3"));
            down.failing = { "GET /api/launch-defaults", "GET /api/model-proxy" };
            LaunchDefaultsForm failedDefaults;
            loadInto(failedDefaults, *down.f->store);
            renderForm(&failedDefaults, QStringLiteral("launch-defaults-failed-load"), dark);
            ModelProxyForm failedProxy;
            loadInto(failedProxy, *down.f->store);
            renderForm(&failedProxy, QStringLiteral("model-proxy-failed-load"), dark);
        }
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included after
// it; without it the class's meta-object would be undefined when linking.
HALVERY_TEST(ServerFormsTest);
#include "tst_serverforms.moc"
