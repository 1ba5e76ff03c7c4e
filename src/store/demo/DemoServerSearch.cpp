// The demo's conversation search: the prompts and replies of its sample
// chats and the text of its board, searched as a server searches them.

#include "store/demo/DemoServer.h"

#include "store/demo/FixtureMessageSource.h"

namespace halvery {

namespace {

// How much of the text around a match a snippet keeps.
constexpr qsizetype kBefore = 40;
constexpr qsizetype kAfter = 100;

// The text around the match at `at`, on one line, cut at word boundaries,
// an ellipsis where it was cut.
QString snippetOf(const QString &text, qsizetype at, qsizetype length)
{
    // With 40 kept before and 100 after, a 5-letter match at 100 in a text of 300 starts from the
    // window 60 to 205. The max and min hold that window inside the text when the match lies near
    // either end.
    qsizetype from = std::max<qsizetype>(0, at - kBefore);
    qsizetype to = std::min(text.size(), at + length + kAfter);
    if (from > 0) {
        // A space at 63 moves the start to 64. With no space before the match the cut stays in
        // mid-word, because moving further would drop the start of the match.
        const qsizetype space = text.indexOf(u' ', from);
        if (space >= 0 && space < at)
            from = space + 1;
    }
    if (to < text.size()) {
        const qsizetype space = text.lastIndexOf(u' ', to);
        if (space > at + length)
            to = space;
    }
    // Whitespace is collapsed only after the cut, as `from` and `to` count characters of the raw
    // text.
    QString snippet = text.mid(from, to - from).simplified();
    if (from > 0)
        snippet.prepend(u'…');
    if (to < text.size())
        snippet.append(u'…');
    return snippet;
}

} // namespace

ConversationSearchResults DemoServer::search(const QString &query, qint64 limit)
{
    ConversationSearchResults results;
    results.query = query;
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return results;
    // One allowance for the whole search, used up in session order; a negative limit counts as
    // zero.
    qint64 room = std::max<qint64>(0, limit);
    for (const SessionInfo &session : std::as_const(m_sessions)) {
        ConversationSearchSession found;
        found.sessionId = session.id;
        const auto add = [&](ConversationSearchHit hit, const QString &text) {
            const qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive);
            if (at < 0)
                return;
            // Counted before the room check: with a limit of 2 and three matching texts, hitCount
            // is 3 and hits holds 2. A text counts once however often it matches.
            ++found.hitCount;
            if (room <= 0)
                return;
            --room;
            hit.snippet = snippetOf(text, at, needle.size());
            found.hits.append(std::move(hit));
        };
        const std::optional<QList<ChatItem>> changed = changedChat(session.id);
        const QList<ChatItem> chat = changed ? *changed : fixtureChat(session.id);
        for (const ChatItem &item : chat) {
            if (item.parentToolUseId || item.removed.value_or(false))
                continue;
            if (item.kind == ChatItemKind::person)
                add(ConversationSearchHit { ConversationSearchHitKind::prompt, item.id, std::nullopt, item.at, {} },
                    item.text);
            else if (item.kind == ChatItemKind::claude)
                add(ConversationSearchHit { ConversationSearchHitKind::reply, item.id, std::nullopt, item.at, {} },
                    item.text);
        }
        // The board comes after the chat, so chat hits take the room first.
        if (session.id == FixtureMessageSource::kMainSessionID) {
            if (const DemoBoard *shown = board()) {
                const BoardView &current = shown->current();
                add(ConversationSearchHit { ConversationSearchHitKind::board, std::nullopt, QStringLiteral("current"),
                        current.updatedAt, {} },
                    current.text);
            }
        }
        // A session whose matches found no room is still listed, with its count and no hits.
        if (found.hitCount > 0)
            results.sessions.append(std::move(found));
    }
    return results;
}

} // namespace halvery
