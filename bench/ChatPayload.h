#pragma once

// The chat payload the wire benchmarks decode: the shared generator's
// realistic chat (prompts, replies of 1-4 KB of Markdown with their costs,
// Bash, Read, Grep and Edit runs with their output), as the server sends it.

#include "support/RealisticSessions.h"
#include "wire/coding/WireCoding.h"

namespace halvery::bench {

// A JSON array of `count` such items, compact.
inline QByteArray chatArrayJson(int count)
{
    return wire::encodeJson(RealisticSessions(89).chat(count));
}

} // namespace halvery::bench
