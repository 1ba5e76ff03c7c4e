#include "ui/markdown/ChatMarkdownCache.h"

#include "store/diagnostics/PerfSignpost.h"
#include "net/text/HiddenMarks.h"
#include "ui/markdown/ChatMarkdownFlowBuilder.h"
#include "ui/markdown/MarkdownDocument.h"

#include <algorithm>

namespace halvery {

ChatMarkdownCache::ChatMarkdownCache(int countLimit, qint64 byteLimit)
    : m_entries(std::max<qint64>(1, byteLimit))
    , m_leastCost(std::max<qint64>(1, std::max<qint64>(1, byteLimit) / std::max(1, countLimit)))
{
}

ChatMarkdownCache &ChatMarkdownCache::shared()
{
    // Bounded by bytes; the count only keeps tiny renderings from piling up.
    static ChatMarkdownCache cache(16'384);
    return cache;
}

qint64 ChatMarkdownCache::estimatedBytes(const ChatMarkdownRendering &rendering)
{
    // Measured on the realistic replies of the benchmarks: attributed texts
    // with their runs and the plain text come to about 20 bytes a character.
    constexpr qint64 kPerCharacter = 20;
    constexpr qint64 kPerSegment = 256;
    return kPerSegment * (rendering.segments.size() + 1) + kPerCharacter * rendering.plainText.size();
}

ChatMarkdownRendering ChatMarkdownCache::render(const QString &markdown, const ChatMarkdownTheme &theme)
{
    QString text = markdown;
    if (text.contains(QChar(0x2028)) || text.contains(QChar(0x2029))) {
        text.replace(QChar(0x2028), u'\n');
        text.replace(QChar(0x2029), u'\n');
    }
    // Every Markdown text shown comes from outside (a reply, a prompt, a tool's
    // result, a board): each character that would make it read otherwise
    // shows as a mark, emoji whole, before it is parsed, so no part of the
    // rendering (code, tables, link texts) can show it raw.
    const QString shown = HiddenMarks::revealedProse(text);
    const auto walk = [&theme](const QString &markdown) {
        const MarkdownDocument document = MarkdownDocument::parse(markdown);
        ChatMarkdownBlockWalker walker(theme);
        return ChatMarkdownRenderer::rendering(walker.walk(document.root()));
    };
    ChatMarkdownRendering rendering = walk(shown);
    if (shown == text)
        return rendering;
    // A code block's copy is the code as written.
    const ChatMarkdownRendering written = walk(text);
    QList<const ChatMarkdownCodeBlock *> writtenBlocks;
    for (const ChatMarkdownSegment &segment : written.segments) {
        if (const auto *code = segment.code())
            writtenBlocks.append(&code->block);
    }
    qsizetype next = 0;
    for (ChatMarkdownSegment &segment : rendering.segments) {
        auto *code = std::get_if<ChatMarkdownSegment::Code>(&segment.value);
        if (!code)
            continue;
        if (next < writtenBlocks.size() && writtenBlocks[next]->code != code->block.code)
            code->block.written = writtenBlocks[next]->code;
        ++next;
    }
    if (next != writtenBlocks.size()) {
        // The marks changed the text's blocks (they never should): copies
        // take what shows rather than another block's code.
        for (ChatMarkdownSegment &segment : rendering.segments) {
            if (auto *code = std::get_if<ChatMarkdownSegment::Code>(&segment.value))
                code->block.written.reset();
        }
    }
    return rendering;
}

ChatMarkdownRendering ChatMarkdownCache::rendering(const QString &markdown, const ChatMarkdownTheme &theme)
{
    const QString key = theme.cacheKey() + QChar(0x1F) + markdown;
    {
        QMutexLocker lock(&m_mutex);
        if (const Box *box = m_entries.object(key))
            return box->rendering;
    }
    ChatMarkdownRendering result = PerfSignpost::measure("markdown render", [&] { return render(markdown, theme); });
    // A rendering costing more than the whole cache is not kept.
    const qint64 cost = std::max(m_leastCost, estimatedBytes(result) + 2 * qint64(key.size()));
    QMutexLocker lock(&m_mutex);
    m_entries.insert(key, new Box { result }, cost);
    return result;
}

int ChatMarkdownCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.count());
}

qint64 ChatMarkdownCache::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.totalCost();
}

void ChatMarkdownCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

} // namespace halvery
