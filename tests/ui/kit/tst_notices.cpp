/*
 * Runs notice centers on a virtual clock and checks the notices they hold, how long their undo
 * lives, the banners made from them and the Ctrl+Z key. A notice enters through showNotice and is
 * read back from the center or through NoticeStack and NoticeBanner; its action then runs by
 * undoNotice, a banner's button or the key. Time passes only where a test calls advance, so limits
 * are checked to the millisecond without waiting. The undo key is shared by the whole process,
 * unlike the clocks and centers, so its test uninstalls it before and after use.
 */
#include "net/Clock.h"
#include "store/app/NoticeCenter.h"
#include "support/TestMain.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/NoticeStack.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;

namespace {

// The action keeps the raw pointer, so the counter must outlive every use of the center it is
// given to. The `true` marks the action as an undo: bannerActions gets the Ctrl+Z hint with it and
// none with `false`.
NoticeAction undoAction(int *counter)
{
    return NoticeAction { QStringLiteral("Undo"), true, [counter] { ++*counter; } };
}

} // namespace

class NoticesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kindRawValues()
    {
        // Raw values are hyphenated and the lookup takes only that form: the enumerator's own
        // spelling gives nullopt.
        QCOMPARE(noticeKindRawValue(NoticeKind::deletedArchived), QStringLiteral("deleted-archived"));
        QCOMPARE(noticeKindFromRawValue(QStringLiteral("compact-copied")), std::optional(NoticeKind::compactCopied));
        QCOMPARE(noticeKindFromRawValue(QStringLiteral("deletedArchived")), std::nullopt);
    }

    void infoNoticeClearsAfterDisplayTimeErrorStays()
    {
        VirtualClock clock;
        NoticeCenter center(clock, 8000);
        center.showNotice(QStringLiteral("Archived"), std::nullopt, NoticeLevel::info);
        // The limit is inclusive: with 8000 ms on screen the notice is still there at 7999 and
        // gone at 8000.
        clock.advance(7999);
        QVERIFY(center.notice());
        clock.advance(1);
        QVERIFY(!center.notice());
        // Same center and same display time, so the level alone makes this one stay for the next
        // 60 s.
        center.showNotice(QStringLiteral("Failed"), std::nullopt, NoticeLevel::error);
        clock.advance(60'000);
        QVERIFY(center.notice());
    }

    void closingHidesTheKind()
    {
        VirtualClock clock;
        NoticeCenter center(clock, 8000);
        QSignalSpy hide(&center, &NoticeCenter::hideKindRequested);
        center.showNotice(QStringLiteral("Copied"), std::nullopt, NoticeLevel::info, NoticeKind::compactCopied);
        // Closing a notice that has a kind does two things: it asks for the kind to be hidden
        // through the signal, and hides it in this center at once.
        center.closeNotice();
        QCOMPARE(hide.count(), 1);
        QVERIFY(center.hiddenNoticeKinds().contains(NoticeKind::compactCopied));
        center.showNotice(QStringLiteral("Copied again"), std::nullopt, NoticeLevel::info, NoticeKind::compactCopied);
        // A notice of a hidden kind is not dropped: it is kept apart, where hiddenNotice finds it.
        QVERIFY(!center.notice());
        QVERIFY(center.hiddenNotice());
        center.setReadOnly(true);
        // Another kind is needed here, as compactCopied is hidden by now and would leave no notice
        // on screen to close.
        center.showNotice(QStringLiteral("Archived"), std::nullopt, NoticeLevel::info, NoticeKind::archived);
        center.closeNotice();
        QCOMPARE(hide.count(), 1); // read-only: not sent
    }

    // Every undo expires: the trash kinds after 600 s, others with the notice's own time on screen.
    // A delete's undo lasts the trash lifetime; any other undo has no limit.
    void undoLifetime_data()
    {
        // The level travels as an int and is cast back in the test. An empty display means a
        // center without a display time, an empty lifetime an undo without a limit.
        QTest::addColumn<std::optional<NoticeKind>>("kind");
        QTest::addColumn<int>("level");
        QTest::addColumn<std::optional<qint64>>("display");
        QTest::addColumn<std::optional<qint64>>("lifetime");
        // The two times are apart on purpose: the notice leaves after 8 s, while its undo must
        // last the full 600 s.
        QTest::newRow("deleted") << std::optional(NoticeKind::deleted) << int(NoticeLevel::info)
                                 << std::optional<qint64>(8000) << std::optional<qint64>(600'000);
        QTest::newRow("deleted archived") << std::optional(NoticeKind::deletedArchived) << int(NoticeLevel::info)
                                          << std::optional<qint64>(8000) << std::optional<qint64>(600'000);
        QTest::newRow("archived on a live server") << std::optional(NoticeKind::archived) << int(NoticeLevel::info)
                                                   << std::optional<qint64>(8000) << std::optional<qint64>();
        QTest::newRow("archived without display time") << std::optional(NoticeKind::archived) << int(NoticeLevel::info)
                                                       << std::optional<qint64>() << std::optional<qint64>();
        QTest::newRow("error notice") << std::optional<NoticeKind>() << int(NoticeLevel::error)
                                      << std::optional<qint64>(8000) << std::optional<qint64>();
    }

    void undoLifetime()
    {
        QFETCH(std::optional<NoticeKind>, kind);
        QFETCH(int, level);
        QFETCH(std::optional<qint64>, display);
        QFETCH(std::optional<qint64>, lifetime);
        VirtualClock clock;
        NoticeCenter center(clock, display);
        int undone = 0;
        center.showNotice(QStringLiteral("Done"), undoAction(&undone), NoticeLevel(level), kind);
        // Rows without a limit are checked ten trash lifetimes later, so an undo that expired like
        // a delete's would be caught.
        if (!lifetime) {
            // Long after its notice went, the undo still runs.
            clock.advance(10 * NoticeCenter::kTrashUndoLifetimeMs);
            // An error, or a notice without a display time, may still be on screen. Of the rows
            // that get here, only "archived on a live server" requires the notice to be gone.
            QVERIFY(!center.notice() || level == int(NoticeLevel::error) || !display);
            QVERIFY(center.liveUndo());
            QVERIFY(center.undoNotice());
            QCOMPARE(undone, 1);
            return;
        }
        // Both sides of the limit: live at 599,999 ms, gone at 600,000 ms. After that undoNotice
        // returns false and the action does not run.
        clock.advance(*lifetime - 1);
        QVERIFY(center.liveUndo());
        clock.advance(1);
        QVERIFY(!center.liveUndo());
        QVERIFY(!center.undoNotice());
        QCOMPARE(undone, 0);
    }

    void undoSurvivesClosingTheBanner()
    {
        VirtualClock clock;
        NoticeCenter center(clock, 8000);
        int undone = 0;
        center.showNotice(QStringLiteral("Deleted"), undoAction(&undone), NoticeLevel::info, NoticeKind::deleted);
        // Closing removes the notice but leaves its undo, so undoNotice still works without a
        // banner.
        center.closeNotice();
        QVERIFY(!center.notice());
        QVERIFY(center.undoNotice());
        QCOMPARE(undone, 1);
        // An undo runs once: it is forgotten after use, and a second call returns false instead of
        // running the action again.
        QVERIFY(!center.lastUndo());
        QVERIFY(!center.undoNotice());
    }

    void stackOrdersOldestFirst()
    {
        VirtualClock clock;
        NoticeCenter a(clock);
        NoticeCenter b(clock);
        b.showNotice(QStringLiteral("b first"));
        clock.advance(5);
        a.showNotice(QStringLiteral("a later"));
        // b's notice is from time 0 and a's from time 5, so b comes first although a leads the
        // list passed in.
        auto shown = NoticeStack::notices({ &a, &b });
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].notice.message, QStringLiteral("b first"));
        // Equal times keep hub order.
        a.showNotice(QStringLiteral("a same"));
        // The clock has not moved since a's new notice, so both have time 5 and the tie falls back
        // to the list's order. Each center's new notice takes the place of its old one.
        b.showNotice(QStringLiteral("b same"));
        shown = NoticeStack::notices({ &a, &b });
        QCOMPARE(shown[0].notice.message, QStringLiteral("a same"));
        // The stack gets a function that returns the centers, not a fixed list. The function
        // refers to a and b, which are declared earlier and so outlive the stack.
        NoticeStack stack([&] { return QList<NoticeCenter *> { &a, &b }; });
        QCOMPARE(stack.banners().size(), 2);
        QVERIFY(stack.banners()[0]->graphicsEffect()); // new notices fade in while animations are on
        // Closing on the center is enough: the stack follows by itself and goes from two banners
        // to one.
        a.closeNotice();
        QCOMPARE(stack.banners().size(), 1);
    }

    void bannerActions()
    {
        VirtualClock clock;
        NoticeCenter center(clock);
        int undone = 0;
        int performed = 0;
        center.showNotice(QStringLiteral("Deleted"), undoAction(&undone), NoticeLevel::info, NoticeKind::deleted);
        // The card is made without a parent, so the unique_ptr is its only owner.
        std::unique_ptr<AlertCard> card(NoticeBanner::make(&center, nullptr));
        QVERIFY(card->actionButton());
        QCOMPARE(card->actionButton()->objectName(), QStringLiteral("notice.undo"));
        QCOMPARE(card->actionButton()->hint(), QStringLiteral("Ctrl+Z"));
        QCOMPARE(card->actionButton()->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));
        QVERIFY(card->closeButton());
        QVERIFY(card->isFloating());
        card->actionButton()->click();
        QCOMPARE(undone, 1);

        // This action is not an undo, so its button must not promise Ctrl+Z in its hint or
        // tooltip.
        center.showNotice(
            QStringLiteral("Copied"), NoticeAction { QStringLiteral("Open"), false, [&] { ++performed; } });
        // A card is made anew for each notice the test shows; reset deletes the previous one once
        // the new one exists.
        card.reset(NoticeBanner::make(&center, nullptr));
        QVERIFY(card->actionButton()->hint().isEmpty());
        QVERIFY(card->actionButton()->toolTip().isEmpty());
        card->actionButton()->click();
        QCOMPARE(performed, 1);

        // Without an action there is no action button, but the close button stays and acts on the
        // center itself.
        center.showNotice(QStringLiteral("Plain"));
        card.reset(NoticeBanner::make(&center, nullptr));
        QVERIFY(!card->actionButton());
        card->closeButton()->click();
        QVERIFY(!center.notice());
    }

    void ctrlZRoutesToTheNewestLiveUndo()
    {
        VirtualClock clock;
        NoticeCenter first(clock, 8000);
        NoticeCenter second(clock, 8000);
        QList<NoticeCenter *> centers { &first, &second };
        // An install left from before would win over the one below, since only the first counts;
        // hence the uninstall.
        NoticeUndoKey::uninstall();
        // The function refers to the local list, so it must be uninstalled before this test
        // returns.
        NoticeUndoKey::install([&] { return centers; });
        NoticeUndoKey::install([] { return QList<NoticeCenter *>(); }); // a second install changes nothing

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit;
        auto *notes = new QPlainTextEdit;
        auto *button = new QWidget;
        // A plain widget takes no focus by default. This one stands for a focused widget that has
        // no undo of its own.
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(field);
        layout->addWidget(notes);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focus only takes effect in the active window, so activation comes before setFocus.
        QApplication::setActiveWindow(&window);
        button->setFocus();

        int undoneFirst = 0;
        int undoneSecond = 0;
        first.showNotice(QStringLiteral("Deleted"), undoAction(&undoneFirst), NoticeLevel::info, NoticeKind::deleted);
        // The 10 ms make the second center's undo the newer one, which the first plain Ctrl+Z must
        // pick.
        clock.advance(10);
        second.showNotice(QStringLiteral("Deleted"), undoAction(&undoneSecond), NoticeLevel::info, NoticeKind::deleted);

        // Shift, Alt and a held key pass on.
        QTest::keyClick(button, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(button, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyEvent(QTest::Press, button, Qt::Key_Z, Qt::ControlModifier, 0);
        // Built by hand to set the auto-repeat flag. If a held key counted, this event would also
        // run the older undo and undoneFirst would be 1.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"), true);
        QApplication::sendEvent(button, &repeat);
        QCOMPARE(undoneSecond, 1); // the plain press above
        QCOMPARE(undoneFirst, 0);

        // Next, the older one on the other server.
        QTest::keyClick(button, Qt::Key_Z, Qt::ControlModifier);
        // The second center's undo is used up, so the same key now reaches the first center's.
        QCOMPARE(undoneFirst, 1);
        QTest::keyClick(button, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(undoneFirst + undoneSecond, 2); // nothing left: passes on

        // A field with undo history keeps Ctrl+Z for itself.
        first.showNotice(QStringLiteral("Deleted"), undoAction(&undoneFirst), NoticeLevel::info, NoticeKind::deleted);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("abc"));
        QVERIFY(field->isUndoAvailable());
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        // The notice's undo is live, yet the count stays at 1: the field took the key and removed
        // its own text.
        QCOMPARE(undoneFirst, 1);
        QCOMPARE(field->text(), QString());

        // An empty editor never blocks the notice undo, even with undo history.
        notes->setFocus();
        // Typing and deleting one letter leaves the editor empty but with undo history, the case
        // that differs from the field above.
        QTest::keyClicks(notes, QStringLiteral("x"));
        QTest::keyClick(notes, Qt::Key_Backspace);
        QVERIFY(notes->document()->isUndoAvailable());
        QTest::keyClick(notes, Qt::Key_Z, Qt::ControlModifier);
        // The undo that runs is the one shown before the field's test, still unused: the count
        // goes from 1 to 2.
        QCOMPARE(undoneFirst, 2);

        // After the trash lifetime nothing is undone.
        second.showNotice(QStringLiteral("Deleted"), undoAction(&undoneSecond), NoticeLevel::info, NoticeKind::deleted);
        // The limit is inclusive here too: exactly one lifetime after the notice, its undo is
        // gone.
        clock.advance(NoticeCenter::kTrashUndoLifetimeMs);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(undoneSecond, 1);
        NoticeUndoKey::uninstall();
    }

    void undoKeyMatching_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("matches");
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << false << true;
        // The keypad flag is ignored when matching; Shift, Meta, a missing Ctrl or a repeat each
        // rule the key out.
        QTest::newRow("ctrl keypad") << int(Qt::ControlModifier | Qt::KeypadModifier) << false << true;
        QTest::newRow("ctrl shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << false << false;
        QTest::newRow("ctrl meta") << int(Qt::ControlModifier | Qt::MetaModifier) << false << false;
        QTest::newRow("plain") << int(Qt::NoModifier) << false << false;
        QTest::newRow("repeat") << int(Qt::ControlModifier) << true << false;
    }

    void undoKeyMatching()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, matches);
        // The matching is tested on bare events, with no widget, focus or installed key involved.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Z, Qt::KeyboardModifiers(modifiers), QStringLiteral("z"), autoRepeat);
        QCOMPARE(NoticeUndoKey::isUndoKey(event), matches);
    }
};

HALVERY_TEST(NoticesTest);
#include "tst_notices.moc"
