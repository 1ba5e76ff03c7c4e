// The pure rules of the chat rows: thumbnail flow and sizes, media sheet sizes and click
// closing, copy confirmation timing, copy corner placement and command menus, the prompt
// bubble's label and fold rule.

#include "support/TestMain.h"
#include "ui/chat/rows/ChatImageSheet.h"
#include "ui/chat/rows/ChatImagesRow.h"
#include "ui/chat/rows/PersonBubbleCell.h"
#include "ui/chat/rows/ReplyActionRow.h"
#include "ui/chat/rows/ThumbnailFlow.h"
#include "ui/kit/CopyCornerRules.h"
#include "ui/kit/MediaSheetClickClose.h"

#include <QtTest/QTest>

using namespace halvery;

// Checks the chat row rules as plain calls with fixed numbers, mostly without building a row or
// sheet. Each slot sets up its own values, but a few run in steps: the thumbnail counter, the
// click tracker and the copy state carry over from one check to the next inside their slot, so the
// order of lines matters there. A failed QCOMPARE or QVERIFY leaves its slot at once, and the
// checks below it do not run.
class ChatRowRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thumbnailFlowWrapsAndAligns()
    {
        // The gap of 6 applies both ways. In a width of 250 two items take 100 + 6 + 100 = 206,
        // and a third would need 312, so it wraps; the two lines are then 100 + 6 + 100 = 206
        // high.
        ThumbnailFlow flow { 6, ThumbnailFlow::Alignment::leading };
        const QList<QSizeF> three(3, QSizeF(100, 100));
        const QList<ThumbnailFlow::Line> lines = flow.lines(three, 250);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].indices, (QList<int> { 0, 1 }));
        QCOMPARE(lines[0].width, 206.0);
        QCOMPARE(flow.size(three, 250), QSizeF(206, 206));
        QCOMPARE(flow.size({}, 250), QSizeF(0, 0));
        // Without a width limit nothing wraps: 3 × 100 + 2 × 6 = 312.
        QCOMPARE(flow.size(three, std::nullopt), QSizeF(312, 100));
        // A wide item gets a line of its own and is not shrunk.
        QCOMPARE(flow.lines({ QSizeF(400, 10), QSizeF(10, 10) }, 250).size(), 2);

        // One item of 100 in a width of 300 leaves 200 free: centre puts half of it on the left,
        // trailing all of it.
        const QList<QSizeF> one { QSizeF(100, 50) };
        flow.alignment = ThumbnailFlow::Alignment::centre;
        QCOMPARE(flow.place(QRectF(0, 0, 300, 50), one).first().x(), 100.0);
        flow.alignment = ThumbnailFlow::Alignment::trailing;
        QCOMPARE(flow.place(QRectF(0, 0, 300, 50), one).first().x(), 200.0);
        // Items of a line are top-aligned.
        flow.alignment = ThumbnailFlow::Alignment::leading;
        // The flow starts at y = 10, and the 20 high item begins there too; centred against its 80
        // high neighbour it would start at 40.
        const QList<QRectF> frames = flow.place(QRectF(0, 10, 300, 100), { QSizeF(50, 80), QSizeF(50, 20) });
        QCOMPARE(frames[1].top(), 10.0);
    }

    void thumbnailsAreScaledAndRoundedOnce()
    {
        // The source format has no alpha channel, so the clear corner pixel below can only come
        // from the rounding. Its 4:3 shape matches the requested 200 × 150, so the picture fills
        // the whole pixmap.
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(QColor(40, 90, 160));
        // The count is shared by all callers and may already be above zero, so the checks compare
        // against this starting value.
        const quint64 before = ChatImageThumbnail::scaleCount();
        const QPixmap first = ChatImageThumbnail::pixmap(QStringLiteral("rounded"), photo, QSizeF(200, 150), 2);
        // The size is asked for in logical points: 200 × 150 at a pixel ratio of 2 gives 400 × 300
        // device pixels.
        QCOMPARE(first.size(), QSize(400, 300));
        QCOMPARE(first.devicePixelRatio(), 2.0);
        const QImage pixels = first.toImage();
        QCOMPARE(pixels.pixelColor(0, 0).alpha(), 0); // the corner is cut
        QCOMPARE(pixels.pixelColor(200, 150), QColor(40, 90, 160));
        QCOMPARE(pixels.pixelColor(200, 0), QColor(40, 90, 160)); // edges stay straight
        // Repaints take the kept pixmap; another size or pixel ratio scales again.
        QCOMPARE(ChatImageThumbnail::pixmap(QStringLiteral("rounded"), photo, QSizeF(200, 150), 2).cacheKey(),
            first.cacheKey());
        // Two calls with equal arguments add one scaling, not two; the changed pixel ratio after
        // this adds the second.
        QCOMPARE(ChatImageThumbnail::scaleCount(), before + 1);
        (void)ChatImageThumbnail::pixmap(QStringLiteral("rounded"), photo, QSizeF(200, 150), 1);
        QCOMPARE(ChatImageThumbnail::scaleCount(), before + 2);
    }

    void thumbnailSizes()
    {
        // The larger side is brought down to the limit and the other follows: 220 / 4000 = 0.055,
        // and 1000 × 0.055 = 55. A picture already within the limit keeps its size and is not
        // enlarged.
        QCOMPARE(ChatImageThumbnail::fittedSize(QSizeF(4000, 1000), 220), QSizeF(220, 55));
        QCOMPARE(ChatImageThumbnail::fittedSize(QSizeF(50, 40), 220), QSizeF(50, 40));
        // A picture with an empty side has no usable proportions, so it gets the placeholder size
        // for the same limit.
        QCOMPARE(ChatImageThumbnail::fittedSize(QSizeF(0, 40), 96), QSizeF(96, 72));
        QCOMPARE(ChatImageThumbnail::placeholderSize(96), QSizeF(96, 72));
        // The placeholder keeps 4:3 but stops growing at 120 wide, so a limit of 220 does not give
        // 220 × 165.
        QCOMPARE(ChatImageThumbnail::placeholderSize(220), QSizeF(120, 90));
    }

    void mediaSheetSizes()
    {
        // The sheet takes 92% of each side: 1000 gives 920 and 700 gives 644. In the next case 276
        // × 184 would be too small, so the minimum of 320 × 240 applies, even though that is
        // larger than the 300 × 200 passed in.
        QCOMPARE(MediaSheetFrame::sheetSize(QSizeF(1000, 700)), QSize(920, 644));
        QCOMPARE(MediaSheetFrame::sheetSize(QSizeF(300, 200)), QSize(320, 240));
        QCOMPARE(MediaSheetFrame::sheetSize(QSizeF(1200, 800)), QSize(1104, 736));
        // A small picture is enlarged, but only to 4 times its size here, although 10 times would
        // still fit the width. A large one shrinks by the tighter side: 1000 / 4000 = 0.25 gives
        // 1000 × 750.
        QCOMPARE(zoomableFittedSize(QSizeF(100, 50), QSizeF(1000, 800)), QSizeF(400, 200));
        QCOMPARE(zoomableFittedSize(QSizeF(4000, 3000), QSizeF(1000, 800)), QSizeF(1000, 750));
        QCOMPARE(zoomableFittedSize(QSizeF(0, 50), QSizeF(1000, 800)), QSizeF(0, 0));
    }

    void mediaSheetClickClose()
    {
        MediaSheetClickClose click;
        click.press(QPointF(10, 10));
        click.drag(QPointF(13, 10));
        // A movement of 3 still counts as a click. The release also clears the stored press.
        QVERIFY(click.release(QPointF(13, 10)));
        QVERIFY(!click.pressStart);

        click.press(QPointF(10, 10));
        // No drag was reported here, so the release point itself must be measured against the
        // press: 5 is too far.
        QVERIFY(!click.release(QPointF(15, 10)));

        click.press(QPointF(10, 10));
        // A zoom gesture between press and release cancels the click, even when the pointer has
        // not moved.
        click.magnify();
        QVERIFY(!click.release(QPointF(10, 10)));

        click.press(QPointF(10, 10));
        click.drag(QPointF(20, 10));
        click.drag(QPointF(10, 10));
        // Coming back to the start does not help: the drag that went 10 away is remembered until
        // the release.
        QVERIFY(!click.release(QPointF(10, 10)));

        QVERIFY(!click.release(QPointF(10, 10))); // a release without a press
    }

    void copyConfirmationEndsWithTheFirstTimer()
    {
        CopyConfirmation copied;
        QVERIFY(!copied.isShown(0));
        // Times are passed in as milliseconds, so the slot needs no waiting. Copying again does
        // not extend the running confirmation.
        copied.copied(0);
        copied.copied(1000);
        QVERIFY(copied.isShown(1499));
        QVERIFY(!copied.isShown(1500)); // 1.5 s after the first copy, 0.5 s after the second
        QVERIFY(!copied.isShown(2400));
        copied.copied(2000);
        // The second copy's timer (ending at 2500) ends the third copy's state.
        QVERIFY(copied.isShown(2499));
        // The third copy alone would last until 3500, but the timer left over from the copy at
        // 1000 ends it at 1000 + 1500 = 2500.
        QVERIFY(!copied.isShown(2500));
        copied.reset();
        // 2100 lies inside the span that was shown before, so only the reset can make this false.
        QVERIFY(!copied.isShown(2100));
    }

    void copyCornerPlacementAndCommandMenus()
    {
        // A given flag is enough by itself: true yields -3 even with zeros behind it. With nullopt
        // the numbers decide, and going from 24 to 80 with the rest unchanged moves the result
        // from -3 to 0.
        QCOMPARE(CopyCorner::guide(24, true, 0, 0), -3.0);
        QCOMPARE(CopyCorner::guide(24, std::nullopt, 17, 17), -3.0);
        QCOMPARE(CopyCorner::guide(80, std::nullopt, 17, 17), 0.0);
        QCOMPARE(CopyCorner::guide(40, std::nullopt, 17, 34), 0.0);
        QCOMPARE(CopyCorner::guide(40, false, 17, 17), 0.0);

        const QString fifty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN");
        QCOMPARE(fifty.size(), 50);
        // A long command is cut in the middle to 19 + 1 + 20 = 40 characters, keeping its start
        // and end. Exactly 40 characters stay whole.
        QCOMPARE(CopyCorner::commandTitle(fifty),
            QStringLiteral("Copy \"") + fifty.left(19) + QStringLiteral("…") + fifty.right(20) + u'"');
        QCOMPARE(CopyCorner::commandTitle(fifty.left(40)), QStringLiteral("Copy \"") + fifty.left(40) + u'"');
        // Characters are counted as people see them.
        const QString flags = QString(40, u'x').replace(0, 1, QStringLiteral("e\u0301"));
        // The letter with its combining accent makes 41 QChars but 40 visible characters, so
        // counting QChars would wrongly shorten this title.
        QCOMPARE(CopyCorner::commandTitle(flags), QStringLiteral("Copy \"") + flags + u'"');
        // One command needs no choice, so the menu is empty; from two on there is an entry per
        // command, in the given order.
        QVERIFY(CopyCorner::commandMenu({ QStringLiteral("ls") }).isEmpty());
        QCOMPARE(CopyCorner::commandMenu({ QStringLiteral("ls"), QStringLiteral("pwd") }).size(), 2);
        QCOMPARE(
            CopyCorner::commandMenu({ QStringLiteral("ls"), QStringLiteral("pwd") }).at(1).text, QStringLiteral("pwd"));
    }

    void personBubbleLabelAndFoldRule()
    {
        QCOMPARE(personBubbleAccessibilityLabel(QStringLiteral("go"), 1, false, true),
            QStringLiteral("You: go, 1 image, sent by the server after a restart"));
        // Empty text is left out together with its comma, and the image count takes its place
        // after the colon.
        QCOMPARE(personBubbleAccessibilityLabel(QString(), 2, false, false), QStringLiteral("You: 2 images"));
        QCOMPARE(
            personBubbleAccessibilityLabel(QStringLiteral("hi"), 0, true, false), QStringLiteral("You, queued: hi"));
        // With 176 as the second argument, 220 is still short and 221 is long. A true third
        // argument switches the rule off, whatever the height.
        QVERIFY(PersonBubbleCell::isLongText(221, 176, false));
        QVERIFY(!PersonBubbleCell::isLongText(220, 176, false));
        QVERIFY(!PersonBubbleCell::isLongText(2000, 176, true));
    }

    void replyActionSlots()
    {
        using S = ReplyActionSlot;
        QVERIFY(ReplyActionRow::isShown(S::always, false, false, false, false));
        // On hover, the slot needs a reason to show: each of the last three flags is enough by
        // itself. A reserved slot stays hidden even with every flag set.
        QVERIFY(!ReplyActionRow::isShown(S::onHover, false, false, false, false));
        QVERIFY(ReplyActionRow::isShown(S::onHover, false, true, false, false));
        QVERIFY(ReplyActionRow::isShown(S::onHover, false, false, true, false));
        QVERIFY(ReplyActionRow::isShown(S::onHover, false, false, false, true));
        QVERIFY(!ReplyActionRow::isShown(S::reserved, true, true, true, true));
        ReplyActions actions { QStringLiteral("c1"), QStringLiteral("t"), S::absent, false, std::nullopt };
        // An absent slot has no buttons, yet the second argument alone can still give the row a
        // line.
        QVERIFY(!ReplyActionRow::hasLine(actions, false));
        QVERIFY(ReplyActionRow::hasLine(actions, true));
        QVERIFY(ReplyActionRow::buttons(actions, QRectF(0, 0, 300, 22), false).isEmpty());
        actions.slot = S::onHover;
        actions.canFork = true;
        actions.rewindTargetID = QStringLiteral("p2");
        // The true argument puts the copy button in its confirmed state: label and glyph change,
        // while the help text keeps naming the action. Fork and rewind bring the count to three,
        // and the last button ends at the row's right edge of 300.
        const QList<ReplyActionRow::Button> buttons = ReplyActionRow::buttons(actions, QRectF(0, 0, 300, 22), true);
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0].identifier, QStringLiteral("chat.reply-copy"));
        QCOMPARE(buttons[0].label, QStringLiteral("Copied"));
        QCOMPARE(buttons[0].glyph.systemImage, QStringLiteral("checkmark"));
        QCOMPARE(buttons[0].glyph.helpText(), QStringLiteral("Copy Reply"));
        QCOMPARE(buttons[2].identifier, QStringLiteral("chat.reply-rewind"));
        QCOMPARE(buttons[2].rect.right(), 300.0);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the .moc include after this line has to
// stay, or its meta-object code is not built in.
HALVERY_TEST(ChatRowRulesTest);
#include "ChatRowRulesTest.moc"
