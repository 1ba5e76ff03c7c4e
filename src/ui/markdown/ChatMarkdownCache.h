#pragma once

// The one way a Markdown text becomes a rendering: parse with cmark-gfm, walk
// into segments, assemble, and keep the result per theme and text.

#include "ui/markdown/ChatMarkdownSegment.h"
#include "ui/markdown/ChatMarkdownTheme.h"

#include <QtCore/QCache>
#include <QtCore/QMutex>

namespace halvery {

class ChatMarkdownCache
{
public:
    explicit ChatMarkdownCache(int countLimit);

    static ChatMarkdownCache &shared();

    // Never fails; the empty text renders to no segments. Safe from any thread.
    [[nodiscard]] ChatMarkdownRendering rendering(const QString &markdown, const ChatMarkdownTheme &theme);
    [[nodiscard]] int count() const;
    void clear();

    // Parses and walks without the cache.
    [[nodiscard]] static ChatMarkdownRendering render(const QString &markdown, const ChatMarkdownTheme &theme);

private:
    struct Box
    {
        ChatMarkdownRendering rendering;
    };
    mutable QMutex m_mutex;
    QCache<QString, Box> m_entries;
};

} // namespace halvery
