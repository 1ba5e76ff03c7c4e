/*
 * Holds a search reply as three nested value records, from the query down to single hits. A hit's
 * kind is prompt, reply or board, and its board version tells the present board from an earlier
 * one; a hit without a version does not count as current.
 */
#pragma once

// The reply of a server's conversation search: sessions with hits.

#include "wire/coding/WireCoding.h"

namespace halvery {

enum class ConversationSearchHitKind { prompt, reply, board };

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::ConversationSearchHitKind>
{
    using E = halvery::ConversationSearchHitKind;
    // The kinds have no unknown entry to stand in for an unlisted string, unlike the tolerant
    // enums.
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries = { EnumEntry<E> { E::prompt, "prompt" }, EnumEntry<E> { E::reply, "reply" },
        EnumEntry<E> { E::board, "board" } };
};

namespace halvery {

struct ConversationSearchHit
{
    ConversationSearchHitKind kind = ConversationSearchHitKind::prompt;
    std::optional<QString> itemId;
    std::optional<QString> boardVersion;
    double at = 0;
    QString snippet;

    bool operator==(const ConversationSearchHit &) const = default;

    // A board hit in the present board; any other version is an earlier one.
    [[nodiscard]] bool isCurrentBoard() const { return boardVersion == QStringLiteral("current"); }

    static auto wireFields();
};

// The hits found in one session. hitCount is a field of its own and nothing here ties it to the
// length of the list.
struct ConversationSearchSession
{
    QString sessionId;
    qint64 hitCount = 0;
    QList<ConversationSearchHit> hits;

    bool operator==(const ConversationSearchSession &) const = default;

    static auto wireFields();
};

struct ConversationSearchResults
{
    QString query;
    QList<ConversationSearchSession> sessions;

    bool operator==(const ConversationSearchResults &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ConversationSearchHit)
HALVERY_WIRE_EXTERN(halvery::ConversationSearchSession)
HALVERY_WIRE_EXTERN(halvery::ConversationSearchResults)
