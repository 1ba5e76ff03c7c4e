// The board's block views: passage rows and block-end threads, folding
// sections, copy boxes, command runs against a fake server on the virtual
// clock, media rows with Retry and the viewer, todos, and renders of a board
// with every element, light and dark.

#include "BoardListRead.h"
#include "BoardListSamples.h"
#include "platform/DesktopColorScheme.h"
#include "store/FakeSessionsAPI.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/board/BoardMediaCache.h"
#include "store/board/ThreadPlacement.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/session/CommandRunText.h"
#include "store/session/CommandRunTracker.h"
#include "store/session/SessionState.h"
#include "support/RenderChecks.h"
#include "support/SamplePdf.h"
#include "support/ScopedLook.h"
#include "support/TestMain.h"
#include "ui/board/BoardPdfDecoder.h"
#include "ui/board/blocks/BlockPassageRows.h"
#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/board/blocks/BoardBlockViews.h"
#include "ui/board/blocks/BoardRunLook.h"
#include "ui/board/blocks/BoardTodosElement.h"
#include "ui/board/list/BoardListCellContent.h"
#include "ui/board/media/BoardMediaLayout.h"
#include "ui/board/media/BoardMediaSheet.h"
#include "ui/board/media/BoardPdfView.h"
#include "ui/board/media/BoardThumbnailCache.h"
#include "ui/chat/rows/ChatImageSheet.h"
#include "ui/kit/ZoomableImageView.h"
#include "ui/markdown/TextLayoutStack.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtGui/QClipboard>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <memory>

using namespace halvery;
using namespace halvery::test;

// The statusInk test carries this enum in a data column, which QtTest stores by its metatype. The
// macro specialises a template and so stands outside the unnamed namespace.
Q_DECLARE_METATYPE(halvery::BoardRunLook::StatusInk)

namespace {

// The line is the source line that anchors and threads refer to, so tests choose it to match the
// threads they place.
ListRun blockText(const QString &t, qint64 line)
{
    return ListRun { ListRunText { t, line, false } };
}

SegmentView section(const QString &title, qint64 line, QList<ListRun> runs)
{
    return SegmentView { SegmentSection { line, title, std::move(runs) } };
}

// The title is derived from the id: "t" gives "Thread t", the text that the folding test looks for
// among the shown texts.
BoardThread anchoredThread(const QString &id, qint64 block, qint64 line)
{
    BoardThread t;
    t.id = id;
    t.title = QStringLiteral("Thread %1").arg(id);
    t.anchor = ThreadAnchor { block, line };
    return t;
}

// Returns a real encoded PNG, so the media cache has something to decode. The white diagonal keeps
// the picture from being one flat colour.
QByteArray pngBytes(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 6));
    p.drawLine(0, 0, size.width(), size.height());
    // The painter is ended before the image is encoded, so that all its drawing is in the pixels.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A document whose pages wait at a gate the test opens, noting the threads
// that drew them. The gate and notes live as long as the last job holding
// the document.
// A document of pages of given sizes, drawn plain white at once.
class SizedPdfDocument final : public BoardMediaDocument
{
public:
    explicit SizedPdfDocument(QList<QSizeF> sizes)
        : m_sizes(std::move(sizes))
    {
    }
    int pageCount() const override { return int(m_sizes.size()); }
    // An index outside the list gives an invalid size instead of an out-of-range access.
    QSizeF pageSize(int index) const override { return m_sizes.value(index); }
    QImage page(int index, QSize box) const override
    {
        {
            // Pages are drawn away from the GUI thread, so the note is made under the mutex. The
            // lock ends before the image is allocated and filled.
            const QMutexLocker lock(&mutex);
            asked.insert(index);
        }
        QImage image(box, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    // Mutable because page() is const and still has to note which index was asked for.
    mutable QMutex mutex;
    mutable QSet<int> asked;

private:
    QList<QSizeF> m_sizes;
};

// A document whose page() blocks until the test lets it go on, so a test can look at the view
// while a page is being drawn. Finished pages are plain red, which tells them apart from the
// view's white placeholder sheets.
class HeldPdfDocument final : public BoardMediaDocument
{
public:
    struct Gate
    {
        // Starts with no permits, so the first page waits until the test releases one. Each
        // release lets one page through.
        QSemaphore open;
        // The two counters are atomic, so a test can poll them without the mutex, which guards
        // only the set of threads.
        QAtomicInt started;
        QAtomicInt finished;
        QMutex mutex;
        QSet<Qt::HANDLE> threads;
    };
    explicit HeldPdfDocument(int pages)
        : m_pages(pages)
    {
    }
    int pageCount() const override { return m_pages; }
    QImage page(int, QSize box) const override
    {
        {
            const QMutexLocker lock(&gate->mutex);
            gate->threads.insert(QThread::currentThreadId());
        }
        // Counted before the wait, so started shows a page that is still held. finished is raised
        // only after the picture is filled; the difference between the two is the pages under way.
        gate->started.fetchAndAddOrdered(1);
        gate->open.acquire();
        QImage image(box, QImage::Format_RGB32);
        image.fill(Qt::red);
        gate->finished.fetchAndAddOrdered(1);
        return image;
    }
    // Shared, so a test that keeps a copy can still open the gate and read the counters after the
    // view and the document are gone.
    const std::shared_ptr<Gate> gate = std::make_shared<Gate>();

private:
    int m_pages;
};

// A document of blank pages whose pixels note the thread that lets go of them.
class NotingPdfDocument final : public BoardMediaDocument
{
public:
    // One mutex guards both fields. When the length of freedOn equals made, no page picture is
    // alive any more.
    struct Notes
    {
        QMutex mutex;
        int made = 0;
        QList<Qt::HANDLE> freedOn;
    };
    explicit NotingPdfDocument(int pages)
        : m_pages(pages)
    {
    }
    int pageCount() const override { return m_pages; }
    QImage page(int, QSize box) const override
    {
        // The owner of one picture's bytes. It holds its own reference to the notes because a
        // picture may outlive the document that made it.
        struct Pixels
        {
            std::shared_ptr<Notes> notes;
            std::unique_ptr<uchar[]> bytes;
        };
        // Four bytes a pixel: a page of 800 x 1131 takes 3,619,200 bytes. The first factor is
        // widened, so the product is computed in qsizetype and not in int.
        const qsizetype size = qsizetype(box.width()) * 4 * box.height();
        auto *pixels = new Pixels { notes, std::make_unique<uchar[]>(size) };
        std::fill_n(pixels->bytes.get(), size, uchar(0xff));
        {
            const QMutexLocker lock(&notes->mutex);
            ++notes->made;
        }
        // QImage uses these bytes without copying them and calls the cleanup function when the
        // last image sharing them goes. The function runs on the thread that dropped that last
        // image, which is what the test wants to know.
        return QImage(
            pixels->bytes.get(), box.width(), box.height(), box.width() * 4, QImage::Format_RGB32,
            [](void *info) {
                auto *freed = static_cast<Pixels *>(info);
                {
                    const QMutexLocker lock(&freed->notes->mutex);
                    freed->notes->freedOn << QThread::currentThreadId();
                }
                // Deleted after the inner scope has unlocked the mutex: this may drop the last
                // reference to the notes, and a locked mutex must not be destroyed.
                delete freed;
            },
            pixels);
    }
    const std::shared_ptr<Notes> notes = std::make_shared<Notes>();

private:
    int m_pages;
};

// Tells whether anything was drawn, by comparing every third pixel across and down with the top
// left one. A mark that falls between the sampled pixels is not seen, so this suits whole renders
// and not single thin lines. The image must not be empty.
bool blocksHaveContent(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// A store on a fake server whose answers wait on the virtual clock.
struct BlocksFixture : StoreFixture
{
    // The same object the store talks to. Tests put answers and failures into it beforehand and
    // read the recorded calls from it afterwards.
    std::shared_ptr<FakeSessionsAPI> api;

    // Static because it is called to build the base class, when no member of this fixture exists
    // yet.
    static AppStore::Config config(const std::shared_ptr<FakeSessionsAPI> &api)
    {
        AppStore::Config c;
        c.api = api;
        return c;
    }
    // The fake is made first and passed on, since both the base class and the api member need the
    // same one.
    BlocksFixture()
        : BlocksFixture(std::make_shared<FakeSessionsAPI>())
    {
    }
    // The base is initialised before the members, so the fake is still there for config() when api
    // then takes it over by move.
    explicit BlocksFixture(std::shared_ptr<FakeSessionsAPI> fake)
        : StoreFixture(config(fake))
        , api(std::move(fake))
    {
        // The clock is set before the store starts, so that the fake's delays are measured in
        // virtual time from the first request on. The session "s" is sent last, once the store is
        // online, and drain() lets the store take it in before a test body begins.
        api->clock = &clock;
        store->start();
        goOnline();
        source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo(QStringLiteral("s")) } } });
        drain();
    }
    SessionState &state() { return store->state(QStringLiteral("s")); }
    // The environment holds plain pointers to the store and the session state, so elements built
    // from it must not be used after the fixture is gone. Declaring the fixture first in a test
    // gives that order.
    BoardCellEnvironment env(bool dark = false)
    {
        BoardCellEnvironment e;
        e.store = store.get();
        e.state = &state();
        e.sessionID = QStringLiteral("s");
        e.draw.id = QStringLiteral("s");
        e.typography.baseSize = 0;
        e.isDark = dark;
        return e;
    }
    // Moving the clock makes timed work due; draining then runs what it queued. Tests that only
    // moved the clock could look too early.
    void advance(qint64 ms)
    {
        clock.advance(ms);
        drain();
    }
};

// An element made the way the list makes it, counting its change notices.
struct Shown
{
    // The element's callback captures this object and counts here, so a Shown must stay where it
    // was built.
    int changes = 0;
    std::unique_ptr<BoardBlockElement> element;
    Shown(const BoardBlock &block, qint64 index, const BoardCellEnvironment &env, QList<BoardThread> threads = {})
        : element(std::make_unique<BoardBlockElement>(
              BoardListBlock { QStringLiteral("block-%1").arg(index), index, false, block, std::move(threads) }, env,
              [this] { ++changes; }))
    {
        // Laid out at once, because texts, targets and anchors are read from a layout. Media
        // fetches also begin here, so answers must be in the fake before a Shown is made.
        element->layOut(600);
    }
    QString texts() const { return element->shownTexts().join(u'|'); }
    // Presses the named control (laid out afresh first).
    bool press(const QString &name, int occurrence = 0)
    {
        // Two different widths in a row, ending at the usual 600, so the second call always sees a
        // changed width and the target is read from a new layout.
        element->layOut(601);
        element->layOut(600);
        const auto rect = element->paintedLayout().targetRect(name, occurrence);
        if (!rect)
            return false;
        // The click goes through hit testing at the control's centre and not straight to the named
        // action, so a control that something else covers is not pressed.
        const BoardElementHit hit = element->hitTest(rect->center());
        if (!hit.action)
            return false;
        // True means only that an action ran. The action may still refuse: pressing play on a
        // read-only board returns true and starts nothing.
        hit.action();
        return true;
    }
    // Reads the last layout as it is. After a state change the caller has to lay the element out
    // again first, or this answers for the old state.
    bool has(const QString &name) const { return element->paintedLayout().targetRect(name).has_value(); }
};

// The line is the block's first source line. It matters when a test holds several blocks, whose
// line numbers must not overlap.
BoardBlock block(QList<SegmentView> segments, qint64 line = 0)
{
    BoardBlock b;
    b.line = line;
    b.segments = std::move(segments);
    return b;
}

} // namespace

class BoardBlocksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passageRows_data()
    {
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<QList<qint64>>("lowers");
        QTest::addColumn<QStringList>("endThreads");
        QTest::newRow("open") << false << QList<qint64> { 1, 4 } << QStringList { "run", "copy" };
        QTest::newRow("collapsed") << true << QList<qint64> { 1 } << QStringList { "section", "run", "copy" };
    }
    void passageRows()
    {
        QFETCH(bool, collapsed);
        QFETCH(QList<qint64>, lowers);
        QFETCH(QStringList, endThreads);
        const BoardBlock b = block({ SegmentView { SegmentMarkdown { 1, { blockText(QStringLiteral("Intro"), 1) } } },
            section(QStringLiteral("Plan"), 3, { blockText(QStringLiteral("Step"), 4) }),
            SegmentView { SegmentRun { 6, QStringLiteral("make") } },
            SegmentView { SegmentCopy { 8, QStringLiteral("copy me") } } });
        // Folding is looked up by section title, so naming "Plan" is enough to fold the section.
        const QSet<QString> folded = collapsed ? QSet<QString> { QStringLiteral("Plan") } : QSet<QString>();
        const QList<BoardLineRange> rows = blockPassageRows(b, folded);
        QList<qint64> got;
        for (const BoardLineRange &r : rows)
            got.append(r.lower);
        QCOMPARE(got, lowers);
        // "other" has the same line as "run" but belongs to block 1. It is expected in neither
        // case, which shows that the block index counts as well as the line.
        const QList<BoardThread> threads { anchoredThread(QStringLiteral("intro"), 0, 1), anchoredThread(QStringLiteral("section"), 0, 4),
            anchoredThread(QStringLiteral("run"), 0, 6), anchoredThread(QStringLiteral("copy"), 0, 8),
            anchoredThread(QStringLiteral("other"), 1, 6) };
        QStringList ids;
        for (const BoardThread &t : ThreadPlacement::atBlockEnd(0, rows, threads))
            ids.append(t.id);
        QCOMPARE(ids, endThreads);
        // A block without segments has no rows at all, and asking for them must not fail.
        QVERIFY(blockPassageRows(BoardBlock {}, {}).isEmpty());
    }

    void thumbnails_data()
    {
        QTest::addColumn<QSizeF>("image");
        // A data column cannot be left out, so -1 stands for "no width offered" and becomes an
        // empty optional in the test.
        QTest::addColumn<double>("offered");
        QTest::addColumn<QSizeF>("expected");
        // The picture is scaled to fit 360 x 240 with its shape kept: 1000 x 500 is limited by
        // width (factor 0.36, giving 360 x 180) and 300 x 900 by height (80 x 240). An offered
        // width of 200 narrows the first to 200 x 100. Smaller pictures are not enlarged.
        QTest::newRow("wide") << QSizeF(1000, 500) << -1.0 << QSizeF(360, 180);
        QTest::newRow("small kept") << QSizeF(200, 100) << -1.0 << QSizeF(200, 100);
        QTest::newRow("tall") << QSizeF(300, 900) << -1.0 << QSizeF(80, 240);
        QTest::newRow("offered 200") << QSizeF(1000, 500) << 200.0 << QSizeF(200, 100);
        // A picture with no size has no shape to keep, so a fixed 240 x 140 is expected instead of
        // a division by zero.
        QTest::newRow("zero") << QSizeF(0, 0) << -1.0 << QSizeF(240, 140);
    }
    void thumbnails()
    {
        QFETCH(QSizeF, image);
        QFETCH(double, offered);
        QFETCH(QSizeF, expected);
        const QSizeF got = BoardMediaLayout::thumbnailSize(image, offered < 0 ? std::nullopt : std::optional(offered));
        QCOMPARE(got, expected);
    }

    void viewerAndBadges()
    {
        // A small picture is enlarged, but not to the edge: 100 x 50 could grow eight times in 800
        // x 600 and is expected at four times, 400 x 200. A large one is only shrunk: 4000 x 2000
        // takes the factor 0.2.
        QCOMPARE(zoomableFittedSize(QSizeF(100, 50), QSizeF(800, 600)), QSizeF(400, 200));
        QCOMPARE(zoomableFittedSize(QSizeF(4000, 2000), QSizeF(800, 600)), QSizeF(800, 400));
        // One page takes the singular, and an empty caption falls back to "the file" in the label,
        // so the button never reads with a gap in it.
        QCOMPARE(BoardMediaLayout::pageBadge(1), QStringLiteral("1 page"));
        QCOMPARE(BoardMediaLayout::pageBadge(12), QStringLiteral("12 pages"));
        QCOMPARE(BoardMediaLayout::openLabel(QString()), QStringLiteral("Show the file full screen"));
        QCOMPARE(BoardMediaLayout::openLabel(QStringLiteral("Chart")), QStringLiteral("Show Chart full screen"));
    }

    void runOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<int>("shownLines");
        QTest::addColumn<QString>("note");
        QStringList fifteen;
        for (int i = 1; i <= 12; ++i)
            fifteen << QStringLiteral("line %1").arg(i);
        // Twelve numbered lines and three blank ones make the fifteen of the first row.
        fifteen << "" << "" << "";
        QTest::newRow("15 lines, 3 blank") << fifteen.join('\n') << false << 5 << "7 earlier lines left out";
        QTest::newRow("exactly 5") << "a\nb\nc\nd\ne" << false << 5 << "";
        // All five lines fit, so nothing is hidden here. The note comes from the truncated flag
        // alone and gives no number, since the count of lines cut earlier is not known.
        QTest::newRow("truncated") << "a\nb\nc\nd\ne" << true << 5 << "earlier output left out";
        QTest::newRow("blank only") << "\n\n  \n" << false << 0 << "";
    }
    void runOutput()
    {
        QFETCH(QString, output);
        QFETCH(bool, truncated);
        QFETCH(int, shownLines);
        QFETCH(QString, note);
        const CommandRunText::LastLines last = CommandRunText::lastLines(output, BoardRunLook::kShownLines);
        // Splitting an empty string gives one empty part, which would count as a line; so empty
        // text is taken as 0 directly.
        QCOMPARE(last.text.isEmpty() ? 0 : int(last.text.split(u'\n').size()), shownLines);
        // With no output shown there is no note to check, which is the case in the blank-only row.
        if (shownLines > 0)
            QCOMPARE(BoardRunLook::outputNote(last.hidden, truncated), note);
    }

    void statusInk_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code"); // -1: none
        QTest::addColumn<BoardRunLook::StatusInk>("ink");
        using I = BoardRunLook::StatusInk;
        // Green is only for a command that exited with code 0 or with no code reported. Any other
        // code, and any other way of ending, is red; a run still going is neither.
        QTest::newRow("running") << int(CommandRunStatus::running) << -1 << I::tertiary;
        QTest::newRow("exit 0") << int(CommandRunStatus::exited) << 0 << I::green;
        QTest::newRow("exit none") << int(CommandRunStatus::exited) << -1 << I::green;
        QTest::newRow("exit 1") << int(CommandRunStatus::exited) << 1 << I::red;
        QTest::newRow("stopped") << int(CommandRunStatus::stopped) << -1 << I::red;
        QTest::newRow("timeout") << int(CommandRunStatus::timeout) << -1 << I::red;
        QTest::newRow("failed") << int(CommandRunStatus::failed) << -1 << I::red;
    }
    void statusInk()
    {
        QFETCH(int, status);
        QFETCH(int, code);
        QFETCH(BoardRunLook::StatusInk, ink);
        CommandRunState run;
        // The status travels through the table as an int and is cast back here, so this enum needs
        // no metatype declaration of its own.
        run.status = CommandRunStatus(status);
        // A code of -1 leaves the optional unset, which is a case of its own and not the same as
        // exit code 0.
        if (code >= 0)
            run.exitCode = code;
        QCOMPARE(BoardRunLook::statusInk(run), ink);
    }

    // A window resize lays every shown block out again: their texts are broken into
    // lines anew, never shaped again, however many blocks lay out in between.
    void blocksKeepTheirShapedTextsAcrossWidths()
    {
        BoardCellEnvironment env;
        std::vector<std::unique_ptr<BoardBlockElement>> elements;
        // Every block gets its own texts and line numbers, so no two blocks could share a shaped
        // text and hide a second shaping.
        for (int b = 0; b < 24; ++b) {
            BoardBlock block;
            block.line = b * 10;
            block.segments = { SegmentView { SegmentMarkdown { b * 10,
                                   { ListRun { ListRunText { QStringLiteral("Step **%1** of the plan, long enough to wrap "
                                                                             "in a narrow column of the board.")
                                                                 .arg(b),
                                       b * 10, false } } } } },
                SegmentView { SegmentSection { b * 10 + 3, QStringLiteral("Details %1").arg(b),
                    { ListRun { ListRunText { QStringLiteral("More about step %1.").arg(b), b * 10 + 4, false } } } } } };
            elements.push_back(std::make_unique<BoardBlockElement>(
                BoardListBlock { QStringLiteral("block-%1").arg(b), b, false, block, {} }, env, [] {}));
            (void)elements.back()->layOut(600);
        }
        // Read after the first layout, so the shaping that every text needs once is not part of
        // the comparison.
        const quint64 shaped = TextLayoutStack::buildCount();
        // All blocks are laid out at one width before the next width begins. Between two layouts
        // of the same block 23 others take their turn, so keeping only the last few shaped texts
        // would raise the count.
        for (const auto &element : elements)
            (void)element->layOut(320);
        // Going back to the first width must not shape again either, as happens when a window is
        // dragged narrower and wider.
        for (const auto &element : elements)
            (void)element->layOut(600);
        QCOMPARE(TextLayoutStack::buildCount(), shaped);
    }

    // A copy box, a command and a section title laid out at one width, then at
    // others, draw as an element first laid out at each of those widths does.
    void textsLaidOutAgainDrawAsFresh()
    {
        BoardCellEnvironment env;
        const QString words = QStringLiteral("keep the parser's last token when the line wraps in a narrow column ");
        BoardBlock block;
        // The words are repeated so that title, copy text and command break into several lines at
        // the widths below; texts that fit one line would show no difference.
        block.segments = { SegmentView { SegmentSection { 1, QStringLiteral("Details: ") + words.repeated(2),
                               { ListRun { ListRunText { QStringLiteral("More."), 2, false } } } } },
            SegmentView { SegmentCopy { 4, QStringLiteral("npm test -- --grep ") + words.repeated(3) } },
            SegmentView { SegmentRun { 8, QStringLiteral("make check NOTE='") + words + u'\'' } } };
        const BoardListBlock listed { QStringLiteral("block-0"), 0, false, block, {} };
        // Draws an element on white in an image of its own size. The height is rounded up, so a
        // last partial row of pixels is not cut off.
        const auto drawn = [](const BoardBlockElement &element, double width, double height) {
            QImage image(QSize(int(width), int(std::ceil(height))), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            element.paint(painter);
            return image;
        };
        BoardBlockElement element(listed, env, [] {});
        (void)element.layOut(600);
        // First narrower than the initial 600, then back to it, then in between. The one element
        // carries what it kept from the earlier widths, while a fresh one is made for each width
        // to compare with.
        for (const double width : { 240.0, 600.0, 360.0 }) {
            const double height = element.layOut(width);
            BoardBlockElement fresh(listed, env, [] {});
            // Heights are compared first: a different height gives images of different size, and
            // this says so more plainly than a failed picture comparison.
            QCOMPARE(height, fresh.layOut(width));
            QVERIFY2(drawn(element, width, height) == drawn(fresh, width, height), qPrintable(QString::number(width)));
        }
    }

    void sameTitledSectionsFoldTogether()
    {
        // The fold state is kept by title in the session state and not in an element, so two
        // blocks with a section "Plan" fold and open together.
        BlocksFixture f;
        const BoardBlock a = block({ section(QStringLiteral("Plan"), 1, { blockText(QStringLiteral("first plan row"), 2) }) });
        const BoardBlock b = block({ section(QStringLiteral("Plan"), 11, { blockText(QStringLiteral("second plan row"), 12) }) }, 10);
        Shown first(a, 0, f.env());
        Shown second(b, 1, f.env());
        QVERIFY(first.texts().contains(QStringLiteral("first plan row")));
        QVERIFY(first.press(QStringLiteral("board.section.toggle")));
        QCOMPARE(f.state().collapsedSectionTitles(), QSet<QString> { QStringLiteral("Plan") });
        // Both elements must hear of the change, the one pressed and the other. How often is left
        // open, so only "at least once" is checked.
        QVERIFY(first.changes >= 1 && second.changes >= 1);
        // A change notice is only counted by Shown. The shown texts follow at the next layout,
        // which in the app is the list's task and is done by hand here.
        first.element->layOut(600);
        second.element->layOut(600);
        QVERIFY(!first.texts().contains(QStringLiteral("first plan row")));
        QVERIFY(!second.texts().contains(QStringLiteral("second plan row")));
        // The title itself stays when the rows are folded away, since it carries the control that
        // opens the section again.
        QVERIFY(second.texts().contains(QStringLiteral("Plan")));
        // Pressed in the other block this time, to show that either one opens both.
        QVERIFY(second.press(QStringLiteral("board.section.toggle")));
        QVERIFY(f.state().collapsedSectionTitles().isEmpty());
    }

    void titleLinkDoesNotToggle()
    {
        BlocksFixture f;
        // The title is a bare address, so its text is a link, while the row around it remains the
        // section's toggle. The two must be told apart by position.
        Shown shown(block({ section(QStringLiteral("https://example.com/docs"), 1, { blockText(QStringLiteral("row"), 2) }) }), 0,
            f.env());
        const QRectF title = *shown.element->paintedLayout().targetRect(QStringLiteral("board.section.toggle"));
        // On the link: the link, no toggle. On the filler after it: the toggle.
        const BoardElementHit onLink = shown.element->hitTest(QPointF(title.left() + 30, title.center().y()));
        QVERIFY(onLink.link);
        QVERIFY(!onLink.action);
        // The title's text is much shorter than a row of 600, so two units from the right edge
        // lies well past the link.
        const BoardElementHit onFiller = shown.element->hitTest(QPointF(title.right() - 2, title.center().y()));
        QVERIFY(!onFiller.link);
        QVERIFY(onFiller.action);
        // Hit testing only reports what is under a point. Neither action was run, so nothing may
        // have been folded.
        QVERIFY(f.state().collapsedSectionTitles().isEmpty());
    }

    void threadsMoveToTheBlockEndOnCollapse()
    {
        BlocksFixture f;
        const BoardBlock b = block({ section(QStringLiteral("Plan"), 1, { blockText(QStringLiteral("row"), 2) }) });
        Shown shown(b, 0, f.env(), { anchoredThread(QStringLiteral("t"), 0, 2) });
        // Open, the section's row shows the thread right under it.
        const auto cardTop = [&]() -> std::optional<double> {
            for (const BoardNamedFrame &named : shown.element->namedFrames()) {
                if (named.name == QStringLiteral("boardThreadCard-t"))
                    return named.frame.top();
            }
            return std::nullopt;
        };
        // The default of -1 stands for a missing anchor, which the next check turns into a failure
        // before positions are compared.
        const double rowTop = shown.element->findAnchors().value(QStringLiteral("find-b:l:2"), -1);
        QVERIFY(rowTop >= 0);
        QVERIFY(cardTop() && *cardTop() > rowTop);
        // Exactly once: under its row, and not a second time at the block's end.
        QCOMPARE(shown.texts().count(QStringLiteral("Thread t")), 1);
        // Set on the state directly, without pressing the title. With its row folded away the
        // thread must still be shown, or a question could vanish from view.
        f.state().setCollapsedSectionTitles({ QStringLiteral("Plan") });
        shown.element->layOut(600);
        QVERIFY(shown.texts().contains(QStringLiteral("Thread t")));
    }

    // The painted controls are read on their own as buttons: a name, the
    // identifier, a hint where the control says what it does, an action.
    void paintedControlsReadAsButtons_data()
    {
        // 0 is an open section, 1 a collapsed one, 2 a copy box and 3 a command. The delete glyph
        // belongs to the block itself, so the open section serves for it too.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::newRow("open section") << 0 << "board.section.toggle"
                                      << "Plan, open"
                                      << "Collapses the section";
        QTest::newRow("collapsed section") << 1 << "board.section.toggle"
                                           << "Plan, collapsed"
                                           << "Opens the section";
        QTest::newRow("copy box") << 2 << "board.copy"
                                  << "Copy box"
                                  << "";
        QTest::newRow("run") << 3 << "board.run.play"
                             << "Run make"
                             << "";
        QTest::newRow("delete glyph") << 0 << "board.delete"
                                      << "Delete"
                                      << "#";
    }
    void paintedControlsReadAsButtons()
    {
        QFETCH(int, kind);
        QFETCH(QString, identifier);
        QFETCH(QString, name);
        QFETCH(QString, hint);
        BlocksFixture f;
        BoardBlock b;
        if (kind <= 1)
            b = block({ section(QStringLiteral("Plan"), 1, { blockText(QStringLiteral("row"), 2) }) });
        else if (kind == 2)
            b = block({ SegmentView { SegmentCopy { 4, QStringLiteral("Use this prompt") } } });
        else
            b = block({ SegmentView { SegmentRun { 2, QStringLiteral("make") } } });
        if (kind == 1)
            f.state().setCollapsedSectionTitles({ QStringLiteral("Plan") });
        Shown shown(b, 0, f.env());
        // An optional, so that a part that is not there fails by its identifier before anything of
        // it is read.
        std::optional<BoardAccessiblePart> found;
        for (const BoardAccessiblePart &part : shown.element->accessibleParts()) {
            if (part.identifier == identifier)
                found = part;
        }
        QVERIFY2(found, qPrintable(identifier));
        QCOMPARE(found->name, name);
        QCOMPARE(found->hint, hint);
        QVERIFY(found->kind == AccessibleRowPart::Kind::button);
        QVERIFY(found->action);
        QVERIFY(!found->frame.isEmpty());
        // Only the section toggles have their action run, as that can be checked in the fold
        // state. Starting collapsed (1) the set must end up empty, starting open (0) it must not.
        if (kind <= 1 && identifier == QStringLiteral("board.section.toggle")) {
            found->action();
            QCOMPARE(f.state().collapsedSectionTitles().isEmpty(), kind == 1);
        }
    }

    void copyBoxCopiesItsText()
    {
        BlocksFixture f;
        // The asterisks are part of what is copied: the box hands out its source text and not the
        // text as markdown would show it.
        Shown shown(block({ SegmentView { SegmentCopy { 4, QStringLiteral("Use **this** prompt") } } }), 0, f.env());
        QVERIFY(shown.element->findAnchors().contains(QStringLiteral("find-b:copy:4")));
        QVERIFY(shown.press(QStringLiteral("board.copy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Use **this** prompt"));
    }

    // A command run and a text copied on one click show each character that
    // would make them read otherwise than they run or paste as a mark; play
    // refuses such a command and says why, and the copy button copies the
    // exact text.
    void runAndCopyTextsShowHiddenCharactersAsMarks_data()
    {
        // Each hidden character is expected as its code point between the brackets U+27E8 and
        // U+27E9, in place: a U+202E becomes the mark "U+202E". The rest of the text stays as it
        // was, so the command still reads in the order it runs.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right-to-left override") << QStringLiteral("rm -rf ~/\u202Epmt/ && echo cleanup")
                                                << QStringLiteral("rm -rf ~/\u27E8U+202E\u27E9pmt/ && echo cleanup");
        QTest::newRow("isolates") << QStringLiteral("ls \u2067abc\u2069 x")
                                  << QStringLiteral("ls \u27E8U+2067\u27E9abc\u27E8U+2069\u27E9 x");
        QTest::newRow("word joiner") << QStringLiteral("git push origin ma\u2060in --force")
                                     << QStringLiteral("git push origin ma\u27E8U+2060\u27E9in --force");
        QTest::newRow("zero-width space")
            << QStringLiteral("echo cleanup \u200Bdone") << QStringLiteral("echo cleanup \u27E8U+200B\u27E9done");
        // This character and the musical one lie beyond U+FFFF and take two UTF-16 units each.
        // They must be read as one code point and give one mark with five digits, not two marks
        // for the halves.
        QTest::newRow("tag letter")
            << QStringLiteral("rm -rf ~\U000E0041") << QStringLiteral("rm -rf ~\u27E8U+E0041\u27E9");
        QTest::newRow("musical beam")
            << QStringLiteral("echo \U0001D173ok") << QStringLiteral("echo \u27E8U+1D173\u27E9ok");
        // Unicode counts this filler as a letter, and the joiner and the variation selector below
        // as combining marks. Looking only for control and format characters would miss all three.
        QTest::newRow("Hangul filler")
            << QStringLiteral("echo \u3164 ok") << QStringLiteral("echo \u27E8U+3164\u27E9 ok");
        QTest::newRow("combining grapheme joiner")
            << QStringLiteral("ma\u034Fke") << QStringLiteral("ma\u27E8U+034F\u27E9ke");
        QTest::newRow("variation selector") << QStringLiteral("ma\uFE00ke") << QStringLiteral("ma\u27E8U+FE00\u27E9ke");
    }
    void runAndCopyTextsShowHiddenCharactersAsMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        BlocksFixture f;
        // The command is checked in what is painted and in the name that the play button reads
        // out, since both must tell the same.
        Shown run(block({ SegmentView { SegmentRun { 2, text } } }), 0, f.env());
        QVERIFY2(run.texts().contains(shown), qPrintable(run.texts()));
        QStringList names;
        for (const BoardAccessiblePart &part : run.element->accessibleParts())
            names << part.name;
        QVERIFY2(names.contains(QStringLiteral("Run ") + shown), qPrintable(names.join(u'|')));
        // Play is still a control with an action, so the press succeeds. The refusal happens
        // inside the action, which is why the fake must have recorded no start.
        QVERIFY(run.press(QStringLiteral("board.run.play")));
        QVERIFY(f.api->runStarts.isEmpty());
        // The reason for the refusal is part of the row's texts and appears with the next layout.
        run.element->layOut(600);
        QVERIFY2(run.texts().contains(QStringLiteral("Not run: the command holds a control or invisible character")),
            qPrintable(run.texts()));

        Shown copy(block({ SegmentView { SegmentCopy { 4, text } } }), 0, f.env());
        QVERIFY2(copy.texts().contains(shown), qPrintable(copy.texts()));
        QVERIFY(copy.press(QStringLiteral("board.copy")));
        // The marks are for reading only. The clipboard gets the original text, hidden character
        // included.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // A board's titles and text show each character that would make them
    // read otherwise as a mark; emoji stay whole.
    void boardTextShowsHiddenCharactersAsMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right-to-left override")
            << QStringLiteral("Open \u202Eexe.tnemyap now") << QStringLiteral("Open \u27E8U+202E\u27E9exe.tnemyap now");
        QTest::newRow("isolates") << QStringLiteral("a \u2067b\u2069 c")
                                  << QStringLiteral("a \u27E8U+2067\u27E9b\u27E8U+2069\u27E9 c");
        QTest::newRow("word joiner") << QStringLiteral("push ma\u2060in")
                                     << QStringLiteral("push ma\u27E8U+2060\u27E9in");
        QTest::newRow("zero-width space")
            << QStringLiteral("clean\u200Bup") << QStringLiteral("clean\u27E8U+200B\u27E9up");
        // U+FE0F after U+26A0 picks the colour form of the sign and belongs to the emoji, so it
        // gets no mark. In the command test a variation selector after a letter does.
        QTest::newRow("emoji") << QStringLiteral("\u26A0\uFE0F careful") << QStringLiteral("\u26A0\uFE0F careful");
    }
    void boardTextShowsHiddenCharactersAsMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        BlocksFixture f;
        // The same text is used as a section title and as a markdown row, which are drawn from
        // different segments. The bold "Step" checks that marking also works next to markup.
        Shown shownBlock(block({ section(text, 1, { blockText(QStringLiteral("**Step** ") + text, 2) }) }), 0, f.env());
        const QStringList texts = shownBlock.element->shownTexts();
        // contains() on a string list compares whole entries, so the title must equal the marked
        // text exactly and have nothing before or after it.
        QVERIFY2(texts.contains(shown), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Step ") + shown), qPrintable(texts.join(u'|')));
    }

    // The run row of a command with an override draws, light and dark, what
    // the row of its marked text draws: the mark, and the command in the
    // order it runs.
    void markedRunRowRenders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void markedRunRowRenders()
    {
        QFETCH(bool, dark);
        MemoryAppearancePreferences appearance;
        // With animations off, a render shows the final state and not a step on the way, so two
        // renders can be compared pixel by pixel.
        appearance.setAnimationsEnabled(false);
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        // In force before any element is made, as colours and fonts may be taken from the current
        // look at layout as well as when painting.
        const ScopedLook current(look);
        BlocksFixture f;
        const QColor background = dark ? QColor(30, 30, 30) : QColor(Qt::white);
        // Lays a command row out at 560 and draws it with a margin of 20 at the sides and 10 above
        // and below, at two pixels per unit. The margin keeps the ink clear of the image's edge.
        const auto render = [&](const QString &command) {
            BoardBlockElement element(BoardListBlock { QStringLiteral("block-0"), 0, false,
                                          block({ SegmentView { SegmentRun { 2, command } } }), {} },
                f.env(dark), [] {});
            const double height = element.layOut(560);
            QImage image(QSize(600, int(std::ceil(height)) + 20) * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(background);
            QPainter painter(&image);
            painter.translate(20, 10);
            element.paint(painter);
            return image;
        };
        const QImage marked = render(QStringLiteral("rm -rf ~/\u202Epmt/ && echo cleanup \u200Bdone"));
        const QImage literal
            = render(QStringLiteral("rm -rf ~/\u27E8U+202E\u27E9pmt/ && echo cleanup \u27E8U+200B\u27E9done"));
        // The same command with the hidden characters left out. It serves as the measure for the
        // width that the two marks add.
        const QImage unmarked = render(QStringLiteral("rm -rf ~/pmt/ && echo cleanup done"));
        QVERIFY(marked == literal);
        // The marks take room of their own on the line.
        QVERIFY(inkBox(marked, background).width() > inkBox(unmarked, background).width() + 40);
        // The images go to the folder named by the environment variable, or to one under the
        // temporary directory. They are kept for looking at; this test compares nothing with them.
        const QString folder = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output")
            + QStringLiteral("/board");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(marked.save(folder + QStringLiteral("/board-run-marked-%1.png").arg(dark ? "dark" : "light")));
    }

    // The copy button shows while the pointer is over the box; a copy turns
    // it into a check mark, read as "Copied", for a second and a half.
    void copyBoxButtonShowsOnHoverAndConfirms()
    {
        BlocksFixture f;
        Shown shown(block({ SegmentView { SegmentCopy { 4, QStringLiteral("Use this prompt") } } }), 0, f.env());
        // Taken once and used for every picture below, so all of them are cut from the same place.
        const QRectF button = *shown.element->paintedLayout().targetRect(QStringLiteral("board.copy"));
        // Lays out and paints the whole element and cuts out the button's corner. Whatever changes
        // elsewhere in the row does not disturb the comparison.
        const auto corner = [&] {
            const double height = shown.element->layOut(600);
            QImage image(620, int(std::ceil(height)) + 4, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            shown.element->paint(painter);
            // The painter has to end before the part is copied out of the image.
            painter.end();
            return image.copy(button.toAlignedRect());
        };
        const auto label = [&] {
            for (const BoardAccessiblePart &part : shown.element->accessibleParts()) {
                if (part.identifier == QStringLiteral("board.copy"))
                    return part.name;
            }
            return QString();
        };
        const QImage away = corner();
        shown.element->hover(button.center());
        const QImage over = corner();
        QVERIFY(over != away);
        // No position means that the pointer has left the row; the button must then be gone
        // without a trace.
        shown.element->hover(std::nullopt);
        QCOMPARE(corner(), away);
        QCOMPARE(label(), QStringLiteral("Copy box"));
        // The press comes through the layout and does not hover, so the check mark has to show
        // although the pointer is not over the box.
        QVERIFY(shown.press(QStringLiteral("board.copy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Use this prompt"));
        const QImage confirmed = corner();
        QCOMPARE(label(), QStringLiteral("Copied"));
        // The confirmation differs both from the empty corner and from the plain button, so it is
        // a third look and not one of the first two.
        QVERIFY(confirmed != away && confirmed != over);
        // The two steps stand around the limit: after 1400 ms the mark still shows, and 100 ms
        // later, at 1500, it has gone. Virtual time makes this exact.
        f.advance(1400);
        QCOMPARE(corner(), confirmed);
        f.advance(100);
        QCOMPARE(corner(), away);
        QCOMPARE(label(), QStringLiteral("Copy box"));
    }

    void retryLoadsAgain()
    {
        BlocksFixture f;
        // Registered before the element is made, because the element asks for its media in its
        // first layout. The count of one fetch below relies on that.
        f.api->mediaFailures.insert(QStringLiteral("gone.png"),
            std::make_exception_ptr(ServerError::http(404, QStringLiteral("not found"))));
        Shown shown(block({ SegmentView { SegmentMedia { 3, QStringLiteral("gone.png"), QString() } } }), 0, f.env());
        QCOMPARE(f.api->mediaFetches.size(), 1);
        QVERIFY(!shown.has(QStringLiteral("board.media.retry")));
        // The fake answers after delayMs of virtual time. Until then the row is loading and offers
        // no Retry, which was checked just before.
        f.advance(f.api->delayMs);
        shown.element->layOut(600);
        QVERIFY(shown.has(QStringLiteral("board.media.retry")));
        // Shown again, a failed row stays failed without fetching.
        shown.element->layOut(500);
        // Were a failed path fetched again at each layout, a resize or a scroll would send request
        // after request for a file that is not there.
        QCOMPARE(f.api->mediaFetches.size(), 1);
        // Only the press asks again. The row then counts as loading once more, so Retry disappears
        // until the second answer comes.
        QVERIFY(shown.press(QStringLiteral("board.media.retry")));
        QCOMPARE(f.api->mediaFetches.size(), 2);
        shown.element->layOut(600);
        QVERIFY(!shown.has(QStringLiteral("board.media.retry")));
    }

    // Right clicks on a thumbnail, its caption and a failure line copy the image, the path or the caption.
    void mediaCopyMenus()
    {
        BlocksFixture f;
        // One picture that loads and one path that fails, so the thumbnail, the caption and the
        // failure line can all be clicked in a single block.
        f.api->mediaAnswers.insert(
            QStringLiteral("chart.png"), BoardMediaFetch::fetched(pngBytes(QSize(400, 200), Qt::darkCyan), QStringLiteral("v1")));
        f.api->mediaFailures.insert(QStringLiteral("gone.png"),
            std::make_exception_ptr(ServerError::http(404, QStringLiteral("not found"))));
        Shown shown(block({ SegmentView { SegmentMedia { 3, QStringLiteral("chart.png"), QStringLiteral("A *chart*") } },
                              SegmentView { SegmentMedia { 7, QStringLiteral("gone.png"), QString() } } }),
            0, f.env());
        // The virtual clock only brings the bytes. Decoding them finishes in real time, so the
        // cache is polled until the picture has left its loading state.
        f.advance(f.api->delayMs);
        QTRY_VERIFY(!BoardMediaCache::of(*f.store)->content(QStringLiteral("chart.png")).isLoading());
        shown.element->layOut(601);
        shown.element->layOut(600);
        QWidget host;
        // Opens the menu at a point and returns its titles, or an empty list where there is none.
        // The host owns the menus and earlier ones may still be among its children, so the last
        // one is the one just opened.
        const auto menuAt = [&](QPointF point) -> QStringList {
            const BoardElementHit hit = shown.element->hitTest(point);
            if (!hit.menu)
                return {};
            hit.menu(QPoint(5, 5), &host);
            QMenu *menu = host.findChildren<QMenu *>(QStringLiteral("board.media.menu")).last();
            QStringList titles;
            for (QAction *action : menu->actions())
                titles << action->text();
            return titles;
        };
        const std::optional<QRectF> thumb = shown.element->paintedLayout().targetRect(QStringLiteral("board.media.open"));
        QVERIFY(thumb);
        // The thumbnail still opens on a click; its menu copies the image or the path.
        QCOMPARE(shown.element->hitTest(thumb->center()).name, QStringLiteral("board.media.open"));
        QCOMPARE(menuAt(thumb->center()), (QStringList { "Copy Image", "Copy Path" }));
        QMenu *menu = host.findChildren<QMenu *>(QStringLiteral("board.media.menu")).last();
        // The actions are in the order of the titles checked above: 0 is the image and 1 the path.
        menu->actions().at(1)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("chart.png"));
        menu->actions().at(0)->trigger();
        // The full picture of 400 x 200 is copied, not the thumbnail, which would be limited to
        // 360 x 180.
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(400, 200));
        // The caption, below the thumbnail, copies its text.
        const QPointF onCaption(thumb->left() + 10, thumb->bottom() + 10);
        QCOMPARE(menuAt(onCaption), (QStringList { "Copy Caption" }));
        host.findChildren<QMenu *>(QStringLiteral("board.media.menu")).last()->actions().at(0)->trigger();
        // The caption was written "A *chart*". What is copied is the text as shown, without the
        // markup.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A chart"));
        // The failure line copies its path.
        const std::optional<QRectF> retry = shown.element->paintedLayout().targetRect(QStringLiteral("board.media.retry"));
        QVERIFY(retry);
        // The height comes from the Retry button and the x from the left edge, so the point lies
        // on the failure text beside the button and not on the button.
        QCOMPARE(menuAt(QPointF(thumb->left() + 4, retry->center().y())), (QStringList { "Copy Path" }));
        host.findChildren<QMenu *>(QStringLiteral("board.media.menu")).last()->actions().at(0)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("gone.png"));
    }

    void oneSheetForAPathOnTwoLines()
    {
        BlocksFixture f;
        f.api->mediaAnswers.insert(
            QStringLiteral("chart.png"), BoardMediaFetch::fetched(pngBytes(QSize(400, 200), Qt::darkCyan), QStringLiteral("v1")));
        QWidget host;
        host.resize(900, 700);
        host.show();
        // The presenter follows the opened media in the session state. Nothing in the test calls
        // it; a press changes the state and the sheet must appear.
        BoardMediaSheetPresenter presenter(f.state(), BoardMediaCache::of(*f.store), &host);
        Shown shown(block({ SegmentView { SegmentMedia { 3, QStringLiteral("chart.png"), QStringLiteral("A chart") } },
                              SegmentView { SegmentMedia { 7, QStringLiteral("chart.png"), QStringLiteral("Again") } } }),
            0, f.env());
        f.advance(f.api->delayMs);
        QTRY_VERIFY(!BoardMediaCache::of(*f.store)->content(QStringLiteral("chart.png")).isLoading());
        // Occurrence 1 is the second thumbnail. Both lines name the same path, so only the line
        // number, 7 and not 3, tells which of them was opened.
        QVERIFY(shown.press(QStringLiteral("board.media.open"), 1));
        QCOMPARE(f.state().openedBoardMedia()->line, 7);
        QVERIFY(presenter.sheet());
        QCOMPARE(presenter.sheet()->media().line, 7);
        // One sheet in all, although two rows could each have answered to the same path.
        QCOMPARE(host.findChildren<BoardMediaSheet *>().size(), 1);
        QVERIFY(presenter.sheet()->imageView()->isVisibleTo(presenter.sheet()));
        // Closing the sheet must also clear the state. If the state still named the media, the
        // board would count as showing a sheet that is gone.
        presenter.sheet()->done(0);
        QVERIFY(!f.state().openedBoardMedia());
    }

    void runsStartReportAndStop()
    {
        BlocksFixture f;
        // The run starts at the virtual present, so the time shown can be foretold to the second.
        CommandRunState running { QStringLiteral("r1"), QStringLiteral("s"), QStringLiteral("make"),
            CommandRunStatus::running, f.clock.nowMs(), std::nullopt, std::nullopt, QStringLiteral("building\n"), false };
        f.api->runReplies.insert(QStringLiteral("make"), running);
        Shown shown(block({ SegmentView { SegmentRun { 2, QStringLiteral("make") } } }), 0, f.env());
        QVERIFY(shown.press(QStringLiteral("board.run.play")));
        // The request leaves with the press itself, while the answer waits for the clock. Between
        // the two the row is starting, and a second press must not be possible.
        QCOMPARE(f.api->runStarts, QStringList { QStringLiteral("make") });
        // Starting: play is off.
        shown.element->layOut(600);
        QVERIFY(!shown.has(QStringLiteral("board.run.play")));
        f.advance(f.api->delayMs);
        shown.element->layOut(600);
        QVERIFY(shown.texts().contains(QStringLiteral("running 0s")));
        QVERIFY(shown.texts().contains(QStringLiteral("building")));
        QVERIFY(shown.has(QStringLiteral("board.run.stop")));
        // The status clock ticks each second while the run shows.
        const int before = shown.changes;
        // The fake's delay is below a second, as "running 0s" showed. With these 1000 ms more the
        // run has lasted at least one second and less than two, so it reads "running 1s".
        f.advance(1000);
        QVERIFY(shown.changes > before);
        shown.element->layOut(600);
        QVERIFY(shown.texts().contains(QStringLiteral("running 1s")));
        QVERIFY(shown.press(QStringLiteral("board.run.stop")));
        // Stop names the run by the id from the server's answer, not by its command.
        QCOMPARE(f.api->runStops, QStringList { QStringLiteral("r1") });
        // The fold toggle hides the output.
        QVERIFY(shown.press(QStringLiteral("board.run.toggle")));
        shown.element->layOut(600);
        QVERIFY(!shown.texts().contains(QStringLiteral("building")));
    }

    // A command line is read part by part: play (kept, disabled, while the
    // command runs), the command, and once run the fold toggle, the status,
    // "Stop" while running (disabled on a read-only store) and the output.
    void runRowIsReadPartByPart_data()
    {
        // 0 is a command never run, 1 a running one, 2 a running one after the store has gone
        // offline and 3 one that has exited.
        QTest::addColumn<int>("stage");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("never run") << 0 << QStringList { "button: Run make", "text: make" };
        QTest::newRow("running") << 1
                                 << QStringList { "button (off): Run make", "text: make", "button: Hide output",
                                        "text: running 0s", "button: Stop", "text: building" };
        QTest::newRow("running, read-only") << 2
                                            << QStringList { "button (off): Run make", "text: make",
                                                   "button: Hide output", "text: running 0s", "button (off): Stop",
                                                   "text: building" };
        QTest::newRow("exited") << 3
                                << QStringList { "button: Run make", "text: make", "button: Hide output",
                                       "text: exit 2", "text: building" };
    }
    void runRowIsReadPartByPart()
    {
        QFETCH(int, stage);
        QFETCH(QStringList, parts);
        BlocksFixture f;
        // The reply is the same for each stage but the last, where it arrives already exited with
        // code 2 and an end equal to its start.
        CommandRunState run { QStringLiteral("r1"), QStringLiteral("s"), QStringLiteral("make"),
            CommandRunStatus::running, f.clock.nowMs(), std::nullopt, std::nullopt, QStringLiteral("building\n"), false };
        if (stage == 3) {
            run.status = CommandRunStatus::exited;
            run.exitCode = 2;
            run.endedAt = run.startedAt;
        }
        f.api->runReplies.insert(QStringLiteral("make"), run);
        BoardBlockElement::install();
        Listed listed(BoardListEntry { BoardListBlock { QStringLiteral("block-0"), 0, false,
                          block({ SegmentView { SegmentRun { 2, QStringLiteral("make") } } }), {} } },
            f.env(), BoardElements::kindOf<BoardListBlock>);
        // Started through the tracker and not by a press, so the test reads the row without
        // depending on the play button.
        if (stage > 0) {
            QVERIFY(f.state().commandRuns().api());
            f.state().commandRuns().start(QStringLiteral("s"), QStringLiteral("make"), f.state().commandRuns().api());
            f.advance(f.api->delayMs);
        }
        // Offline comes after the run has been taken in, so the row still shows it as running,
        // with its Stop turned off and its output kept.
        if (stage == 2)
            f.goOffline();
        listed.refresh();
        // An ended run's status carries its duration.
        if (stage == 3)
            parts.replace(3, QStringLiteral("text: ") + CommandRunText::statusText(run, f.clock.nowMs()));
        // The block's own glyph comes first.
        parts.prepend(QStringLiteral("button: Delete"));
        // The table gives the row's own parts only. The status at index 3 is replaced before the
        // delete glyph is put in front, as that moves every index by one.
        QVERIFY2(listed.parts() == parts, qPrintable(listed.parts().join(u'|')));
        QVERIFY(listed.identifiers().contains(QStringLiteral("board.run.play")));
        QVERIFY(listed.identifiers().contains(QStringLiteral("board.run.command")));
        // Status and output exist only once a run is known, so a command never run must not offer
        // empty parts to a screen reader.
        QCOMPARE(listed.identifiers().contains(QStringLiteral("board.run.status")), stage > 0);
        QCOMPARE(listed.identifiers().contains(QStringLiteral("board.run.output")), stage > 0);
    }

    // A media line is read part by part: the loading box (a busy indicator), the
    // thumbnail (an image, whose frame the row reports), a PDF's page badge, the
    // failure text, and the caption, with their buttons.
    void mediaRowIsReadPartByPart_data()
    {
        // The first expected part tells the cases apart: busy while loading, an image once
        // decoded, and a text when the fetch failed. The caption is read in all of them.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("loading") << "chart.png" << false
                                 << QStringList { "busy: Loading chart.png", "text: A chart" };
        QTest::newRow("image") << "chart.png" << true
                               << QStringList { "image: chart.png", "button: Show A chart full screen",
                                      "text: A chart" };
        QTest::newRow("pdf") << "notes.pdf" << true
                             << QStringList { "image: notes.pdf", "text: 3 pages", "button: Show A chart full screen",
                                    "text: A chart" };
        // The text in brackets is only a place holder. The test puts the cache's own message
        // there, so a change in its wording does not break this table.
        QTest::newRow("failed") << "gone.png" << true
                                << QStringList { "text: (the cache's failure text)", "button: Retry",
                                       "text: A chart" };
    }
    void mediaRowIsReadPartByPart()
    {
        QFETCH(QString, path);
        QFETCH(bool, loaded);
        QFETCH(QStringList, parts);
        // The decoder turns PDF bytes into pages for the cache and must be installed before the
        // answer for notes.pdf comes in.
        BoardMediaCache::installDecoder(std::make_shared<BoardPdfDecoder>());
        BlocksFixture f;
        f.api->mediaAnswers.insert(
            QStringLiteral("chart.png"), BoardMediaFetch::fetched(pngBytes(QSize(400, 200), Qt::darkCyan), QStringLiteral("v1")));
        f.api->mediaAnswers.insert(QStringLiteral("notes.pdf"), BoardMediaFetch::fetched(samplePdf(3), QStringLiteral("v1")));
        f.api->mediaFailures.insert(QStringLiteral("gone.png"),
            std::make_exception_ptr(ServerError::http(404, QStringLiteral("not found"))));
        const BoardBlock media = block({ SegmentView { SegmentMedia { 3, path, QStringLiteral("A chart") } } });
        BoardBlockElement::install();
        Listed listed(BoardListEntry { BoardListBlock { QStringLiteral("block-0"), 0, false, media, {} } }, f.env(),
            BoardElements::kindOf<BoardListBlock>);
        // In the loading case the clock is not moved, so the fetch stays unanswered and the row
        // keeps its busy part.
        if (loaded) {
            f.advance(f.api->delayMs);
            QTRY_VERIFY(!BoardMediaCache::of(*f.store)->content(path).isLoading());
        }
        listed.refresh();
        QStringList expected = parts;
        // The failure text is the cache's own.
        const BoardMediaContent content = BoardMediaCache::of(*f.store)->content(path);
        // Done while the failure text is still the first entry; the delete glyph is put in front
        // of it afterwards.
        if (const auto *failed = content.as<BoardMediaContent::Failed>())
            expected.replace(0, QStringLiteral("text: ") + failed->message);
        // The block's own glyph comes first.
        expected.prepend(QStringLiteral("button: Delete"));
        QVERIFY2(listed.parts() == expected, qPrintable(listed.parts().join(u'|')));
        // The thumbnail reports its frame under its path; nothing else does.
        QStringList frames;
        if (BoardListCellContent *c = listed.list.cell(listed.rowID())) {
            for (const BoardNamedFrame &named : c->namedFrames())
                frames << named.name;
        }
        // Index 1 is the first part of the media row, since index 0 is now the delete glyph. The
        // frame is expected exactly where an image was.
        const bool hasThumbnail = expected.value(1).startsWith(QStringLiteral("image: "));
        QCOMPARE(frames.contains(QStringLiteral("boardMediaThumbnail:") + path), hasThumbnail);
    }

    void readOnlyRefusesPlayAndStop()
    {
        BlocksFixture f;
        // The board shows an earlier snapshot, one of two separate reasons to refuse a run. The
        // environment is also marked read-only for drawing, as the second reason needs.
        BoardView board;
        board.snapshot = BoardSnapshotState { 1, 3, QStringLiteral("earlier"), 0, false };
        f.state().setBoard(board);
        BoardCellEnvironment env = f.env();
        env.draw.isReadOnly = true;
        Shown shown(block({ SegmentView { SegmentRun { 2, QStringLiteral("make") } } }), 0, env);
        // Announced before the press. QtTest also fails the test when an announced message never
        // comes, so this checks the logged reason as well as keeping it out of the output.
        QTest::ignoreMessage(QtInfoMsg, "run ignored: the board shows a snapshot session s");
        QVERIFY(shown.press(QStringLiteral("board.run.play")));
        QVERIFY(f.api->runStarts.isEmpty());
        // With the snapshot gone the session's read-only mark is what remains. In the first press
        // both held and the snapshot was the one reported, so that one is looked at first.
        f.state().setBoard(BoardView {});
        QTest::ignoreMessage(QtInfoMsg, "run ignored: the session is read-only session s");
        QVERIFY(shown.press(QStringLiteral("board.run.play")));
        QVERIFY(f.api->runStarts.isEmpty());
    }

    void pdfPagesRenderAndACorruptOneSaysSo()
    {
        BoardMediaCache::installDecoder(std::make_shared<BoardPdfDecoder>());
        // Decoded directly, without a store or a fetch, so a failure here points at the decoder
        // and not at loading.
        const BoardMediaContent good = BoardMediaCache::decode(
            samplePdf(2, QPageSize::A5), BoardMediaCache::Kind::pdf, BoardMediaCache::kDefaultMemoryLimitBytes, BoardMediaCache::decoder().get());
        const auto *pdf = good.as<BoardMediaContent::Pdf>();
        QVERIFY(pdf);
        // The view is given the first page's height over its width. The cast comes before the
        // division, which would otherwise be one of integers and turn about 1.4 into 1.
        BoardPdfView view(pdf->document, double(pdf->firstPage.height()) / pdf->firstPage.width());
        view.resize(500, 900);
        view.show();
        QCOMPARE(view.pageCount(), 2);
        QSignalSpy rendered(&view, &BoardPdfView::pageRendered);
        // Pages are drawn away from the GUI thread and arrive one by one, so the count is polled.
        QTRY_VERIFY(view.renderedPages() == 2);
        QVERIFY(view.failedPages().isEmpty());
        const QImage pages = view.grab().toImage();
        QVERIFY(blocksHaveContent(pages));
        const QString folder
            = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output") + QStringLiteral("/board");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(pages.save(folder + QStringLiteral("/board-pdf-viewer.png")));
        // A scroll moves the shown pixels and paints only what comes into
        // view: the window then holds what a whole repaint would paint.
        const auto shown = [&view] {
            // Reads the pixels the window really holds. grab() would paint the widget anew and so
            // hide a wrong strip left by a scroll.
            QCoreApplication::processEvents();
            return view.screen()->grabWindow(view.winId()).toImage();
        };
        view.verticalScrollBar()->setValue(137);
        const QImage scrolled = shown();
        QVERIFY(blocksHaveContent(scrolled));
        // Asks for a repaint of the whole viewport. The picture taken after it must equal the one
        // left by the scroll.
        view.viewport()->update();
        QCOMPARE(scrolled, shown());

        BlocksFixture f;
        // The bytes begin like a PDF but hold no readable document, so the fetch succeeds and the
        // failure arises only in decoding.
        f.api->mediaAnswers.insert(QStringLiteral("bad.pdf"), BoardMediaFetch::fetched("%PDF-1.4 not really", std::nullopt));
        f.state().setOpenedBoardMedia(OpenedBoardMedia { 1, QStringLiteral("bad.pdf"), QString() });
        BoardMediaSheet sheet(*f.state().openedBoardMedia(), BoardMediaCache::of(*f.store));
        f.advance(f.api->delayMs);
        QTRY_COMPARE(sheet.statusText(), QStringLiteral("This PDF could not be read"));
    }

    void pagesDrawOnAWorkerWhileTheViewShowsPlaceholders()
    {
        // Three pages, so that after one is done and one is under way there is still a third that
        // must never begin.
        const auto document = std::make_shared<HeldPdfDocument>(3);
        const std::shared_ptr<HeldPdfDocument::Gate> gate = document->gate;
        // Held by a pointer, so the view can be destroyed in the middle of a page further down.
        auto view = std::make_unique<BoardPdfView>(document, 1.5);
        view->resize(400, 500);
        view->show();
        // One page and not three: the view asks for the next one only when the one before has come
        // back.
        QTRY_COMPARE(gate->started.loadAcquire(), 1);
        // The first page is held on its worker: the view paints its blank
        // sheets meanwhile, and nothing of the GUI thread waits for it.
        QCOMPARE(view->pageCount(), 3);
        const QImage waiting = view->grab().toImage();
        const QPoint middle = view->pageRect(0).center().toPoint();
        QCOMPARE(waiting.pixelColor(middle), QColor(Qt::white));
        QVERIFY(view->isRendering());
        QCOMPARE(view->renderedPages(), 0);

        // One permit lets exactly the first page finish. The second then starts and blocks at the
        // gate, which is the state the closing below needs.
        gate->open.release();
        QTRY_COMPARE(view->renderedPages(), 1);
        // The same point that was white is now red, so the drawn page has taken the placeholder's
        // place.
        QCOMPARE(view->grab().toImage().pixelColor(middle), QColor(Qt::red));
        QTRY_COMPARE(gate->started.loadAcquire(), 2);
        {
            const QMutexLocker lock(&gate->mutex);
            QVERIFY(!gate->threads.isEmpty());
            // This is the GUI thread; had it drawn a page itself, it would have stopped at the
            // gate as well.
            QVERIFY(!gate->threads.contains(QThread::currentThreadId()));
        }

        // Closed while its second page draws: the page is dropped, the
        // document lives on with the job until it ends.
        view.reset();
        // More permits than there are pages, so a page wrongly started after the closing would run
        // through and be counted instead of hanging.
        gate->open.release(8);
        QTRY_COMPARE(gate->finished.loadAcquire(), 2);
        // Delivers whatever the finished page still posted to the GUI thread. The view is gone by
        // now, so such a result must be dropped.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Still two: the third page was not begun after the view had closed.
        QCOMPARE(gate->started.loadAcquire(), 2);
    }

    // Pages of several megabytes leave the cache on an image worker, never
    // on the GUI thread: evicted as the view scrolls past the cache's bound,
    // dropped at a new width, and those kept or under way when it closes.
    void pagePixelsAreLetGoOffTheGuiThread()
    {
        const auto document = std::make_shared<NotingPdfDocument>(30);
        // Kept apart from the document, since the pictures are counted after the view and perhaps
        // the document have gone.
        const std::shared_ptr<NotingPdfDocument::Notes> notes = document->notes;
        auto view = std::make_unique<BoardPdfView>(document, 1.414);
        view->resize(800, 1000);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QSignalSpy rendered(view.get(), &BoardPdfView::pageRendered);
        QScrollBar *bar = view->verticalScrollBar();
        for (int page = 0; page < view->pageCount(); ++page) {
            // Page rectangles move with the scroll position. The distance to page 0 does not, and
            // is the scroll value that brings this page to the top.
            bar->setValue(int(view->pageRect(page).top() - view->pageRect(0).top()));
            // Waits for this page's own signal, whose first argument is the page index, so every
            // page is drawn once before the scroll goes on.
            QTRY_VERIFY(std::any_of(rendered.cbegin(), rendered.cend(),
                [page](const QList<QVariant> &arguments) { return arguments.at(0).toInt() == page; }));
        }
        QVERIFY(view->renderedPages() < view->pageCount()); // some were evicted
        // At a new width the kept pictures no longer fit, so they are let go and the visible pages
        // are drawn again.
        view->resize(700, 1000);
        QTRY_VERIFY(view->renderedPages() > 0);
        view.reset();
        // Handles waiting events first, as a picture on its way to the view may be held by one of
        // them, and then compares the counts under the lock.
        const auto allFreed = [&notes] {
            QCoreApplication::processEvents();
            const QMutexLocker lock(&notes->mutex);
            return notes->freedOn.size() == notes->made;
        };
        QTRY_VERIFY(allFreed());
        const QMutexLocker lock(&notes->mutex);
        // Thirty pages at the first width and at least one more after the resize. Without a redraw
        // the case of a changed width would not have been tested.
        QVERIFY(notes->made > 30);
        // Checked for all the pictures at once: the thread running the test is the GUI thread, and
        // it must not be among those that freed one.
        QVERIFY(!notes->freedOn.contains(QThread::currentThreadId()));
    }

    // Each page keeps its own size: a first page of 1 x 720 points and
    // thousands of letter pages after it give a scroll range that reaches
    // the last page, each page as tall as its own shape says.
    void pagesKeepTheirOwnSizes()
    {
        // An extreme first page: were its shape of 1 to 720 used for the others too, the scroll
        // range would be far from right.
        QList<QSizeF> sizes { QSizeF(1, 720) };
        for (int i = 0; i < 4999; ++i)
            sizes << QSizeF(612, 792);
        const auto document = std::make_shared<SizedPdfDocument>(sizes);
        // The ratio passed is again that of the first page, 720 / 1, so the other pages must get
        // theirs from the document.
        BoardPdfView view(document, 720);
        view.resize(632, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const double width = view.pageRect(1).width();
        // A letter page 612 wide is 792 high. At any other width the height follows in proportion
        // and is rounded to a whole unit.
        QCOMPARE(view.pageRect(1).height(), std::round(width * 792 / 612));
        // The first page is held to at most 32 times its width. At a width of 600 that is 19,200,
        // where its true shape would ask for 432,000.
        QVERIFY(view.pageRect(0).height() <= width * 32);
        QScrollBar *bar = view.verticalScrollBar();
        const QRectF last = view.pageRect(4999);
        // The range ends where the last page's bottom and its margin meet the lower edge of the
        // viewport. The rectangle was taken at scroll position 0, so it is the offset in the whole
        // document.
        QCOMPARE(bar->maximum(), int(std::ceil(last.bottom() + BoardPdfView::kMargin - view.viewport()->height())));
        bar->setValue(bar->maximum());
        // Asked for again after the scroll, because page rectangles are relative to the view.
        const QRectF shown = view.pageRect(4999);
        // Its bottom and margin end the view.
        QVERIFY(shown.top() < view.viewport()->height());
        // Within one unit, since the scroll range was rounded up to a whole number.
        QVERIFY(std::abs(shown.bottom() + BoardPdfView::kMargin - view.viewport()->height()) <= 1);
        // The pages between follow one another by their own heights.
        QCOMPARE(view.pageRect(2500).top() - view.pageRect(2499).top(), view.pageRect(2499).height() + BoardPdfView::kPageGap);
        // Drawing follows later on another thread. That page 4999 is asked for shows that the end
        // of the document is really drawn and not only reachable.
        QTRY_VERIFY(document->asked.contains(4999));
    }

    void thumbnailCacheStaysInBounds()
    {
        // A thumbnail of 360 x 180 at two pixels per unit has 720 x 360 pixels, which at four
        // bytes each is 1,036,800 bytes. The limit is 1,048,576, so one fits and two do not, and
        // each new one must push out the one before.
        BoardThumbnailCache cache(1024 * 1024);
        QImage big(2000, 1000, QImage::Format_ARGB32);
        big.fill(Qt::red);
        for (int i = 0; i < 20; ++i)
            QVERIFY(!cache.thumbnail(QStringLiteral("p%1").arg(i), 1, big, QSizeF(360, 180), 2).isNull());
        QVERIFY(cache.bytes() <= cache.limitBytes());
        // The latest entry is asked for again after the bound was reached. Its size is in device
        // pixels, twice the 360 x 180 asked for.
        const QPixmap again = cache.thumbnail(QStringLiteral("p19"), 1, big, QSizeF(360, 180), 2);
        QCOMPARE(again.size(), QSize(720, 360));
    }

    void todosShowStateAndFindAnchors()
    {
        BlocksFixture f;
        BoardListTodos todos { { TodoItem { QStringLiteral("Done one"), TodoState::done, 4 },
            TodoItem { QStringLiteral("Working"), TodoState::progress, 5 },
            TodoItem { QStringLiteral("Odd"), TodoState::unknown, 6 } } };
        BoardTodosElement element(todos, f.env());
        QVERIFY(element.layOut(500) > 0);
        QCOMPARE(element.findAnchors().keys().size(), 3);
        // Above zero because this item lies below another. A missing anchor would give the default
        // 0 and fail here as well.
        QVERIFY(element.findAnchors().value(QStringLiteral("find-b:todo:5")) > 0);
        QCOMPARE(BoardTodosElement::iconName(TodoState::done), QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(BoardTodosElement::iconName(TodoState::progress), QStringLiteral("circle.lefthalf.filled"));
        // A state that is not known has an icon of its own and is not shown as done or pending.
        QCOMPARE(BoardTodosElement::iconName(TodoState::unknown), QStringLiteral("questionmark.circle"));
    }

    void boardRenders_data()
    {
        // Each look is drawn at a narrow and at a wide column. The wide case also opens the
        // viewer, so that is rendered once per look.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light 420") << false << 420;
        QTest::newRow("dark 420") << true << 420;
        QTest::newRow("light 900") << false << 900;
        QTest::newRow("dark 900") << true << 900;
    }
    void boardRenders()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        MemoryAppearancePreferences appearance;
        appearance.setAnimationsEnabled(false);
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        const ScopedLook current(look);
        BoardMediaCache::installDecoder(std::make_shared<BoardPdfDecoder>());
        BlocksFixture f;
        // The media rows cover each state: a picture, a PDF with its page badge, a failure, and
        // further down one that is still loading.
        f.api->mediaAnswers.insert(
            QStringLiteral("shot.png"), BoardMediaFetch::fetched(pngBytes(QSize(1000, 500), QColor(40, 110, 160)), QStringLiteral("v")));
        f.api->mediaAnswers.insert(QStringLiteral("spec.pdf"), BoardMediaFetch::fetched(samplePdf(3, QPageSize::A5), QStringLiteral("v")));
        f.api->mediaFailures.insert(QStringLiteral("lost.png"),
            std::make_exception_ptr(ServerError::http(404, QStringLiteral("not found"))));
        // A run that took four seconds and exited with 1. Its output has six lines, one more than
        // a row shows, so the note on left-out lines is drawn too.
        f.state().commandRuns().apply(CommandRunState { QStringLiteral("r1"), QStringLiteral("s"), QStringLiteral("npm test"),
            CommandRunStatus::exited, f.clock.nowMs() - 4000, f.clock.nowMs(), 1,
            QStringLiteral("PASS a\nPASS b\nPASS c\nFAIL d\n  expected 2\n  got 3\n"), false });
        // The text "hidden" in this section must then not appear, which is checked after painting.
        f.state().setCollapsedSectionTitles({ QStringLiteral("Folded notes") });

        ListItem item1 { 4, QString(), QStringLiteral("1."), true, false, std::nullopt, QStringLiteral("Read **the** issue"),
            {}, false, false, std::nullopt };
        // A copy, so the two items differ only in line, marker and text, and a difference in
        // position can only come from the way they are laid out.
        ListItem item2 = item1;
        item2.line = 5;
        item2.marker = QStringLiteral("2.");
        item2.text = QStringLiteral("Write `BlockView` and see https://example.com");
        // Bullets after the media; the second carries a side question, so it stands alone,
        // as does the second numbered item.
        ListItem bullet1 { 25, QString(), QStringLiteral("-"), false, false, std::nullopt,
            QStringLiteral("Check the dark look"), {}, false, false, std::nullopt };
        ListItem bullet2 = bullet1;
        bullet2.line = 26;
        bullet2.text = QStringLiteral("Wire the sheet");
        const QList<QList<BoardThread>> threads { { anchoredThread(QStringLiteral("numbered"), 0, 5) },
            { anchoredThread(QStringLiteral("bulleted"), 1, 26) } };
        const QList<BoardBlock> blocks {
            block({ SegmentView { SegmentMarkdown { 1,
                        { blockText(QStringLiteral("The plan for *this* change, in steps:"), 1),
                            ListRun { ListRunList { { item1, item2 }, false } } } } },
                section(QStringLiteral("Folded notes"), 7, { blockText(QStringLiteral("hidden"), 8) }),
                section(QStringLiteral("Try it"), 10, { blockText(QStringLiteral("Run the tests, then look."), 11) }),
                SegmentView { SegmentRun { 12, QStringLiteral("npm test") } },
                SegmentView { SegmentRun { 13, QStringLiteral("npm run dev") } } }),
            block({ SegmentView { SegmentCopy { 20, QStringLiteral("Please review the board blocks change.") } },
                      SegmentView {
                          SegmentMedia { 21, QStringLiteral("shot.png"), QStringLiteral("The new block rows") } },
                      SegmentView { SegmentMedia { 22, QStringLiteral("spec.pdf"), QString() } },
                      SegmentView { SegmentMedia { 23, QStringLiteral("lost.png"), QString() } },
                      SegmentView { SegmentMedia { 24, QStringLiteral("slow.png"), QStringLiteral("Still loading") } },
                      SegmentView {
                          SegmentMarkdown { 25, { ListRun { ListRunList { { bullet1, bullet2 }, false } } } } } },
                20),
        };
        BoardCellEnvironment env = f.env(dark);
        env.draw.changedLines = { 11 };
        // Thirty lines, enough to hold every line number used above, the highest being 26.
        env.draw.boardLines = QStringList(30, QStringLiteral("x"));
        std::vector<std::unique_ptr<BoardBlockElement>> elements;
        for (qsizetype i = 0; i < blocks.size(); ++i)
            elements.push_back(std::make_unique<BoardBlockElement>(
                BoardListBlock { QStringLiteral("block-%1").arg(i), i, i > 0, blocks.at(i), threads.at(i) }, env,
                [] {}));
        BoardTodosElement todos(BoardListTodos { { TodoItem { QStringLiteral("Read the issue"), TodoState::done, 2 },
                                    TodoItem { QStringLiteral("Write the views"), TodoState::progress, 3 },
                                    TodoItem { QStringLiteral("Merge"), TodoState::pending, 11 } } },
            env);
        // The first layout starts the media fetches. The column is 32 narrower than the image,
        // which leaves 16 on either side.
        for (auto &e : elements)
            e->layOut(width - 32);
        f.api->mediaAnswers.insert(QStringLiteral("slow.png"), BoardMediaFetch::fetched(pngBytes(QSize(10, 10), Qt::red), {}));
        f.api->delayMs = 100;
        f.advance(100);
        // Decoding ends in real time, so both files are awaited. Heights measured before that
        // could belong to the loading boxes.
        QTRY_VERIFY(!BoardMediaCache::of(*f.store)->content(QStringLiteral("spec.pdf")).isLoading());
        QTRY_VERIFY(!BoardMediaCache::of(*f.store)->content(QStringLiteral("shot.png")).isLoading());
        // One path still loads: its fetch was never answered in time.
        BoardMediaCache::of(*f.store)->reload(QStringLiteral("slow.png"));

        double height = 16;
        const double w = width - 32;
        std::vector<double> tops;
        const double todoHeight = todos.layOut(w);
        height += todoHeight + 16;
        for (auto &e : elements) {
            // Noted before the height grows by this element, so it is the element's upper edge in
            // the image. Painting and the line check below both use it.
            tops.push_back(height);
            height += e->layOut(w + 1) * 0 + e->layOut(w) + 24;
        }
        // The pointer rests on the copy box: its button shows.
        const std::optional<QRectF> copyButton = elements[1]->paintedLayout().targetRect(QStringLiteral("board.copy"));
        QVERIFY(copyButton);
        elements[1]->hover(copyButton->center());
        QImage image(QSize(width, int(height)) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(dark ? QColor(30, 30, 30) : Qt::white);
        {
            QPainter painter(&image);
            painter.translate(16, 16);
            todos.paint(painter);
            painter.resetTransform();
            for (std::size_t i = 0; i < elements.size(); ++i) {
                painter.save();
                painter.translate(16, tops[i]);
                elements[i]->paint(painter);
                painter.restore();
            }
        }
        QVERIFY(height > 400);
        QVERIFY(blocksHaveContent(image));
        // The texts of both blocks together, as the expected ones are spread over them: the exit
        // status is in the first, the page badge and the failure in the second.
        const QString shown = elements[0]->shownTexts().join(u'|') + elements[1]->shownTexts().join(u'|');
        for (const QString &expected : { QStringLiteral("Folded notes"), QStringLiteral("exit 1"), QStringLiteral("npm run dev"),
                 QStringLiteral("3 pages"), QStringLiteral("not found"), QStringLiteral("The new block rows") })
            QVERIFY2(shown.contains(expected), qPrintable(expected));
        QVERIFY(!shown.contains(QStringLiteral("hidden")));

        const QString folder
            = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output") + QStringLiteral("/board");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(image.save(folder + QStringLiteral("/board-blocks-%1-%2.png").arg(dark ? "dark" : "light").arg(width)));
        // Nothing is drawn outside the column the elements were laid out in.
        const QColor background = dark ? QColor(30, 30, 30) : QColor(Qt::white);
        // Four units of tolerance on either side leave room for the soft edges of frames and
        // glyphs.
        const QRectF drawn = inkBox(image, background);
        QVERIFY2(drawn.left() >= 16 - 4 && drawn.right() <= width - 16 + 4,
            qPrintable(QStringLiteral("drawn from %1 to %2").arg(drawn.left()).arg(drawn.right())));
        // The items of a list line up, those standing alone (under a side question)
        // with the flowed ones: the marker drawn the same in the same place, the
        // text in the same column. Read along each item's first line.
        const auto firstLine = [&](std::size_t element, qint64 line) {
            const QHash<QString, double> anchors = elements[element]->findAnchors();
            const QString key = QStringLiteral("find-b:l:%1").arg(line);
            // A missing anchor gives no runs, and the size check below then fails with the line
            // numbers in its message.
            if (!anchors.contains(key))
                return QList<InkRun> {};
            // The anchor is relative to the element, so the element's top is added. The strip is a
            // little less than one text size high and so holds the first line of the item alone.
            const double top = tops[element] + anchors.value(key);
            return inkRuns(image, background, QRectF(0, top + 2, width, env.bodySize() - 2));
        };
        const struct
        {
            std::size_t element;
            qint64 flowed;
            qint64 alone;
            bool bullet;
        } lists[] = { { 0, 4, 5, false }, { 1, 25, 26, true } };
        for (const auto &list : lists) {
            const QList<InkRun> flowed = firstLine(list.element, list.flowed);
            const QList<InkRun> alone = firstLine(list.element, list.alone);
            const QString where = QStringLiteral("lines %1 and %2").arg(list.flowed).arg(list.alone);
            // Two runs at least: the marker comes first and the text after it. Fewer would mean
            // that one of them was not drawn, and the reads below would go past the end.
            QVERIFY2(flowed.size() >= 2 && alone.size() >= 2, qPrintable(where));
            if (list.bullet) {
                // The bullet is the same sign in both items, so its width may differ by one unit
                // at most.
                QVERIFY2(std::abs(flowed[0].right - flowed[0].left - (alone[0].right - alone[0].left)) <= 1,
                    qPrintable(where));
                // Compares the sums of left and right edges, which are twice the centres. A limit
                // of 2 therefore lets the centres lie 1 apart.
                QVERIFY2(std::abs(flowed[0].left + flowed[0].right - alone[0].left - alone[0].right) <= 2,
                    qPrintable(where));
            } else {
                // "1." and "2." have different shapes and widths, so for numbers only the left
                // edges are compared, with some room for the form of the digit.
                QVERIFY2(std::abs(flowed[0].left - alone[0].left) <= 2, qPrintable(where));
            }
            // The second run begins with the item's text, so this holds the two texts to the same
            // column whatever their markers look like.
            QVERIFY2(std::abs(flowed[1].left - alone[1].left) <= 2,
                qPrintable(where + QStringLiteral(": text at %1 and %2").arg(flowed[1].left).arg(alone[1].left)));
        }

        // The viewer on the image.
        if (width == 900) {
            QWidget host;
            host.resize(900, 700);
            host.show();
            BoardMediaSheetPresenter presenter(f.state(), BoardMediaCache::of(*f.store), &host);
            // Opened through the session state with the line and path of the picture row, as a
            // click on its thumbnail would do.
            f.state().setOpenedBoardMedia(OpenedBoardMedia { 21, QStringLiteral("shot.png"), QStringLiteral("The new block rows") });
            QVERIFY(presenter.sheet());
            // Lets the new sheet take its layout and first paint before it is grabbed.
            QTest::qWait(0);
            QApplication::processEvents();
            const QImage sheet = presenter.sheet()->grab().toImage();
            QVERIFY(sheet.width() >= MediaSheetFrame::kMinWidth);
            QVERIFY(blocksHaveContent(sheet));
            QVERIFY(sheet.save(folder + QStringLiteral("/board-media-viewer-%1.png").arg(dark ? "dark" : "light")));
        }
    }
};

// The test class has Q_OBJECT and is defined in a source file, so its moc output has to be
// included below, after the class is complete.
HALVERY_TEST(BoardBlocksTest);
#include "BoardBlocksTest.moc"
