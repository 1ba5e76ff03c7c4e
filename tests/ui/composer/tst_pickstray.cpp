// The picks tray and its comment field offscreen over a real store: the rows
// against the board, tray keys only while the tray's focus is here, comments
// written into the draft at every keystroke, the field's keys and heights,
// scrolling past 140 points, and renders in both appearances.

#include "ComposerTestLook.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/ColumnFrames.h"
#include "store/shell/window/PicksTrayModel.h"
#include "support/RenderChecks.h"
#include "support/TestMain.h"
#include "ui/composer/HeightCap.h"
#include "ui/composer/picks/PickCommentField.h"
#include "ui/composer/picks/PicksTray.h"
#include "ui/composer/picks/PicksTrayRow.h"
#include "ui/kit/KitButton.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

namespace {

ListItem option(const QString &text, qint64 line, const QString &answer, bool isCheck = false)
{
    ListItem i;
    i.line = line;
    i.marker = QStringLiteral("%1.").arg(line);
    i.isOrdered = true;
    i.text = text;
    i.answer = answer;
    i.isCheck = isCheck;
    return i;
}

BoardView optionsBoard()
{
    BoardBlock block;
    block.line = 0;
    block.segments << SegmentView { SegmentMarkdown { 0,
        { ListRun { ListRunList { { option(QStringLiteral("Keep the **nightly** job"), 1, QStringLiteral("a")),
                                      option(QStringLiteral("Run `npm test` on save"), 2, QStringLiteral("b"), true),
                                      option(QStringLiteral("Drop the flaky suite"), 3, QStringLiteral("c")) },
            true } } } } };
    BoardView board;
    board.id = QStringLiteral("s");
    board.updatedAt = 10;
    board.text = QStringLiteral("x\n1. a\n2. b\n3. c");
    board.blocks = { block };
    return board;
}

QList<Pick> picksOf(const QString &answers)
{
    QList<Pick> out;
    for (const QChar c : answers)
        out.append(Pick { QString(c), QString() });
    return out;
}

// A window with an editor standing in for the composer, and the tray.
struct TrayFixture
{
    explicit TrayFixture(const QString &answers = QStringLiteral("abc"))
    {
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
        f.source.yield(ServerToApp { ServerToApp::Board { optionsBoard() } });
        f.drain();
        state().setDraftPicks(picksOf(answers));
        window.resize(460, 300);
        auto *layout = new QVBoxLayout(&window);
        composer = new QLineEdit(&window);
        composer->setObjectName(QStringLiteral("composer.stand-in"));
        layout->addWidget(composer);
        PicksTrayActions actions;
        actions.isDisabled = [this] { return disabled; };
        actions.onSend = [this] { ++sends; };
        tray = new PicksTray(*f.store, shell, QStringLiteral("s"), actions, &window);
        layout->addWidget(tray);
        layout->addStretch(1);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
    }
    SessionState &state() { return f.store->state("s"); }
    PicksTrayModel &model() { return shell.picksTray(); }
    QString answers() const
    {
        QString out;
        for (const Pick &p : f.store->state("s").draftPicks())
            out += p.answer;
        return out;
    }
    static void settle()
    {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }

    StoreFixture f;
    ShellState shell;
    QWidget window;
    QLineEdit *composer = nullptr;
    PicksTray *tray = nullptr;
    bool disabled = false;
    int sends = 0;
};

} // namespace

class PicksTrayTest : public QObject
{
    Q_OBJECT

    ComposerTestLook m_look;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_look.install(QStringLiteral("board"))); }
    void cleanupTestCase() { m_look.uninstall(); }
    void init() { m_look.prefs.setAppearance(QStringLiteral("light")); }

    void rowsFollowTheBoard()
    {
        TrayFixture t(QStringLiteral("abz"));
        QCOMPARE(t.tray->shownAnswers(), (QStringList { "a", "b", "z" }));
        QCOMPARE(PicksTrayRow::optionLine(t.tray->row("a")->content()), QStringLiteral("Keep the nightly job"));
        // A check item: "checked: " and its plain text.
        QVERIFY(t.tray->row("b")->content().isCheck);
        QCOMPARE(PicksTrayRow::optionLine(t.tray->row("b")->content()), QStringLiteral("checked: Run npm test on save"));
        // Gone from the board: the row still removes and comments.
        QCOMPARE(PicksTrayRow::optionLine(t.tray->row("z")->content()), QStringLiteral("Option no longer on the board"));
        QVERIFY(t.tray->row("z")->addCommentButton()->isVisible());
        QCOMPARE(t.tray->row("z")->removeButton()->accessibleName(), QStringLiteral("Remove pick z"));
        t.tray->row("z")->removeButton()->click();
        QCOMPARE(t.answers(), QStringLiteral("ab"));
        QVERIFY(!t.tray->row("z"));
        // No picks: the tray takes no height.
        t.state().setDraftPicks({});
        QCOMPARE(t.tray->heightForWidth(400), 0);
    }

    void keysOnlyWithTrayFocus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focusedAfter");
        QTest::addColumn<QString>("picksAfter");
        QTest::addColumn<bool>("trayFocused");
        QTest::newRow("down") << int(Qt::Key_Down) << "b" << "abc" << true;
        QTest::newRow("up stays on the first") << int(Qt::Key_Up) << "a" << "abc" << true;
        QTest::newRow("backspace removes") << int(Qt::Key_Backspace) << "b" << "bc" << true;
        QTest::newRow("delete removes") << int(Qt::Key_Delete) << "b" << "bc" << true;
        QTest::newRow("return opens the comment") << int(Qt::Key_Return) << "" << "abc" << false;
        QTest::newRow("escape to the composer") << int(Qt::Key_Escape) << "" << "abc" << false;
        // Tab passes on: the focus leaves the tray, which lets go of its focus (the answer stays).
        QTest::newRow("tab passes on") << int(Qt::Key_Tab) << "a" << "abc" << false;
    }
    void keysOnlyWithTrayFocus()
    {
        QFETCH(int, key);
        QFETCH(QString, focusedAfter);
        QFETCH(QString, picksAfter);
        QFETCH(bool, trayFocused);
        TrayFixture t;
        // Without the tray's focus the keys pass on and change nothing.
        t.tray->setFocus();
        QTest::keyClick(t.tray, Qt::Key(key));
        QCOMPARE(t.answers(), QStringLiteral("abc"));
        QVERIFY(!t.model().isTrayFocused());

        t.model().toggleFocus(t.state());
        t.settle();
        QVERIFY(t.tray->hasFocus());
        QVERIFY(t.tray->row("a")->content().isFocused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        t.settle();
        QCOMPARE(t.answers(), picksAfter);
        QCOMPARE(t.model().isTrayFocused(), trayFocused);
        QCOMPARE(t.model().focusedAnswer().value_or(QString()), focusedAfter);
        if (key == Qt::Key_Return) {
            // The comment field of "a" opens with the keyboard focus.
            PickCommentField *field = t.tray->row("a")->commentField();
            QTRY_VERIFY(field->hasFocus());
            QVERIFY(t.tray->commenting().contains("a"));
            QVERIFY(!t.tray->row("a")->addCommentButton()->isVisible());
        }
        if (key == Qt::Key_Escape)
            QCOMPARE(t.state().editorFocusRequest(), 1);
    }

    void removingTheFocusedPickByButtonRefocusesTheComposer()
    {
        TrayFixture t(QStringLiteral("ab"));
        t.model().toggleFocus(t.state());
        t.settle();
        t.tray->row("a")->removeButton()->click();
        QCOMPARE(t.answers(), QStringLiteral("b"));
        QVERIFY(!t.model().isTrayFocused());
        QCOMPARE(t.state().editorFocusRequest(), 1);
        // The last pick removed by key: no picks, focus back to the composer.
        t.model().toggleFocus(t.state());
        QTest::keyClick(t.tray, Qt::Key_Backspace);
        QVERIFY(t.state().draftPicks().isEmpty());
        QCOMPARE(t.state().editorFocusRequest(), 2);
    }

    void commentsGoIntoTheDraft()
    {
        TrayFixture t(QStringLiteral("ab"));
        PicksTrayRow *row = t.tray->row("b");
        row->addCommentButton()->click();
        t.settle();
        PickCommentField *field = row->commentField();
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(field->isVisible());
        // An empty opened field stays open.
        QVERIFY(!row->addCommentButton()->isVisible());
        QTest::keyClicks(field, QStringLiteral("only on CI"));
        QCOMPARE(t.state().draftPicks().at(1), (Pick { "b", "only on CI" }));
        // Return sends and inserts nothing; so do Shift+Return and Enter.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Enter);
        QCOMPARE(t.sends, 3);
        QCOMPARE(field->text(), QStringLiteral("only on CI"));
        // Escape goes to the composer; the field stays open with its text.
        const qint64 focus = t.state().editorFocusRequest();
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(t.state().editorFocusRequest(), focus + 1);
        QVERIFY(field->isVisible());
        // A comment restored with the draft shows its field; emptied, the field closes.
        t.state().setDraftPicks({ Pick { "a", "restored" }, Pick { "b", "only on CI" } });
        PicksTrayRow *restored = t.tray->row("a");
        QVERIFY(restored->commentField()->isVisible());
        QCOMPARE(restored->commentField()->text(), QStringLiteral("restored"));
        QVERIFY(!restored->addCommentButton()->isVisible());
        restored->commentField()->selectAll();
        QTest::keyClick(restored->commentField(), Qt::Key_Backspace);
        QCOMPARE(t.state().draftPicks().first(), (Pick { "a", "" }));
        QVERIFY(!restored->commentField()->isVisible());
        QVERIFY(restored->addCommentButton()->isVisible());
    }

    // The tray reports its frame, and the field of the first pick in draft
    // order whose comment shows reports its own, following the tray's scrolling.
    void trayAndFirstOpenFieldReportTheirFrames()
    {
        TrayFixture t(QStringLiteral("abcd"));
        ColumnFrames &frames = ColumnFrames::of(t.shell);
        const auto inWindow = [&](QWidget *w) { return QRectF(w->mapTo(&t.window, QPointF(0, 0)), QSizeF(w->size())); };
        QCOMPARE(frames.names(), QStringList { "picksTray" });
        QCOMPARE(*frames.frame("picksTray"), inWindow(t.tray));
        t.tray->row("c")->addCommentButton()->click();
        t.settle();
        QCOMPARE(*frames.frame("pickCommentField"), inWindow(t.tray->row("c")->commentFrame()));
        t.tray->row("a")->addCommentButton()->click();
        t.settle();
        QCOMPARE(*frames.frame("pickCommentField"), inWindow(t.tray->row("a")->commentFrame()));
        QCOMPARE(*frames.frame("picksTray"), inWindow(t.tray));
        // Scrolled, the reported field moves with it.
        QScrollBar *bar = t.tray->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const QRectF before = *frames.frame("pickCommentField");
        bar->setValue(bar->maximum());
        QCOMPARE(frames.frame("pickCommentField")->top(), before.top() - bar->maximum());
        // Picks removed: the next open field reports, then none.
        t.tray->row("a")->removeButton()->click();
        t.settle();
        QCOMPARE(*frames.frame("pickCommentField"), inWindow(t.tray->row("c")->commentFrame()));
        t.tray->row("c")->removeButton()->click();
        t.settle();
        QCOMPARE(frames.names(), QStringList { "picksTray" });
        t.tray->hide();
        QVERIFY(frames.names().isEmpty());
    }

    void disabledTrayStillRemoves()
    {
        TrayFixture t(QStringLiteral("ab"));
        t.disabled = true;
        t.state().setDraftPicks({ Pick { "a", "note" }, Pick { "b", "" } });
        QVERIFY(!t.tray->row("b")->addCommentButton()->isEnabled());
        QVERIFY(t.tray->row("a")->commentField()->isReadOnly());
        t.tray->row("b")->removeButton()->click();
        QCOMPARE(t.answers(), QStringLiteral("a"));
    }

    void fieldGrowsToFourLines()
    {
        TrayFixture t(QStringLiteral("a"));
        PicksTrayRow *row = t.tray->row("a");
        row->addCommentButton()->click();
        t.settle();
        PickCommentField *field = row->commentField();
        const double line = field->lineHeight();
        QCOMPARE(field->fittedHeight(field->width()), int(std::ceil(line)));
        // Pasted line breaks stay; six lines are cut to four, with no scroll bar.
        QMimeData *pasted = new QMimeData;
        pasted->setText(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
        QApplication::clipboard()->setMimeData(pasted);
        field->paste();
        t.settle();
        QCOMPARE(t.state().draftPicks().first().comment, QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
        QCOMPARE(field->height(), int(std::ceil(4 * line)));
        QVERIFY(!field->verticalScrollBar()->isVisible());
        // The caret stays in view at the end.
        QVERIFY(field->viewport()->rect().contains(field->cursorRect().center()));
    }

    void focusRequestBeforeTheFieldShowsIsRetried()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *other = new QLineEdit(&window);
        layout->addWidget(other);
        auto *field = new PickCommentField(&window);
        layout->addWidget(field);
        field->hide();
        window.show();
        QApplication::setActiveWindow(&window);
        other->setFocus();
        field->setWantsFocus(true);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!field->hasFocus());
        field->show();
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(field->focusTries() > 5 && field->focusTries() <= PickCommentField::kFocusAttempts + 1);

        // Never shown: the tries stop after 301 turns.
        auto *hidden = new PickCommentField(&window);
        hidden->hide();
        hidden->setWantsFocus(true);
        for (int i = 0; i < 400; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(hidden->focusTries(), PickCommentField::kFocusAttempts + 1);
        // No longer wanted: the tries end at once.
        auto *dropped = new PickCommentField(&window);
        dropped->hide();
        dropped->setWantsFocus(true);
        dropped->setWantsFocus(false);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(dropped->focusTries(), 1);
    }

    void manyPicksScrollInsideTheTray()
    {
        TrayFixture t(QStringLiteral("abcdefghij"));
        t.settle();
        QCOMPARE(t.tray->height(), int(PicksTray::kMaximumHeight));
        QScrollBar *bar = t.tray->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        // Moving the focus to the last pick scrolls it into view on the next turn.
        t.model().toggleFocus(t.state());
        t.model().setFocusedAnswer(std::nullopt);
        t.model().moveFocus(-1, t.state());
        QCOMPARE(t.model().focusedAnswer(), std::optional<QString>("j"));
        QTRY_VERIFY(bar->value() > 0);
    }

    void renders_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void renders()
    {
        QFETCH(QString, appearance);
        m_look.prefs.setAppearance(appearance);
        TrayFixture t(QStringLiteral("abz"));
        t.state().setDraftPicks({ Pick { "a", "" }, Pick { "b", "only on CI, not on every save" }, Pick { "z", "" } });
        t.model().toggleFocus(t.state());
        t.settle();
        t.window.setStyleSheet(QString());
        const QImage image = t.tray->grab().toImage();
        QVERIFY(image.width() >= 400);
        QVERIFY(image.height() > 60 && image.height() <= int(PicksTray::kMaximumHeight));
        QVERIFY(hasContent(image, QPoint(0, 0)));
        QVERIFY(image.save(m_look.pngPath(QStringLiteral("picks-tray"))));
        // The rows line up: the answers in one column, the option texts after them,
        // read along each row's first line (its buttons' height).
        QList<QList<InkRun>> rows;
        for (const QString &answer : { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z") }) {
            PicksTrayRow *row = t.tray->row(answer);
            QVERIFY(row && row->isVisible());
            const QRectF button(row->removeButton()->mapTo(t.tray, QPointF(0, 0)), QSizeF(row->removeButton()->size()));
            // Inside the row's focus ring, which the first row draws.
            const double left = row->mapTo(t.tray, QPointF(0, 0)).x() + 5;
            const QRectF line(left, button.top(), button.left() - left, button.height());
            const QColor background
                = image.pixelColor(devicePixels(image, QRectF(line.left(), line.center().y(), 1, 1)).topLeft());
            rows << inkRuns(image, background, line.adjusted(1, 0, 0, 0));
        }
        for (const QList<InkRun> &runs : std::as_const(rows)) {
            QVERIFY(runs.size() >= 2 && rows.first().size() >= 2);
            QVERIFY2(std::abs(runs[0].left - rows.first()[0].left) <= 1.5, "answers apart");
        }
        // Behind capsules of one width ("b" is a check, its capsule wider), the texts start together.
        QVERIFY2(std::abs(rows[2][1].left - rows[0][1].left) <= 1.5, "texts apart");
        // The comment shows whole.
        PickCommentField *field = t.tray->row(QStringLiteral("b"))->commentField();
        QVERIFY(field && field->isVisible());
        QVERIFY(field->fittedHeight(field->width()) <= field->height());
        QVERIFY(clippedTexts(*t.tray).isEmpty());
    }
};

HALVERY_TEST(PicksTrayTest);
#include "tst_pickstray.moc"
