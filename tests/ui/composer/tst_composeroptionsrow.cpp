// The options row (width steps, host and worktree names, the budget clamp,
// permission picks), the choice list's keys and type-ahead, the
// confirmation cards, the compact sheet, the attachment strips and the
// pane's paste, offscreen over a real store, with renders in both looks.

#include "ComposerTestLook.h"
#include "platform/DesktopColorScheme.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/composer/AttachmentIntake.h"
#include "store/composer/CompactRuns.h"
#include "store/composer/ComposerModel.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/prefs/Preferences.h"
#include "store/session/ContextBudgetSettings.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/CompactSheetModel.h"
#include "support/TestMain.h"
#include "ui/composer/CompactButton.h"
#include "ui/composer/CompactSheet.h"
#include "ui/composer/ComposerConfirmations.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/composer/ComposerOptionsRow.h"
#include "ui/composer/ComposerPane.h"
#include "ui/composer/ComposerSlotViews.h"
#include "ui/composer/ConfirmationCard.h"
#include "ui/composer/DraftFilesStrip.h"
#include "ui/composer/DraftImagesStrip.h"
#include "ui/composer/EffortBars.h"
#include "ui/composer/FileChip.h"
#include "ui/composer/OptionsChoiceList.h"
#include "ui/kit/KitButton.h"
#include "ui/session/CacheClockView.h"
#include "ui/session/SessionBarsSlots.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/usage/ContextBudgetColor.h"
#include "ui/usage/ContextRing.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

namespace {

using RowAction = AppToServer;
using M = ServerToApp;

// Encodes a solid-colour image as PNG bytes in memory, so the attachment and paste tests need no
// image files. The colour is a QRgb in 0xAARRGGBB order: 0xffcc3333 is an opaque red.
QByteArray png(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An online store holding one session, "s", which the shell has selected. Rows, cards and panes
// take references to `f.store` and `shell`, so a test declares the fixture before its widgets;
// locals are destroyed in reverse order and the widgets go first.
struct RowFixture
{
    // The order matters: the store is started and online before the session is listed, and `info`
    // is complete before list() sends it.
    RowFixture()
    {
        f.store->start();
        f.goOnline();
        info = sampleInfo(QStringLiteral("s"));
        info.agent = QStringLiteral("reviewer");
        // A folder below "app.worktrees", so the row has a worktree name to show: worktreeName()
        // gives "feature-a" for it.
        info.cwd = QStringLiteral("/home/u/app.worktrees/feature-a");
        // A 5-minute cache touched by the last reply 90 s ago: "3 min" left.
        info.lastReplyAt = f.clock.nowMs() - 90'000;
        // Cache age is counted from the same moment as the reply. With a lifetime of 300 s and 90
        // s gone, 210 s are left, which is 3.5 minutes and reads as "3 min".
        info.cacheTouchedAt = info.lastReplyAt;
        info.cacheTtlSeconds = 300;
        // 45,000 of 200,000 tokens is 22.5 percent; the tooltips checked in readings() print it as
        // 22%.
        info.context = ContextUsage { 45'000, 200'000, 22.5 };
        list();
        // Drops whatever was sent during the set-up, so a test that counts sent messages sees only
        // what its own actions caused.
        f.source.sent.clear();
        shell.select(QStringLiteral("s"), QStringLiteral("srv"));
    }
    // Sends the session list again with `info` as it stands and drains the source so the store has
    // taken it in. Changing `info` alone reaches nothing: a test edits the field, then calls this.
    void list()
    {
        f.source.yield(M { M::Sessions { { info } } });
        f.drain();
    }
    SessionState &state() { return f.store->state(QStringLiteral("s")); }

    StoreFixture f;
    ShellState shell;
    SessionInfo info;
};

// The session readings' views in the composer's slots while it lives.
struct ReadingSlots
{
    // Registration goes into the shared slots object, which outlives a single test, so the
    // destructor puts back an empty one. Declare this before the row: the row is then built with
    // the views registered and is gone before they are removed.
    ReadingSlots() { registerSessionBarsSlots(ComposerSlots::shared()); }
    ~ReadingSlots() { ComposerSlots::shared() = ComposerSlots {}; }
};

// x of a child of the row, in the row's content.
int xIn(const QWidget *row, const QString &name)
{
    // A missing child gives -1, which no visible position in the content should equal, so callers
    // can tell it from a real x of 0. Positions are mapped to the content widget because children
    // may sit at different depths.
    const auto *child = row->findChild<QWidget *>(name);
    return child ? child->mapTo(row->findChild<QWidget *>(QStringLiteral("composer.optionsRow.content")), QPoint()).x()
                 : -1;
}

} // namespace

// One look and one preferences file serve the whole test case, while tests that need a session
// build their own RowFixture. What a test changes in the shared look or in the budget setting is
// put back by init().
class ComposerOptionsRowTest : public QObject
{
    Q_OBJECT

    ComposerTestLook m_look;
    // Holds the preferences file and deletes the folder when destroyed. It is declared before
    // `m_appPrefs`, so it outlives the member that uses the file.
    QTemporaryDir m_prefsDir;
    // What was shared before this test case, kept so that cleanupTestCase() can put it back.
    std::shared_ptr<AppPreferences> m_previousPrefs;
    std::shared_ptr<AppPreferences> m_appPrefs;

    // Saves the widget once per look and fails on an empty picture. The checks return from this
    // helper only, so a failure marks the test as failed while the calling test function goes on.
    void render(QWidget &widget, const QString &name)
    {
        for (const char *look : { "light", "dark" }) {
            m_look.prefs.setAppearance(QString::fromLatin1(look));
            // Lets queued repaints and layout changes from the look switch happen before the grab.
            QCoreApplication::processEvents();
            const QPixmap pixmap = widget.grab();
            QVERIFY2(pixmap.width() > 0 && pixmap.height() > 0, qPrintable(name));
            const QString file = m_look.dir + u'/' + name + u'-' + QLatin1String(look) + ".png";
            QVERIFY2(pixmap.save(file), qPrintable(file));
            const QImage image = pixmap.toImage();
            // Compares every pixel with the one at (1, 1), taken as background. More than 10 must
            // differ by over 60 in summed red, green and blue; the low limit suits small widgets
            // such as a 22 pixel high row.
            QVERIFY2(hasContent(image, QPoint(1, 1), 1, 10), qPrintable(name + " renders empty"));
        }
        // Callers go on in the light look, the one their later colour checks expect.
        m_look.prefs.setAppearance(QStringLiteral("light"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_look.install(QStringLiteral("composer")));
        // The budget and cost preferences come from a file of the test's own.
        m_previousPrefs = AppPreferences::shared();
        m_appPrefs = std::make_shared<AppPreferences>(
            std::make_shared<Preferences>(m_prefsDir.filePath(QStringLiteral("prefs.json"))));
        // The widgets are never handed the preferences; they read the shared instance. It has to
        // be replaced before the first row is built.
        AppPreferences::setShared(m_appPrefs);
    }
    void cleanupTestCase()
    {
        AppPreferences::setShared(m_previousPrefs);
        m_look.uninstall();
    }
    // Qt Test calls this before each test function and before each data row. Removing the budget
    // key brings back the default of 150,000 tokens, which readings() relies on in its first
    // tooltip.
    void init()
    {
        m_look.prefs.setAppearance(QStringLiteral("light"));
        m_appPrefs->defaults().remove(QStringLiteral("contextBudgetTokens"));
    }

    // Loopback addresses read "Local", a relay host "Relay", a numeric address stays whole, and a
    // dotted name is cut to its first part. Input without a usable http host falls back to
    // "Local".
    void hostLabels_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("label");
        QTest::newRow("loopback name") << "http://localhost:8420"
                                       << "Local";
        QTest::newRow("loopback v4") << "http://127.0.0.1:8420/"
                                     << "Local";
        QTest::newRow("loopback v6") << "http://[::1]:8420"
                                     << "Local";
        QTest::newRow("relay") << "https://abc123.relay.halvery.invalid"
                               << "Relay";
        // A numeric address must not be cut at its first dot like a host name, or this one would
        // read "192".
        QTest::newRow("address as written") << "http://192.168.1.20:8420"
                                            << "192.168.1.20";
        // Covers three steps at once: the spaces around the URL are trimmed, the host is lowered
        // in case, and only the part before the first dot is kept, so "Studio.Example.COM" gives
        // "studio".
        QTest::newRow("dotted host") << " https://Studio.Example.COM:8420 "
                                     << "studio";
        QTest::newRow("not http") << "ftp://studio.example.com"
                                  << "Local";
        QTest::newRow("no host") << "http://"
                                 << "Local";
        QTest::newRow("not a URL") << "::::"
                                   << "Local";
    }
    void hostLabels()
    {
        QFETCH(QString, url);
        QFETCH(QString, label);
        QCOMPARE(OptionsRowTexts::hostLabel(url), label);
    }

    // The name is the path part right after a folder ending in ".worktrees" or after
    // ".claude/worktrees". Deeper folders do not count: "app.worktrees/feature-a/src" still gives
    // "feature-a". A folder called just "worktrees" is no marker, and a marker with nothing after
    // it gives no name.
    void worktreeNames_data()
    {
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("name"); // empty: none
        QTest::newRow("x.worktrees") << "/home/u/app.worktrees/feature-a/src"
                                     << "feature-a";
        QTest::newRow(".claude/worktrees") << "/home/u/app/.claude/worktrees/fix-1"
                                           << "fix-1";
        QTest::newRow("worktrees alone") << "/home/u/worktrees/fix-1"
                                         << "";
        QTest::newRow("last part") << "/home/u/app.worktrees"
                                   << "";
        QTest::newRow("plain") << "/home/u/app"
                               << "";
    }
    void worktreeNames()
    {
        QFETCH(QString, cwd);
        QFETCH(QString, name);
        // value_or() turns "no name" into the empty string that the data rows use for it.
        QCOMPARE(OptionsRowTexts::worktreeName(cwd).value_or(QString()), name);
    }

    // The setting is held between 10,000 and 2,000,000 tokens: 5,000 is raised to the lower end,
    // 3,000,000 cut to the upper one, and a value inside the range passes unchanged.
    void budgetClamp_data()
    {
        QTest::addColumn<qint64>("setting");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("below") << qint64(5000) << qint64(10'000);
        QTest::newRow("default") << qint64(150'000) << qint64(150'000);
        QTest::newRow("above") << qint64(3'000'000) << qint64(2'000'000);
    }
    void budgetClamp()
    {
        QFETCH(qint64, setting);
        QFETCH(qint64, budget);
        QCOMPARE(OptionsRowTexts::budgetTokens(setting), budget);
    }

    // At each step's natural width that step shows; a pixel less shows a
    // leaner one; below the leanest the row keeps its width and is cut.
    void widthSteps()
    {
        ReadingSlots readings;
        RowFixture r;
        // Done before the row is measured, so the badge is part of every natural width below.
        r.f.goOffline(); // the read-only badge too
        QWidget host;
        // The host has no layout, so the row keeps exactly the width that resize() gives it. The
        // test depends on that for its single-pixel steps.
        auto *row = new ComposerOptionsRow(*r.f.store, r.shell, QStringLiteral("s"), &host);
        host.resize(900, 40);
        host.show();
        const QList<OptionsRowContent> &steps = OptionsRowContent::steps();
        QList<int> widths;
        for (const OptionsRowContent &step : steps)
            widths.append(row->naturalWidth(step));
        // Every step gives something up here: labels, the reply time, the
        // agent, the cache clock.
        for (qsizetype i = 1; i < widths.size(); ++i)
            QVERIFY2(widths.at(i) < widths.at(i - 1), qPrintable(QStringLiteral("step %1").arg(i + 1)));
        // Works out the expected step on its own: steps run from richest to leanest, and the first
        // that fits wins. If the first two widths were 500 and 450, a row of 500 would show step 1
        // and one of 499 step 2. When none fits, the leanest is used.
        const auto expectedAt = [&](int width) {
            for (qsizetype j = 0; j < steps.size(); ++j) {
                if (widths.at(j) <= width)
                    return steps.at(j);
            }
            return steps.last();
        };
        // Tests both sides of each boundary. For the last step the smaller width fits nothing, so
        // the same leanest step is expected twice.
        for (qsizetype i = 0; i < steps.size(); ++i) {
            row->resize(widths.at(i), 22);
            QCOMPARE(row->shownContent(), expectedAt(widths.at(i)));
            row->resize(widths.at(i) - 1, 22);
            QCOMPARE(row->shownContent(), expectedAt(widths.at(i) - 1));
        }
        // Well below the leanest width the content stays at x 0 and remains wider than the row, so
        // it is the right end that gets cut.
        row->resize(widths.last() - 40, 22);
        QCOMPARE(row->shownContent(), steps.last());
        auto *content = row->findChild<QWidget *>(QStringLiteral("composer.optionsRow.content"));
        QCOMPARE(content->x(), 0);
        QVERIFY(content->width() > row->width());
        QVERIFY(!row->findChild<QWidget *>(QStringLiteral("composer.agent"))->isVisibleTo(row));
        // The agent's name is selectable text, not a focus stop (empty without an agent).
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("composer.agent.text"))->focusPolicy(), Qt::NoFocus);
        QVERIFY(!row->findChild<QWidget *>(QStringLiteral("composer.cacheClock"))->isVisibleTo(row));
        QVERIFY(!row->findChild<QWidget *>(QStringLiteral("composer.cacheClockDivider"))->isVisibleTo(row));
        // Renders of every step.
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // Fixing the content overrides the choice by width. The row gets the widest step's
            // width, so no render is cut.
            row->setFixedContent(steps.at(i));
            row->resize(widths.first(), 22);
            render(*row, QStringLiteral("options-row-step%1").arg(i + 1));
        }
    }

    // The right group: clock and divider, cost, context, compact, ring, in
    // that order; the reply time goes at step 3, the clock at step 5.
    void readings()
    {
        ReadingSlots readings;
        RowFixture r;
        QWidget host;
        auto *row = new ComposerOptionsRow(*r.f.store, r.shell, QStringLiteral("s"), &host);
        host.resize(1200, 40);
        host.show();
        // Wide enough for the richest step, which the next check confirms; the readings that
        // follow need everything shown.
        row->resize(1200, 22);
        QCOMPARE(row->shownContent(), OptionsRowContent::steps().first());
        auto *clock = row->findChild<CacheClockView *>(QStringLiteral("composer.cacheClock"));
        QVERIFY(clock && clock->isVisibleTo(row));
        // The text is the reply time, a separator and the minutes left. Only the end is compared,
        // since the reply time depends on the clock.
        QVERIFY(clock->text()->endsWith(QString::fromUtf8(" · 3 min")));
        QVERIFY(clock->toolTip().startsWith(QStringLiteral("Prompt cache: Last reply ")));
        QCOMPARE(clock->accessibleName(), QStringLiteral("Prompt cache 3 minutes left"));
        auto *ring = row->findChild<ContextRing *>(QStringLiteral("composer.contextRing"));
        QVERIFY(ring && ring->isVisibleTo(row));
        auto *context = row->findChild<QLabel *>(QStringLiteral("composer.contextTokens"));
        QCOMPARE(context->text(), QStringLiteral("45k"));
        QCOMPARE(context->toolTip(), QStringLiteral("45k of 150k budget, 22% of the 200k window"));
        // The colour follows the share of the budget, not of the window: 45,000 of 150,000 is 0.3.
        QCOMPARE(context->palette().color(QPalette::WindowText), ContextBudget::color(0.3, false));
        QWidget *cost = row->findChild<QWidget *>(QStringLiteral("composer.cost"));
        QVERIFY(cost->isVisibleTo(row));
        QCOMPARE(cost->accessibleName(), QStringLiteral("Session cost"));
        QCOMPARE(cost->accessibleDescription(), QStringLiteral("$0.25"));
        // Listed in the expected order from left to right, starting with the worktree name, which
        // belongs to the left of the readings.
        const QList<int> xs { xIn(row, "composer.worktree"), xIn(row, "composer.cacheClock"),
            xIn(row, "composer.cacheClockDivider"), xIn(row, "composer.cost"), xIn(row, "composer.contextTokens"),
            xIn(row, "composer.contextRing") };
        // Sorted order plus a first value of at least 0 also proves that each widget exists: a -1
        // further along would break the order, and one at the front fails the second test.
        QVERIFY2(std::is_sorted(xs.cbegin(), xs.cend()) && xs.first() >= 0, qPrintable(QDebug::toString(xs)));

        // Index 2 is step 3: the clock stays but its text loses the reply time.
        row->setFixedContent(OptionsRowContent::steps().at(2));
        QCOMPARE(clock->text(), QStringLiteral("3 min"));
        row->setFixedContent(OptionsRowContent::steps().at(4));
        QVERIFY(!clock->isVisibleTo(row));

        // The clock follows its own schedule: once expired the reply time
        // stays alone beside the pie.
        row->setFixedContent(std::nullopt);
        // With the fixed content lifted, the row is back at the full text for its 1200 pixels. The
        // part before the separator is kept to compare with after expiry.
        const QString replyTime = clock->text()->section(QString::fromUtf8(" · "), 0, 0);
        // 210 s were left, so 215 s passes the end by 5 s. No session update is sent, so the view
        // has to notice the expiry by itself.
        r.f.clock.advance(215'000);
        QCOMPARE(clock->text(), replyTime);
        QCOMPARE(clock->accessibleName(), QStringLiteral("Prompt cache expired"));

        // A new budget reaches the numbers at once, without a session update.
        ContextBudgetSettings::setBudgetTokens(m_appPrefs->defaults(), 300'000);
        QCOMPARE(context->toolTip(), QStringLiteral("45k of 300k budget, 22% of the 200k window"));
        // 45,000 of 300,000 is 0.15, so the colour must move with the tooltip.
        QCOMPARE(context->palette().color(QPalette::WindowText), ContextBudget::color(0.15, false));

        // A working session shows no clock; the budget is held to its range.
        m_appPrefs->defaults().setValue(QStringLiteral("contextBudgetTokens"), 5000);
        // The status and the raw budget of 5,000 are set first, then one list() brings the new
        // session state to the row.
        r.info.status = SessionStatus::working;
        r.list();
        QVERIFY(!clock->isVisibleTo(row));
        QVERIFY(!row->findChild<QWidget *>(QStringLiteral("composer.cacheClockDivider"))->isVisibleTo(row));
        QCOMPARE(context->toolTip(), QStringLiteral("45k of 10k budget, 22% of the 200k window"));
        // The 5,000 stored is raised to 10,000, and 45,000 of that is 4.5. The share is not capped
        // at 1 before the colour is chosen.
        QCOMPARE(context->palette().color(QPalette::WindowText), ContextBudget::color(4.5, false));
        // No cost and no context: the numbers take no room.
        r.info.costUsd.reset();
        r.info.context.reset();
        r.list();
        QVERIFY(!row->findChild<QWidget *>(QStringLiteral("composer.sessionNumbers"))->isVisibleTo(row));
    }

    // `candidate` tells whether the pick leaves a bypass request in the shell, `sets` how many
    // SessionSet messages go out. Picking Bypass only asks: nothing is sent to the server at that
    // point.
    void permissionPicks_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<bool>("candidate");
        QTest::addColumn<int>("sets");
        QTest::newRow("Bypass asks the window") << "Bypass permissions" << true << 0;
        QTest::newRow("current sends nothing") << "Default" << false << 0;
        QTest::newRow("Plan sends once") << "Plan" << false << 1;
    }
    void permissionPicks()
    {
        QFETCH(QString, pick);
        QFETCH(bool, candidate);
        QFETCH(int, sets);
        RowFixture r;
        ComposerOptionsRow row(*r.f.store, r.shell, QStringLiteral("s"));
        const QList<QAction *> actions = row.permissionMenu()->actions();
        QCOMPARE(actions.size(), 6); // no "Unknown" for a known mode
        // Looked up by object name, which ends in the menu title, so the data rows do not depend
        // on the order of the menu.
        QAction *action = row.permissionMenu()->findChild<QAction *>(QStringLiteral("composer.permissionMode.") + pick);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(r.shell.bypassCandidate().has_value(), candidate);
        // The count is exact because RowFixture emptied the sent list after its set-up.
        QCOMPARE(r.f.source.sentOf<RowAction::SessionSet>().size(), sets);
        if (sets)
            QCOMPARE(r.f.source.sentOf<RowAction::SessionSet>().first().permissionMode, PermissionMode::plan);
        // The face still shows the reported mode.
        QCOMPARE(row.findChild<QWidget *>(QStringLiteral("composer.permissionMode"))->property("symbolName"),
            QStringLiteral("checkmark.shield"));
    }

    void unknownModeAndDisabledItems()
    {
        RowFixture r;
        r.info.permissionMode = PermissionMode::unknown;
        r.info.status = SessionStatus::ended;
        r.info.effort = EffortLevel::unknown;
        // The changed session has to be listed before the row is built, since the menu and the
        // enabled states are read from the store.
        r.list();
        ComposerOptionsRow row(*r.f.store, r.shell, QStringLiteral("s"));
        const QList<QAction *> actions = row.permissionMenu()->actions();
        // An unknown mode adds a seventh, checked entry at the end, so the menu still marks a
        // current mode. The fixture is online, so the read-only badge stays hidden although the
        // session has ended.
        QCOMPARE(actions.size(), 7);
        QCOMPARE(actions.last()->text(), QStringLiteral("Unknown"));
        QVERIFY(actions.last()->isChecked());
        QVERIFY(!row.findChild<QWidget *>(QStringLiteral("composer.model"))->isEnabled());
        QVERIFY(!row.findChild<QWidget *>(QStringLiteral("composer.effort"))->isVisibleTo(&row));
        QVERIFY(!row.findChild<QWidget *>(QStringLiteral("composer.readOnly"))->isVisibleTo(&row));
    }

    // Rows are Low 0, Medium 1, High 2, Xhigh 3, Max 4, with the highlight starting at 0. Letters
    // add up to a prefix: "m" finds Medium, "ma" Max. If the longer prefix matches nothing, the
    // last letter starts a new one: "hx" fails, "x" finds Xhigh. For "maz" neither "maz" nor "z"
    // matches, so the highlight stays on Max while the prefix becomes "z". Case is ignored when
    // matching but kept in the prefix.
    void typeAhead_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("highlight");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("m") << "m" << 1 << "m";
        QTest::newRow("m a") << "ma" << 4 << "ma";
        QTest::newRow("m a z stays") << "maz" << 4 << "z";
        QTest::newRow("h") << "h" << 2 << "h";
        QTest::newRow("h x") << "hx" << 3 << "x";
        QTest::newRow("upper case") << "M" << 1 << "M";
        QTest::newRow("digit not taken") << "1" << 0 << "";
    }
    void typeAhead()
    {
        QFETCH(QString, keys);
        QFETCH(int, highlight);
        QFETCH(QString, prefix);
        // The highlight lives with the caller: the list reads it through one callback and writes
        // it through the other, so this variable shows what the keys did.
        std::optional<qint64> row = 0;
        OptionsChoiceList list;
        list.setInputs({ { "Low", "Medium", "High", "Xhigh", "Max" }, 2, [&] { return row; },
            [&](std::optional<qint64> r) { row = r; }, {}, {} });
        list.show();
        for (const QChar c : keys)
            QTest::keyClick(&list, c.toLatin1());
        QCOMPARE(row, highlight);
        QCOMPARE(list.typeAheadPrefix(), prefix);
        // Option+M is not the list's.
        QTest::keyClick(&list, Qt::Key_L, Qt::AltModifier);
        // Had the list taken this L, it would have highlighted Low at row 0, so any case that
        // ended on a later row would fail here.
        QCOMPARE(row, highlight);
    }

    // Walks the keys in one sequence, each step starting from the highlight the previous one left,
    // so reordering the lines changes the expected rows.
    void listKeys()
    {
        std::optional<qint64> row;
        QList<qint64> chosen;
        int closes = 0;
        OptionsChoiceList list;
        list.setInputs({ { "Opus", "Sonnet", "Haiku" }, 1, [&] { return row; },
            [&](std::optional<qint64> r) { row = r; }, [&](qint64 r) { chosen.append(r); }, [&] { ++closes; } });
        list.show();
        QTest::keyClick(&list, Qt::Key_Return); // no highlight: the first row
        QCOMPARE(chosen, QList<qint64> { 0 });
        // Return chose a row without setting a highlight, so Up still starts from none and lands
        // on row 0.
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(row, 0);
        QTest::keyClick(&list, Qt::Key_End);
        // Down on the last row stays there; the list does not wrap round to the first.
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(row, 2);
        QTest::keyClick(&list, Qt::Key_Home);
        QCOMPARE(row, 0);
        QTest::keyClick(&list, Qt::Key_Escape);
        // Exactly one close, from Escape. Return above chose a row without calling the close
        // callback, so closing after a pick is left to whoever handles the choice.
        QCOMPARE(closes, 1);
    }

    // The row's model list opens from the session's state and picks park a
    // change; Escape closes and asks for the editor's focus.
    void popoverFromState()
    {
        RowFixture r;
        QWidget host;
        auto *row = new ComposerOptionsRow(*r.f.store, r.shell, QStringLiteral("s"), &host);
        host.resize(700, 40);
        host.show();
        row->resize(700, 22);
        // Goes through a temporary ComposerModel that the row knows nothing about. The two meet in
        // the session's state in the store, so the row has to open its list from that state alone.
        ComposerModel(*r.f.store, QStringLiteral("s")).openOptionsPopover(OptionsPopover::effortChoices);
        QVERIFY(row->choiceList() && row->choiceList()->isVisible());
        QCOMPARE(row->choiceList()->titles(), (QStringList { "Low", "Medium", "High", "Xhigh", "Max" }));
        QCOMPARE(r.state().optionsHighlight(), 2);
        // L moves the highlight from High to Low by type-ahead, and Return then picks it.
        QTest::keyClick(row->choiceList(), Qt::Key_L);
        QTest::keyClick(row->choiceList(), Qt::Key_Return);
        QVERIFY(!r.state().optionsPopover());
        QCOMPARE(r.state().pendingModelEffortChange(), ModelEffortChange { EffortLevel::low });
        QVERIFY(!row->choiceList()->isVisible());
        // The focus request is a counter, so the test compares with the value before Escape and
        // expects exactly one more.
        const qint64 focus = r.state().editorFocusRequest();
        ComposerModel(*r.f.store, QStringLiteral("s")).openOptionsPopover(OptionsPopover::modelChoices);
        QTest::keyClick(row->choiceList(), Qt::Key_Escape);
        QVERIFY(!r.state().optionsPopover());
        QCOMPARE(r.state().editorFocusRequest(), focus + 1);
    }

    // Low fills one bar and max all five; an unknown level fills none instead of passing for the
    // lowest.
    void effortBars()
    {
        QCOMPARE(EffortBars::filledBars(EffortLevel::unknown), 0);
        QCOMPARE(EffortBars::filledBars(EffortLevel::low), 1);
        QCOMPARE(EffortBars::filledBars(EffortLevel::max), 5);
        EffortBars bars;
        QCOMPARE(bars.sizeHint(), QSize(21, 12));
    }

    void cards()
    {
        RowFixture r;
        // Holds back a board send and asks for a model change before the widget exists, so both
        // cards must come from state that was already there when it was built.
        r.state().setPendingCacheSend(PendingSend { PendingSend::BoardExtra { QStringLiteral("cleanup"), {} } });
        ComposerModel(*r.f.store, QStringLiteral("s")).requestModelEffortChange({ QStringLiteral("haiku") });
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *cards = new ComposerConfirmations(*r.f.store, r.shell, QStringLiteral("s"), &host);
        layout->addWidget(cards);
        host.resize(620, 300);
        host.show();
        QCoreApplication::processEvents();
        QVERIFY(cards->cacheCard() && cards->changeCard());
        QVERIFY(cards->cacheCard()->y() < cards->changeCard()->y());
        QVERIFY(cards->cacheCard()
                    ->findChild<QLabel *>(QStringLiteral("cache-confirmation.message"))
                    ->text()
                    .startsWith(QStringLiteral("Tidy board runs on the session's model. ")));
        QCOMPARE(cards->changeCard()->findChild<QLabel *>(QStringLiteral("model-effort-confirmation.title"))->text(),
            QStringLiteral("Switch to Haiku?"));
        QCOMPARE(cards->changeCard()->buttons().size(), 2);
        QVERIFY(!cards->cacheCard()->isStacked());
        // With room to spare each card is as tall as its content: the
        // padding under the buttons and nothing more.
        for (const ConfirmationCard *card : { cards->cacheCard(), cards->changeCard() }) {
            QCOMPARE(card->height(), card->heightForWidth(card->width()));
            // QRect::bottom() is the last row inside the rectangle, hence the extra 1: in a card
            // 120 high whose last button has bottom() 109, 120 - 109 - 1 leaves the 10 pixels of
            // padding.
            QCOMPARE(card->height() - card->buttons().last()->geometry().bottom() - 1, 10);
        }
        render(host, QStringLiteral("confirmation-cards"));
        // Too narrow for the buttons side by side, so they stack in one column: cancel on top,
        // confirm at the bottom, all at the same width.
        host.resize(260, 400);
        QCoreApplication::processEvents();
        QVERIFY(cards->cacheCard()->isStacked());
        const QList<KitButton *> buttons = cards->cacheCard()->buttons();
        QCOMPARE(buttons.at(0)->objectName(), QStringLiteral("cache-confirmation-cancel"));
        QCOMPARE(buttons.at(2)->objectName(), QStringLiteral("cache-confirmation-confirm"));
        QVERIFY(buttons.at(0)->y() < buttons.at(1)->y() && buttons.at(1)->y() < buttons.at(2)->y());
        QCOMPARE(buttons.at(0)->width(), buttons.at(2)->width());
        render(host, QStringLiteral("confirmation-cards-narrow"));
        // "Continue in a new session": the held send goes, the sheet opens.
        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        QVERIFY(!r.state().pendingCacheSend());
        QVERIFY(r.shell.compactSheet());
        QCOMPARE(r.shell.compactSheet()->action(), CompactAction::continueInNewSession);
        QCOMPARE(r.shell.compactSheet()->sessionID(), QStringLiteral("s"));
    }

    // Secondary texts and lines take the new look's colours on a live switch.
    void coloursFollowTheLook()
    {
        RowFixture r;
        ComposerModel(*r.f.store, QStringLiteral("s")).requestModelEffortChange({ QStringLiteral("haiku") });
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *cards = new ComposerConfirmations(*r.f.store, r.shell, QStringLiteral("s"), &host);
        auto *row = new ComposerOptionsRow(*r.f.store, r.shell, QStringLiteral("s"), &host);
        layout->addWidget(cards);
        layout->addWidget(row);
        host.show();
        // Reads the palettes anew at each call, so the same lambda serves before and after a
        // switch. Its order must match the list in `expected`: message, host text, divider, model
        // button.
        const auto colours = [&] {
            return QList<QColor> {
                cards->changeCard()
                    ->findChild<QLabel *>(QStringLiteral("model-effort-confirmation.message"))
                    ->palette()
                    .color(QPalette::WindowText),
                row->findChild<QLabel *>(QStringLiteral("composer.host.text"))->palette().color(QPalette::WindowText),
                row->findChild<QWidget *>(QStringLiteral("composer.hostDivider"))->palette().color(QPalette::Window),
                row->findChild<QWidget *>(QStringLiteral("composer.model"))->palette().color(QPalette::ButtonText),
            };
        };
        const auto expected = [](bool dark) {
            const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
            return QList<QColor> { secondary, secondary, AppPalette::system(SystemColor::separator, dark), secondary };
        };
        QCOMPARE(colours(), expected(false));
        m_look.prefs.setAppearance(QStringLiteral("dark"));
        QCoreApplication::processEvents();
        QVERIFY(m_look.isDark());
        QCOMPARE(colours(), expected(true));
        // Switching back shows that the colours follow in both directions and not only on the
        // first change.
        m_look.prefs.setAppearance(QStringLiteral("light"));
        QCoreApplication::processEvents();
        QCOMPARE(colours(), expected(false));
    }

    void compactSheet()
    {
        RowFixture r;
        CompactSheetModel model;
        model.open(QStringLiteral("s"), CompactAction::copy, QString());
        CompactSheet sheet(model, *r.f.store, &r.shell);
        QCOMPARE(sheet.width(), CompactSheet::kWidth);
        QCOMPARE(
            sheet.findChild<QLabel *>(QStringLiteral("compact.title"))->text(), QStringLiteral("Copy compact summary"));
        QCOMPARE(sheet.idleText(), QStringLiteral("Writes a summary of the conversation with Sonnet and copies it."));
        // The sheet is already built, so its text has to follow the model object without being
        // reopened.
        model.setModel(QStringLiteral("haiku"));
        QCOMPARE(sheet.findChild<QLabel *>(QStringLiteral("compact.idleText"))->text(),
            QStringLiteral("Writes a summary of the conversation with Haiku and copies it."));
        // With nothing typed, a click outside closes the sheet; once the field has text, as
        // checked below, it no longer does.
        QVERIFY(sheet.closesOnOutsideClick());
        // The field is read by what it is, its example as its description,
        // and labelled by the caption above it.
        auto *instructions = sheet.findChild<QLineEdit *>(QStringLiteral("compact.instructions"));
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(instructions);
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Instructions"));
        QCOMPARE(field->text(QAccessible::Description), QStringLiteral("Optional, like /compact <instructions>"));
        // An assistive tool finds the caption through this relation, so it has to be set
        // explicitly and point to one label only.
        const auto labels = field->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Instructions"));
        // setText() emits textChanged but not textEdited, so the model must be fed from the former
        // for the next check to pass.
        instructions->setText(QStringLiteral("keep the API"));
        QCOMPARE(model.instructions(), QStringLiteral("keep the API"));
        QVERIFY(!sheet.closesOnOutsideClick());
        sheet.show();
        render(sheet, QStringLiteral("compact-sheet"));

        CompactSheetModel next;
        next.open(QStringLiteral("s"), CompactAction::continueInNewSession, QString());
        // An id with no known title is shown as written, unlike "haiku", which the sheet prints as
        // "Haiku".
        next.setModel(QStringLiteral("opus-x"));
        CompactSheet other(next, *r.f.store, &r.shell);
        QCOMPARE(other.idleText(),
            QStringLiteral("Writes a summary of the conversation with opus-x and starts a new session with it."));
        // Read-only: the run button is off and Return does nothing.
        r.f.goOffline();
        QVERIFY(!other.findChild<KitButton *>(QStringLiteral("compact.run"))->isEnabled());
        // Calls run() directly, past the disabled button, so the method itself has to refuse while
        // offline.
        other.run();
        QVERIFY(CompactRuns::of(*r.f.store).runs().isEmpty());
    }

    void strips()
    {
        RowFixture r;
        const ComposerModel composer(*r.f.store, QStringLiteral("s"));
        (void)composer.attach({ png(80, 60, 0xffcc3333), png(60, 80, 0xff33cc33), png(70, 70, 0xff3333cc) });
        // One file with a name too long for a chip and a stored chat file, and one short name
        // without it.
        r.state().setDraftFiles(
            { DraftFile { "1", QStringLiteral("a-very-long-report-name-for-the-quarter.pdf"), 1'250'000, ChatFile {} },
                DraftFile { "2", QStringLiteral("clip.mov"), 34'000, std::nullopt } });
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *images = new DraftImagesStrip(*r.f.store, QStringLiteral("s"), &host);
        auto *files = new DraftFilesStrip(*r.f.store, QStringLiteral("s"), &host);
        layout->addWidget(images);
        layout->addWidget(files);
        host.resize(420, 160);
        host.show();
        QVERIFY(QTest::qWaitFor([&] {
            QCoreApplication::processEvents();
            const auto &list = r.state().draftImages();
            return std::all_of(list.cbegin(), list.cend(),
                [&](const DraftImage &image) { return !images->thumbnail(image.id).isNull(); });
        }));
        QStringList names;
        for (auto *thumb : images->findChildren<QWidget *>(QStringLiteral("composer.draft-image")))
            names.append(thumb->accessibleName());
        QCOMPARE(names, (QStringList { "Image 1", "Image 2", "Image 3" }));
        QCOMPARE(files->chips().size(), 2);
        QVERIFY(files->chips().first()->width() <= FileChip::kMaxWidth);
        // U+2026 is the ellipsis: the long name has to be shortened visibly to stay within the
        // chip's maximum width.
        QVERIFY(files->chips().first()->shownName().contains(QChar(0x2026)));
        // Sizes use decimal units and one decimal: 1,250,000 / 1,000,000 is 1.25, shown as 1.3.
        QCOMPARE(FileChip::sizeText(1'250'000), QStringLiteral("1.3 MB"));
        render(host, QStringLiteral("attachment-strips"));
        // Kept to compare widget identity later. The first entry belongs to the image removed
        // next, so only the second and third may be used after that.
        const QList<QWidget *> before = images->findChildren<QWidget *>(QStringLiteral("composer.draft-image"));
        composer.removeImage(r.state().draftImages().first().id);
        names.clear();
        for (auto *thumb : images->findChildren<QWidget *>(QStringLiteral("composer.draft-image")))
            names.append(thumb->accessibleName());
        QCOMPARE(names, (QStringList { "Image 1", "Image 2" }));

        // Changes touch only what changed: the others keep their widgets and
        // thumbnails; the order, numbers and tab chain follow the draft.
        QList<DraftImage> reordered = r.state().draftImages();
        // After the removal the draft holds the old second and third images; the swap makes it
        // third, second.
        std::swap(reordered[0], reordered[1]);
        r.state().setDraftImages(reordered);
        (void)composer.attach({ png(50, 50, 0xff999999) });
        QVERIFY(QTest::qWaitFor([&] {
            QCoreApplication::processEvents();
            return r.state().draftImages().size() == 3;
        }));
        QCoreApplication::processEvents();
        const QList<QWidget *> after = images->findChildren<QWidget *>(QStringLiteral("composer.draft-image"));
        QCOMPARE(after.size(), 3);
        // Same pointers in the new order: the strip moved the existing widgets and did not build
        // new ones. findChildren() follows the order of the children, so that order has to match
        // the draft too.
        QCOMPARE(after.mid(0, 2), (QList<QWidget *> { before.at(2), before.at(1) }));
        QVERIFY(!images->thumbnail(reordered.first().id).isNull());
        // Where Tab goes from a widget: the next one in the chain that takes it.
        const auto tabFrom = [](QWidget *w) {
            // Steps at least once, so it starts behind `w`, and skips widgets that are disabled or
            // do not take Tab.
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled());
            return w;
        };
        for (qsizetype i = 0; i < after.size(); ++i) {
            QCOMPARE(after.at(i)->accessibleName(), QStringLiteral("Image %1").arg(i + 1));
            // Positions must grow strictly from left to right; the first is compared with -1, so x
            // 0 is allowed for it.
            QVERIFY(after.at(i)->x() > (i ? after.at(i - 1)->x() : -1));
            auto *remove = after.at(i)->findChild<QWidget *>(QStringLiteral("composer.draft-image.remove"));
            QCOMPARE(remove->accessibleName(), QStringLiteral("Image %1, remove").arg(i + 1));
            QWidget *next = tabFrom(after.at(i));
            // The remove button is a stop only where its focus policy accepts Tab. Then the chain
            // runs image, its remove button, next image; otherwise it goes from image to image.
            if (remove->focusPolicy() & Qt::TabFocus) {
                QCOMPARE(next, remove);
                next = tabFrom(remove);
            }
            if (i + 1 < after.size())
                QCOMPARE(next, after.at(i + 1));
        }
    }

    // Ctrl+V with an image on the clipboard attaches it (prepared off the
    // GUI thread); with text it pastes the text; Ctrl+Shift+V is never taken.
    void pastes()
    {
        RowFixture r;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // Installed before the pane is built, so that its slots have their views; the shared slots
        // are emptied again at the end of the test.
        ComposerSlotViews::install(ComposerSlots::shared());
        auto *pane = new ComposerPane(*r.f.store, r.shell, QStringLiteral("s"), &window);
        layout->addWidget(pane);
        window.resize(560, 300);
        window.show();
        // The editor only gets keyboard focus in an active window, so activation comes before
        // setFocus().
        QApplication::setActiveWindow(&window);
        pane->editor()->setFocus();
        QCoreApplication::processEvents();
        auto *data = new QMimeData;
        data->setData(QStringLiteral("image/png"), png(40, 40, 0xff123456));
        // The clipboard takes ownership of `data`, so it must not be deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::keyClick(pane->editor(), Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
        // Attaching happens on worker threads, so an immediate check for "no image" would pass
        // even if one were on its way. Waiting for the workers and then handling their events
        // makes the empty draft meaningful.
        AttachmentIntake::waitForWorkers();
        QCoreApplication::processEvents();
        QVERIFY(r.state().draftImages().isEmpty());
        QTest::keyClick(pane->editor(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] {
            QCoreApplication::processEvents();
            return r.state().draftImages().size() == 1;
        }));
        // The image paste must leave no text behind in the draft.
        QVERIFY(r.state().draftText().isEmpty());
        QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
        QTest::keyClick(pane->editor(), Qt::Key_V, Qt::ControlModifier);
        // Pasting text needs no worker, so the draft can be checked straight after the key.
        QCOMPARE(r.state().draftText(), QStringLiteral("plain"));
        QCOMPARE(r.state().draftImages().size(), 1);
        ComposerSlots::shared() = ComposerSlots {};
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class definition.
HALVERY_TEST(ComposerOptionsRowTest);
#include "tst_composeroptionsrow.moc"
