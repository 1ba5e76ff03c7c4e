/*
 * Keeps parses and spans in two maps keyed by the source text. A span lookup that misses goes
 * through the parse lookup, so it can fill both maps. As work runs between two short locks, two
 * threads may compute the same text at once, and the later store replaces the earlier.
 */
#include "ui/board/BoardMarkdownCache.h"

#include "ui/board/BoardMarkdown.h"

namespace halvery {

BoardMarkdownCache::BoardMarkdownCache(Parse parse)
    : m_parse(parse ? std::move(parse) : Parse(&BoardMarkdown::parseInlineUncached))
{
}

BoardMarkdownCache &BoardMarkdownCache::shared()
{
    static BoardMarkdownCache cache;
    return cache;
}

std::optional<BoardInlineParse> BoardMarkdownCache::parseInline(const QString &text)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_parsed.constFind(text);
        if (it != m_parsed.cend())
            return *it;
    }
    // A parse that failed is stored too, so it is not tried again.
    std::optional<BoardInlineParse> result = m_parse(text);
    std::lock_guard lock(m_mutex);
    // Emptying first keeps the map at 2000 entries at most.
    if (m_parsed.size() >= capacity)
        m_parsed = {};
    m_parsed.insert(text, result);
    return result;
}

QList<BoardInlineSpan> BoardMarkdownCache::inlineSpans(const QString &text)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_spans.constFind(text);
        if (it != m_spans.cend())
            return *it;
    }
    // This must run unlocked: parseInline takes the same mutex, which is not recursive, so holding
    // it here would deadlock.
    QList<BoardInlineSpan> result = BoardMarkdown::spans(parseInline(text), text);
    std::lock_guard lock(m_mutex);
    if (m_spans.size() >= capacity)
        m_spans = {};
    m_spans.insert(text, result);
    return result;
}

qsizetype BoardMarkdownCache::parsedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_parsed.size();
}

qsizetype BoardMarkdownCache::spansCount() const
{
    std::lock_guard lock(m_mutex);
    return m_spans.size();
}

} // namespace halvery
