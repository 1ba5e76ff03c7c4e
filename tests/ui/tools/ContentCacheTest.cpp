/*
 * Tests ContentCache by itself, then the tool view functions that keep their results in caches,
 * under use by several threads. Inputs derives a distinct set of arguments from an index, and
 * constructing Answers from it sends one request to each cached function. The threaded test
 * compares those answers with uncached computations or with values known from the index, while
 * workers request the same keys.
 */
#include "support/TestMain.h"

#include "ui/tools/BashToolText.h"
#include "ui/tools/ContentCache.h"
#include "ui/tools/EditDiff.h"
#include "ui/tools/ToolDetailText.h"
#include "ui/tools/ToolResultText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace halvery;

namespace {

// One distinct input of every cache per index.
struct Inputs
{
    // Members initialise in declaration order, so path must stay declared ahead of input, which
    // uses it. For k = 5 the new text's middle line is "b 5 + 1", and the two segments of line, "b
    // 5" and " + 1", join to exactly that.
    explicit Inputs(int k)
        : path(QStringLiteral("/Users/ann/p/%1.swift").arg(k))
        , input(QStringLiteral(R"({"file_path":"%1","content":"let a = %2\n","n":%2})").arg(path).arg(k))
        , result(QStringLiteral("     1\u2192let x = %1\n     2\u2192// %1").arg(k))
        , change { QStringLiteral("a\nb %1\nc\n").arg(k), QStringLiteral("a\nb %1 + 1\nc\n").arg(k), false }
        , exitText(QStringLiteral("Exit code %1\nout").arg(k))
    {
        read.name = QStringLiteral("Read");
        read.input = input;
        read.result = result;
        write.name = QStringLiteral("Write");
        write.input = input;
        line = EditDiff::Line { EditDiff::LineKind::added, change.newText.section(u'\n', 1, 1),
            QList<EditDiff::Segment> { { QStringLiteral("b %1").arg(k), false }, { QStringLiteral(" + 1"), true } } };
    }

    QString path;
    QString input;
    QString result;
    EditDiff::Change change;
    QString exitText;
    ToolCall read;
    ToolCall write;
    EditDiff::Line line;
};

// Asks every cache for the value of index k; the answers are checked by the caller.
struct Answers
{
    // The initialiser list makes the requests, so building an Answers is the whole exercise.
    explicit Answers(const Inputs &in)
        : layout(ToolResultText::layout(in.read))
        , lines(ToolResultText::inputLines(in.input))
        , listing(ToolResultText::listing(in.result, in.path))
        , diff(EditDiff::Cache::result(in.change))
        , styled(EditDiff::styledText(in.line, SyntaxHighlighter::Language::swift, false))
        , path(ToolDetailText::filePath(in.input))
        , blocks(ToolDetailText::inputBlocks(in.write))
        , exit(BashToolText::exitCode(in.exitText))
    {
    }

    ToolResultText::Layout layout;
    std::optional<QList<ToolResultText::InputLine>> lines;
    AttributedText listing;
    std::optional<EditDiff::Result> diff;
    AttributedText styled;
    std::optional<QString> path;
    QList<ToolDetailText::Block> blocks;
    BashToolText::ExitCode exit;
};

} // namespace

class ContentCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void computesOnce()
    {
        ContentCache<QString, int> cache;
        int computed = 0;
        // Returns a new number on every run, so a repeated computation would show in the value as
        // well as in the counter.
        const auto compute = [&] { return ++computed; };
        QCOMPARE(cache.value(QStringLiteral("a"), compute), 1);
        QCOMPARE(cache.value(QStringLiteral("a"), compute), 1);
        QCOMPARE(computed, 1);
        QCOMPARE(cache.cachedValue(QStringLiteral("b")), std::nullopt);
        QCOMPARE(cache.count(), 1); // looking up stores nothing
        // The first store wins for insertIfAbsent; value() replaces.
        QCOMPARE(cache.insertIfAbsent(QStringLiteral("a"), 9), 1);
        // For the key already present the call returned the stored 1, not the offered 9; this
        // absent key stores and returns its own value.
        QCOMPARE(cache.insertIfAbsent(QStringLiteral("c"), 3), 3);
    }

    void emptiesWholeWhenFull()
    {
        ContentCache<int, int> cache;
        QCOMPARE(cache.limit(), 4000);
        for (int k = 0; k < 4000; ++k)
            (void)cache.value(k, [k] { return k; });
        QCOMPARE(cache.count(), 4000);
        QCOMPARE(cache.value(2, [] { return -1; }), 2); // a hit stores nothing
        QCOMPARE(cache.count(), 4000);
        // Key 4000 is the 4001st distinct key. It finds the cache full, so everything is dropped
        // and the new entry remains alone, giving a count of 1.
        QCOMPARE(cache.value(4000, [] { return 4000; }), 4000);
        QCOMPARE(cache.count(), 1);
        QCOMPARE(cache.cachedValue(0), std::nullopt);
        QCOMPARE(cache.cachedValue(4000), std::optional(4000));
    }

    // The chat list fills the caches off the GUI thread while views read them. Worker
    // threads and the main thread ask for the same keys, more keys than any cache keeps,
    // so every cache empties or evicts while others read it.
    void sharedAcrossThreads()
    {
        constexpr int kKeys = 4500;
        constexpr int kWorkers = 4;
        std::atomic<int> failures = 0;
        std::vector<std::thread> workers;
        // Joined on every way out, also when a comparison below fails.
        const auto joinAll = qScopeGuard([&] {
            for (std::thread &worker : workers)
                worker.join();
        });
        for (int w = 0; w < kWorkers; ++w) {
            // The index is copied because the loop goes on changing it; the counter is shared by
            // reference and must outlive the threads.
            workers.emplace_back([w, &failures] {
                for (int i = 0; i < kKeys; ++i) {
                    // Each worker steps through the keys differently: i = 1 gives 7, 14, 21 and 28
                    // for the four workers. The strides 14, 21 and 28 share factors with 4500, so
                    // those workers revisit a subset of keys.
                    const int k = (i * (w + 1) * 7) % kKeys;
                    const Inputs in(k);
                    const Answers answers(in);
                    // Counted instead of using QCOMPARE, whose early return would leave just this
                    // lambda and not the test.
                    if (answers.path != std::optional(in.path) || answers.exit.code != std::optional<qint64>(k))
                        ++failures;
                }
            });
        }
        for (int k = 0; k < kKeys; ++k) {
            const Inputs in(k);
            const Answers got(in);
            // The expected value is computed afresh without the cache, so an entry mixed up
            // between keys would differ.
            QCOMPARE(got.layout, ToolResultText::computeLayout(in.read));
            QCOMPARE(got.lines, ToolResultText::computeInputLines(in.input));
            QCOMPARE(got.listing.text(), in.result);
            QCOMPARE(got.diff, EditDiff::result(in.change.oldText, in.change.newText));
            QCOMPARE(got.styled, EditDiff::uncachedStyledText(in.line, SyntaxHighlighter::Language::swift, false));
            QCOMPARE(got.path, std::optional(in.path));
            QCOMPARE(got.blocks.size(), 2);
            QCOMPARE(got.exit.code, std::optional<qint64>(k));
            QCOMPARE(got.exit.output, QStringLiteral("out"));
        }
        for (std::thread &worker : workers)
            worker.join();
        // After the joins, emptying the list leaves the guard nothing to join; joining a thread
        // twice throws.
        workers.clear();
        QCOMPARE(failures.load(), 0);
    }
};

HALVERY_TEST(ContentCacheTest);
#include "ContentCacheTest.moc"
