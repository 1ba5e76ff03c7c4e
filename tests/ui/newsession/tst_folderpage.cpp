// The folder page of the new-session sheet offscreen against a session
// server on loopback: the placeholder, the launch pickers and their folder
// defaults, the agent picker by keys, the folder options form, the past
// sessions and a resume, failed loads, and renders (light and dark) under
// $HALVERY_TEST_OUTPUT/newsession.

#include "store/newsession/AgentPickerModel.h"
#include "store/newsession/FolderAgentsModel.h"
#include "store/newsession/FolderDefaultsModel.h"
#include "store/newsession/NewSessionServer.h"
#include "store/newsession/PastSessionsModel.h"
#include "store/shell/window/ColumnFrames.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "ui/kit/RetryErrorRow.h"
#include "ui/kit/SettingsSaveStatusLine.h"
#include "ui/newsession/AgentPicker.h"
#include "ui/newsession/FolderOptionsForm.h"
#include "ui/newsession/LaunchPickerButton.h"
#include "ui/newsession/LaunchPickers.h"
#include "ui/newsession/NewSessionDetail.h"
#include "ui/newsession/NewSessionSheet.h"
#include "ui/newsession/PastSessionsList.h"
#include "ui/shell/ShellFixture.h"
#include "ui/sidebar/SidebarSearchField.h"

#include <QtCore/QDir>
#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

using namespace halvery;
using namespace halvery::test;

namespace {

// This path is both the key for the server's stocked data and the default of pick(). Its last
// component, "app", is the folder name that launchPickers() expects on the page.
const QString kFolder = QStringLiteral("/Users/u/app");

// Builds one agent as the server lists it. The "plugin" key is left out when empty, so an ordinary
// agent has no such key rather than an empty string.
QJsonObject agent(const QString &name, const QString &description = QString(), const QString &source = "project",
    const QString &plugin = QString())
{
    QJsonObject o { { "name", name }, { "description", description }, { "source", source } };
    if (!plugin.isEmpty())
        o.insert("plugin", plugin);
    return o;
}

// Updated `hoursAgo` before the fixture's clock.
QJsonObject pastSession(const QString &id, const QString &title, bool isOpen, bool isApp, double now, int hoursAgo)
{
    // Times are in milliseconds, so 2 hours ago is now minus 7,200,000. The arithmetic is in
    // double, the number type of JSON.
    return QJsonObject { { "sessionId", id }, { "title", title }, { "updatedAt", now - hoursAgo * 3'600'000.0 },
        { "isOpen", isOpen }, { "isApp", isApp } };
}

// A folder with defaults, agents (one plug-in group) and three past sessions.
void stock(NewSessionServer &s)
{
    // The three layers disagree on the model (haiku, sonnet, opus), so the title on the button
    // shows which one wins. Effort is set in the options alone, which tests the fall back from the
    // launch defaults.
    s.options.insert(kFolder,
        QJsonObject { { "model", "haiku" }, { "effort", "high" }, { "mcpConfigs", QJsonArray { "mcp/a.json" } },
            { "launchDefaults", QJsonObject { { "model", "sonnet" }, { "permissionMode", "plan" } } },
            { "serverDefaults", QJsonObject { { "model", "opus" }, { "permissionMode", "bypassPermissions" } } } });
    // The last two share the plug-in "kit" and form the group that agentPickerKeys() opens through
    // its fold header.
    s.agents.insert(kFolder,
        QJsonArray { agent("reviewer", "Reviews diffs"), agent("writer", "Writes docs", "user"),
            agent("kit:lint", "Lints", "plugin", "kit"), agent("kit:fmt", "Formats", "plugin", "kit") });
    const double now = s.f.clock.nowMs();
    // Tests address these rows by index, so the order matters: p1 belongs to the app, p2 does not,
    // and p3 is open elsewhere. Changing a flag or the order changes the expected badges, disabled
    // rows and resumed ids.
    s.past.insert(kFolder,
        QJsonArray { pastSession("p1", "Add the export menu and its keyboard shortcuts", false, true, now, 2),
            pastSession("p2", "Tests for the parser", false, false, now, 30),
            pastSession("p3", "Open in a terminal elsewhere", true, false, now, 100) });
}

// Shows the sheet over a server's hub and shell state and drives it from there. The server is held
// by reference, so it must be declared before the Page and outlive it.
struct Page
{
    explicit Page(NewSessionServer &s)
        : server(s)
        , sheet(*s.hub, s.f.clock, s.shell, nullptr)
    {
        // The flag is set by hand because the sheet is built directly here. Later checks read it:
        // Escape in the agent popover must leave it true, and a finished resume must turn it
        // false.
        s.shell.setShowsNewSession(true);
        sheet.resize(720, 520);
        sheet.show();
        // Keyboard tests need an active window, since focus in Qt belongs to the active one.
        QApplication::setActiveWindow(&sheet);
        // The result is dropped on purpose of the attribute: a window that is not exposed in time
        // does not stop the setup, and later checks decide the test.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&sheet);
        settle();
    }
    void pick(const QString &path = kFolder)
    {
        // The folder is chosen through the shell state, not by a click in the list. Data for the
        // path must be stocked on the server before this call, because it starts the loads.
        server.shell.setNewSessionFolder(NewSessionServer::entry(path, true));
        settle();
    }
    // Waits until no loading key is left, then runs one turn of the event loop for queued work.
    // This works right after a folder is set because the keys appear during that call, as
    // loadingKeys() checks. The result of the wait is dropped, so tests that depend on it check
    // the keys again.
    void settle()
    {
        TestSessionServer::waitFor([&] { return server.shell.newSessionLoading().isEmpty(); });
        QCoreApplication::processEvents();
    }
    NewSessionDetail &detail() const { return *sheet.folderPage(); }
    LaunchPickers &pickers() const { return *detail().pickers(); }
    // The entries come in menu order, and index 0 is the no-choice entry, so the first real choice
    // is at index 1.
    QList<QAction *> actions(LaunchPickerButton *button) const { return button->menu()->actions(); }
    // Counts recorded requests whose path matches exactly. The method is not compared, so a GET
    // and a PUT to the same path both count; take a count before the step under test and compare
    // the difference.
    qsizetype requests(const QByteArray &path) const
    {
        qsizetype n = 0;
        for (const auto &r : server.server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

    NewSessionServer &server;
    NewSessionSheet sheet;
};

// Tells a drawn page from a blank one. The background is sampled near the bottom centre, and every
// second pixel in both directions is compared with it. A pixel differs when its three channel
// differences add up to more than 60: 20+20+20 does not count, 21+20+20 does. A 720 by 520 image
// gives 360 by 260, or 93,600 samples, of which more than 100 must differ.
bool hasContent(const QImage &image)
{
    const QColor background = image.pixelColor(image.width() / 2, image.height() - 2);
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
    return differing > 100;
}

// Saves a picture of the widget and checks that it has the expected size and is not blank. The
// dark flag only picks the file name; the colours come from the current AppLook, so the caller
// needs a ShellFixture of the same kind alive. A failed check returns from this function alone:
// the test is marked failed, but its caller runs on.
void render(QWidget *widget, const QString &name, bool dark, QSize expected)
{
    AppLook::current().applyToApplication();
    widget->setAutoFillBackground(true);
    // A layout request reaches one level of the widget tree per turn: let
    // the page settle as the window would before it shows.
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
    // Without the environment variable the pictures go to a folder under the system's temporary
    // path.
    const QString dir
        = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
        + QStringLiteral("/newsession");
    QVERIFY(QDir().mkpath(dir));
    const QPixmap pixmap = widget->grab();
    QVERIFY(pixmap.save(dir + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    // An exact size also shows that the layout did not force the widget to grow beyond the size
    // the test gave it.
    QCOMPARE(pixmap.size(), expected);
    QVERIFY2(hasContent(pixmap.toImage()), qPrintable(name + QStringLiteral(" renders empty")));
}

} // namespace

// Each test builds its own look, server and page, in that order, so they are destroyed in reverse
// and nothing carries over. Tests that loop over dark repeat the whole setup for each look.
class FolderPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No folder: the placeholder, nothing asked, no loading keys.
    void placeholder()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        Page t(s);
        QVERIFY(!t.detail().showsPage());
        QVERIFY(t.detail().placeholder()->isVisible());
        // Counts can't be negative, so a sum of zero proves that none of the three was asked for.
        QCOMPARE(t.requests("/api/folders/options") + t.requests("/api/folders/agents")
                + t.requests("/api/folders/sessions"),
            0);
        QVERIFY(s.shell.newSessionLoading().isEmpty());
    }

    // The pickers show the folder's defaults (launch defaults over options),
    // write the choices, list a model set elsewhere first, and show the
    // bypass note only for a chosen bypass.
    void launchPickers()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        stock(s);
        Page t(s);
        t.pick();
        QVERIFY(t.detail().showsPage());
        QCOMPARE(t.detail().findChild<QLabel *>(QStringLiteral("newSessionFolderName"))->text(), QStringLiteral("app"));
        QVERIFY(s.shell.newSessionLoading().isEmpty());
        LaunchPickers &p = t.pickers();
        // The model takes "sonnet" from the launch defaults over "haiku" in the options. Effort
        // has no launch default, so "high" from the options shows, and the permission mode is
        // "plan" from the launch defaults. The second part of each title marks a value that nobody
        // chose.
        QCOMPARE(p.modelButton()->title(), (LaunchPickerTitle { u"Sonnet", u" default" }));
        QCOMPARE(p.effortButton()->title(), (LaunchPickerTitle { u"High", u" default" }));
        QCOMPARE(p.permissionButton()->title(), (LaunchPickerTitle { u"Plan", u" default" }));
        QStringList efforts;
        for (QAction *a : t.actions(p.effortButton()))
            efforts.append(a->text());
        // High is listed twice: first as the no-choice entry that names the folder's default, then
        // as a level the user can choose.
        QCOMPARE(efforts, (QStringList { "High default", "Low", "Medium", "High", "Xhigh", "Max" }));
        QVERIFY(t.sheet.findChild<QLabel *>(QStringLiteral("newSessionLabel.permissionMode")));
        // Each row's label and button, and the past sessions' heading, report their frames.
        const ColumnFrames &frames = ColumnFrames::of(s.shell);
        for (const QString &id : { QStringLiteral("model"), QStringLiteral("effort"), QStringLiteral("permissionMode"),
                 QStringLiteral("agent") }) {
            for (const QString &name : { QString(QStringLiteral("newSessionLabel.") + id),
                     QString(QStringLiteral("newSessionPicker.") + id) }) {
                QWidget *widget = t.sheet.findChild<QWidget *>(name);
                QVERIFY2(widget, qPrintable(name));
                // A frame is recorded in window coordinates: the widget's top left corner mapped
                // to its window, with the widget's own size.
                QCOMPARE(frames.frame(name),
                    std::optional(QRectF(QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()))));
            }
        }
        QVERIFY(frames.frame(QStringLiteral("newSessionPastSessionsHeader")));

        QVERIFY(!p.bypassNote()->isVisible());
        // Index 3 is the bypass mode in this menu. Choosing it stores the mode and shows the note;
        // the first entry clears the stored choice instead of storing "plan", and the note goes
        // with it.
        t.actions(p.permissionButton()).at(3)->trigger();
        QCOMPARE(s.shell.newSessionPermissionMode(), std::optional<PermissionMode>(PermissionMode::bypassPermissions));
        QVERIFY(p.bypassNote()->isVisible());
        t.actions(p.permissionButton()).first()->trigger();
        QVERIFY(!s.shell.newSessionPermissionMode());
        QVERIFY(!p.bypassNote()->isVisible());

        // This model is not among the listed ones, so the menu puts it at index 1, after the
        // no-choice entry, and checks it. Without that entry the current choice could not be seen
        // in its own menu.
        s.shell.setNewSessionModel(QStringLiteral("claude-custom-1"));
        QStringList models;
        for (QAction *a : t.actions(p.modelButton()))
            models.append(a->text());
        QCOMPARE(models, (QStringList { "Sonnet default", "claude-custom-1", "Opus", "Sonnet", "Haiku", "Fable" }));
        QVERIFY(t.actions(p.modelButton()).at(1)->isChecked());
        QCOMPARE(p.modelButton()->title().plain(), QStringLiteral("claude-custom-1"));
    }

    // A failed launch-info load: "Folder default" everywhere, no key, no
    // message; failed agents and past sessions say so.
    void failedLoads()
    {
        for (const bool dark : { false, true }) {
            ShellFixture look(dark);
            NewSessionServer s;
            QVERIFY(s.listening);
            // An entry names the method and the path, so these calls fail for whatever folder is
            // picked.
            s.failing = { "GET /api/folders/options", "GET /api/folders/agents", "GET /api/folders/sessions" };
            Page t(s);
            t.pick();
            // The keys must go after a failure too, or settle() would wait in vain and the page
            // would go on showing a load.
            QVERIFY(s.shell.newSessionLoading().isEmpty());
            // The launch-info failure shows only in this fallback title, while the agents use
            // their caption and the past sessions use a row with a retry.
            QCOMPARE(t.pickers().modelButton()->title().plain(), QStringLiteral("Folder default"));
            QCOMPARE(t.actions(t.pickers().effortButton()).first()->text(), QStringLiteral("Folder default"));
            QCOMPARE(t.pickers().agentCaption()->text(),
                QStringLiteral("Could not list the agents: The server had a problem (500). Try again."));
            QVERIFY(t.detail().pastSessions()->retryRow()->isVisible());
            QVERIFY(!t.detail().errorLine()->isVisible());
            render(&t.sheet, QStringLiteral("page-failed"), dark, QSize(720, 520));
        }
    }

    // The agent picker by keys: an unlisted chosen agent and Down from it, a
    // search that drops the highlight, spaces only, Return on a fold header,
    // a choice by Return, and Escape closing only the popover.
    void agentPickerKeys()
    {
        for (const bool dark : { false, true }) {
            ShellFixture look(dark);
            NewSessionServer s;
            QVERIFY(s.listening);
            stock(s);
            Page t(s);
            t.pick();
            // The name is not in the stocked list. The button must still show it, and the popover
            // must open with it highlighted.
            s.shell.setNewSessionAgent(QStringLiteral("ghost"));
            AgentPicker *picker = t.pickers().agentPicker();
            QCOMPARE(picker->button()->title().plain(), QStringLiteral("ghost"));
            QTest::mouseClick(picker->button(), Qt::LeftButton);
            AgentPickerPopup *popup = picker->popup();
            QVERIFY(popup && popup->isVisible());
            AgentPickerModel &model = t.sheet.agentPicker();
            QCOMPARE(model.highlight(), AgentPickerStop::agent(QStringLiteral("ghost")));
            // The search field gets the keys for the whole popover: text filters the list, while
            // Down and Return act on the highlight.
            QLineEdit *search = popup->searchField()->lineEdit();
            QTest::keyClick(search, Qt::Key_Down);
            // The stops are copied here, before the plug-in group opens. Down from the unlisted
            // agent lands on index 1, and so does Down from none() at the end, which is why the
            // last choice is compared with this same list.
            const QList<AgentPickerStop> stops = AgentGroups::stops(model.groups());
            QCOMPARE(model.highlight(), stops.at(1));
            render(popup, QStringLiteral("agent-popover"), dark, popup->size());

            // No agent matches, so the highlight falls back to none() and the list ends with a
            // message row instead of an agent.
            QTest::keyClicks(search, QStringLiteral("zzz"));
            QCOMPARE(model.highlight(), AgentPickerStop::none());
            QCOMPARE(popup->list()->items().last().title, QStringLiteral("No matching agents"));
            // Clearing first leaves the spaces as the whole query, which must count as no search
            // at all.
            search->clear();
            QTest::keyClicks(search, QStringLiteral("   "));
            for (const AgentPickerList::Item &item : popup->list()->items())
                QVERIFY(item.title != QStringLiteral("No matching agents"));

            // To the fold header of the plug-in group; Return opens it.
            search->clear();
            // The highlight is set on the model to reach the header without counting Down presses.
            // Return on a header opens the group but must neither change the chosen agent nor
            // close the popover.
            model.setHighlight(AgentPickerStop::fold(QStringLiteral("kit")));
            QTest::keyClick(search, Qt::Key_Return);
            QVERIFY(model.openedPlugins().contains(QStringLiteral("kit")));
            QCOMPARE(s.shell.newSessionAgent(), std::optional<QString>(QStringLiteral("ghost")));
            QVERIFY(popup->isVisible());

            // Escape closes the popover alone.
            QTest::keyClick(search, Qt::Key_Escape);
            QVERIFY(!popup->isVisible());
            QVERIFY(t.sheet.isVisible());
            QVERIFY(s.shell.showsNewSession());

            // An agent chosen by keys alone.
            QTest::mouseClick(picker->button(), Qt::LeftButton);
            // The pointer from the first opening is used again: Escape hides the popover, and the
            // next click shows the same object.
            QVERIFY(popup->isVisible());
            // Starting from none() gives the Down press a known origin, whatever the popover
            // highlighted on opening.
            model.setHighlight(AgentPickerStop::none());
            QTest::keyClick(search, Qt::Key_Down);
            QTest::keyClick(search, Qt::Key_Return);
            QCOMPARE(s.shell.newSessionAgent(), std::optional<QString>(stops.at(1).value));
            QVERIFY(!popup->isVisible());
            QCOMPARE(picker->button()->title().plain(), stops.at(1).value);
        }
    }

    // The options form: loads when opened; the entries; Save sends the
    // whole set without a change; failure then success.
    void optionsForm()
    {
        for (const bool dark : { false, true }) {
            ShellFixture look(dark);
            NewSessionServer s;
            QVERIFY(s.listening);
            stock(s);
            // Replaces the stocked options with one unlisted model and no server defaults, so the
            // no-choice entries read plain "Default".
            s.options.insert(kFolder, QJsonObject { { "model", "claude-custom-1" } });
            Page t(s);
            t.pick();
            // Picking the folder has already asked for the options, for the launch pickers. The
            // count is taken after that, so the form's own load shows as exactly one more.
            const qsizetype before = t.requests("/api/folders/options");
            t.detail().setDefaultsOpen(true);
            FolderOptionsForm *form = t.detail().optionsForm();
            QVERIFY(form && form->isVisible());
            // The form has no model() until its load ends, so the entries are read only after this
            // wait.
            QVERIFY(TestSessionServer::waitFor([&] { return form->model().has_value(); }));
            QCOMPARE(t.requests("/api/folders/options"), before + 1);
            QCOMPARE(form->modelPicker()->itemText(0), QStringLiteral("Default"));
            QCOMPARE(form->modelPicker()->itemText(1), QStringLiteral("claude-custom-1"));
            QCOMPARE(form->modelPicker()->currentIndex(), 1);
            QCOMPARE(form->permissionPicker()->itemText(0), QStringLiteral("Default"));
            // The two equal texts are different entries: index 0 leaves the mode unset, and index
            // 1 is the permission mode that is itself called Default.
            QCOMPARE(form->permissionPicker()->itemText(1), QStringLiteral("Default"));
            // With these options absent, the boxes show what absence means: user and board are on,
            // and the strict setting is off.
            QVERIFY(form->findChild<QCheckBox *>(QStringLiteral("folderOptions.user"))->isChecked());
            QVERIFY(form->findChild<QCheckBox *>(QStringLiteral("folderOptions.board"))->isChecked());
            QVERIFY(!form->findChild<QCheckBox *>(QStringLiteral("folderOptions.mcpStrict"))->isChecked());
            // The form lies below the top of the page, so the page is scrolled by a third before
            // the picture is taken.
            t.detail().page()->verticalScrollBar()->setValue(t.detail().page()->verticalScrollBar()->maximum() / 3);
            render(&t.sheet, QStringLiteral("page-form-open"), dark, QSize(720, 520));

            // "Default" leaves the model out; a failed save, then a good one.
            form->modelPicker()->setCurrentIndex(0);
            // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so
            // the signal is sent by hand to stand for one.
            Q_EMIT form->modelPicker()->activated(0);
            // Only the PUT fails, so loads still work. The second click on Save, after the failure
            // is lifted, must replace the error with a status message.
            s.failing.insert("PUT /api/folders/options");
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
            QVERIFY(TestSessionServer::waitFor([&] { return form->errorMessage().has_value(); }));
            QVERIFY(form->findChild<SettingsSaveStatusLine *>()->showsError());
            s.failing.clear();
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
            QVERIFY(TestSessionServer::waitFor([&] { return form->statusMessage().has_value(); }));
            QVERIFY(!form->errorMessage());
            // The model was the only option set. With "Default" chosen its key is dropped, so
            // {"model": "claude-custom-1"} becomes an empty object and not a model with an empty
            // name.
            QCOMPARE(s.savedOptions.last(), (QJsonObject { { "path", kFolder }, { "options", QJsonObject {} } }));
            // The saved folder's defaults reload without the loading key.
            QVERIFY(!s.shell.newSessionLoading().contains(QStringLiteral("folderDefaults")));
        }
    }

    // Server defaults name the no-choice entry; a folder left mid-load.
    void formEntries()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        s.options.insert("/a",
            QJsonObject {
                { "serverDefaults", QJsonObject { { "model", "opus" }, { "permissionMode", "bypassPermissions" } } } });
        s.options.insert("/b", QJsonObject { { "model", "opus" } });
        // The form is used here without the sheet. The false asks for the plain layout;
        // sectionedLayout() passes true.
        FolderOptionsForm form(s.client, QStringLiteral("/a"), false, &s.store());
        form.show();
        QVERIFY(TestSessionServer::waitFor([&] { return form.model().has_value(); }));
        QCOMPARE(form.permissionPicker()->itemText(0), QStringLiteral("Default (Bypass permissions)"));
        // Three switches in a row leave earlier loads unfinished. The form must end with the data
        // of the last path, /b, even if an answer for /a comes in later.
        form.setPath(QStringLiteral("/b"));
        form.setPath(QStringLiteral("/a"));
        form.setPath(QStringLiteral("/b"));
        // The wait works only because a switch drops the old model; if /a's were kept, it would
        // end at once and the next check would read the wrong options.
        QVERIFY(TestSessionServer::waitFor([&] { return form.model().has_value(); }));
        QCOMPARE(form.model()->model, std::optional<QString>(QStringLiteral("opus")));
        // The server defaults belonged to /a, so they must go too, and the entry loses its
        // "(Bypass permissions)".
        QVERIFY(!form.serverDefaults());
        QCOMPARE(form.permissionPicker()->itemText(0), QStringLiteral("Default"));
    }

    // All options absent: Save without a change still sends the set (path
    // and an empty options object) and says "Saved".
    void saveWithoutChange()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        // Nothing is stocked for /a, so all its options are absent.
        FolderOptionsForm form(s.client, QStringLiteral("/a"), false, &s.store());
        int saved = 0;
        // A failed comparison returns from the lambda before the counter goes up, so the wait for
        // saved == 1 fails as well.
        connect(&form, &FolderOptionsForm::saved, this, [&](const FolderOptions &options) {
            QCOMPARE(options, FolderOptions {});
            ++saved;
        });
        form.show();
        QVERIFY(TestSessionServer::waitFor([&] { return form.model().has_value(); }));
        // The lists of MCP configs and raw arguments stay hidden when the folder has none.
        QVERIFY(!form.findChild<QWidget *>(QStringLiteral("folderOptions.mcpConfigs"))->isVisible());
        QVERIFY(!form.findChild<QWidget *>(QStringLiteral("folderOptions.rawArgs"))->isVisible());
        QTest::mouseClick(form.saveButton(), Qt::LeftButton);
        QVERIFY(TestSessionServer::waitFor([&] { return saved == 1; }));
        QCOMPARE(s.savedOptions.last(), (QJsonObject { { "path", "/a" }, { "options", QJsonObject {} } }));
        QCOMPARE(form.statusMessage(), std::optional<QString>(QStringLiteral("Saved")));

        // Read-only: Save is disabled.
        s.f.setOnline(s.hub->connections().first(), false);
        QVERIFY(!form.saveButton()->isEnabled());
    }

    // The sectioned layout: Save in the button row, disabled while loading
    // and after a failed load.
    void sectionedLayout()
    {
        for (const bool dark : { false, true }) {
            ShellFixture look(dark);
            NewSessionServer s;
            QVERIFY(s.listening);
            // A held call is named by method, path and folder, so only /held stays unanswered, and
            // the form for /a loads normally beside it.
            s.heldCalls.insert("GET /api/folders/options /held");
            s.options.insert("/a",
                QJsonObject {
                    { "rawArgs", QJsonArray { "--verbose" } }, { "mcpConfigs", QJsonArray { "mcp/a.json" } } });
            FolderOptionsForm held(s.client, QStringLiteral("/held"), true, &s.store());
            held.show();
            QVERIFY(held.saveButton()->isVisible());
            // While loading, Save is visible but disabled, so the button row does not change when
            // the options arrive.
            QVERIFY(!held.saveButton()->isEnabled());
            FolderOptionsForm form(s.client, QStringLiteral("/a"), true, &s.store());
            form.resize(420, 640);
            form.show();
            QVERIFY(TestSessionServer::waitFor([&] { return form.model().has_value(); }));
            QVERIFY(form.saveButton()->isEnabled());
            render(&form, QStringLiteral("form-sectioned"), dark, QSize(420, 640));
        }
    }

    // During a resume every row is disabled and only the pressed one turns.
    void rowsDisabledWhileResuming()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        stock(s);
        // Without an answer to the start request the resume stays in progress, which keeps the
        // disabled rows and the turning row in place for the checks.
        s.holdStarts = true;
        Page t(s);
        t.pick();
        PastSessionRows *rows = t.detail().pastSessions()->rows();
        // A real click at the centre of row 1, in the coordinates of the rows widget, so the hit
        // test of the rows is covered too.
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(1).center());
        QVERIFY(TestSessionServer::waitFor([&] { return !s.starts.isEmpty(); }));
        QCOMPARE(s.starts.first().value("resume").toString(), QStringLiteral("p2"));
        // The third row is disabled even before a resume because its session is open; the first
        // two show the effect of the resume.
        for (const PastSessionRows::Row &row : rows->rows())
            QVERIFY(row.isDisabled);
        QVERIFY(!rows->rows().at(0).isResuming);
        QVERIFY(rows->rows().at(1).isResuming);
        // A press on the open row does nothing.
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(2).center());
        // The count stays at the one request from the first click, so the second click started
        // nothing.
        QCOMPARE(s.starts.size(), 1);
    }

    // The past sessions: dividers, the open row, the badge, the filter, both
    // empty texts, and a resume while the sheet is up.
    void pastSessions()
    {
        for (const bool dark : { false, true }) {
            ShellFixture look(dark);
            NewSessionServer s;
            QVERIFY(s.listening);
            stock(s);
            Page t(s);
            t.pick();
            PastSessionsList *list = t.detail().pastSessions();
            PastSessionRows *rows = list->rows();
            QCOMPARE(rows->rows().size(), 3);
            // Dividers stand between rows, one fewer than the rows: 3 rows have 2, and a single
            // search result has 0.
            QCOMPARE(rows->dividerCount(), 2);
            // The open session p3 is disabled, and its detail says why. The badge marks p2, which
            // is neither open nor started by the app: p1 has none because it is the app's own, and
            // p3 has none because its detail already names the terminal.
            QVERIFY(rows->rows().at(2).isDisabled);
            QCOMPARE(rows->rows().at(2).detail, QStringLiteral("Open in a terminal, close it there first"));
            QVERIFY(rows->rows().at(2).badge.isNull());
            QVERIFY(!rows->rows().at(1).badge.isNull());
            QVERIFY(rows->rows().at(0).badge.isNull());
            render(&t.sheet, QStringLiteral("page-folder"), dark, QSize(720, 520));

            // The spaces and the tab around the word must be trimmed; taken literally they would
            // match no title.
            t.sheet.setSearchText(QStringLiteral("  parser \t"));
            QCOMPARE(rows->rows().size(), 1);
            QCOMPARE(rows->dividerCount(), 0);
            t.sheet.setSearchText(QStringLiteral("nothing like it"));
            QVERIFY(list->emptyText()->isVisible());
            QCOMPARE(list->emptyText()->text(), QStringLiteral("No past sessions match"));
            // The search is cleared so that Return below acts on the full list again.
            t.sheet.setSearchText(QString());

            // A press on the first row resumes it; the sheet goes and the new
            // session waits to open.
            rows->setFocus();
            // No row was chosen before, so Return acts on the first one, p1.
            QTest::keyClick(rows, Qt::Key_Return);
            // The server answers the start here, unlike in rowsDisabledWhileResuming(), so the
            // sheet closes and the session is left as a pending open.
            QVERIFY(TestSessionServer::waitFor([&] { return !s.shell.showsNewSession(); }));
            QCOMPARE(s.starts.last().value("resume").toString(), QStringLiteral("p1"));
            QVERIFY(s.shell.pendingOpen());
        }
    }

    // A screen reader reads each past session and each agent by what its row
    // shows, and its press does what a click does: resume, pick.
    void rowsSpeak()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        stock(s);
        // The held start keeps the sheet up after the resume is pressed, so the agent picker can
        // be tested on the same page afterwards.
        s.holdStarts = true;
        Page t(s);
        t.pick();
        // Reads the names of the list's direct accessible children in order. A list without an
        // accessible interface gives an empty result, which the size and contains checks then
        // report.
        const auto names = [](QWidget *list) {
            QStringList out;
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(list);
            for (int i = 0; node && i < node->childCount(); ++i)
                out << node->child(i)->text(QAccessible::Name);
            return out;
        };
        // Presses the first child whose name matches exactly and which offers actions. It returns
        // false when there is none, so a changed name fails the test instead of passing without a
        // press.
        const auto press = [](QWidget *list, const QString &name) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(list);
            for (int i = 0; node && i < node->childCount(); ++i) {
                QAccessibleInterface *row = node->child(i);
                if (row->text(QAccessible::Name) == name && row->actionInterface()) {
                    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    return true;
                }
            }
            return false;
        };

        PastSessionRows *rows = t.detail().pastSessions()->rows();
        const QStringList past = names(rows);
        QCOMPARE(past.size(), 3);
        // A name joins title, detail and badge with commas. The detail is taken from the row
        // itself, so the test does not repeat its time wording; p2 also ends in "Terminal", the
        // spoken form of its badge.
        QCOMPARE(
            past.at(0), QStringLiteral("Add the export menu and its keyboard shortcuts, ") + rows->rows().at(0).detail);
        QCOMPARE(past.at(1),
            QStringLiteral("Tests for the parser, ") + rows->rows().at(1).detail + QStringLiteral(", Terminal"));
        QCOMPARE(past.at(2), QStringLiteral("Open in a terminal elsewhere, Open in a terminal, close it there first"));
        QVERIFY(press(rows, past.at(1)));
        QVERIFY(TestSessionServer::waitFor([&] { return !s.starts.isEmpty(); }));
        QCOMPARE(s.starts.first().value("resume").toString(), QStringLiteral("p2"));

        AgentPicker *picker = t.pickers().agentPicker();
        QTest::mouseClick(picker->button(), Qt::LeftButton);
        AgentPickerPopup *popup = picker->popup();
        QVERIFY(popup && popup->isVisible());
        const QStringList agents = names(popup->list());
        // No agent is chosen yet, so the "None" entry carries the spoken mark of the current
        // choice.
        QVERIFY2(agents.contains(QStringLiteral("None, chosen")), qPrintable(agents.join(u'|')));
        QVERIFY2(agents.contains(QStringLiteral("reviewer, Reviews diffs")), qPrintable(agents.join(u'|')));
        QVERIFY(press(popup->list(), QStringLiteral("writer, Writes docs")));
        QCOMPARE(s.shell.newSessionAgent(), std::optional<QString>(QStringLiteral("writer")));
    }

    // Long names (the folder's, its agents', a past session's, a setting's)
    // are cut to New Session's right column: none widens it past the sheet.
    void longNamesStayInTheColumn()
    {
        for (const bool dark : { false, true }) {
            ShellFixture look(dark);
            NewSessionServer s;
            QVERIFY(s.listening);
            // The word has 21 characters, so 8 copies make 168 without a space. Word wrap finds no
            // place to break it, so only cutting can keep it inside the column.
            const QString longWord = QString(QStringLiteral("averyveryverylongname")).repeated(8);
            const QString folder = QStringLiteral("/Users/u/") + longWord;
            s.options.insert(folder,
                QJsonObject { { "model", longWord },
                    { "mcpConfigs", QJsonArray { QJsonValue(QStringLiteral("mcp/") + longWord) } },
                    { "rawArgs", QJsonArray { QJsonValue(QStringLiteral("--") + longWord) } } });
            s.agents.insert(folder,
                QJsonArray {
                    agent(longWord, longWord), agent(QStringLiteral("kit:") + longWord, longWord, "plugin", "kit") });
            const double now = s.f.clock.nowMs();
            s.past.insert(folder,
                QJsonArray { pastSession("p1", longWord, false, false, now, 2),
                    pastSession("p2", longWord + u' ' + longWord, true, false, now, 3) });
            Page t(s);
            t.pick(folder);
            // With the agent chosen, the picker's button has to show the long name as well.
            s.shell.setNewSessionAgent(longWord);
            t.settle();
            // Opens the folder defaults, so the options form with its long model, config and
            // argument takes part in the layout.
            for (QToolButton *disclosure :
                t.sheet.findChildren<QToolButton *>(QStringLiteral("newSessionFolderDefaults")))
                disclosure->setChecked(true);
            QVERIFY(TestSessionServer::waitFor([&] { return t.server.shell.newSessionLoading().isEmpty(); }));
            // As in render(), a layout request needs several turns to pass through the widget
            // tree; measuring sooner could read old widths.
            for (int turn = 0; turn < 8; ++turn)
                QCoreApplication::processEvents();
            auto *page = t.sheet.findChild<QScrollArea *>(QStringLiteral("newSessionFolderPage"));
            QVERIFY(page && page->isVisible());
            QWidget *column = page->widget();
            // The column is the scroll area's content, so a wider one would have to be scrolled
            // sideways.
            QVERIFY2(column->width() <= page->viewport()->width(),
                qPrintable(QStringLiteral("column %1 in %2").arg(column->width()).arg(page->viewport()->width())));
            const QRect sheet = t.sheet.rect();
            // Each descendant is checked as well, since a child can reach outside a parent that
            // fits. Widgets that are hidden or have no width are passed over because their
            // position says nothing about the page.
            for (QWidget *child : column->findChildren<QWidget *>()) {
                if (!child->isVisibleTo(&t.sheet) || child->width() == 0)
                    continue;
                const QRect at(child->mapTo(&t.sheet, QPoint()), child->size());
                // QRect::right() is x plus width minus 1, so a 720 wide sheet ends at 719. A child
                // at x 700 may be 20 wide (719), but 21 (720) fails.
                QVERIFY2(at.right() <= sheet.right(),
                    qPrintable(child->objectName() + u' ' + QString::fromLatin1(child->metaObject()->className())
                        + QStringLiteral(" reaches %1 of %2").arg(at.right()).arg(sheet.right())));
            }
            render(&t.sheet, QStringLiteral("page-long-names"), dark, QSize(720, 520));
        }
    }

    // The server has no data for the folder and no search is set, so the text says the folder has
    // no sessions, unlike "No past sessions match" after a search.
    void emptyPastSessions()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        Page t(s);
        t.pick();
        QVERIFY(t.detail().pastSessions()->emptyText()->isVisible());
        QCOMPARE(t.detail().pastSessions()->emptyText()->text(), QStringLiteral("No past sessions in this folder"));
        QCOMPARE(t.pickers().agentCaption()->text(), QStringLiteral("No agents for this folder"));
    }

    // Loading keys while the folder's loads run, gone with the page.
    void loadingKeys()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        s.heldCalls = { "GET /api/folders/options " + kFolder.toUtf8(), "GET /api/folders/agents " + kFolder.toUtf8(),
            "GET /api/folders/sessions " + kFolder.toUtf8() };
        Page t(s);
        // The folder is set directly because pick() would then wait for loads that are held and
        // can't finish.
        s.shell.setNewSessionFolder(NewSessionServer::entry(kFolder, true));
        // The keys are there as soon as the call returns, with no event loop turn; settle() relies
        // on this.
        QCOMPARE(s.shell.newSessionLoading(),
            (QSet<QString> {
                QStringLiteral("agents"), QStringLiteral("folderDefaults"), QStringLiteral("pastSessions") }));
        QVERIFY(t.detail().pastSessions()->spinner()->isVisible());
        QCOMPARE(t.pickers().agentCaption()->text(), QStringLiteral("Looking for agents…"));
        // Leaving the folder must clear the keys at once, although the three held calls are still
        // unanswered.
        s.shell.setNewSessionFolder(std::nullopt);
        QVERIFY(s.shell.newSessionLoading().isEmpty());
        QVERIFY(t.detail().placeholder()->isVisible());
        render(&t.sheet, QStringLiteral("page-placeholder"), false, QSize(720, 520));
        // A second fixture brings in the dark look while the same sheet stays open, so the
        // placeholder is also drawn after a change of look and not only in a sheet built dark.
        ShellFixture dark(true);
        render(&t.sheet, QStringLiteral("page-placeholder"), true, QSize(720, 520));
    }
};

HALVERY_TEST(FolderPageTest);

#include "tst_folderpage.moc"
