#pragma once

// The facts a user can copy about a session or a subagent, with their menu
// titles, and which of them a session or subagent offers.

#include "wire/session/SessionInfo.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class AppStore;

struct SessionCopyItem
{
    enum class Kind { sessionRef, claudeCodeID, boardPath, agentID, agentTranscript };

    Kind kind = Kind::sessionRef;
    QString payload;

    bool operator==(const SessionCopyItem &) const = default;

    // "Copy session ref (@"name")", "Copy session ID (1a2b)", "Copy board path",
    // "Copy agent ID (9f8e)", "Copy transcript path".
    [[nodiscard]] QString title() const;
    // The item's stable identity: "session-ref", "session-id", "board-path",
    // "agent-id", "agent-transcript".
    [[nodiscard]] QString key() const;
    [[nodiscard]] QString symbolName() const;
    // What choosing the item copies: the mention form of a session reference
    // (the name itself when it has none), else the payload.
    [[nodiscard]] QString copyText() const;

    // A session named to Claude Code: @"name". None for a blank name, one
    // holding a double quote, "<", ">" or a line break, a subagent's name
    // ("agent-…", "…(agent)"), or one ending in a bracketed hex id of 6 to 12
    // digits.
    [[nodiscard]] static std::optional<QString> claudeCodeMention(const QString &name);

    // The reference when it has a mention form, the Claude Code id, the
    // board path when given.
    [[nodiscard]] static QList<SessionCopyItem> items(
        const std::optional<QString> &sessionRef, const QString &claudeCodeID, const std::optional<QString> &boardPath);
    // From the store: its reference, else the loaded board's, and that board's path.
    [[nodiscard]] static QList<SessionCopyItem> items(AppStore &store, const SessionInfo &session);
    // A sidebar row's entries, without loading the session: the store's
    // reference only, and an empty board path when the session has a board.
    [[nodiscard]] static QList<SessionCopyItem> rowEntries(const AppStore &store, const SessionInfo &session);
    // A subagent's id and transcript path, each when present and not empty.
    [[nodiscard]] static QList<SessionCopyItem> items(
        const std::optional<QString> &agentID, const std::optional<QString> &transcriptPath);
    // The copy text of the item of `key` among `items`; none when absent.
    [[nodiscard]] static std::optional<QString> copyText(const QList<SessionCopyItem> &items, const QString &key);
};

inline size_t qHash(const SessionCopyItem &item, size_t seed = 0)
{
    return qHashMulti(seed, int(item.kind), item.payload);
}

} // namespace halvery
