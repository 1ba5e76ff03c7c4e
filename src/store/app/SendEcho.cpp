#include "store/app/SendEcho.h"

namespace halvery {

namespace {

bool isOwnPrompt(const ChatItem &item)
{
    return item.kind == ChatItemKind::person && !item.parentToolUseId && !item.removed.value_or(false);
}

} // namespace

SendEcho::SendEcho(const QList<ChatItem> &chat, QString sentText)
    : m_sentText(std::move(sentText))
{
    for (const ChatItem &item : chat) {
        if (!isOwnPrompt(item))
            continue;
        m_prompts.insert(item.id, qHash(item.text));
        if (!m_after || item.at > *m_after)
            m_after = item.at;
    }
    if (!m_after && !chat.isEmpty())
        m_after = chat.first().at;
}

const ChatItem *SendEcho::find(const QList<ChatItem> &chat) const
{
    // Newest first; the scan ends at the first own prompt that is not newer
    // than the send's own prompts, or that is one of them unchanged.
    for (qsizetype i = chat.size() - 1; i >= 0; --i) {
        const ChatItem &item = chat.at(i);
        if (!isOwnPrompt(item))
            continue;
        if (m_after && item.at <= *m_after)
            return nullptr;
        const auto known = m_prompts.constFind(item.id);
        if (known == m_prompts.cend())
            return &item;
        if (*known == qHash(item.text))
            return nullptr;
        if (item.text == m_sentText)
            return &item;
    }
    return nullptr;
}

} // namespace halvery
