#pragma once

// Pure operations on the sidebar's manual order: every change the client makes
// produces a whole new order.

#include "wire/session/SidebarOrder.h"

namespace halvery::SidebarOrderRules {

// Pinning appends the id to the pinned list (once). Unpinning a pinned id
// removes it there and puts it first in its folder's session order (creating
// the folder's entry); unpinning an id that is not pinned changes nothing.
// Folders and removed folders are never touched.
[[nodiscard]] SidebarOrder settingPin(SidebarOrder order, bool pinned, const QString &id, const QString &cwd);

// The ids in display order: the entries of `stored` that are among `ids` (in
// stored order, each once), and the ids `stored` lacks (in given order, repeats
// kept), those fresh ids first when `newFirst`, last otherwise.
[[nodiscard]] QStringList arranged(const QStringList &ids, const QStringList &stored, bool newFirst);

// The manual folder list restricted to `listed`, followed by the listed paths
// it lacks: every listed path exactly once and nothing else.
[[nodiscard]] QStringList covered(const QStringList &folders, const QStringList &listed);

// The list with `id` moved to the place `target` had: after the target when
// moving down, before it when moving up. Unchanged when either is missing or
// they are equal.
[[nodiscard]] QStringList moved(const QString &id, const QString &target, QStringList list);

// The list with `id` moved to `index` (lowered by one when the id sat before
// it, clamped to the list). Unchanged when the id is missing.
[[nodiscard]] QStringList movedToIndex(const QString &id, qsizetype index, QStringList list);

// Whether dropping `id` onto `target` moves it downwards (both present).
[[nodiscard]] bool movesDown(const QString &id, const QString &target, const QStringList &list);

// The per-folder lists restricted to live ids, folders without any dropped;
// never adds an id.
[[nodiscard]] QHash<QString, QStringList> pruned(
    const QHash<QString, QStringList> &sessions, const QHash<QString, QStringList> &liveSessions);

} // namespace halvery::SidebarOrderRules
