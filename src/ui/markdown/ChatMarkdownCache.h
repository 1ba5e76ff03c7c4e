#pragma once

// The one way a Markdown text becomes a rendering: parse with cmark-gfm, walk
// into segments, assemble, and keep the result per theme and text. Renderings
// are kept by their estimated bytes, the least recently used leaving first:
// at most `byteLimit` bytes, and at most `countLimit` renderings (each counts
// as at least byteLimit / countLimit bytes).

#include "ui/markdown/ChatMarkdownSegment.h"
#include "ui/markdown/ChatMarkdownTheme.h"

#include <QtCore/QCache>
#include <QtCore/QMutex>

namespace halvery {

class ChatMarkdownCache
{
public:
    static constexpr qint64 kByteLimit = qint64(48) << 20;

    explicit ChatMarkdownCache(int countLimit, qint64 byteLimit = kByteLimit);

    static ChatMarkdownCache &shared();

    // Never fails; the empty text renders to no segments. Safe from any thread.
    [[nodiscard]] ChatMarkdownRendering rendering(const QString &markdown, const ChatMarkdownTheme &theme);
    [[nodiscard]] int count() const;
    // What the kept renderings are estimated to take (with their keys).
    [[nodiscard]] qint64 bytes() const;
    [[nodiscard]] static qint64 estimatedBytes(const ChatMarkdownRendering &rendering);
    void clear();

    // Parses and walks without the cache.
    [[nodiscard]] static ChatMarkdownRendering render(const QString &markdown, const ChatMarkdownTheme &theme);

private:
    struct Box
    {
        ChatMarkdownRendering rendering;
    };
    mutable QMutex m_mutex;
    // Costs are bytes, each at least m_leastCost.
    QCache<QString, Box> m_entries;
    qint64 m_leastCost = 1;
};

} // namespace halvery
