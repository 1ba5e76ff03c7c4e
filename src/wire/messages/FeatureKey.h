/*
 * Gives each counted feature an enumerator and a fixed JSON string, joined by the EnumInfo table
 * that the wire coding looks up.
 */
#pragma once

// The keys of the feature-use counter.

#include "wire/coding/WireCoding.h"

namespace halvery {

enum class FeatureKey {
    boardTldr,
    boardBtw,
    boardTidy,
    compactCopySummary,
    compactContinue,
    spawnSpawnSession,
    spawnNewSession,
    spawnFork,
    spawnBranch,
    toolSendToSession,
    toolRestartSession,
};

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::FeatureKey>
{
    using E = halvery::FeatureKey;
    static constexpr EnumKind kind = EnumKind::Strict;
    // Entries are matched by their enumerator, not by position. The array takes its size from this
    // list, so an enumerator added above without an entry still compiles but has no string.
    // Example: compactCopySummary is written "compact.copy_summary".
    static constexpr std::array entries = { EnumEntry<E> { E::boardTldr, "board.tldr" },
        EnumEntry<E> { E::boardBtw, "board.btw" }, EnumEntry<E> { E::boardTidy, "board.tidy" },
        EnumEntry<E> { E::compactCopySummary, "compact.copy_summary" },
        EnumEntry<E> { E::compactContinue, "compact.continue" },
        EnumEntry<E> { E::spawnSpawnSession, "spawn.spawn_session" },
        EnumEntry<E> { E::spawnNewSession, "spawn.new_session" }, EnumEntry<E> { E::spawnFork, "spawn.fork" },
        EnumEntry<E> { E::spawnBranch, "spawn.branch" }, EnumEntry<E> { E::toolSendToSession, "tool.send_to_session" },
        EnumEntry<E> { E::toolRestartSession, "tool.restart_session" } };
};
