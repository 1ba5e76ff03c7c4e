#include "ui/markdown/ChatMarkdownCache.h"

#include "store/diagnostics/PerfSignpost.h"
#include "ui/markdown/ChatMarkdownFlowBuilder.h"
#include "ui/markdown/MarkdownDocument.h"

namespace halvery {

ChatMarkdownCache::ChatMarkdownCache(int countLimit)
    : m_entries(countLimit)
{
}

ChatMarkdownCache &ChatMarkdownCache::shared()
{
    static ChatMarkdownCache cache(2048);
    return cache;
}

ChatMarkdownRendering ChatMarkdownCache::render(const QString &markdown, const ChatMarkdownTheme &theme)
{
    QString text = markdown;
    if (text.contains(QChar(0x2028)) || text.contains(QChar(0x2029))) {
        text.replace(QChar(0x2028), u'\n');
        text.replace(QChar(0x2029), u'\n');
    }
    const MarkdownDocument document = MarkdownDocument::parse(text);
    ChatMarkdownBlockWalker walker(theme);
    return ChatMarkdownRenderer::rendering(walker.walk(document.root()));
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
    QMutexLocker lock(&m_mutex);
    m_entries.insert(key, new Box { result });
    return result;
}

int ChatMarkdownCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.count());
}

void ChatMarkdownCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

} // namespace halvery
