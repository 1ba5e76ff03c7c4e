/*
 * Builds the lists of things that can be copied for a session or an agent, and gives each entry
 * its title, key, symbol and copied text from its kind and payload. A menu can show the entries
 * and later hand back just a key, which the static copyText() looks up in a list. Session refs
 * pass through claudeCodeMention(), which decides both whether a ref is listed and how it is
 * written.
 */
#include "store/session/SessionCopyItem.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"

#include <QtCore/QRegularExpression>

namespace halvery {

namespace {

QString firstFour(const QString &id)
{
    return id.left(4);
}

} // namespace

QString SessionCopyItem::title() const
{
    switch (kind) {
    case Kind::sessionRef:
        // The title shows the ref in the same form copyText() gives, falling back to the bare name
        // when it can't be a mention.
        return QStringLiteral("Copy session ref (") + claudeCodeMention(payload).value_or(payload) + QLatin1Char(')');
    case Kind::claudeCodeID:
        return QStringLiteral("Copy session ID (") + firstFour(payload) + QLatin1Char(')');
    case Kind::boardPath:
        return QStringLiteral("Copy board path");
    case Kind::agentID:
        return QStringLiteral("Copy agent ID (") + firstFour(payload) + QLatin1Char(')');
    case Kind::agentTranscript:
        return QStringLiteral("Copy transcript path");
    }
    return {};
}

// Each kind has its own key, so a key finds one entry as long as a list holds a kind once, as the
// lists built here do.
QString SessionCopyItem::key() const
{
    switch (kind) {
    case Kind::sessionRef:
        return QStringLiteral("session-ref");
    case Kind::claudeCodeID:
        return QStringLiteral("session-id");
    case Kind::boardPath:
        return QStringLiteral("board-path");
    case Kind::agentID:
        return QStringLiteral("agent-id");
    case Kind::agentTranscript:
        return QStringLiteral("agent-transcript");
    }
    return {};
}

QString SessionCopyItem::symbolName() const
{
    switch (kind) {
    case Kind::sessionRef:
        return QStringLiteral("doc.on.doc");
    case Kind::claudeCodeID:
    case Kind::agentID:
        return QStringLiteral("number");
    case Kind::boardPath:
    case Kind::agentTranscript:
        return QStringLiteral("doc.text");
    }
    return {};
}

QString SessionCopyItem::copyText() const
{
    if (kind == Kind::sessionRef)
        return claudeCodeMention(payload).value_or(payload);
    return payload;
}

// The name written as @"name", or none when it can't be: "notes" gives @"notes", while a blank
// name is refused.
std::optional<QString> SessionCopyItem::claudeCodeMention(const QString &name)
{
    if (name.trimmed().isEmpty())
        return std::nullopt;
    // A quote would end the mention early, and the angle brackets and line breaks are refused as
    // well.
    for (const QChar c : name) {
        if (c == u'"' || c == u'<' || c == u'>' || c == u'\n' || c == u'\r' || c == QChar(0x2028)
            || c == QChar(0x2029))
            return std::nullopt;
    }
    if (name.startsWith(QLatin1String("agent-")) || name.endsWith(QLatin1String("(agent)")))
        return std::nullopt;
    // Refuses names ending in 6 to 12 hex digits in brackets, such as "notes [a1b2c3]"; "notes
    // [a1b2]" passes, having only four.
    static const QRegularExpression hexID(QStringLiteral("\\[[0-9a-fA-F]{6,12}\\]$"));
    if (hexID.match(name).hasMatch())
        return std::nullopt;
    return QStringLiteral("@\"") + name + QLatin1Char('"');
}

// The session ID is always listed; the ref only when it can be a mention, and the path only when
// there is a board.
QList<SessionCopyItem> SessionCopyItem::items(
    const std::optional<QString> &sessionRef, const QString &claudeCodeID, const std::optional<QString> &boardPath)
{
    QList<SessionCopyItem> list;
    if (sessionRef && claudeCodeMention(*sessionRef))
        list.append({ Kind::sessionRef, *sessionRef });
    list.append({ Kind::claudeCodeID, claudeCodeID });
    if (boardPath)
        list.append({ Kind::boardPath, *boardPath });
    return list;
}

QList<SessionCopyItem> SessionCopyItem::items(AppStore &store, const SessionInfo &session)
{
    const std::optional<BoardView> &board = store.state(session.id).board();
    std::optional<QString> ref = store.sessionRef(session.id);
    // The store's ref comes first; an absent or empty one falls back to the board's, which is used
    // only if not empty.
    if (!ref || ref->isEmpty())
        ref = board && board->sessionRef && !board->sessionRef->isEmpty() ? board->sessionRef : std::nullopt;
    return items(ref, session.sessionId, board ? std::optional<QString>(board->path) : std::nullopt);
}

// Uses just the store's ref and the session's own fields, without loading the board view.
QList<SessionCopyItem> SessionCopyItem::rowEntries(const AppStore &store, const SessionInfo &session)
{
    QList<SessionCopyItem> list;
    if (const std::optional<QString> ref = store.sessionRef(session.id); ref && claudeCodeMention(*ref))
        list.append({ Kind::sessionRef, *ref });
    list.append({ Kind::claudeCodeID, session.sessionId });
    if (session.boardUpdatedAt)
        list.append({ Kind::boardPath, QString() });
    return list;
}

// For an agent: absent and empty values are both left out, so the list may be empty.
QList<SessionCopyItem> SessionCopyItem::items(
    const std::optional<QString> &agentID, const std::optional<QString> &transcriptPath)
{
    QList<SessionCopyItem> list;
    if (agentID && !agentID->isEmpty())
        list.append({ Kind::agentID, *agentID });
    if (transcriptPath && !transcriptPath->isEmpty())
        list.append({ Kind::agentTranscript, *transcriptPath });
    return list;
}

// None means that no entry has the key, for instance when the board entry is not in this list.
std::optional<QString> SessionCopyItem::copyText(const QList<SessionCopyItem> &items, const QString &key)
{
    for (const SessionCopyItem &item : items) {
        if (item.key() == key)
            return item.copyText();
    }
    return std::nullopt;
}

} // namespace halvery
