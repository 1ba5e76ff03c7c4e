#pragma once

// The kinds of the app's undoable notices; a raw value is what the server
// stores when the user hides a kind.

#include "wire/coding/WireCoding.h"

namespace halvery {

enum class NoticeKind { archived, deleted, deletedArchived, compactCopied, compactContinued };

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::NoticeKind>
{
    using E = halvery::NoticeKind;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries = { EnumEntry<E> { E::archived, "archived" },
        EnumEntry<E> { E::deleted, "deleted" }, EnumEntry<E> { E::deletedArchived, "deleted-archived" },
        EnumEntry<E> { E::compactCopied, "compact-copied" },
        EnumEntry<E> { E::compactContinued, "compact-continued" } };
};
