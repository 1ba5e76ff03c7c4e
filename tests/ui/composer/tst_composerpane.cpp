// The composer pane offscreen over a real store: the key table, the editor's
// undo, preedit and paste, heights, history on a wrapped line, permission
// answers by key, the round buttons, focus restoring, the last-sent caption
// in virtual time, and renders of the pane in both appearances.

#include "ComposerTestLook.h"
#include "platform/DesktopColorScheme.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/board/Picks.h"
#include "store/composer/AttachmentIntake.h"
#include "store/composer/ComposerModel.h"
#include "store/composer/MentionSource.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/ColumnFrames.h"
#include "support/TestChild.h"
#include "support/TestFaces.h"
#include "support/TestMain.h"
#include "ui/chat/rows/WorkingStatus.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/composer/ComposerFocusRestorer.h"
#include "ui/composer/ComposerKeys.h"
#include "ui/composer/ComposerMetrics.h"
#include "ui/composer/ComposerPane.h"
#include "ui/composer/ComposerSlotViews.h"
#include "ui/composer/ComposerSlots.h"
#include "ui/composer/ConfirmationCard.h"
#include "ui/composer/DraftImagesStrip.h"
#include "ui/composer/LastSentCaption.h"
#include "ui/composer/LastSentLabel.h"
#include "ui/composer/RoundButton.h"
#include "ui/composer/SlashSuggestions.h"
#include "ui/composer/picks/PickCommentField.h"
#include "ui/composer/picks/PicksTray.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/LaidOutLine.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/kit/ZoomableImageView.h"
#include "ui/session/CaptionButtons.h"
#include "ui/session/SessionBarsSlots.h"
#include "ui/session/SessionCaptionLine.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;

// Drives a real ComposerPane in a window over a StoreFixture whose scripted source plays the
// server: a test yields messages and drains them, types or clicks with QTest, then compares the
// editor, the SessionState and the messages the app sent. PaneFixture holds the bare pane;
// WholePaneFixture adds the slots, the picks tray and a named scene. Time comes from the fixture's
// clock, so delays pass only when a test advances it, while queued Qt events need settle().
// Appearance and font size belong to the test class's shared look and are reset before each data
// row. The declaration below lets a WorkingActivity be a test data column.
Q_DECLARE_METATYPE(halvery::WorkingActivity)
using namespace halvery::test;

namespace {

using A = AppToServer;

// Starts from person(id) and sets only the text and the time. The time is in milliseconds, on the
// same scale as f.clock.nowMs(), so a test writes "three seconds ago" as now - 3000. Tests that
// need nothing but an entry in the history pass small values such as 1.
ChatItem prompt(const QString &id, const QString &text, double at)
{
    ChatItem i = person(id);
    i.text = text;
    i.at = at;
    return i;
}

// A colour range of the highlighter (a layout format, not in the document).
bool hasAccentRange(const QTextBlock &block, int start, int length)
{
    // The highlighter's ranges live on the block's layout, so a search through the document's own
    // character formats would miss them.
    const auto formats = block.layout()->formats();
    // Start and length must both match exactly: a command coloured in two pieces, or one character
    // too far, counts as not found. The colour is compared with the current look, so the check
    // follows the appearance in force.
    return std::any_of(formats.cbegin(), formats.cend(), [&](const QTextLayout::FormatRange &range) {
        return range.start == start && range.length == length
            && range.format.foreground().color() == AppLook::current().accent();
    });
}

// Encodes a one-colour image into real PNG bytes in memory, so that attachment tests feed data
// that can be decoded and whose width and height they can recognise later.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xff2266aa);
    QByteArray bytes;
    // The buffer writes straight into the array it points at, so the array holds the whole image
    // once save() is done.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A window with a chat stand-in above and the composer pane at the bottom,
// over a store with one listed session "s".
struct PaneFixture
{
    // Delegates to the constructor that takes a full SessionInfo, so both ways of building the
    // fixture share one startup sequence.
    explicit PaneFixture(SessionStatus status = SessionStatus::idle)
        : PaneFixture(withStatus(status))
    {
    }
    // Static because it runs while the delegating constructor's argument is evaluated, before any
    // member of the fixture exists.
    static SessionInfo withStatus(SessionStatus status)
    {
        SessionInfo info = sampleInfo("s");
        info.status = status;
        return info;
    }
    // The order matters: the store goes online and learns of session "s" before the shell selects
    // it and before the pane is built on it. The pane therefore starts on a loaded session, as in
    // a running app.
    explicit PaneFixture(const SessionInfo &info)
    {
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        // yield only queues the message at the scripted source; after the drain the store has
        // taken it in.
        f.drain();
        // Forgets what the store sent while connecting, so the counts a test reads through sentOf
        // start at zero.
        f.source.sent.clear();
        shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        // The width decides where long drafts wrap and which caption hints fit. Tests that depend
        // on another size resize the window themselves.
        window.resize(560, 420);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes all spare height and so holds the pane at the bottom edge, leaving
        // room above it for the suggestions popup.
        layout->addStretch(1);
        // The window is the pane's parent and owns it; the pointer kept in the fixture is only for
        // access.
        pane = new ComposerPane(*f.store, shell, "s", &window);
        layout->addWidget(pane);
        window.show();
        QCoreApplication::processEvents();
    }
    SessionState &state() { return f.store->state("s"); }
    ComposerEditor &editor() { return *pane->editor(); }
    // One pass is not enough when handling an event posts another, such as a layout request after
    // a text change or a deferred update. Six passes let such chains run out. The virtual clock is
    // not moved by this.
    void settle()
    {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the window and the pane in it go before the shell
    // and the store, to which the pane was given references. Keep the window declared after both.
    StoreFixture f;
    ShellState shell;
    QWidget window;
    // A test that deletes the pane early sets this to null, as the window then no longer has that
    // child.
    ComposerPane *pane = nullptr;
};

// Stands in for the composer behind the key table: each action writes one word to the log, so a
// test sees which action a key reached and how often.
struct Calls
{
    QStringList log;
    // The arguments set what the key handler is told about the composer's state and what the
    // recall and toggle actions answer. The lambdas keep a pointer to this object, so it must
    // outlive the returned actions.
    ComposerKeyActions actions(qint64 matches, bool permission, bool recall, bool toggle)
    {
        ComposerKeyActions a;
        a.matchCount = matches;
        a.hasPermissionCard = permission;
        a.answerPermission = [this](bool allow) { log << (allow ? "allow" : "deny"); };
        // The step is written into the word, so up and down read as "move-1" and "move1".
        a.moveHighlight = [this](int step) { log << QStringLiteral("move%1").arg(step); };
        a.acceptHighlighted = [this] { log << "accept"; };
        // The call is logged before the answer is given, so a refused recall still leaves "older"
        // in the log. That tells "asked and refused" apart from "never asked".
        a.recallOlderPrompt = [this, recall] {
            log << "older";
            return recall;
        };
        a.recallNewerPrompt = [this, recall] {
            log << "newer";
            return recall;
        };
        a.escape = [this] { log << "escape"; };
        a.toggleLastSent = [this, toggle] {
            log << "toggle";
            return toggle;
        };
        a.cyclePermissionMode = [this] { log << "cycle"; };
        a.openModelMenu = [this] { log << "model"; };
        a.openEffortMenu = [this] { log << "effort"; };
        a.send = [this] { log << "send"; };
        return a;
    }
};

ListItem pickOption(const QString &text, qint64 line, const QString &answer)
{
    ListItem i;
    i.line = line;
    i.marker = QStringLiteral("%1.").arg(line);
    i.isOrdered = true;
    i.text = text;
    i.answer = answer;
    return i;
}

BoardView picksBoard()
{
    BoardBlock block;
    block.line = 0;
    block.segments << SegmentView { SegmentMarkdown { 0,
        { ListRun { ListRunList { { pickOption(QStringLiteral("Keep the nightly job"), 1, QStringLiteral("a")),
                                      pickOption(QStringLiteral("Drop the flaky suite"), 2, QStringLiteral("b")) },
            true } } } } };
    BoardView board;
    board.id = QStringLiteral("s");
    board.updatedAt = 10;
    board.text = QStringLiteral("x\n1. a\n2. b");
    board.blocks = { block };
    return board;
}

// The composer as the app builds it (its slots and the picks tray), wide
// enough for the options row's fullest content, in one of three scenes:
// "idle" shows the last prompt with its caption, a failed send, the cache
// note and its confirmation card, two waiting requests, two picks (one with
// its comment) and every item of the options row; "files" a file draft that
// cannot go with its command; "ended" a stopped session whose folder is gone;
// "models" the idle session with its list of models open.
struct WholePaneFixture
{
    // Session, board and scene state are all in place before the pane is built, so the pane has to
    // read its first state from the store and not from later changes. The model list is the
    // exception and is opened afterwards.
    explicit WholePaneFixture(const QString &scene)
    {
        // The slots are one shared object that must be filled before the pane is built over it.
        // The destructor empties it again.
        ComposerSlotViews::install(ComposerSlots::shared());
        registerSessionBarsSlots(ComposerSlots::shared());
        f.store->start();
        f.goOnline();
        SessionInfo info = sampleInfo("s");
        info.cwd = QStringLiteral("/home/u/proj.worktrees/fonts");
        info.agent = QStringLiteral("reviewer");
        // The three numbers agree with each other: 45,000 of 200,000 tokens is 22.5 percent.
        info.context = ContextUsage { 45'000, 200'000, 22.5 };
        // Touched 600 seconds ago with a lifetime of 300 seconds, the cache ran out 300 seconds
        // ago, which is the state the cache note needs.
        info.cacheTouchedAt = f.clock.nowMs() - 600'000;
        info.cacheTtlSeconds = 300;
        if (scene == QLatin1String("ended")) {
            info.status = SessionStatus::ended;
            info.folderMissing = true;
        }
        f.source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        // Both messages are queued before a single drain, the session first, so the board arrives
        // for a session the store already knows.
        f.source.yield(ServerToApp { ServerToApp::Board { picksBoard() } });
        f.drain();
        shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        if (scene == QLatin1String("idle")) {
            state().setChat({ prompt("1", "earlier prompt", 1) });
            state().setSendFailure(QStringLiteral("Not sent: the connection dropped"));
            // A send held back for the expired cache is what makes the confirmation card stand in
            // this scene.
            state().setPendingCacheSend(PendingSend { PendingSend::BoardExtra { QStringLiteral("cleanup"), {} } });
            // Two requests are the fewest that show a waiting count, since the first one is the
            // card itself.
            state().setPermissions({ PermissionRequest { "s", "r1", "Bash", "Run ls", "{}", std::nullopt, 10 },
                PermissionRequest { "s", "r2", "Bash", "Run pwd", "{}", std::nullopt, 11 } });
            state().setDraftPicks(
                { Pick { QStringLiteral("a"), QStringLiteral("only on weekdays") }, Pick { QStringLiteral("b"), {} } });
        } else if (scene == QLatin1String("files")) {
            // The draft holds a file and a command together, the combination that brings up the
            // conflict line.
            state().setDraftFiles({ DraftFile { "1", QStringLiteral("report.pdf"), 1'250'000, ChatFile {} } });
            state().setDraftText(QStringLiteral("/compact"));
        }
        window.resize(1000, 760);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        // The pane does not build the picks tray itself but calls this factory with the parent and
        // the actions to use. The lambda captures the fixture, whose store and shell outlive the
        // window.
        pane = new ComposerPane(*f.store, shell, "s", &window, [this](QWidget *parent, PicksTrayActions actions) {
            return new PicksTray(*f.store, shell, QStringLiteral("s"), std::move(actions), parent);
        });
        layout->addWidget(pane);
        window.show();
        settle();
        // The list opens over a pane that is already shown and laid out, so it needs a second
        // round of events before its widgets can be looked up.
        if (scene == QLatin1String("models")) {
            state().setOptionsPopover(OptionsPopover::modelChoices);
            settle();
        }
    }
    // Puts back empty shared slots so that a later fixture does not inherit this one's views. The
    // body runs before the members are destroyed, so the pane still exists at this moment.
    ~WholePaneFixture() { ComposerSlots::shared() = ComposerSlots {}; }
    SessionState &state() { return f.store->state("s"); }
    static void settle()
    {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }
    // The shown widget of that name.
    QWidget *shown(const QString &name) const
    {
        // Several widgets may carry the same name, for example the answer of each of the two
        // picks, and some may be hidden. The first one not hidden within the window is taken; with
        // none the result is null, which callers check to report the name.
        const QList<QWidget *> found = window.findChildren<QWidget *>(name);
        for (QWidget *widget : found) {
            if (widget->isVisibleTo(&window))
                return widget;
        }
        return nullptr;
    }

    StoreFixture f;
    ShellState shell;
    QWidget window;
    ComposerPane *pane = nullptr;
};

// The font a text is drawn in, as one line to compare.
QString fontLine(const QFont &font)
{
    // Names only what a text style decides: family, size and weight. Qt reports -1 for whichever
    // of pixel and point size was not set, so a font that switches from one unit to the other also
    // compares as different.
    return QStringLiteral("%1 %2px %3pt weight %4")
        .arg(font.family())
        .arg(font.pixelSize())
        .arg(font.pointSizeF())
        .arg(int(font.weight()));
}

QString drawnFont(const QWidget *widget)
{
    return fontLine(widget->font());
}

// Why the widget's text would be cut: shorter than its text needs, or not
// wholly inside one of the widgets it lies in; empty when it stands whole.
QString cutOf(const QWidget *widget, int editorTextTop)
{
    // A wrapping label needs a height that depends on its present width, and its size hint may be
    // for another width, so the height for that width is preferred wherever the widget supports
    // it.
    int needed = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : widget->sizeHint().height();
    // The last-sent preview has its own measure, which also depends on where the editor's text
    // starts. It can be a fraction of a pixel, so it is rounded down before the comparison with a
    // whole widget height.
    if (const auto *preview = qobject_cast<const LastSentPreviewView *>(widget))
        needed = int(std::floor(preview->heightForText(preview->width(), editorTextTop)));
    // A label 18 px tall whose text needs 21 px returns "18 px tall for 21 px", which then appears
    // in the failure message.
    if (widget->height() < needed)
        return QStringLiteral("%1 px tall for %2 px").arg(widget->height()).arg(needed);
    // Each ancestor up to the window is checked, because a widget tall enough for its text can
    // still be clipped by a frame further out. A widget that is itself a window has nothing to be
    // clipped by and skips the loop.
    for (const QWidget *outer = widget->isWindow() ? nullptr : widget->parentWidget(); outer;
         outer = outer->parentWidget()) {
        const QRect inOuter(widget->mapTo(outer, QPoint(0, 0)), widget->size());
        // Naming the first ancestor that clips shows which container kept its old height.
        if (!outer->rect().contains(inOuter))
            return QStringLiteral("outside %1 (%2)").arg(outer->objectName(), outer->metaObject()->className());
        if (outer->isWindow())
            break;
    }
    return {};
}

} // namespace

class ComposerPaneTest : public QObject
{
    Q_OBJECT

    ComposerTestLook m_look;

    // Saves a picture of the widget and checks that something was drawn. A failed check leaves
    // only this helper: it marks the test as failed, but the calling test goes on.
    void render(QWidget &widget, const QString &name)
    {
        // Lets pending layout and style changes land before the picture is taken.
        QCoreApplication::processEvents();
        const QPixmap pixmap = widget.grab();
        const QString file = m_look.pngPath(name);
        QVERIFY2(pixmap.save(file), qPrintable(file));
        const QImage image = pixmap.toImage();
        QVERIFY2(hasContent(image, QPoint(2, image.height() / 2)), qPrintable(name + " renders empty"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_look.install(QStringLiteral("composer"))); }
    void cleanupTestCase() { m_look.uninstall(); }
    // QtTest runs this before every data row too. A test that changed the appearance or the font
    // size and then stopped at a failed check therefore cannot spoil the next one; size 0 brings
    // back the default text size.
    void init()
    {
        m_look.prefs.setAppearance(QStringLiteral("light"));
        m_look.prefs.setFontSize(0);
    }

    // Each row gives a key, the state it meets, whether the key is consumed, and the actions
    // called. A key that is not consumed goes on to the editor, so "handled" matters as much as
    // the action.
    void keyTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("matches");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("calls");
        const int none = Qt::NoModifier;
        const int alt = Qt::AltModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int meta = Qt::MetaModifier;
        // Shift is held here on purpose: Escape works whatever modifier comes with it.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << shift << 0 << false << true << "escape";
        QTest::newRow("Alt+P") << int(Qt::Key_P) << alt << 0 << false << true << "model";
        // The shortcut needs Alt and nothing else; with Shift added the key stays the editor's.
        QTest::newRow("Alt+Shift+P") << int(Qt::Key_P) << (alt | shift) << 0 << false << false << "";
        QTest::newRow("P") << int(Qt::Key_P) << none << 0 << false << false << "";
        QTest::newRow("Alt+O") << int(Qt::Key_O) << alt << 0 << false << true << "effort";
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << 0 << false << false << "";
        QTest::newRow("Up, matches") << int(Qt::Key_Up) << none << 2 << false << true << "move-1";
        // The recall is tried and answers no, so the log shows "older" while the key stays
        // unhandled and can still move the caret.
        QTest::newRow("Up, nothing to recall") << int(Qt::Key_Up) << none << 0 << false << false << "older";
        QTest::newRow("Down, matches") << int(Qt::Key_Down) << none << 2 << false << true << "move1";
        QTest::newRow("Down, nothing to recall") << int(Qt::Key_Down) << none << 0 << false << false << "newer";
        // With suggestions showing, Shift+Tab neither accepts one nor changes the permission mode;
        // it is left alone.
        QTest::newRow("Backtab, matches") << int(Qt::Key_Backtab) << shift << 1 << false << false << "";
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << shift << 0 << false << true << "cycle";
        QTest::newRow("Tab, matches") << int(Qt::Key_Tab) << none << 1 << false << true << "accept";
        QTest::newRow("Tab, nothing to unfold") << int(Qt::Key_Tab) << none << 0 << false << false << "toggle";
        // One match is showing as well, so this row also fixes the order: a waiting permission
        // request comes before the suggestions.
        QTest::newRow("Ctrl+Return, permission") << int(Qt::Key_Return) << ctrl << 1 << true << true << "allow";
        QTest::newRow("Ctrl+Shift+Enter, permission")
            << int(Qt::Key_Enter) << (ctrl | shift) << 0 << true << true << "deny";
        // Without a request to answer, Ctrl+Return falls back to a plain send.
        QTest::newRow("Ctrl+Return, no permission") << int(Qt::Key_Return) << ctrl << 0 << false << true << "send";
        // A match is showing here too, and Shift+Return must still break the line instead of
        // accepting it.
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << 1 << false << false << "";
        QTest::newRow("Meta+Return") << int(Qt::Key_Return) << meta << 0 << false << false << "";
        QTest::newRow("Return, matches") << int(Qt::Key_Return) << none << 1 << false << true << "accept";
        // Uses the keypad's Enter key, which has a key code of its own, so the row shows that both
        // keys send.
        QTest::newRow("Return") << int(Qt::Key_Enter) << none << 0 << false << true << "send";
        QTest::newRow("letter") << int(Qt::Key_A) << none << 0 << false << false << "";
    }
    void keyTable()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, matches);
        QFETCH(bool, permission);
        QFETCH(bool, handled);
        QFETCH(QString, calls);
        Calls log;
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        // Recall and toggle always answer false in this table, so the rows that expect "older",
        // "newer" or "toggle" expect an unhandled key.
        QCOMPARE(ComposerKeys::handle(event, log.actions(matches, permission, false, false)), handled);
        // Comparing the whole joined log also shows that no second action ran beside the expected
        // one.
        QCOMPARE(log.log.join(','), calls);
    }

    void returnSendsAndShiftReturnBreaksLine()
    {
        PaneFixture p;
        p.editor().setFocus();
        QTest::keyClicks(&p.editor(), "one");
        QTest::keyClick(&p.editor(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&p.editor(), "two");
        // The draft in the state is read straight after the keystrokes, without moving the clock:
        // it follows the editor at once, and only sending it to the server is delayed.
        QCOMPARE(p.state().draftText(), QStringLiteral("one\ntwo"));
        QTest::keyClick(&p.editor(), Qt::Key_Return);
        const auto sent = p.f.source.sentOf<A::Prompt>();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().text, QStringLiteral("one\ntwo"));
        // The editor must be empty as well as the prompt sent, or the next Return would send the
        // same text again.
        QCOMPARE(p.editor().toPlainText(), QString());
        // Undo after a send does not bring the sent prompt back.
        QTest::keyClick(&p.editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.editor().toPlainText(), QString());
        QCOMPARE(p.state().draftText(), QString());
    }

    // Words typed while a prompt waits for the "Cache expired" card go out
    // with it when the user confirms, by Return in the composer or by the
    // card's Send (a click, or Space on it focused): what is sent is what the
    // composer shows, and the composer is empty after.
    void confirmingAnExpiredCacheSendsWhatTheComposerShows_data()
    {
        QTest::addColumn<QString>("confirmBy");
        QTest::newRow("Return") << "return";
        QTest::newRow("card click") << "click";
        QTest::newRow("card Space") << "space";
    }
    void confirmingAnExpiredCacheSendsWhatTheComposerShows()
    {
        QFETCH(QString, confirmBy);
        // Must come before the fixture below, whose constructor builds the pane over the shared
        // slots.
        ComposerSlotViews::install(ComposerSlots::shared()); // the confirmation cards, as the app mounts them
        SessionInfo info = sampleInfo("s");
        PaneFixture p(info);
        // The times need the fixture's clock, so the session starts without cache data and a
        // second message makes it expired: 600 seconds old against a lifetime of 300.
        info.cacheTouchedAt = p.f.clock.nowMs() - 600'000;
        info.cacheTtlSeconds = 300;
        p.f.source.yield(ServerToApp { ServerToApp::Session { info } });
        p.f.drain();
        p.window.activateWindow();
        // Real focus exists only in an active window, and the Space case below depends on the
        // focused button getting the key.
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        QTest::mouseClick(p.editor().viewport(), Qt::LeftButton, {}, p.editor().viewport()->rect().center());
        QTRY_VERIFY(p.editor().hasFocus());
        QTest::keyClicks(&p.editor(), "Move the build scripts into tools/");
        QTest::keyClick(&p.editor(), Qt::Key_End);
        QTest::keyClick(&p.editor(), Qt::Key_Return);
        // The first Return has only raised the question: no prompt may leave, and the text checked
        // below stays in the editor.
        QVERIFY(p.f.source.sentOf<A::Prompt>().isEmpty());
        auto *card = p.pane->findChild<ConfirmationCard *>("cache-confirmation");
        QVERIFY(card);
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(p.editor().toPlainText(), QStringLiteral("Move the build scripts into tools/"));
        // Typed after the prompt was held back. If confirming sent the text remembered at the
        // first Return, these words would be missing from what goes out.
        QTest::keyClicks(&p.editor(), " and the docs");
        if (confirmBy == QLatin1String("return")) {
            QTest::keyClick(&p.editor(), Qt::Key_Return);
        } else {
            auto *send = card->findChild<KitButton *>("cache-confirmation-confirm");
            QVERIFY(send);
            if (confirmBy == QLatin1String("click")) {
                QTest::mouseClick(send, Qt::LeftButton);
            } else {
                // Moving focus to the button also takes it away from the composer, so this case
                // covers a confirm after the editor was left.
                send->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(send->hasFocus());
                QTest::keyClick(send, Qt::Key_Space);
            }
        }
        const auto sent = p.f.source.sentOf<A::Prompt>();
        // Exactly one prompt: neither the held one and the edited one both, nor one for each of
        // the two confirm steps.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().text, QStringLiteral("Move the build scripts into tools/ and the docs"));
        QCOMPARE(p.editor().toPlainText(), QString());
        QCOMPARE(p.state().draftText(), QString());
        // The held send must be gone too, or the card would stay and could send again.
        QVERIFY(!p.state().pendingCacheSend());
    }

    // A server draft after a restart arrives while the composer a click
    // focused is still untouched: it shows at once, and the first keystroke
    // lands after it. Once the user has typed, another device's draft waits:
    // typing on sends nothing over it, and leaving the composer shows it
    // above what was typed. No draft the server receives replaces one the
    // user was not shown.
    void serverDraftsAreShownBeforeTheyAreReplaced()
    {
        PaneFixture p;
        p.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        QTest::mouseClick(p.editor().viewport(), Qt::LeftButton, {}, p.editor().viewport()->rect().center());
        QTRY_VERIFY(p.editor().hasFocus());
        // Focus alone does not count as editing; only typing does. A server draft may therefore
        // still replace the text at this point.
        QVERIFY(!p.state().isComposerEditing());
        // The number is the server's time for the draft, which the app must name as its base when
        // it replaces it. The sender tells the app's own echo from another device's text.
        const auto serverDraft = [&](const QString &text, double at, const QString &sender) {
            p.f.source.yield(ServerToApp { ServerToApp::Draft { "s", text, at, sender, {}, {} } });
            p.f.drain();
        };
        const auto drafts = [&] { return p.f.source.sentOf<A::DraftSet>(); };

        serverDraft(QStringLiteral("Parked draft test"), 5, QStringLiteral("before-restart"));
        QCOMPARE(p.editor().toPlainText(), QStringLiteral("Parked draft test"));
        // Typed into whatever holds the keyboard, not into the editor by name, so the test also
        // fails if the arriving draft took the focus away.
        QTest::keyClicks(QApplication::focusWidget(), " and more");
        QCOMPARE(p.editor().toPlainText(), QStringLiteral("Parked draft test and more"));
        QVERIFY(p.state().isComposerEditing());
        // The draft goes to the server only after a pause in the typing; half a second of virtual
        // time covers it.
        p.f.clock.advance(500);
        QCOMPARE(drafts().size(), 1);
        QCOMPARE(drafts().last().text, QStringLiteral("Parked draft test and more"));
        // The base is 5, the time of the server draft the user saw and typed on.
        QCOMPARE(drafts().last().baseUpdatedAt, std::optional(5.0));
        // The server's echo of the app's own draft, sent under its own client id. It moves the
        // known server time to 6 and must not be taken for another device's draft.
        serverDraft(QStringLiteral("Parked draft test and more"), 6, p.f.store->clientId());

        serverDraft(QStringLiteral("From the other device"), 7, QStringLiteral("other-device"));
        QCOMPARE(p.editor().toPlainText(), QStringLiteral("Parked draft test and more"));
        QTest::keyClicks(QApplication::focusWidget(), "!");
        p.f.clock.advance(500);
        // Still the one earlier message: the "!" is kept back, because sending it would overwrite
        // a draft the user has not seen.
        QCOMPARE(drafts().size(), 1);
        QCOMPARE(p.state().receivedDraftWhileEditing(), std::optional<QString>("From the other device"));

        // Declared after the fixture, so it is destroyed first and has left the window before the
        // window goes.
        QLineEdit elsewhere(&p.window);
        elsewhere.show();
        QTest::mouseClick(&elsewhere, Qt::LeftButton);
        QTRY_VERIFY(elsewhere.hasFocus());
        // The other device's text comes first, then an empty line, then what was typed here, so
        // neither text is lost.
        const QString both = QStringLiteral("From the other device\n\nParked draft test and more!");
        QCOMPARE(p.editor().toPlainText(), both);
        p.f.clock.advance(500);
        QCOMPARE(drafts().size(), 2);
        QCOMPARE(drafts().last().text, both);
        // The base is now 7: the other device's draft has been shown, so the merged text may
        // replace it.
        QCOMPARE(drafts().last().baseUpdatedAt, std::optional(7.0));
    }

    // A draft from another device that waited while the user typed is not
    // dropped by the send: Return sends what was typed, and the waiting draft
    // then stands in the composer (and goes back to the server, which cleared
    // its copy with the prompt).
    void aWaitingDraftLandsAfterTheSend()
    {
        PaneFixture p;
        p.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        QTest::mouseClick(p.editor().viewport(), Qt::LeftButton, {}, p.editor().viewport()->rect().center());
        QTRY_VERIFY(p.editor().hasFocus());
        QTest::keyClicks(&p.editor(), "Mine to send");
        QVERIFY(p.state().isComposerEditing());
        p.f.source.yield(ServerToApp { ServerToApp::Draft {
            "s", QStringLiteral("From the other device"), 7, QStringLiteral("other-device"), {}, {} } });
        p.f.drain();
        QCOMPARE(p.editor().toPlainText(), QStringLiteral("Mine to send"));
        QCOMPARE(p.state().receivedDraftWhileEditing(), std::optional<QString>("From the other device"));

        // Drops the messages from the typing above, so the counts below cover only the send and
        // what follows it.
        p.f.source.sent.clear();
        QTest::keyClick(&p.editor(), Qt::Key_Return);
        const auto prompts = p.f.source.sentOf<A::Prompt>();
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first().text, QStringLiteral("Mine to send"));
        QCOMPARE(p.editor().toPlainText(), QStringLiteral("From the other device"));
        QCOMPARE(p.state().draftText(), QStringLiteral("From the other device"));
        // The waiting draft has moved into the composer. If it also stayed here it could be put in
        // a second time.
        QCOMPARE(p.state().receivedDraftWhileEditing(), std::nullopt);
        // The caret stands after the landed text, ready for typing on.
        QCOMPARE(p.editor().textCursor().position(), p.editor().toPlainText().size());
        p.f.clock.advance(500);
        const auto drafts = p.f.source.sentOf<A::DraftSet>();
        QCOMPARE(drafts.size(), 1);
        QCOMPARE(drafts.last().text, QStringLiteral("From the other device"));

        // A waiting draft that reads as what was sent is not put back.
        p.editor().selectAll();
        // The landed draft is selected, so the first letter replaces all of it and the user is
        // editing again when the next server draft arrives.
        QTest::keyClicks(&p.editor(), "Same words");
        p.f.source.yield(ServerToApp {
            ServerToApp::Draft { "s", QStringLiteral("Same words"), 9, QStringLiteral("other-device"), {}, {} } });
        p.f.drain();
        QTest::keyClick(&p.editor(), Qt::Key_Return);
        // The first prompt is still in the list of sent messages, hence the last one is looked at.
        QCOMPARE(p.f.source.sentOf<A::Prompt>().last().text, QStringLiteral("Same words"));
        QCOMPARE(p.state().draftText(), QString());
    }

    void undoAfterColouredTyping()
    {
        PaneFixture p;
        // Only a command the session knows is coloured, so it must be listed before anything is
        // typed.
        p.state().setCommands({ CommandInfo { "review", "", "", std::nullopt } });
        p.editor().setFocus();
        QTest::keyClicks(&p.editor(), "/review this");
        const QTextBlock block = p.editor().document()->firstBlock();
        const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
        // One range of 7 characters, the slash and the six letters of the command. The words after
        // it keep the plain colour.
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats.first().start, 0);
        QCOMPARE(formats.first().length, 7);
        // The colour is no edit: undo steps back through typing only.
        QTest::keyClick(&p.editor(), Qt::Key_Backspace);
        QTest::keyClick(&p.editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.editor().toPlainText(), QStringLiteral("/review this"));
        QCOMPARE(p.state().draftText(), QStringLiteral("/review this"));
        // Steps back until nothing is left. If the highlighter had written its colour into the
        // document, those changes would be undo steps of their own.
        while (p.editor().document()->isUndoAvailable())
            p.editor().undo();
        QCOMPARE(p.state().draftText(), QString());
        // A draft written elsewhere is one undo step.
        QTest::keyClicks(&p.editor(), "abc");
        // This change comes from the state and not from the keyboard. The editor must insert it as
        // an edit, since replacing the whole document would clear the undo history.
        p.state().setDraftText("abc and more");
        QCOMPARE(p.editor().toPlainText(), QStringLiteral("abc and more"));
        p.editor().undo();
        QCOMPARE(p.editor().toPlainText(), QStringLiteral("abc"));
    }

    void caretCountsCharacters()
    {
        PaneFixture p;
        p.editor().setFocus();
        // The thumb with its skin tone is one character to the user but four UTF-16 units. With
        // "ab" after it the caret is at 3 for the state and at 6 for Qt.
        p.editor().insertPlainText(QStringLiteral("👍🏽ab"));
        QCOMPARE(p.state().draftCaret(), 3);
        QTest::keyClick(&p.editor(), Qt::Key_Left);
        QCOMPARE(p.state().draftCaret(), 2);
        QTest::keyClick(&p.editor(), Qt::Key_A, Qt::ControlModifier);
        // A selection has no single caret position, so the state holds none.
        QCOMPARE(p.state().draftCaret(), std::nullopt);
        // A caret request past the end leaves the caret where it is.
        QTest::keyClick(&p.editor(), Qt::Key_End);
        p.state().setDraftCaret(1);
        p.state().incrementDraftCaretRequest();
        // Character 1 lies just behind the emoji, which is Qt position 4. Reading the 1 as a Qt
        // position would put the caret inside the emoji.
        QCOMPARE(p.editor().textCursor().position(), 4);
        p.state().setDraftCaret(9);
        // The text has 3 characters, so 9 names no place in it. The request is dropped and not cut
        // down to the end, which would be position 6.
        p.state().incrementDraftCaretRequest();
        QCOMPARE(p.editor().textCursor().position(), 4);
    }

    // While an input method composes, the unfinished letters are laid out on screen but are not
    // part of the text. Colours and draft must be right both during that and after the commit.
    void preeditOverColouredCommand()
    {
        PaneFixture p;
        p.state().setCommands({ CommandInfo { "review", "", "", std::nullopt } });
        p.editor().setFocus();
        QTest::keyClicks(&p.editor(), "/review ");
        QInputMethodEvent preedit(QStringLiteral("ka"), {});
        QCoreApplication::sendEvent(&p.editor(), &preedit);
        const QTextBlock block = p.editor().document()->firstBlock();
        QCOMPARE(block.layout()->preeditAreaText(), QStringLiteral("ka"));
        // The unfinished "ka" must not reach the draft, or it would be saved or sent half typed.
        QCOMPARE(p.state().draftText(), QStringLiteral("/review "));
        QVERIFY(hasAccentRange(block, 0, 7));
        // The probe must return an actual false. An empty result would also fail here, because an
        // empty optional is not equal to false.
        QCOMPARE(ComposerCaretRowProbe(p), false);
        QInputMethodEvent commit;
        // The commit ends the composition and inserts the final character as one event, after
        // which the preedit text is gone.
        commit.setCommitString(QStringLiteral("か"));
        QCoreApplication::sendEvent(&p.editor(), &commit);
        QCOMPARE(p.state().draftText(), QStringLiteral("/review か"));
        QVERIFY(hasAccentRange(block, 0, 7));
    }

    void pastedHtmlArrivesPlain()
    {
        PaneFixture p;
        p.editor().setFocus();
        QMimeData mime;
        mime.setHtml(QStringLiteral("<b style='color:red'>bold</b> and <a href='x'>link</a>"));
        mime.setText(QStringLiteral("bold and link\r\nnext"));
        // Paste through the editor's own mime path.
        struct Access : QPlainTextEdit
        {
            using QPlainTextEdit::insertFromMimeData;
        };
        static_cast<Access &>(static_cast<QPlainTextEdit &>(p.editor())).insertFromMimeData(&mime);
        // The plain text offered with the HTML is used, and the Windows line ending becomes a
        // single line break.
        QCOMPARE(p.state().draftText(), QStringLiteral("bold and link\nnext"));
        // Goes through every fragment of every block, because formatting that slipped in would not
        // show in the plain text compared above.
        for (QTextBlock block = p.editor().document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QVERIFY(!format.isAnchor());
                QVERIFY(format.fontWeight() != QFont::Bold);
                QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
            }
        }
    }

    void heights_data()
    {
        QTest::addColumn<double>("line");
        QTest::addColumn<double>("text");
        QTest::addColumn<double>("cap"); // -1: none
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("shown");
        QTest::addColumn<bool>("overflows");
        // 900 px of text is more than 40 percent of 500, so the field stops at 200 and scrolls.
        QTest::newRow("grows to 40 % of the content") << 17.0 << 900.0 << -1.0 << 500.0 << 200.0 << true;
        QTest::newRow("hugs its text") << 17.0 << 60.0 << -1.0 << 500.0 << 60.0 << false;
        // With no content height to take a share of, the limit is eight lines: 8 times 17 is 136.
        QTest::newRow("no content height: 8 lines") << 17.0 << 900.0 << -1.0 << 0.0 << 136.0 << true;
        // A limit of 5 is raised to one line of 17, and the 60 px text then does not fit.
        QTest::newRow("cap below a line") << 17.0 << 60.0 << 5.0 << 500.0 << 17.0 << true;
        QTest::newRow("cap above the text") << 17.0 << 60.0 << 150.0 << 500.0 << 60.0 << false;
        // Text measured at 3 px still gets a full line of 17, and nothing is cut, so nothing
        // scrolls.
        QTest::newRow("never below a line") << 17.0 << 3.0 << -1.0 << 500.0 << 17.0 << false;
    }
    void heights()
    {
        QFETCH(double, line);
        QFETCH(double, text);
        QFETCH(double, cap);
        QFETCH(double, content);
        QFETCH(double, shown);
        QFETCH(bool, overflows);
        // The table writes -1 for "no limit set by the user", because a double column cannot hold
        // an empty optional.
        const ComposerEditorHeight h
            = ComposerEditorHeight::compute(line, text, cap < 0 ? std::nullopt : std::optional<double>(cap), content);
        QCOMPARE(h.shown, shown);
        QCOMPARE(h.overflows, overflows);
    }

    void editorHeightFollowsText()
    {
        PaneFixture p;
        // The height of the empty editor, one line, is the base for the growth checked below.
        const double one = p.pane->editorHeight();
        QCOMPARE(one, p.editor().lineHeight());
        // The editor area reports its frame to the window at its shown height.
        const auto editorFrame = [&p] {
            // The frame is mapped to the window's coordinates, the ones ColumnFrames reports in,
            // and wrapped in an optional because a frame can also be missing.
            QWidget *editor = &p.editor();
            return std::optional(QRectF(QRect(editor->mapTo(&p.window, QPoint(0, 0)), editor->size())));
        };
        p.settle();
        QCOMPARE(ColumnFrames::of(p.shell).frame(QStringLiteral("composerEditor")), editorFrame());
        // A line height may be fractional while widgets have whole pixels, so the widget is
        // rounded up; rounding down would cut the line.
        QCOMPARE(ColumnFrames::of(p.shell).frame(QStringLiteral("composerEditor"))->height(), std::ceil(one));
        p.state().setDraftText("a");
        const double a = p.editor().textHeight();
        p.state().setDraftText("a\n");
        // A line break at the end opens an empty line that already counts. If it did not, the
        // caret would sit below the visible field until the next letter.
        QCOMPARE(p.editor().textHeight(), a + laidOutLineHeight(p.editor().font()));
        p.settle();
        QVERIFY(p.pane->editorHeight() > one);
        // A user's cap, then a double click back to automatic.
        p.state().setDraftText(QString(40, u'\n'));
        p.settle();
        const double tall = p.pane->editorHeight();
        p.state().setComposerEditorHeight(60);
        QCOMPARE(p.pane->editorHeight(), 60.0);
        // The draft taller than the field scrolls under the app's quiet thumb,
        // not a classic bar with arrows.
        p.settle();
        QVERIFY(!p.editor().verticalScrollBar()->isVisible());
        QCOMPARE(p.editor().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The bar is hidden but still has a range, so the text can be scrolled even though no
        // classic bar is drawn.
        QVERIFY(p.editor().verticalScrollBar()->maximum() > 0);
        auto *thumb = p.editor().findChild<QuietScroller *>();
        QVERIFY(thumb && thumb->orientation() == Qt::Vertical);
        QTRY_VERIFY(thumb->isVisible());
        QTest::mouseDClick(static_cast<QWidget *>(p.pane->resizeHandle()), Qt::LeftButton);
        QCOMPARE(p.state().composerEditorHeight(), std::nullopt);
        // Back to exactly the automatic height from before the cap was set.
        QCOMPARE(p.pane->editorHeight(), tall);
        // Emptying the draft clears the cap.
        p.state().setComposerEditorHeight(60);
        p.state().setDraftText(QString());
        QCOMPARE(p.state().composerEditorHeight(), std::nullopt);
        // The field reports its frame to the window as it grows and shrinks.
        p.settle();
        QWidget *field = p.pane->findChild<QWidget *>(QStringLiteral("composer.fieldFrame"));
        QCOMPARE(ColumnFrames::of(p.shell).frame(QStringLiteral("composerField")),
            std::optional(QRectF(QRect(field->mapTo(&p.window, QPoint(0, 0)), field->size()))));
        QCOMPARE(ColumnFrames::of(p.shell).frame(QStringLiteral("composerEditor")), editorFrame());
    }

    // With a face whose lines are a fraction of a pixel apart (Noto Sans, as
    // on many desktops) a draft of several lines shows whole: typed, or come
    // from the server, the editor holds every laid-out line and the first
    // never scrolls away; nor does a pick's comment field lose a line. Runs in
    // a child with Noto Sans as the app's face (the suite's DejaVu spacings
    // fall so little short of whole pixels that rounding the height hid it).
    void linesShowWholeWithFractionalSpacing()
    {
        // Stands before the branch so that the folder given to the environment exists for as long
        // as the parent uses it.
        QTemporaryDir dir;
        if (!isTestChild()) {
            if (!QFile::exists(kNotoSansFile))
                QSKIP("needs fonts-noto-core (scripts/deps.sh)");
            const QProcessEnvironment environment
                = environmentWithFace(dir, kNotoSansFile, QStringLiteral("Noto Sans"));
            QVERIFY(!environment.isEmpty());
            HALVERY_RUN_IN_CHILD(environment);
        }
        PaneFixture p;
        const QFont body = p.editor().font();
        // Confirms that the child really runs with the wanted face. A silent replacement would
        // test other line heights.
        QCOMPARE(QFontInfo(body).family(), QStringLiteral("Noto Sans"));
        const double spacing = QFontMetricsF(body).lineSpacing();
        // The case exists only when the line spacing is not a whole number, so a whole one fails
        // here and does not pass without proving anything.
        QVERIFY2(spacing != std::round(spacing), qPrintable(QString::number(spacing)));
        struct Geometry : QPlainTextEdit
        {
            using QPlainTextEdit::blockBoundingGeometry;
            using QPlainTextEdit::contentOffset;
        };
        // Empty when every line is in view, the first at the top, and (with
        // `nothingToScroll`) no line to scroll to.
        const auto unseenLines = [](QPlainTextEdit &edit, bool nothingToScroll = true) {
            // Brings the caret into view first: if the field is too short, this makes it scroll,
            // and the scroll position then gives it away.
            edit.ensureCursorVisible();
            QCoreApplication::processEvents();
            const auto &geometry = static_cast<const Geometry &>(edit);
            const QTextBlock first = edit.document()->firstBlock();
            const QTextBlock last = edit.document()->lastBlock();
            const QRectF top = geometry.blockBoundingGeometry(first).translated(geometry.contentOffset());
            const QRectF bottom = geometry.blockBoundingGeometry(last).translated(geometry.contentOffset());
            // Block geometry is moved by the content offset to get viewport coordinates. The first
            // line must start at 0 and the last must end inside the viewport; otherwise the text
            // below reports all the numbers at once.
            if (edit.verticalScrollBar()->value() == 0 && (!nothingToScroll || edit.verticalScrollBar()->maximum() == 0)
                && top.top() == 0 && bottom.bottom() <= edit.viewport()->height())
                return QString();
            return QStringLiteral("scrolled to %1 of %2, first line at %3, last ends at %4 in %5")
                .arg(edit.verticalScrollBar()->value())
                .arg(edit.verticalScrollBar()->maximum())
                .arg(top.top())
                .arg(bottom.bottom())
                .arg(edit.viewport()->height());
        };
        p.editor().setFocus();
        QTest::keyClicks(&p.editor(), "one");
        // Checked after each added line, because the rounding differs with the number of lines and
        // a field can be too short at three lines yet not at four.
        for (const char *line : { "two", "three", "four" }) {
            QTest::keyClick(&p.editor(), Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(&p.editor(), line);
            p.settle();
            QVERIFY2(unseenLines(p.editor()).isEmpty(), qPrintable(line + (u": " + unseenLines(p.editor()))));
        }
        QCOMPARE(p.pane->editorHeight(), p.editor().textHeight());
        QVERIFY(p.editor().textHeight() >= 4 * laidOutLineHeight(body) + 16);

        // A server draft, one of its lines wrapped, in a composer nobody edits.
        PaneFixture q;
        q.f.source.yield(ServerToApp { ServerToApp::Draft { "s",
            QStringLiteral("first\nsecond ") + QString(40, u'w') + u' ' + QString(40, u'v') + QStringLiteral("\nthird"),
            5, QStringLiteral("other-device"), {}, {} } });
        q.f.drain();
        q.settle();
        QVERIFY(q.editor().toPlainText().startsWith(QStringLiteral("first")));
        // The draft has three lines of its own, and the 81 characters in the middle one do not fit
        // in one row, so the layout has at least four.
        QVERIFY(q.editor().document()->lineCount() >= 4);
        QVERIFY2(unseenLines(q.editor()).isEmpty(), qPrintable(unseenLines(q.editor())));

        PickCommentField field;
        field.resize(200, 40);
        field.setText(QStringLiteral("a\nb\nc"));
        // The height is worked out for 200 px, the width the field was given above; for another
        // width the text could wrap differently.
        field.setFixedHeight(field.fittedHeight(200));
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        // A remaining scroll range is allowed for this field, but it must stand unscrolled with
        // all three lines in view.
        QVERIFY2(unseenLines(field, false).isEmpty(), qPrintable(unseenLines(field, false)));
    }

    // View > Increase Font Size: the draft grows with the app's text (as the
    // chat, the caption and the placeholder do), and its text starts where
    // the caption above it starts.
    void draftFollowsTheTextSize()
    {
        PaneFixture p;
        // The caption shows only when there is an earlier prompt, and it is the reference for
        // where the draft's text should start.
        p.state().setChat({ prompt("1", "earlier prompt", 1) });
        p.editor().setFocus();
        QTest::keyClicks(&p.editor(), "draft");
        p.settle();
        QVERIFY(p.pane->lastSentLabel()->isVisible());
        QWidget *row = p.pane->lastSentLabel()->parentWidget();
        // The caret's place before the first letter gives the start of the text with the document
        // margin included. Both positions are mapped to the same parent, so they can be compared.
        const auto textStart = [&p, row] {
            QTextCursor start(p.editor().document());
            return p.editor().viewport()->mapTo(row, p.editor().cursorRect(start).topLeft()).x();
        };
        const auto captionStart
            = [&p, row] { return p.pane->lastSentLabel()->captionLine()->mapTo(row, QPoint(0, 0)).x(); };
        // One pixel of difference is allowed for rounding between the two mappings.
        QVERIFY2(std::abs(textStart() - captionStart()) <= 1,
            qPrintable(QStringLiteral("text at %1, caption at %2").arg(textStart()).arg(captionStart())));

        const QFont before = p.editor().font();
        const double lineBefore = p.editor().lineHeight();
        // The new size is taken from the current body text plus 6 px, so the test does not depend
        // on the default size.
        m_look.prefs.setFontSize(AppLook::current().font(TextStyle::body).pixelSize() + 6);
        p.settle();
        const QFont body = AppLook::current().font(TextStyle::body);
        QVERIFY(body.pixelSize() > before.pixelSize());
        QCOMPARE(p.editor().font().pixelSize(), body.pixelSize());
        QCOMPARE(p.editor().font().family(), body.family());
        QVERIFY(p.editor().lineHeight() > lineBefore);
        // The height rule must hold after the change as well: the taller of one line and the text.
        // A line height remembered from before would be too small here.
        QCOMPARE(p.pane->editorHeight(), std::max(p.editor().lineHeight(), p.editor().textHeight()));
        QCOMPARE(p.editor().height(), int(std::ceil(p.pane->editorHeight())));
        QVERIFY(std::abs(textStart() - captionStart()) <= 1);
        // Going back must work too, so that no size is left behind from the larger setting.
        m_look.prefs.setFontSize(0);
        p.settle();
        QCOMPARE(p.editor().font().pixelSize(), before.pixelSize());
    }

    // What a screen reader hears: the field and its frame by what they are,
    // the cache card by what it asks, a status line by its text; the names
    // tests find them by stay their object names.
    void accessibleNames()
    {
        PaneFixture p;
        // An object without an accessible interface gives an empty string, so the comparison fails
        // with a readable message and not with a crash.
        const auto spoken = [](QObject *object) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
            return face ? face->text(QAccessible::Name) : QString();
        };
        QCOMPARE(p.editor().objectName(), QStringLiteral("composer.field"));
        QCOMPARE(spoken(&p.editor()), QStringLiteral("Message"));
        QCOMPARE(spoken(p.pane->field()), QStringLiteral("Composer"));
        QCOMPARE(p.pane->field()->objectName(), QStringLiteral("composer.fieldFrame"));

        p.state().setSendFailure(QStringLiteral("Not sent: the connection dropped"));
        p.settle();
        auto *failure = p.pane->findChild<QLabel *>(QStringLiteral("composer.send-failure"));
        QVERIFY(failure && failure->isVisible());
        QCOMPARE(spoken(failure), QStringLiteral("Not sent: the connection dropped"));

        // The card is built directly, without a pane or a session, so only its own naming is
        // tested. Its fourth value becomes the object name checked below.
        ConfirmationCard card({ QStringLiteral("Cache expired"), QStringLiteral("Sending reads the whole chat again."),
            QStringLiteral("Send"), QStringLiteral("cache-confirmation"), {}, {}, std::nullopt, {} });
        QCOMPARE(card.objectName(), QStringLiteral("cache-confirmation"));
        QCOMPARE(spoken(&card), QStringLiteral("Cache expired"));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&card);
        QCOMPARE(face->text(QAccessible::Description), QStringLiteral("Sending reads the whole chat again."));
    }

    // View > Increase Font Size while the composer shows: each text of it
    // takes its style at the new size, and stands whole in the taller lines.
    void textsFollowTheTextSize_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("weight"); // -1: the style's own
        QTest::addColumn<bool>("monospaced");
        const int body = int(TextStyle::body);
        const int callout = int(TextStyle::callout);
        const int caption = int(TextStyle::caption);
        const int semibold = int(FontWeight::semibold);
        // Most rows take the style's own weight and face, so both have defaults; only rows that
        // differ state them.
        const auto row = [](const char *tag, const char *scene, const char *name, int style, int weight = -1,
                             bool monospaced = false) {
            QTest::newRow(tag) << QString::fromLatin1(scene) << QString::fromLatin1(name) << style << weight
                               << monospaced;
        };
        row("send failure", "idle", "composer.send-failure", callout);
        row("cache note", "idle", "cache.note", body);
        row("confirmation title", "idle", "cache-confirmation.title", callout, semibold);
        row("confirmation message", "idle", "cache-confirmation.message", callout);
        row("requests waiting", "idle", "permission-waiting-count", caption);
        row("picks caption", "idle", "picks.caption", caption);
        // The only row that sets both a weight and a fixed-width face, so it shows that neither is
        // lost when the size changes.
        row("pick answer", "idle", "picks.answer", callout, semibold, true);
        row("pick option", "idle", "picks.optionText", callout);
        row("pick comment", "idle", "picks.commentField", callout);
        row("last-sent caption", "idle", "composer.lastSent.caption", caption);
        row("last-sent prompt", "idle", "composer.lastSent.preview", body);
        row("model", "idle", "composer.model", callout);
        row("agent", "idle", "composer.agent.text", callout);
        row("host", "idle", "composer.host.text", callout);
        row("worktree", "idle", "composer.worktree.text", callout);
        row("context", "idle", "composer.contextTokens", callout);
        row("model list", "models", "composer.optionsList", callout);
        row("image conflict", "files", "composer.image-conflict", callout);
        row("file name", "files", "composer.draft-file.name", caption);
        row("file size", "files", "composer.draft-file.size", caption);
        row("ended", "ended", "composer.ended", callout);
        row("folder missing", "ended", "composer.folder-missing", callout);
    }

    void textsFollowTheTextSize()
    {
        QFETCH(QString, scene);
        QFETCH(QString, name);
        QFETCH(int, style);
        QFETCH(int, weight);
        QFETCH(bool, monospaced);
        // A function and not a value: it asks for the font again on each call, so the same line
        // gives the right answer before and after the size changes.
        const auto expected = [&] {
            return fontLine(appFont(TextStyle(style), weight < 0 ? std::nullopt : std::optional(FontWeight(weight)),
                monospaced ? std::optional(FontDesign::monospaced) : std::nullopt));
        };
        WholePaneFixture p(scene);
        QWidget *text = p.shown(name);
        // Tells a widget that is missing or hidden from one with the wrong font, and stops before
        // the null pointer is used.
        QVERIFY2(text, qPrintable(name + " is not shown"));
        QCOMPARE(drawnFont(text), expected());
        QCOMPARE(cutOf(text, p.pane->editor()->textTop()), QString());

        const QString before = expected();
        m_look.prefs.setFontSize(AppLook::current().font(TextStyle::body).pixelSize() + 6);
        p.settle();
        // If the style itself did not change, the checks below would pass without anything having
        // followed it.
        QVERIFY(expected() != before);
        // Looked up again because the composer may rebuild its widgets for the new size, which
        // would leave the earlier pointer dangling.
        text = p.shown(name);
        QVERIFY2(text, qPrintable(name + " is gone"));
        QCOMPARE(drawnFont(text), expected());
        QCOMPARE(cutOf(text, p.pane->editor()->textTop()), QString());

        m_look.prefs.setFontSize(0);
        p.settle();
        QCOMPARE(drawnFont(p.shown(name)), before);
        QCOMPARE(cutOf(p.shown(name), p.pane->editor()->textTop()), QString());
    }

    void upOnWrappedFirstLineMovesTheCaret()
    {
        PaneFixture p;
        p.state().setChat({ prompt("1", "earlier prompt", 1) });
        p.editor().setFocus();
        // A single long line without line breaks: it wraps at the window's width, and the caret
        // ends on a lower row of the same paragraph.
        QTest::keyClicks(&p.editor(), QString(30, u'w') + u' ' + QString(200, u'x'));
        p.settle();
        // For a plain text editor the document height counts rows, not pixels, so 2 means that the
        // line did wrap.
        QVERIFY(p.editor().document()->documentLayout()->documentSize().height() >= 2);
        QTest::keyClick(&p.editor(), Qt::Key_Up);
        QVERIFY(p.state().draftText().startsWith("www"));
        // No history position is set: the key only moved the caret up one row.
        QCOMPARE(p.state().historyIndex(), std::nullopt);
        // On the first row it recalls, and the popup stays shut for it.
        QTest::keyClick(&p.editor(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&p.editor(), Qt::Key_Up);
        QCOMPARE(p.state().draftText(), QStringLiteral("earlier prompt"));
        QTest::keyClick(&p.editor(), Qt::Key_Down);
        // Stepping forward past the newest prompt gives back the text that was typed before the
        // recall.
        QVERIFY(p.state().draftText().startsWith("www"));
    }

    // A prompt waiting in the queue comes into the composer only by taking it back (its
    // bubble goes as its text comes): Up never recalls it as history, which would leave
    // it queued with its text in the composer, to be sent twice.
    void upNeverRecallsAQueuedPrompt()
    {
        PaneFixture p;
        // Newer than the other prompt, so a recall that did not skip queued items would bring this
        // one up first.
        ChatItem queued = prompt("2", "queued prompt", 2);
        queued.queued = true;
        p.state().setChat({ prompt("1", "earlier prompt", 1), queued });
        p.settle();
        QTest::mouseClick(p.editor().viewport(), Qt::LeftButton);
        QVERIFY(p.editor().hasFocus());
        QTest::keyClicks(&p.editor(), QStringLiteral("note"));
        // The caret after the draft's start: history, past the queued prompt.
        QTest::keyClick(&p.editor(), Qt::Key_Up);
        QCOMPARE(p.state().draftText(), QStringLiteral("earlier prompt"));
        // With the caret after "note", Up means history and must not ask the server for the queued
        // prompt.
        QVERIFY(p.f.source.sentOf<A::TakeBackQueued>().isEmpty());
        QTest::keyClick(&p.editor(), Qt::Key_Down);
        QCOMPARE(p.state().draftText(), QStringLiteral("note"));
        // At the draft's start: the queued prompt is asked back; the draft waits for it.
        QTest::keyClick(&p.editor(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&p.editor(), Qt::Key_Up);
        QCOMPARE(p.f.source.sentOf<A::TakeBackQueued>().size(), 1);
        // The request has only been sent and the server has not answered, so the text must not
        // change yet.
        QCOMPARE(p.state().draftText(), QStringLiteral("note"));
    }

    void permissionByKey()
    {
        PaneFixture p;
        p.editor().setFocus();
        const PermissionRequest first { "s", "r1", "Bash", "Run ls", "{}", std::nullopt, 10 };
        const PermissionRequest second { "s", "r2", "Edit", "Edit a file", "{}", std::nullopt, 10 };
        // Two requests, so one is on the card and one waits behind it, and the test can see which
        // of them the key answers.
        p.state().setPermissions({ first, second });
        QCOMPARE(p.pane->findChild<QLabel *>("permission-waiting-count")->text(), QStringLiteral("1 more waiting"));
        // A send keystroke right as the request appears answers nothing.
        QTest::keyClick(&p.editor(), Qt::Key_Return, Qt::ControlModifier);
        // The clock has not moved since the request appeared, so the key counts as one meant for
        // the message.
        QVERIFY(p.f.source.sentOf<A::PermissionAnswer>().isEmpty());
        // Moves past the time in which keys are ignored; from here on a key is taken as an answer.
        p.f.clock.advance(600);
        QTest::keyClick(&p.editor(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        const auto answers = p.f.source.sentOf<A::PermissionAnswer>();
        QCOMPARE(answers.size(), 1);
        // The oldest place in the list is answered, which is the request on the card, not the one
        // behind it.
        QCOMPARE(answers.first().requestId, QStringLiteral("r1"));
        QCOMPARE(answers.first().behavior, PermissionBehavior::deny);
        // The answered request leaves the list at once, without waiting for a word from the
        // server.
        QCOMPARE(p.state().permissions().size(), 1);
        QVERIFY(p.pane->findChild<QLabel *>("permission-waiting-count")->isHidden());
        // Hidden, it holds no count a screen reader could still read ("0 more
        // waiting", then "-1 more waiting" with none left).
        QCOMPARE(p.pane->findChild<QLabel *>("permission-waiting-count")->text(), QString());
        p.state().setPermissions({});
        QCOMPARE(p.pane->findChild<QLabel *>("permission-waiting-count")->text(), QString());
    }

    void roundButtons()
    {
        PaneFixture p;
        RoundButton *send = p.pane->sendButton();
        // An empty draft leaves nothing to send, so the button starts out disabled.
        QVERIFY(!send->isEnabled());
        QCOMPARE(send->faceOpacity(), 0.4);
        QCOMPARE(send->size(), QSize(44, 44));
        // The drawn disc is 28 px inside a button of 44 px, so there is a border around it that
        // takes clicks but shows nothing.
        QCOMPARE(send->faceRect().size(), QSizeF(28, 28));
        p.state().setDraftText("go");
        QVERIFY(send->isEnabled());
        QCOMPARE(send->toolTip(),
            QStringLiteral("Send (%1)").arg(QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)));
        // A click 6 px outside the disc presses it.
        const QPoint outside = send->faceRect().topLeft().toPoint() + QPoint(-6, 14);
        QTest::mouseClick(send, Qt::LeftButton, {}, outside);
        QCOMPARE(p.f.source.sentOf<A::Prompt>().size(), 1);
        // Working with an empty draft: the stop button interrupts.
        SessionInfo info = *p.state().info();
        info.status = SessionStatus::working;
        p.state().setInfo(info);
        QVERIFY(p.pane->stopButton()->isVisibleTo(p.pane));
        // Only one of the two buttons shows at a time. The draft was emptied by the send above, so
        // there is nothing to send and the stop button takes the place.
        QVERIFY(!send->isVisibleTo(p.pane));
        QTest::mouseClick(p.pane->stopButton(), Qt::LeftButton);
        QCOMPARE(p.f.source.sentOf<A::Interrupt>().size(), 1);
    }

    void suggestionsPopup()
    {
        PaneFixture p;
        // Both names begin with "re", so the two typed letters leave two matches and the highlight
        // has somewhere to go.
        p.state().setCommands({ CommandInfo { "review", "Review", "", std::nullopt },
            CommandInfo { "release", "Release", "", std::nullopt } });
        p.editor().setFocus();
        QTest::keyClicks(&p.editor(), "/re");
        p.settle();
        SlashSuggestions *popup = p.pane->popup();
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(popup->matches().size(), 2);
        // It floats 8 px above the field.
        const QPoint fieldTop = p.pane->field()->mapTo(&p.window, QPoint(0, 0));
        // Qt's bottom() is the last row inside the rectangle, one less than the edge, hence the
        // added 1.
        QCOMPARE(popup->geometry().bottom() + 1, fieldTop.y() - 8);
        QTest::keyClick(&p.editor(), Qt::Key_Up);
        // Up from the first match wraps round to the last one, index 1 of two.
        QCOMPARE(p.state().highlightedSuggestion(), 1);
        QCOMPARE(popup->highlightedIndex(), 1);
        QTest::keyClick(&p.editor(), Qt::Key_Escape);
        // Escape closes the popup only; the typed text and the keyboard stay where they were.
        QVERIFY(!popup->isVisible());
        QVERIFY(p.editor().hasFocus());
        // The dismissal holds for the text as it was: one more letter makes it "/rev" and the
        // popup comes back.
        QTest::keyClicks(&p.editor(), "v");
        p.settle();
        QVERIFY(popup->isVisible());
        QTest::keyClick(&p.editor(), Qt::Key_Tab);
        p.settle();
        QCOMPARE(p.state().draftText(), QStringLiteral("/review "));
        // The completion adds a space after the seven characters of the command, so the caret is
        // at 8 and the next word can be typed at once. The space also ends the command, which
        // closes the popup.
        QCOMPARE(p.editor().textCursor().position(), 8);
        QVERIFY(!popup->isVisible());
    }

    // The popup never lies over a waiting request's Deny and Allow: above
    // the field when it fits under the request, else above the request, else
    // below the field; without a request it floats over the field again.
    void suggestionsLeaveThePermissionAnswersInReach_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::newRow("room above the request") << 640;
        QTest::newRow("short window") << 380;
    }
    void suggestionsLeaveThePermissionAnswersInReach()
    {
        QFETCH(int, windowHeight);
        PaneFixture p;
        p.window.resize(560, windowHeight);
        QList<CommandInfo> commands;
        // Eight matches make the list tall enough for its place to matter in both window heights.
        for (int i = 0; i < 8; ++i)
            commands << CommandInfo { QStringLiteral("re%1").arg(i), QStringLiteral("Command %1").arg(i), "",
                std::nullopt };
        p.state().setCommands(commands);
        p.state().setPermissions({ PermissionRequest { "s", "r1", "Bash", "Run ls", "{}", std::nullopt, 10 } });
        p.editor().setFocus();
        QTest::keyClicks(&p.editor(), "/re");
        p.settle();
        SlashSuggestions *popup = p.pane->popup();
        QVERIFY(popup && popup->isVisible());
        // In the short window the popup may shrink, but never below one whole row.
        QVERIFY(popup->height() >= SlashSuggestions::kRowMinHeight);
        QVERIFY(p.window.rect().contains(popup->geometry()));
        for (const char *name : { "permission.deny", "permission.allow" }) {
            auto *button = p.pane->findChild<QWidget *>(QLatin1String(name));
            QVERIFY(button && button->isVisible());
            const QRect at(button->mapTo(&p.window, QPoint(0, 0)), button->size());
            QVERIFY2(!popup->geometry().intersects(at), name);
            // Asks the window which widget a click at the middle of the button would reach. This
            // also finds something covering the button that the popup's rectangle would not
            // reveal; a part of the button itself is fine.
            QWidget *hit = p.window.childAt(at.center());
            QVERIFY2(hit == button || button->isAncestorOf(hit), name);
        }
        // With the request gone, the popup must move back to its usual place while it stays open.
        p.state().setPermissions({});
        p.settle();
        QVERIFY(popup->isVisible());
        const QPoint fieldTop = p.pane->field()->mapTo(&p.window, QPoint(0, 0));
        QCOMPARE(popup->geometry().bottom() + 1, fieldTop.y() - 8);
    }

    void focusRestorer()
    {
        PaneFixture p;
        // Declared after the fixture, so it goes before the window that is its parent.
        QLineEdit search(&p.window);
        search.setObjectName("search");
        search.show();
        p.settle();
        p.settle();
        // Calls the restore directly with the trigger for a window that came to the front, then
        // lets what it posted run.
        auto restore = [&] {
            ComposerFocusRestorer::restore(
                p.f.store.get(), p.shell, &p.window, ComposerFocusRestorer::Trigger::windowBecameKey);
            p.settle();
        };
        // Nothing focused: the composer takes the keyboard.
        p.window.setFocus();
        // Restoring works by raising this counter, which the pane answers by focusing the editor.
        // Counting requests shows the decision itself, whether or not the platform grants the
        // focus.
        const qint64 before = p.state().editorFocusRequest();
        restore();
        QCOMPARE(p.state().editorFocusRequest(), before + 1);
        // Typing elsewhere: left alone.
        search.setFocus();
        p.shell.setIsComposerFocused(false);
        restore();
        QCOMPARE(p.state().editorFocusRequest(), before + 1);
        // The rewind picker open: left alone, and a request is ignored.
        p.window.setFocus();
        p.state().setRewindPicker(RewindPicker {});
        restore();
        QCOMPARE(p.state().editorFocusRequest(), before + 1);
        p.state().incrementEditorFocusRequest();
        // The counter went up, but the pane does not act on it while the picker is open.
        QVERIFY(!p.editor().hasFocus());
        // Closing the picker focuses the editor.
        p.state().setRewindPicker(std::nullopt);
        // An inactive window has no real focus, but it remembers which child would get it. Any of
        // the three forms is therefore accepted.
        QVERIFY(p.editor().hasFocus() || QApplication::focusWidget() == &p.editor()
            || p.window.focusWidget() == &p.editor());
        // A record not loaded yet: left alone.
        p.shell.select(QStringLiteral("unknown"), QStringLiteral("srv"));
        p.shell.setIsComposerFocused(false);
        // Remembered before the restore, because the check is that this session's own counter does
        // not move.
        const qint64 other = p.f.store->state("unknown").editorFocusRequest();
        restore();
        QCOMPARE(p.f.store->state("unknown").editorFocusRequest(), other);
        // The window becoming active schedules a restore on the next turn.
        p.shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        p.window.setFocus();
        auto &restorer = ComposerFocusRestorer::ensure(&p.window, p.shell, *p.f.store);
        Q_UNUSED(restorer)
        const qint64 now = p.state().editorFocusRequest();
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&p.window, &activate);
        // Nothing has happened right after the event: the restore waits for the next turn of the
        // event loop.
        QCOMPARE(p.state().editorFocusRequest(), now);
        p.settle();
        // Exactly one more request after the events have run, so one activation does not restore
        // twice.
        QCOMPARE(p.state().editorFocusRequest(), now + 1);
    }

    // A window closed with the rewind picker open takes its popup down with it;
    // the popup hiding as it goes is no click elsewhere, so the session's picker
    // is left as it was (another window on the session may show it), and the
    // keyboard the popup hands back to the editor as it goes does not make the
    // going composer the focused one. Under the undefined-behaviour sanitizer
    // this also catches a watcher that reads the popup, or a slot of the pane,
    // while it is half destroyed.
    void closingWithTheRewindPickerOpen()
    {
        PaneFixture p;
        // The picker is filled from the chat, so there must be a prompt it can offer.
        p.state().setChat({ prompt("1", "tidy the parser", p.f.clock.nowMs() - 3000) });
        p.window.activateWindow();
        p.editor().setFocus();
        p.settle();
        QVERIFY(p.shell.isComposerFocused());
        p.state().setRewindPicker(RewindPicker::fromChat(p.state().chat()));
        QVERIFY(p.state().rewindPicker());
        p.settle();
        // A guarded pointer turns null when the widget is destroyed, which is how the popup's end
        // is checked after the pane is deleted.
        QPointer<QWidget> popup = p.window.findChild<QWidget *>(QStringLiteral("rewind.picker"));
        QVERIFY(popup && popup->isVisible());
        // The open picker holds the keyboard, so the shell no longer counts the composer as
        // focused. That is the state the closing must not flip back.
        QVERIFY(!p.shell.isComposerFocused());
        // The picker was found under the window, yet it must go with the pane that opened it.
        delete p.pane;
        p.pane = nullptr;
        QVERIFY(!popup);
        // Runs what the destruction left queued; a late event could still close the picker in the
        // state or mark the composer as focused.
        p.settle();
        QVERIFY(p.state().rewindPicker());
        // The keyboard handed back to the going editor is not the composer's.
        QVERIFY(!p.shell.isComposerFocused());
    }

    void captionsInVirtualTime()
    {
        PaneFixture p;
        const double now = p.f.clock.nowMs();
        p.state().setChat({ prompt("1", "tidy the parser", now - 3000) });
        p.settle();
        LastSentLabel *label = p.pane->lastSentLabel();
        QVERIFY(label->isVisibleTo(p.pane));
        // A prompt 3 seconds old reads "1 second ago" while one 5 seconds old, below, reads "5
        // seconds ago": the caption shows steps of age, not each second.
        QCOMPARE(label->captionText(), QStringLiteral("Last sent · 1 second ago"));
        p.f.clock.advance(2000);
        QCOMPARE(label->captionText(), QStringLiteral("Last sent · 5 seconds ago"));
        // The prompt is now 3 + 2 + 60 = 65 seconds old. The label had to redraw by its own timer
        // on the virtual clock, as nothing else changed.
        p.f.clock.advance(60'000);
        QCOMPARE(label->captionText(), QStringLiteral("Last sent · 1 minute ago"));
        // Working: the clock from the prompt, every second.
        SessionInfo info = *p.state().info();
        info.status = SessionStatus::working;
        p.state().setInfo(info);
        p.state().setTurnOpen(true);
        WorkingActivity activity;
        // The clock counts from the activity's prompt time, 5 seconds ago, and not from the prompt
        // in the chat, which is over a minute old.
        activity.lastPromptAt = p.f.clock.nowMs() - 5000;
        p.state().setActivity(activity);
        QVERIFY(label->captionText().startsWith(QStringLiteral("Thinking · 0:05 · Last sent ")));
        p.f.clock.advance(1000);
        // One second on, the clock has moved by one, so a working session redraws each second.
        QVERIFY(label->captionText().startsWith(QStringLiteral("Thinking · 0:06")));
        QVERIFY(label->interruptHint().endsWith(" stop"));
        // Compacting without a start time shows no clock.
        activity.isCompacting = true;
        p.state().setActivity(activity);
        QVERIFY(label->captionText().startsWith(QStringLiteral("Compacting the conversation · Last sent")));
    }

    // The composer's working clock and the chat's working line count the same time,
    // whatever the session is doing.
    void captionClockMatchesTheChat_data()
    {
        QTest::addColumn<WorkingActivity>("activity");
        QTest::addColumn<QString>("clock");
        // The test reads the clock 912 seconds after this moment, so a count from the prompt gives
        // 15:12.
        constexpr double prompt = 1'000'000.0;
        WorkingActivity thinking;
        thinking.lastPromptAt = prompt;
        WorkingActivity tool = thinking;
        tool.openToolName = QStringLiteral("Bash: make");
        // The tool began 53 seconds after the prompt, but the expected time is still 15:12: the
        // prompt's start wins when it is known.
        tool.openToolAt = prompt + 53'000;
        WorkingActivity toolAlone;
        toolAlone.openToolName = QStringLiteral("Bash: make");
        // Without a prompt time the tool's start is all there is: 912 - 53 = 859 seconds, or
        // 14:19.
        toolAlone.openToolAt = prompt + 53'000;
        WorkingActivity compacting = tool;
        compacting.isCompacting = true;
        // A compaction counts from its own start even with the prompt and a tool known: 912 - 600
        // = 312 seconds, or 5:12.
        compacting.compactingAt = prompt + 600'000;
        QTest::newRow("thinking") << thinking << "15:12";
        QTest::newRow("a tool started later") << tool << "15:12";
        QTest::newRow("a tool without its prompt") << toolAlone << "14:19";
        QTest::newRow("compacting") << compacting << "5:12";
    }
    void captionClockMatchesTheChat()
    {
        QFETCH(WorkingActivity, activity);
        QFETCH(QString, clock);
        const double now = 1'000'000.0 + 912'000;
        const QString chat = WorkingStatus::line(activity, now);
        const LastSentCaption::Parts parts
            = LastSentCaption::parts(LastSentPreview { u"p", 1000.0, 0, false }, true, activity, now, std::nullopt);
        QVERIFY2(chat.endsWith(QStringLiteral(" · ") + clock), qPrintable(chat));
        // In the composer the clock is followed by more text, so it is looked for between two
        // separators at the start of the tail; in the chat's line it stands last.
        QVERIFY2(parts.tail.startsWith(QStringLiteral(" · ") + clock + QStringLiteral(" · ")), qPrintable(parts.tail));
    }

    // The composer's clock changes on the second the chat's working line does: drawn
    // between two seconds, it changes at the next whole second since the start.
    void captionClockTicksWithTheChat()
    {
        PaneFixture p;
        p.state().setChat({ prompt("1", "tidy the parser", p.f.clock.nowMs() - 3000) });
        SessionInfo info = *p.state().info();
        info.status = SessionStatus::working;
        p.state().setInfo(info);
        p.state().setTurnOpen(true);
        WorkingActivity activity;
        // 5.6 seconds ago, deliberately not a whole number. A timer that simply waited a full
        // second would redraw at 6.6 and still show 0:05 when the chat already shows 0:06.
        activity.lastPromptAt = p.f.clock.nowMs() - 5600;
        p.state().setActivity(activity);
        p.settle();
        LastSentLabel *label = p.pane->lastSentLabel();
        for (int step = 0; step < 12; ++step) {
            const QString chat = WorkingStatus::line(activity, p.f.clock.nowMs());
            // Takes the clock, with its leading separator, from the end of the chat's line, so the
            // expected text is the chat's own and not worked out a second time here.
            const QString clock = chat.mid(chat.lastIndexOf(QStringLiteral(" · ")));
            QVERIFY2(label->captionText().startsWith(QStringLiteral("Thinking") + clock + QStringLiteral(" · ")),
                qPrintable(label->captionText() + QStringLiteral(" / ") + chat));
            // Uneven steps of 450 and 300 ms give ages of 5.6, 6.05, 6.35, 6.8 and 7.1 seconds and
            // so on, so checks fall on both sides of the whole seconds.
            p.f.clock.advance(step % 2 ? 300 : 450);
        }
    }

    void captionTexts_data()
    {
        QTest::addColumn<qint64>("queued");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("working");
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("delay");
        // While a prompt is on its way the caption gives no age, and the slow redraw of 30 seconds
        // is enough.
        QTest::newRow("sending") << qint64(0) << true << false << "Sending" << qint64(30'000);
        QTest::newRow("queued") << qint64(1) << false << false << "Queued · ↑ to edit" << qint64(30'000);
        // A working session redraws every second. The activity in this test has no start time, so
        // the line shows no clock.
        QTest::newRow("two queued, working")
            << qint64(2) << false << true << "Thinking · 2 queued · ↑ to edit" << qint64(1000);
    }
    void captionTexts()
    {
        QFETCH(qint64, queued);
        QFETCH(bool, sending);
        QFETCH(bool, working);
        QFETCH(QString, line);
        QFETCH(qint64, delay);
        const LastSentPreview preview { u"p", 1000.0, queued, sending };
        const auto parts = LastSentCaption::parts(preview, working, WorkingActivity {}, 5000, std::nullopt);
        QCOMPARE(parts.line(), line);
        QCOMPARE(LastSentCaption::redrawDelayMs(preview, working, std::nullopt, 5000), delay);
        // 3,725 seconds are one hour, 2 minutes and 5 seconds; from an hour on, the minutes get
        // two digits.
        QCOMPARE(LastSentCaption::clock(0, 3'725'000), QStringLiteral("1:02:05"));
        // A start later than now, as with clocks that disagree, counts as zero and not as a
        // negative time.
        QCOMPARE(LastSentCaption::clock(10, 0), QStringLiteral("0:00"));
    }

    // A working session with a queued prompt behind a running call: where the
    // row is short the key hints go before any of the caption's text, a text
    // that still does not fit ends in "…", and no separator stands at either
    // end of what is drawn.
    void captionHintsGiveWayFirst_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("appearance");
        // At 560 px it depends on the font whether some hints fit, so that width only has to keep
        // the order of giving way.
        QTest::addColumn<int>("hints"); // 1 all shown, 0 none, -1 as the room allows
        for (const char *appearance : { "light", "dark" }) {
            QTest::addRow("1600 %s", appearance) << 1600 << appearance << 1;
            QTest::addRow("560 %s", appearance) << 560 << appearance << -1;
            QTest::addRow("300 %s", appearance) << 300 << appearance << 0;
        }
    }
    void captionHintsGiveWayFirst()
    {
        QFETCH(int, width);
        QFETCH(QString, appearance);
        QFETCH(int, hints);
        m_look.prefs.setAppearance(appearance);
        PaneFixture p(SessionStatus::working);
        p.window.resize(width, 420);
        const double now = p.f.clock.nowMs();
        ChatItem queued = prompt("3", "and then update the changelog", now - 2000);
        queued.queued = true;
        // A prompt, an open tool call and a queued prompt together bring up both buttons and the
        // longest caption.
        p.state().setChat({ prompt("1", "run the tests", now - 60'000), toolCall("2", "u1"), queued });
        p.state().setTurnOpen(true);
        WorkingActivity activity;
        // 65 seconds ago, which the caption must show as 1:05.
        activity.lastPromptAt = now - 65'000;
        p.state().setActivity(activity);
        p.settle();
        LastSentLabel *label = p.pane->lastSentLabel();
        QVERIFY(label->isVisibleTo(p.pane));
        SessionCaptionLine *line = label->captionLine();
        // The two buttons must stay at every width; only their hints and the text may give way.
        QVERIFY(line->sendNowButton()->isVisibleTo(label) && line->backgroundButton()->isVisibleTo(label));
        const QString whole = label->captionText();
        const QString shown = line->shownText();
        QVERIFY2(whole.startsWith(QStringLiteral("Thinking · 1:05 · Queued · ↑ to edit")), qPrintable(whole));
        const QList<KeyHintText *> hintTexts = label->findChildren<KeyHintText *>();
        QCOMPARE(hintTexts.size(), 3);
        const qsizetype shownHints = std::count_if(
            hintTexts.cbegin(), hintTexts.cend(), [&](KeyHintText *hint) { return hint->isVisibleTo(label); });
        const bool anyHint = shownHints > 0;
        if (hints >= 0)
            QCOMPARE(shownHints, hints ? hintTexts.size() : 0);
        // One visible hint is enough to require the whole text, since a hint may not stand where
        // the text was cut for it.
        if (anyHint)
            QCOMPARE(shown, whole);
        if (shown != whole) {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            // Takes the "…" off and looks at what stands before it, so a cut right after a
            // separator is noticed.
            QVERIFY2(!shown.chopped(1).trimmed().endsWith(QChar(0x00B7)), qPrintable(shown));
        }
        QVERIFY2(!shown.isEmpty() && shown.front().isLetterOrNumber(), qPrintable(shown));
        QVERIFY2(!shown.trimmed().endsWith(QChar(0x00B7)), qPrintable(shown));
        if (width >= 560)
            QCOMPARE(shown, whole);
        // The drawn text keeps clear of the controls.
        auto *text = line->findChild<QWidget *>(QStringLiteral("composer.lastSent.caption"));
        QVERIFY(text);
        QVERIFY(text->geometry().right() < line->sendNowButton()->geometry().left());
        // Measures the text in the caption's font: if it were wider than its widget it would be
        // clipped without a "…". One pixel is allowed for rounding.
        QVERIFY(
            QFontMetricsF(AppLook::current().font(TextStyle::caption)).horizontalAdvance(shown) <= text->width() + 1);
        render(p.window, QStringLiteral("composer-caption-%1").arg(width));
    }

    // A drag over the field or the editor goes through one handler: files
    // and images light the border and land in the draft, plain text stays
    // the editor's, a web address is refused with the banner.
    void drops_data()
    {
        // The kind only chooses the data and the target below. "taken" says whether the composer
        // claims the drag; plain text is the one kind it leaves to the editor.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("images");
        QTest::addColumn<QString>("banner");
        QTest::newRow("image file on the editor") << "file" << true << 1 << "";
        QTest::newRow("image file on the field") << "file field" << true << 1 << "";
        QTest::newRow("PNG data") << "png" << true << 1 << "";
        QTest::newRow("plain text") << "text" << false << 0 << "";
        QTest::newRow("web address") << "web" << true << 0 << "Only images, videos and files can be attached";
    }
    void drops()
    {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        QFETCH(int, images);
        QFETCH(QString, banner);
        PaneFixture p;
        QTemporaryDir dir;
        QMimeData data;
        // Covers both file rows, whose kinds start alike and differ only in the widget that gets
        // the drop.
        if (kind.startsWith(QStringLiteral("file"))) {
            QFile file(dir.filePath(QStringLiteral("shot.png")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pngBytes(30, 20));
            // Closed before the drop, so the whole picture is on disk when the intake reads it.
            file.close();
            data.setUrls({ QUrl::fromLocalFile(file.fileName()) });
        } else if (kind == QStringLiteral("png")) {
            data.setData(QStringLiteral("image/png"), pngBytes(30, 20));
        } else if (kind == QStringLiteral("text")) {
            data.setText(QStringLiteral("dropped words"));
        } else {
            data.setUrls({ QUrl(QStringLiteral("https://example.com/a.png")) });
        }
        // The editor's drag events go to its viewport, as with every scrolling Qt widget.
        QWidget *target = kind == QStringLiteral("file field")
            ? p.pane->findChild<QWidget *>(QStringLiteral("composer.fieldFrame"))
            : p.editor().viewport();
        QVERIFY(target);
        QWidget *field = p.pane->findChild<QWidget *>(QStringLiteral("composer.fieldFrame"));
        const QPoint at = target->rect().center();
        // A source may offer to move its data. The composer must choose the copy, as a source that
        // believes in a move may delete the file.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // The property is what lights the border, so it is read from the field even when the drag
        // is over the editor.
        QCOMPARE(field->property("isDropTargeted").toBool(), taken);
        if (taken)
            QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // The light must go out after every drop, including one that was refused.
        QVERIFY(!field->property("isDropTargeted").toBool());
        // Pictures are prepared on worker threads. Their results reach the draft through the event
        // loop, so the wait is followed by settle().
        AttachmentIntake::waitForWorkers();
        p.settle();
        QCOMPARE(p.state().draftImages().size(), images);
        QCOMPARE(p.f.store->lastError().value_or(QString()), banner);
        if (!taken)
            QVERIFY(p.state().draftText().contains(QStringLiteral("dropped words")));
    }

    // The composer closed while its drops are prepared: both land in the
    // draft in the order dropped (the slow photo first), and a composer
    // opened again shows their thumbnails.
    void closedWhilePreparing()
    {
        PaneFixture p;
        QWidget *target = p.editor().viewport();
        const QPoint at = target->rect().center();
        // The large picture takes longer to prepare than the small one, so without ordering the
        // small one would land first.
        for (const QByteArray &bytes : { pngBytes(3000, 2500), pngBytes(30, 20) }) {
            QMimeData data;
            data.setData(QStringLiteral("image/png"), bytes);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &drop);
        }
        // Makes sure the pane below is really deleted in the middle of the work; if all were done
        // by now, the test would show nothing.
        QVERIFY(AttachmentIntake::isPreparing(*p.f.store, QStringLiteral("s")));
        delete p.pane;
        p.pane = nullptr;
        AttachmentIntake::waitForWorkers();
        // The workers being done is not enough, since the results still have to be delivered; this
        // runs events until the session has nothing left to prepare.
        QVERIFY(QTest::qWaitFor([&] { return !AttachmentIntake::isPreparing(*p.f.store, QStringLiteral("s")); }));
        const QList<DraftImage> images = p.state().draftImages();
        QCOMPARE(images.size(), 2);
        // The wide picture was brought down from 3000 to 2000 px while the small one kept its 30,
        // so the widths also tell the order.
        QCOMPARE(images.at(0).pixelWidth, 2000);
        QCOMPARE(images.at(1).pixelWidth, 30);
        // Built fresh on the draft alone, as a reopened composer would, so the thumbnails cannot
        // come from the deleted pane.
        DraftImagesStrip strip(*p.f.store, QStringLiteral("s"), &p.window);
        QVERIFY(QTest::qWaitFor(
            [&] { return !strip.thumbnail(images.at(0).id).isNull() && !strip.thumbnail(images.at(1).id).isNull(); }));
    }

    // An opened draft image shows in a sheet over the window that zooms;
    // closing it (Escape, a click on the window) closes the image in the draft.
    void draftImageSheet()
    {
        PaneFixture p;
        // A second model over the same store and session. It keeps no state apart from the pane's,
        // so what it opens shows up in the pane.
        const ComposerModel composer(*p.f.store, QStringLiteral("s"));
        // attach() returns something only when it has a complaint, so an empty result means the
        // picture was taken.
        QVERIFY(!composer.attach({ pngBytes(300, 200) }));
        QCOMPARE(p.state().draftImages().size(), 1);
        QVERIFY(composer.openDraftImage(p.state().draftImages().first().id));
        p.settle();
        auto *sheet = p.window.findChild<QDialog *>(QStringLiteral("composer.imageSheet"));
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(SheetPresentation::isSheet(sheet));
        QVERIFY(SheetPresentation::hasSheet(&p.window));
        auto *view = sheet->findChild<ZoomableImageView *>(QStringLiteral("composer.imageSheet.view"));
        // Decoded off the GUI thread: the sheet takes the image when it lands.
        QVERIFY(QTest::qWaitFor([&] {
            QCoreApplication::processEvents();
            return view->image().size() == QSize(300, 200);
        }));
        QVERIFY(!view->isZoomed());
        view->smartMagnify(view->imageRect().center());
        QVERIFY(view->isZoomed());
        QTest::keyClick(sheet, Qt::Key_Escape);
        p.settle();
        QVERIFY(!composer.openedDraftChatImage());
        // The sheet must be gone and not only hidden, or opening the image again would find the
        // old one.
        QVERIFY(!p.window.findChild<QDialog *>(QStringLiteral("composer.imageSheet")));
        QCOMPARE(p.state().draftImages().size(), 1); // closing keeps the image

        QVERIFY(composer.openDraftImage(p.state().draftImages().first().id));
        p.settle();
        QVERIFY(p.window.findChild<QDialog *>(QStringLiteral("composer.imageSheet")));
        // The click below goes to the native window, which has to be on screen to take it.
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        // Sent to the window handle and not to a widget, so it takes the usual path through the
        // application, where a click outside the sheet can be noticed. The point is in the
        // window's top left corner.
        QTest::mouseClick(p.window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        p.settle();
        QVERIFY(!composer.openedDraftChatImage());
        QVERIFY(!p.window.findChild<QDialog *>(QStringLiteral("composer.imageSheet")));
        QCOMPARE(p.state().draftImages().size(), 1);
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
        // Set before the fixtures are built, so each pane is drawn in this appearance from the
        // start.
        m_look.prefs.setAppearance(appearance);
        {
            PaneFixture p;
            render(p.window, "composer-empty");
            QVERIFY(p.pane->height() > 40);
        }
        {
            PaneFixture p;
            // Both the command and the agent must be known for their words to be coloured and for
            // the popup to have something to offer.
            p.state().setCommands({ CommandInfo { "review", "Review the change", "[focus]", std::nullopt },
                CommandInfo { "release", "Cut a release", "", std::nullopt } });
            p.f.store->mentions().storeAgents(
                { AgentEntry { "helper", "", std::nullopt, std::nullopt } }, "/home/u/proj");
            p.editor().setFocus();
            // A mention in the middle and a command at the end, so that one picture shows the
            // coloured text and the open popup.
            QTest::keyClicks(&p.editor(), "ask @agent-helper then /re");
            p.settle();
            QVERIFY(p.pane->popup()->isVisible());
            render(p.window, "composer-coloured-popup");
        }
        {
            PaneFixture p(SessionStatus::working);
            const double now = p.f.clock.nowMs();
            ChatItem q = prompt("2", "and then update the changelog", now - 2000);
            q.queued = true;
            // The long first prompt gives the preview more text than one line holds, and the
            // queued one adds its part to the caption.
            p.state().setChat({ prompt("1",
                                    "Refactor the mention source so that file lookups are debounced, and make the "
                                    "popup keep showing candidates while a lookup runs. Then add tests for the "
                                    "cancelled lookups and a benchmark of the popup.",
                                    now - 60'000),
                q });
            p.state().setTurnOpen(true);
            WorkingActivity activity;
            activity.lastPromptAt = now - 65'000;
            p.state().setActivity(activity);
            p.settle();
            render(p.window, "composer-working");
        }
        {
            PaneFixture p;
            SessionInfo info = *p.state().info();
            info.status = SessionStatus::ended;
            info.endedReason = EndedReason::error;
            info.error = QStringLiteral("the agent exited");
            info.folderMissing = true;
            p.state().setInfo(info);
            p.settle();
            render(p.window, "composer-ended");
        }
        {
            // A tall draft in a field the user made low: the quiet thumb.
            PaneFixture p;
            QStringList lines;
            for (int i = 1; i <= 30; ++i)
                lines << QStringLiteral("Line %1 of a long draft").arg(i);
            p.state().setDraftText(lines.join(u'\n'));
            // Thirty lines do not fit in 90 px, so the draft scrolls and the thumb has something
            // to show.
            p.state().setComposerEditorHeight(90);
            p.settle();
            render(p.window, "composer-tall-draft");
        }
    }

private:
    // Defined below the class, after the header with ComposerCaretRow has been included.
    static std::optional<bool> ComposerCaretRowProbe(PaneFixture &p);
};

#include "ui/composer/ComposerCaretRow.h"

std::optional<bool> ComposerPaneTest::ComposerCaretRowProbe(PaneFixture &p)
{
    // Compares for the state's draft, which lacks any preedit text, while the editor's layout
    // includes it. That difference is what the preedit test is after.
    return ComposerCaretRow::compare(&p.editor(), p.state().draftText(), false);
}

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that its meta-object would be undefined and no slot could be found as a test.
HALVERY_TEST(ComposerPaneTest);
#include "tst_composerpane.moc"
