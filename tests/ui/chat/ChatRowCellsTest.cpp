// The painted single-item rows inside an offscreen chat list over a real store in virtual
// time: reply menus and extras, code copy corners, prompt folding and labels, notice forms
// and retry, images and their menus, reply action buttons, and renders of every kind.

#include "list/ChatListFixture.h"
#include "list/ChatRenderCheck.h"
#include "store/images/ChatImageCache.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatMessageCell.h"
#include "ui/chat/rows/ChatImageSheet.h"
#include "ui/chat/rows/NoticeRowCell.h"
#include "ui/chat/rows/PersonBubbleCell.h"
#include "ui/chat/rows/ReplyRowCell.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/FooterGlyphButton.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

using namespace halvery;
using namespace halvery::test;

namespace {

// The item gets a worked time of 12 seconds unless closesTurn is false, in which case that field
// stays unset.
ChatItem reply(const QString &id, const QString &text, bool closesTurn = true)
{
    ChatItem it = item(id);
    it.text = text;
    if (closesTurn)
        it.workedMs = 12'000;
    return it;
}

ChatItem prompt(const QString &id, const QString &text)
{
    ChatItem it = person(id);
    it.text = text;
    return it;
}

ChatItem notice(const QString &id, const QString &text, bool isError = false)
{
    ChatItem it = item(id, ChatItemKind::notice);
    it.text = text;
    if (isError)
        it.level = ChatNoticeLevel::error;
    return it;
}

// Renders a context menu as strings that a test can compare: a disabled entry ends in "(off)" and
// a separator reads "-". The menu is built anew on each call, so it shows the state at that
// moment.
QStringList menu(const ChatRowCell *cell, QPointF at = QPointF(30, 10), const QString &selected = {})
{
    return CopyMenus::describe(cell->contextMenu(at, selected));
}

// A PNG of `size` in one colour, as Base64.
QString pngData(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QPainter painter(&image);
    // The white diagonal makes the picture more than one flat colour; a test that reads a pixel of
    // the fill has to keep clear of it.
    painter.setPen(QPen(Qt::white, 6));
    painter.drawLine(0, 0, size.width(), size.height());
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// How strongly the glyph inside `rect` is drawn: its most distinct pixel's distance from
// the rect's commonest colour, against `ink` (with its alpha) drawn fully over that colour.
double replyGlyphInk(const QImage &image, const QRect &rect, const QColor &ink)
{
    // The commonest colour in the rectangle is taken as the background, which holds as long as the
    // glyph covers less of it than the ground does. No background colour has to be passed in, so
    // the same measure works in both looks.
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    const QColor ground = QColor::fromRgb(common);
    const auto distance = [](const QColor &a, const QColor &b) {
        return double(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()));
    };
    double farthest = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            farthest = std::max(farthest, distance(QColor::fromRgb(image.pixel(x, y)), ground));
    // The ink's alpha scales the distance that a full stroke can reach. Half-transparent black
    // over white gives 0.5 * 765 = 382.5; a darkest pixel of grey 128 lies 381 away, so the result
    // is close to 1.
    const double full = ink.alphaF() * distance(QColor(ink.red(), ink.green(), ink.blue()), ground);
    // Ink that equals the ground or is fully transparent would mean a division by zero, and yields
    // 0.
    return full > 0 ? farthest / full : 0;
}

} // namespace

// Each test builds its own ChatPaneFixture and fetches cells by row ID. A cell may be replaced
// when the list updates, so tests fetch it again after a change that is followed by settle(). The
// clipboard and the shared preferences lie outside the fixture.
class ChatRowCellsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replyMenuExtrasInOrderAndEnabled()
    {
        ChatPaneFixture p;
        p.setChat({ prompt(QStringLiteral("p1"), QStringLiteral("first")),
            reply(QStringLiteral("c1"), QStringLiteral("Done.")),
            prompt(QStringLiteral("p2"), QStringLiteral("second")),
            reply(QStringLiteral("c2"), QStringLiteral("Also done.")) });
        // The cast also checks the kind of row: a cell of another class gives null and fails the
        // next check.
        auto *c1 = dynamic_cast<ReplyRowCell *>(p.list().cell(QStringLiteral("c1")));
        QVERIFY(c1);
        const QStringList all { QStringLiteral("Copy Reply"), QStringLiteral("Branch from Here"),
            QStringLiteral("Branch, Keep Board"), QStringLiteral("Branch, Keep Board and Summarize"),
            QStringLiteral("Rewind to Here") };
        QCOMPARE(menu(c1), all);
        // Selected text adds a plain "Copy" in front and leaves the other entries and their order
        // alone.
        QCOMPARE(menu(c1, QPointF(30, 10), QStringLiteral("Don")), QStringList { QStringLiteral("Copy") } + all);
        // The last reply has nothing to rewind to.
        auto *c2 = dynamic_cast<ReplyRowCell *>(p.list().cell(QStringLiteral("c2")));
        QVERIFY(!menu(c2).contains(QStringLiteral("Rewind to Here")));
        // Enabled states are read when the menu is built: a working session disables rewind.
        SessionInfo working = sampleInfo("s");
        working.status = SessionStatus::working;
        p.state().setInfo(working);
        QVERIFY(menu(c1).contains(QStringLiteral("Rewind to Here (off)")));
        // Copy Reply copies the whole text.
        c1->contextMenu(QPointF(30, 10), {}).first().action();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Done."));
        // A read-only store offers no enabled branch.
        const QList<CopyMenuItem> built = c1->contextMenu(QPointF(30, 10), {});
        // The menu above was built before this, so its entry 1, "Branch from Here", dates from
        // when the store could still be written.
        p.f.goOffline();
        p.settle();
        c1 = dynamic_cast<ReplyRowCell *>(p.list().cell(QStringLiteral("c1")));
        // Entries that don't begin with "Branch" pass; those that do must be marked off.
        for (const QString &entry : menu(c1))
            QVERIFY2(!entry.startsWith(QStringLiteral("Branch")) || entry.endsWith(QStringLiteral("(off)")),
                qPrintable(entry));
        // An entry of a menu built earlier starts no fork once read-only.
        built[1].action();
    }

    // Both fence styles must give one copy corner. A reply without code has no corner to reveal
    // and so does not track the pointer over its row.
    void codeCopyCornersFollowFences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tracks");
        QTest::addColumn<int>("boxes");
        QTest::newRow("tilde") << QStringLiteral("See:\n\n~~~\nmake -j3\n~~~\n") << true << 1;
        QTest::newRow("backtick") << QStringLiteral("```sh\nls\npwd\n```") << true << 1;
        QTest::newRow("none") << QStringLiteral("Plain words only.") << false << 0;
    }
    void codeCopyCornersFollowFences()
    {
        QFETCH(QString, text);
        QFETCH(bool, tracks);
        QFETCH(int, boxes);
        ChatPaneFixture p;
        p.setChat({ prompt(QStringLiteral("p1"), QStringLiteral("q")), reply(QStringLiteral("c1"), text) });
        auto *cell = dynamic_cast<ReplyRowCell *>(p.list().cell(QStringLiteral("c1")));
        QVERIFY(cell);
        QCOMPARE(cell->tracksRowHover(), tracks);
        QCOMPARE(cell->markdown().codeBoxCount(), boxes);
        // The rest needs a code box to copy from.
        if (boxes == 0)
            return;
        // Hidden at rest, shown while the pointer is over the row, copies the code.
        const int before = int(cell->buttons().size());
        // A result of true says that the pointer changed what the cell shows.
        QVERIFY(cell->setPointer(QPointF(30, 10)));
        QCOMPARE(int(cell->buttons().size()), before + 1);
        // The copy corner is appended after the buttons already there, so its index equals the
        // earlier count.
        cell->activate(before);
        // The copy starts with the code itself: neither the fence nor the language word "sh" comes
        // along.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(
            text.contains(u'~') ? QStringLiteral("make") : QStringLiteral("ls")));
        QVERIFY(cell->markdown().isCopied(0, p.f.clock.nowMs()));
        cell->setPointer(std::nullopt);
        QCOMPARE(int(cell->buttons().size()), before + 1); // stays for the confirmation
        // The clock is virtual, so this ends the confirmation at once. With the pointer already
        // gone, nothing keeps the corner there any longer.
        p.f.clock.advance(1500);
        QCOMPARE(int(cell->buttons().size()), before);
    }

    void promptsFoldButQueuedOnesNever()
    {
        // The pane is tall because one prompt is unfolded and another long one is shown whole.
        ChatPaneFixture p(false, QSize(600, 2000));
        QString longText;
        for (int i = 0; i < 40; ++i)
            longText += QStringLiteral("line %1 of a long prompt\n\n").arg(i);
        ChatItem queued = prompt(QStringLiteral("q1"), longText);
        queued.queued = true;
        p.setChat(
            { prompt(QStringLiteral("p1"), longText), prompt(QStringLiteral("p2"), QStringLiteral("short")), queued });
        auto *cell = dynamic_cast<PersonBubbleCell *>(p.list().cell(QStringLiteral("p1")));
        QVERIFY(cell);
        QVERIFY(cell->isFolded());
        QCOMPARE(cell->textRect().height(), cell->foldedHeight());
        // The full text is more than a quarter taller than the folded one, so folding hides over a
        // fifth of it.
        QVERIFY(cell->fullTextHeight() > cell->foldedHeight() * 1.25);
        QCOMPARE(cell->buttons().first().name, QStringLiteral("Show more"));
        cell->activate(0);
        p.settle();
        // The unfolded state is kept in the session's state under the item's ID, not in the cell.
        // It therefore survives the cell being rebuilt, and the cell is fetched again below.
        QVERIFY(p.state().expandedChatItemIDs().contains(QStringLiteral("p1")));
        cell = dynamic_cast<PersonBubbleCell *>(p.list().cell(QStringLiteral("p1")));
        QVERIFY(!cell->isFolded());
        QCOMPARE(cell->buttons().first().name, QStringLiteral("Show less"));

        auto *shortCell = dynamic_cast<PersonBubbleCell *>(p.list().cell(QStringLiteral("p2")));
        // A prompt that isn't long has nothing to fold and gets no button.
        QVERIFY(!shortCell->isLong());
        QVERIFY(shortCell->buttons().isEmpty());

        // A queued prompt's row ID is its item ID with "queued-" in front.
        auto *queuedCell = dynamic_cast<PersonBubbleCell *>(p.list().cell(QStringLiteral("queued-q1")));
        QVERIFY(queuedCell);
        // This is the same text that folds in p1, so the queued flag alone makes the difference.
        QVERIFY(!queuedCell->isLong());
        // A queued prompt offers no rewind and no branch, unlike the sent prompt in
        // promptMenuAndServerNote().
        QCOMPARE(menu(queuedCell), QStringList { QStringLiteral("Copy Message") });
        QVERIFY(queuedCell->accessibleText().startsWith(QStringLiteral("You, queued: ")));
    }

    // A subagent call the server sent without a summary is named by its agent
    // and task, never by the bare word "tool".
    void subagentRunWithoutSummaryNamesItsAgent()
    {
        ChatPaneFixture p;
        ChatItem run = item(QStringLiteral("a1"), ChatItemKind::tool);
        // The empty summary is the case under test: the name has to come from the call and its run
        // instead.
        run.text = QString();
        ToolCall call;
        call.useId = QStringLiteral("use-a1");
        call.name = QStringLiteral("Agent");
        call.input = QStringLiteral(R"({"description":"Find every colour constant","subagent_type":"Explore"})");
        run.tool = call;
        SubagentRun subagent;
        subagent.agentType = QStringLiteral("Explore");
        subagent.description = QStringLiteral("Find every colour constant");
        run.subagent = subagent;
        p.setChat({ prompt(QStringLiteral("p1"), QStringLiteral("go")), run });
        const ChatRowCell *cell = p.list().cell(QStringLiteral("a1"));
        QVERIFY(cell);
        // The run's card reads its agent and task first, then its times and state.
        const QString text = cell->accessibleText();
        QVERIFY2(text.startsWith(QStringLiteral("Explore subagent: Find every colour constant")), qPrintable(text));
        // The word must be absent from the whole text, including the times and state that follow
        // the name.
        QVERIFY2(!text.contains(QStringLiteral("tool")), qPrintable(text));
    }

    void promptMenuAndServerNote()
    {
        ChatPaneFixture p;
        ChatItem resent = prompt(QStringLiteral("p1"), QStringLiteral("go"));
        // The note depends on this exact lower-case word; "Server" on the second prompt is treated
        // as any other sender and adds nothing.
        resent.sentBy = QStringLiteral("server");
        resent.images = QList<ChatImage> { ChatImage { QStringLiteral("img-a"), ImageMediaType::png } };
        ChatItem other = prompt(QStringLiteral("p2"), QStringLiteral("x"));
        other.sentBy = QStringLiteral("Server");
        p.setChat({ resent, reply(QStringLiteral("c1"), QStringLiteral("ok")), other });
        auto *cell = dynamic_cast<PersonBubbleCell *>(p.list().cell(QStringLiteral("p1")));
        QVERIFY(cell);
        QCOMPARE(cell->accessibleText(), QStringLiteral("You: go, 1 image, sent by the server after a restart"));
        auto *otherCell = dynamic_cast<PersonBubbleCell *>(p.list().cell(QStringLiteral("p2")));
        QCOMPARE(otherCell->accessibleText(), QStringLiteral("You: x"));
        // The point lies just inside the bubble's lower left corner. Over a thumbnail the image's
        // own entries would come first. A prompt lists its rewind before the branches, whereas a
        // reply lists it last.
        QCOMPARE(menu(cell, cell->bubbleRect().bottomLeft() + QPointF(4, -4)),
            (QStringList { QStringLiteral("Copy Message"), QStringLiteral("Rewind to Here"),
                QStringLiteral("Branch from Here"), QStringLiteral("Branch, Keep Board"),
                QStringLiteral("Branch, Keep Board and Summarize") }));
    }

    // A screen reader reads a row's rendered text, not its Markdown: no backticks,
    // asterisks, link targets or fences are read aloud, in a reply, a prompt and a
    // reply drawn by the plain message cell.
    void rowsAreReadAsRendered()
    {
        ChatPaneFixture p;
        const QString markdown
            = QStringLiteral("Run `ls -l` and read **the bold part**, *then* [the notes](https://example.org/n).\n\n"
                             "```sh\nmake test\n```");
        p.setChat({ prompt(QStringLiteral("p1"), markdown), reply(QStringLiteral("c1"), markdown) });
        // The same Markdown goes through a prompt and a reply, so only the lead-in before the text
        // may differ.
        for (const auto &[rowID, lead] : { std::pair(QStringLiteral("p1"), QStringLiteral("You: ")),
                 std::pair(QStringLiteral("c1"), QStringLiteral("Reply: ")) }) {
            QAccessibleInterface *row = accessibleChatRow(p.list(), rowID);
            QVERIFY(row);
            const QString name = row->text(QAccessible::Name);
            QVERIFY2(name.startsWith(lead + QStringLiteral("Run ls -l and read the bold part, then the notes.")),
                qPrintable(name));
            // The code inside the fence is still read, though its fence is not.
            QVERIFY2(name.contains(QStringLiteral("make test")), qPrintable(name));
            // "sh" with a line break catches the fence's language word, and "](" catches a link
            // left in its Markdown form.
            for (const QString &mark : { QStringLiteral("`"), QStringLiteral("*"), QStringLiteral("https://"),
                     QStringLiteral("]("), QStringLiteral("sh\n") })
                QVERIFY2(!name.contains(mark), qPrintable(name));
        }
        // The plain message cell (any other kind of row) reads its rendered text too.
        ChatMessageCell plainCell(QStringLiteral("other"));
        const ChatItem other = reply(QStringLiteral("c2"), markdown);
        // The cell is configured by hand, outside the list, but with the list's environment. It is
        // declared after the fixture, so it is destroyed before the environment it was given.
        plainCell.configure(ChatListEntry::row({ ChatRowModel::Kind::item, other.id, { other }, {} }, {}, {}),
            QStringLiteral("s"), *p.list().environment());
        const QString name = plainCell.accessibleText();
        QVERIFY2(name.startsWith(QStringLiteral("Reply: Run ls -l and read the bold part")), qPrintable(name));
        QVERIFY2(!name.contains(u'`') && !name.contains(u'*'), qPrintable(name));
    }

    void imagesOpenAndOfferTheirMenu()
    {
        ChatPaneFixture p;
        DraftImage seeded;
        seeded.id = QStringLiteral("img-ok");
        seeded.data = pngData(QSize(400, 200), QColor(40, 120, 200));
        p.f.store->imageCache().seed(seeded);
        // The image is not ready as soon as it is seeded, so the test waits; the thumbnail sizes
        // below depend on it being there.
        QTRY_VERIFY(!p.f.store->imageCache().image(QStringLiteral("img-ok")).isNull());
        ChatItem withImages = prompt(QStringLiteral("p1"), QStringLiteral("look"));
        // Three cases side by side: an image that is ready, an ID that can't be loaded, and one
        // that has not arrived.
        withImages.images = QList<ChatImage> { ChatImage { QStringLiteral("img-ok"), ImageMediaType::png },
            ChatImage { QStringLiteral(".."), ImageMediaType::png },
            ChatImage { QStringLiteral("img-wait"), ImageMediaType::png } };
        p.setChat({ withImages, prompt(QStringLiteral("p2"), QStringLiteral("later")) });
        auto *cell = dynamic_cast<PersonBubbleCell *>(p.list().cell(QStringLiteral("p1")));
        QVERIFY(cell);
        const QList<QRectF> &frames = cell->imagesRow().frames();
        QCOMPARE(frames.size(), 3);
        // The picture of 400 by 200 is scaled by 0.55 to 220 by 110, which keeps its proportions.
        QCOMPARE(frames[0].size(), QSizeF(220, 110));
        // An image that isn't available gets a placeholder of a fixed size, since its real size is
        // unknown.
        QCOMPARE(frames[1].size(), QSizeF(120, 90));
        QStringList names;
        for (const ChatRowCell::Button &b : cell->buttons())
            names << b.name;
        // A thumbnail whose image failed (".." is no image id; this store has no server
        // to load "img-wait" from) reads as the image sheet's placeholder does.
        const QSet<QString> &failed = p.f.store->imageCache().failedIDs();
        QVERIFY(failed.contains(QStringLiteral("..")) && !failed.contains(QStringLiteral("img-ok")));
        QStringList expected;
        const QStringList ids { QStringLiteral("img-ok"), QStringLiteral(".."), QStringLiteral("img-wait") };
        // The expected names follow the cache's list of failures, because "img-wait" may or may
        // not have failed by now. Numbers count places in the row, so a failed image still uses up
        // its number.
        for (int i = 0; i < ids.size(); ++i)
            expected << (failed.contains(ids.at(i)) ? QStringLiteral("Image not available")
                                                    : QStringLiteral("Image %1").arg(i + 1));
        QCOMPARE(names, expected);
        // The two certain cases are also stated outright, so the test doesn't rest on the computed
        // list alone.
        QCOMPARE(names.at(0), QStringLiteral("Image 1"));
        QCOMPARE(names.at(1), QStringLiteral("Image not available"));
        // Assistive technology reads each thumbnail by that name; its identifier is
        // "chat-image-" and its place.
        QCOMPARE(accessiblePartNames(p.list(), QStringLiteral("p1")), names);
        QStringList identifiers;
        for (const AccessibleRowPart &part : p.list().accessibleRowParts(QStringLiteral("p1")))
            identifiers << part.identifier;
        QCOMPARE(identifiers,
            (QStringList { QStringLiteral("chat-image-0"), QStringLiteral("chat-image-1"), QStringLiteral("chat-image-2") }));
        // An image's menu wins over its block's and ends with the block's entries.
        const QStringList imageMenu = menu(cell, frames[0].center());
        QCOMPARE(imageMenu.mid(0, 3),
            (QStringList { QStringLiteral("Copy Image"), QStringLiteral("-"), QStringLiteral("Copy Message") }));
        // A failed image keeps its copy entry but disabled, so the menu has the same shape for
        // either kind of thumbnail.
        QCOMPARE(menu(cell, frames[1].center()).first(), QStringLiteral("Copy Image (off)"));
        // Clicking opens the image in the session's state; only this item's row presents it.
        cell->activate(0);
        QCOMPARE(p.state().openedChatImage()->itemID, QStringLiteral("p1"));
        QCOMPARE(p.state().openedChatImage()->image.id, QStringLiteral("img-ok"));
        // The sheet is opened while events are processed, not inside activate(), so it can't be
        // found before this.
        QCoreApplication::processEvents();
        auto *sheet = p.window.findChild<ChatImageSheet *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->showsImage()); // decoded on a worker
        sheet->reject();
        QCoreApplication::processEvents();
        // Closing the sheet also clears the opened image in the state; if it stayed set, the state
        // would still ask for a sheet.
        QVERIFY(!p.state().openedChatImage());
    }

    // An image that arrives lays out and repaints the rows showing it; the other rows keep
    // their layouts.
    void arrivingImagesLayOutOnlyTheirRows()
    {
        ChatPaneFixture p;
        ChatItem withImage = prompt(QStringLiteral("p1"), QStringLiteral("look"));
        withImage.images = QList<ChatImage> { ChatImage { QStringLiteral("img-late"), ImageMediaType::png } };
        ChatItem reply = item(QStringLiteral("r1"));
        reply.text = QStringLiteral("A reply of **two** paragraphs.\n\nThe second one.");
        p.setChat({ withImage, reply });
        auto *asking = dynamic_cast<PersonBubbleCell *>(p.list().cell(QStringLiteral("p1")));
        ChatRowCell *answering = p.list().cell(QStringLiteral("r1"));
        QVERIFY(asking && answering);
        // value(0) gives an empty rectangle if there is no frame, where an index would assert.
        const QSizeF waiting = asking->imagesRow().frames().value(0).size();
        // Both counts are taken before the image arrives, so any later difference comes from its
        // arrival.
        const int askingPasses = asking->layoutPasses();
        const int answeringPasses = answering->layoutPasses();

        DraftImage seeded;
        seeded.id = QStringLiteral("img-late");
        const QColor fill(40, 120, 200);
        seeded.data = pngData(QSize(400, 200), fill);
        p.f.store->imageCache().seed(seeded);
        QTRY_COMPARE(asking->imagesRow().frames().value(0).size(), QSizeF(220, 110));
        p.settle();
        // Comparing the pointers shows that the row was laid out again in place and not rebuilt,
        // which also keeps the count below meaningful.
        QCOMPARE(p.list().cell(QStringLiteral("p1")), asking);
        QVERIFY(asking->layoutPasses() > askingPasses);
        const QRectF thumbnail = asking->imagesRow().frames().value(0);
        // The size did change, so the wait above can't have passed on the placeholder.
        QVERIFY(thumbnail.size() != waiting);
        // The reply shows no image, so its layout count must not move at all.
        QCOMPARE(answering->layoutPasses(), answeringPasses);
        // The screen shows the thumbnail (off its white diagonal).
        const QPointF inCell = thumbnail.topLeft() + QPointF(thumbnail.width() * 0.25, thumbnail.height() * 0.75);
        // The point goes from the cell to the list's viewport by the row's position, then to the
        // window. It lies a quarter across and three quarters down the thumbnail, at 55 and 82.5,
        // while the diagonal passes x = 55 at y = 27.5.
        const QPoint at = p.list().viewport()->mapTo(
            &p.window, (p.list().rowRect(QStringLiteral("p1")).topLeft() + inCell).toPoint());
        // The picture is taken from the screen because QWidget::grab() would paint the window anew
        // and so hide a repaint that was missed.
        const QColor shown = p.window.screen()->grabWindow(p.window.winId()).toImage().pixelColor(at);
        // The three channel differences together may reach 29, which leaves room for scaling and
        // colour conversion.
        QVERIFY2(std::abs(shown.red() - fill.red()) + std::abs(shown.green() - fill.green())
                    + std::abs(shown.blue() - fill.blue())
                < 30,
            qPrintable(shown.name()));
    }

    void noticeFormsAndRetry()
    {
        ChatPaneFixture p;
        AppPreferences::shared()->setNerdMode(true); // hidden items get rows
        ChatItem hidden = notice(QStringLiteral("h1"), QString());
        hidden.hidden = ChatHiddenKind::thinking;
        // The level is error on purpose: a hidden item must still show its own symbol and offer no
        // retry.
        hidden.level = ChatNoticeLevel::error;
        ChatItem full = notice(QStringLiteral("n3"), QStringLiteral("Shown whole.\nSecond line.\n\n"));
        full.showsFullText = true;
        ChatItem ask = prompt(QStringLiteral("p1"), QStringLiteral("please"));
        ask.images = QList<ChatImage> { ChatImage { QStringLiteral("i1"), ImageMediaType::png } };
        p.setChat({ notice(QStringLiteral("n1"), QStringLiteral("Compacted the conversation")), hidden, full, ask,
            notice(QStringLiteral("n2"), QStringLiteral("Overloaded"), true) });
        auto *plain = dynamic_cast<NoticeRowCell *>(p.list().cell(QStringLiteral("n1")));
        QVERIFY(plain);
        QVERIFY(!plain->isToggleable());
        // A short notice has nothing to open and no buttons, so it stays on one line.
        QVERIFY(plain->isSingleLine());
        QVERIFY(plain->buttons().isEmpty());
        QCOMPARE(plain->symbolName(), QStringLiteral("info.circle"));

        auto *thinking = dynamic_cast<NoticeRowCell *>(p.list().cell(QStringLiteral("h1")));
        QCOMPARE(thinking->symbolName(), QStringLiteral("eye.slash"));
        QVERIFY(thinking->isToggleable());
        QVERIFY(!thinking->retryPrompt());

        auto *whole = dynamic_cast<NoticeRowCell *>(p.list().cell(QStringLiteral("n3")));
        QVERIFY(whole->isBodyShown());
        QVERIFY(!whole->isToggleable());
        // Blank lines at the end are trimmed. The first line stays in the body instead of becoming
        // a title, so the title checked next is empty.
        QCOMPARE(whole->heading().body, QStringLiteral("Shown whole.\nSecond line."));
        QVERIFY(whole->shownTitle().isEmpty());
        // A notice shown in full can't be folded, so a click on its body is not taken.
        QVERIFY(!whole->plainClick(QPointF(60, 30)));

        auto *error = dynamic_cast<NoticeRowCell *>(p.list().cell(QStringLiteral("n2")));
        QCOMPARE(error->symbolName(), QStringLiteral("exclamationmark.triangle.fill"));
        QVERIFY(error->retryPrompt());
        // The prompt to send again is the one before the error, p1, although other notices stand
        // earlier in the chat.
        QCOMPARE(error->retryPrompt()->id, QStringLiteral("p1"));
        // The Retry button needs room below the text, so even a one-line error is not a
        // single-line row.
        QVERIFY(!error->isSingleLine());
        QCOMPARE(error->buttons().last().name, QStringLiteral("Retry"));
        // The part in brackets is there because p1 has an image.
        QCOMPARE(error->retryHelp(), QStringLiteral("Send the last prompt again (its images are not sent again)"));

        // Working, or read-only: no retry.
        SessionInfo working = sampleInfo("s");
        working.status = SessionStatus::working;
        p.state().setInfo(working);
        p.settle();
        // The state change may have replaced the cell, so the old pointer is not used again.
        error = dynamic_cast<NoticeRowCell *>(p.list().cell(QStringLiteral("n2")));
        QVERIFY(!error->retryPrompt());

        // A plain click on an open body folds it.
        auto *body = dynamic_cast<NoticeRowCell *>(p.list().cell(QStringLiteral("h1")));
        body->activate(0);
        p.settle();
        body = dynamic_cast<NoticeRowCell *>(p.list().cell(QStringLiteral("h1")));
        QVERIFY(body->isOpen());
    }

    void replyButtonsPerSlotFocusAndReuse()
    {
        ChatPaneFixture p;
        p.setChat({ prompt(QStringLiteral("p1"), QStringLiteral("a")),
            reply(QStringLiteral("c1"), QStringLiteral("first reply")),
            prompt(QStringLiteral("p2"), QStringLiteral("b")),
            reply(QStringLiteral("c2"), QStringLiteral("latest reply")) });
        auto *earlier = dynamic_cast<ReplyRowCell *>(p.list().cell(QStringLiteral("c1")));
        auto *latest = dynamic_cast<ReplyRowCell *>(p.list().cell(QStringLiteral("c2")));
        QVERIFY(earlier && latest);
        // The turn is open: the reply after the last prompt keeps its line with no buttons.
        QVERIFY(p.state().turnOpen());
        // The line keeps its place but offers no actions while the turn runs.
        QVERIFY(!latest->areActionsShown());
        QVERIFY(latest->buttons().isEmpty());
        QVERIFY(!earlier->areActionsShown());
        QStringList names;
        for (const ChatRowCell::Button &b : earlier->buttons())
            names << b.name;
        // The row shows three buttons; the branch variants that keep the board are in the context
        // menu only.
        QCOMPARE(names,
            (QStringList {
                QStringLiteral("Copy Reply"), QStringLiteral("Branch from Here"), QStringLiteral("Rewind to Here") }));
        // Hidden buttons take no clicks but stay Tab stops; focus shows them.
        const QRectF copyRect = earlier->buttons().first().rect;
        // A button index of -1 means that the point hits no button, although the button has a
        // rectangle there.
        QCOMPARE(earlier->hitTest(copyRect.center()).button, -1);
        earlier->focusedButton = 0;
        QVERIFY(earlier->areActionsShown());
        // Focus is taken away again so that the hover check starts from hidden buttons.
        earlier->focusedButton = -1;
        // Hover over the row shows them.
        QTest::mouseMove(p.list().viewport(), p.list().rowRect(QStringLiteral("c1")).center().toPoint());
        QVERIFY(earlier->areActionsShown());
        // The same point now hits button 0: the rectangle didn't move, only the visibility
        // changed.
        QCOMPARE(earlier->hitTest(copyRect.center()).button, 0);
        // The hover override of the window shows them too.
        earlier->setPointer(std::nullopt);
        // The pointer was taken off the row just before, so the override alone must bring the
        // buttons up.
        p.shell.setChatReplyHoverOverride(QStringLiteral("c1"));
        QVERIFY(earlier->areActionsShown());
        p.shell.setChatReplyHoverOverride(std::nullopt);
        QVERIFY(!earlier->areActionsShown());

        // Copy: the text, a check mark for 1.5 s even without hover.
        earlier->activate(0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first reply"));
        QVERIFY(earlier->isReplyCopied());
        // Neither pointer, focus nor override is set here, so the confirmation itself keeps the
        // buttons visible.
        QVERIFY(earlier->areActionsShown());
        QCOMPARE(earlier->buttons().first().name, QStringLiteral("Copied"));
        // The two steps pin the limit exactly: still copied after 1499 ms, over at 1500 ms.
        p.f.clock.advance(1499);
        QVERIFY(earlier->isReplyCopied());
        p.f.clock.advance(1);
        QVERIFY(!earlier->isReplyCopied());
        QVERIFY(!earlier->areActionsShown());

        // Reused for another row, the cell forgets hover and the copied state at once.
        earlier->activate(0);
        // Hover and the copied state are both active before the reuse, so a leftover of either
        // would keep the buttons shown.
        earlier->setPointer(QPointF(10, 10));
        const ChatListEntry other = *std::find_if(p.list().entries().cbegin(), p.list().entries().cend(),
            [](const ChatListEntry &e) { return e.id() == QStringLiteral("c2"); });
        // This turns the list's own cell for c1 into one for c2 behind the list's back, so it has
        // to stay the last step of the test.
        earlier->configure(other, QStringLiteral("s"), *p.list().environment());
        QVERIFY(!earlier->isReplyCopied());
        QVERIFY(!earlier->areActionsShown());
    }

    // A reply's buttons are the kit's footer glyph buttons: the symbol in the secondary
    // colour, dimmed to half while the pointer holds the button down, full again once
    // released (and the press copies); the hover help is the button's own.
    void replyButtonsAreFooterGlyphs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void replyButtonsAreFooterGlyphs()
    {
        QFETCH(bool, dark);
        ChatPaneFixture p(dark);
        p.setChat({ prompt(QStringLiteral("p1"), QStringLiteral("a")),
            reply(QStringLiteral("c1"), QStringLiteral("first reply")),
            prompt(QStringLiteral("p2"), QStringLiteral("b")),
            reply(QStringLiteral("c2"), QStringLiteral("latest reply")) });
        auto *cell = dynamic_cast<ReplyRowCell *>(p.list().cell(QStringLiteral("c1")));
        QVERIFY(cell);
        QWidget *viewport = p.list().viewport();
        const double top = p.list().rowRect(QStringLiteral("c1")).top();
        // The pointer over the reply shows its buttons.
        QTest::mouseMove(viewport, QPoint(30, int(top) + 4));
        QTest::mouseMove(viewport, QPoint(40, int(top) + 8));
        QVERIFY(cell->areActionsShown());
        // Button rectangles are relative to the cell, while mouse events and grabs use the
        // viewport, so the row's top is added here and taken off again for hitTest().
        const QRectF copy = cell->buttons().first().rect.translated(0, top);
        QCOMPARE(copy.width(), FooterGlyphButton::kSide);
        QCOMPARE(cell->hitTest(copy.center() - QPointF(0, top)).help, ButtonHelpText::help(ButtonHelp::copyReply));
        const QColor ink = AppPalette::system(SystemColor::secondaryLabel, dark);
        // Widened to whole pixels, so the measured area covers the full button.
        const QRect glyph = copy.toAlignedRect();
        const double rest = replyGlyphInk(viewport->grab().toImage(), glyph, ink);
        // A glyph in the secondary colour measures about 1; the range allows for smoothed edges,
        // whose strongest pixel may fall short of full ink.
        QVERIFY2(rest > 0.75 && rest < 1.15, qPrintable(QString::number(rest)));
        // Held down: half as strong.
        QTest::mousePress(viewport, Qt::LeftButton, {}, copy.center().toPoint());
        const QImage held = viewport->grab().toImage();
        // The strip saved runs from the top of the row to 4 points below the button, which is
        // enough to judge the held button by eye.
        QVERIFY(held.copy(QRect(0, int(top), viewport->width(), int(copy.bottom() - top) + 4))
                    .save(renderOutputDir(QStringLiteral("chat"))
                        + (dark ? QStringLiteral("/reply-button-held-dark.png")
                                : QStringLiteral("/reply-button-held-light.png"))));
        const double pressed = replyGlyphInk(held, glyph, ink);
        // Measured against the resting strength, not against 1, so smoothing that affects both
        // grabs cancels out. Half strength lies in the middle of the range.
        QVERIFY2(pressed > 0.3 * rest && pressed < 0.7 * rest,
            qPrintable(QStringLiteral("%1 of %2").arg(pressed).arg(rest)));
        // Dragged off it, it no longer looks held; back on, it does.
        QTest::mouseMove(viewport, QPoint(40, int(top) + 8));
        QCOMPARE(cell->pressedButton, -1);
        QTest::mouseMove(viewport, copy.center().toPoint());
        // The mouse button was held throughout, so coming back needs no new press.
        QCOMPARE(cell->pressedButton, 0);
        // Released on it: it copies, and the check mark is drawn at full strength.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, copy.center().toPoint());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first reply"));
        QCOMPARE(cell->pressedButton, -1);
        QCOMPARE(cell->buttons().first().name, QStringLiteral("Copied"));
        // The same rectangle and ink are used for the check mark, so a mark in another colour or
        // still dimmed would fall outside the range.
        const double released = replyGlyphInk(viewport->grab().toImage(), glyph, ink);
        QVERIFY2(released > 0.75 && released < 1.15, qPrintable(QString::number(released)));
    }

    void rendersEveryKind_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void rendersEveryKind()
    {
        QFETCH(bool, dark);
        // The pane is tall so that one grab can hold the rows from the first prompt to the queued
        // one.
        ChatPaneFixture p(dark, QSize(720, 2400));
        // Hidden items such as the thinking notice get a row only in this mode.
        AppPreferences::shared()->setNerdMode(true);
        AppLook::current().applyToApplication();
        DraftImage a;
        a.id = QStringLiteral("img-a");
        a.data = pngData(QSize(800, 500), QColor(60, 140, 90));
        DraftImage b;
        b.id = QStringLiteral("img-b");
        b.data = pngData(QSize(300, 300), QColor(190, 90, 60));
        p.f.store->imageCache().seed(a);
        p.f.store->imageCache().seed(b);
        QTRY_VERIFY(!p.f.store->imageCache().image(QStringLiteral("img-b")).isNull());

        QString longText;
        for (int i = 0; i < 30; ++i)
            longText += QStringLiteral("Line %1: please check the parser, the cache and the renderer.\n").arg(i);
        ChatItem shortAsk = prompt(QStringLiteral("p1"), QStringLiteral("Why does the **table** wrap oddly?"));
        // Two images that are ready, one that can't be loaded and one that has not arrived, so
        // thumbnails and placeholders appear in the same row.
        shortAsk.images = QList<ChatImage> { ChatImage { QStringLiteral("img-a"), ImageMediaType::png },
            ChatImage { QStringLiteral("img-b"), ImageMediaType::png },
            ChatImage { QStringLiteral(".."), ImageMediaType::png },
            ChatImage { QStringLiteral("img-wait"), ImageMediaType::png } };
        shortAsk.files = QList<ChatFile> { ChatFile {
            QStringLiteral("f1"), QStringLiteral("notes-from-the-meeting.txt"), 12'400 } };
        ChatItem answer = reply(QStringLiteral("c1"),
            QStringLiteral(
                "The columns narrow **before** wrapping:\n\n| Column | Width | Note |\n|:--|--:|:-:|\n| name | 120 | "
                "fits |\n| description | 340 | wraps when narrow |\n\n```cpp\nconst double ideal = layout.place(0, "
                "count, "
                "measure).size.width(); // the narrowest grid\n```\n\n- first point\n- second point with [a "
                "link](https://example.org)"));
        ChatItem folded = prompt(QStringLiteral("p2"), longText);
        folded.sentBy = QStringLiteral("server");
        ChatItem skill = notice(QStringLiteral("n1"),
            QStringLiteral("Base directory for this skill: /home/u/.claude/skills/pdf\n\nUse it well."));
        ChatItem thinking
            = notice(QStringLiteral("h1"), QStringLiteral("Considering the layout of the table and its rules."));
        thinking.hidden = ChatHiddenKind::thinking;
        ChatItem queued = prompt(QStringLiteral("q1"), QStringLiteral("And render it in the dark look too."));
        queued.queued = true;
        p.setChat({ shortAsk, answer, folded, reply(QStringLiteral("c2"), QStringLiteral("Noted.")),
            notice(QStringLiteral("n0"), QStringLiteral("Compacted the conversation")), skill, thinking,
            notice(QStringLiteral("n2"), QStringLiteral("Overloaded: the server is busy"), true), queued });
        // Opened through the state by item ID, so the picture shows the thinking text without a
        // click. settle() then lets the list take up the change.
        p.state().setChatItemExpanded(QStringLiteral("h1"), true);
        p.settle();
        // The grab should begin at the first row, wherever the list stood after the chat was set.
        p.list().scroll(ChatListScrollTarget::top());
        p.settle();
        // The queued prompt is the last row; a frame for it shows that the list laid out the chat
        // to its end.
        QVERIFY(p.list().frame(QStringLiteral("queued-q1")));
        const QPixmap pixmap = p.window.grab();
        const QString name = QStringLiteral("chat-rows-%1.png").arg(dark ? u"dark" : u"light");
        QVERIFY(pixmap.save(renderOutputDir(QStringLiteral("chat")) + u'/' + name));
        QCOMPARE(pixmap.width(), 720);
        QVERIFY2(hasContent(pixmap.toImage()), qPrintable(name + QStringLiteral(" renders empty")));

        // The sheet is on the stack with the window as its parent. Declared after the fixture, it
        // is destroyed first and leaves its parent; the other way round the window would delete an
        // object it doesn't own on the heap.
        ChatImageSheet sheet(
            ChatImage { QStringLiteral("img-a"), ImageMediaType::png }, &p.f.store->imageCache(), &p.window);
        QCOMPARE(sheet.size(), MediaSheetFrame::sheetSize(QSizeF(p.window.size())));
        sheet.show();
        QCoreApplication::processEvents();
        // The grab must wait for the decoded image, or it would show the sheet without it.
        QTRY_VERIFY(sheet.showsImage()); // decoded on a worker
        const QPixmap sheetPixmap = sheet.grab();
        QVERIFY(sheetPixmap.save(renderOutputDir(QStringLiteral("chat"))
            + QStringLiteral("/chat-image-sheet-%1.png").arg(dark ? u"dark" : u"light")));
        QVERIFY(hasContent(sheetPixmap.toImage()));
        sheet.reject();
    }
};

HALVERY_TEST(ChatRowCellsTest);
#include "ChatRowCellsTest.moc"
