/*
 * Maps the three nested search records to JSON: the results hold sessions, and each session holds
 * its hits. The item and the board version of a hit are the only optional keys.
 */
#include "wire/session/ConversationSearchResults.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::ConversationSearchHit::wireFields()
{
    using namespace wire;
    using T = ConversationSearchHit;
    return std::make_tuple(req("kind", &T::kind), opt("itemId", &T::itemId), opt("boardVersion", &T::boardVersion),
        req("at", &T::at), req("snippet", &T::snippet));
}

auto halvery::ConversationSearchSession::wireFields()
{
    using namespace wire;
    using T = ConversationSearchSession;
    return std::make_tuple(req("sessionId", &T::sessionId), req("hitCount", &T::hitCount), req("hits", &T::hits));
}

auto halvery::ConversationSearchResults::wireFields()
{
    using namespace wire;
    using T = ConversationSearchResults;
    return std::make_tuple(req("query", &T::query), req("sessions", &T::sessions));
}

// The macros stay below the wireFields() bodies, because a function with a deduced return type
// cannot be used before its definition.
HALVERY_WIRE_CODEC(halvery::ConversationSearchHit)
HALVERY_WIRE_CODEC(halvery::ConversationSearchSession)
HALVERY_WIRE_CODEC(halvery::ConversationSearchResults)
