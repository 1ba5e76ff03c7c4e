#pragma once

// The sidebar's fold state: a set of keys ("folder:<cwd>", "open:archived:<cwd>",
// "open:routines:<folder>", "open:routine:<id>", "server:<entry id>"), keys of
// later servers prefixed with "<entry id>/". Stored as one string: a compact
// JSON array of the keys in code-point order, every "/" written "\/".

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace halvery::SidebarCollapse {

inline const QString kFolder = QStringLiteral("folder:");
inline const QString kServer = QStringLiteral("server:");
inline const QString kOpenArchived = QStringLiteral("open:archived:");
inline const QString kOpenRoutines = QStringLiteral("open:routines:");
inline const QString kOpenRoutine = QStringLiteral("open:routine:");

// Any unreadable value is the empty set.
[[nodiscard]] QSet<QString> decode(const QString &stored);
[[nodiscard]] QString encode(const QSet<QString> &keys);
[[nodiscard]] QString toggled(const QString &key, const QString &stored);
// The keys of one later server, prefix removed; other keys dropped.
[[nodiscard]] QSet<QString> unprefixed(const QSet<QString> &keys, const QString &entryID);
// The key as stored for a server: unchanged for the first server and for
// "server:" keys, else with "<entry id>/" in front.
[[nodiscard]] QString scoped(const QString &key, const QString &entryID, bool isFirst);
// All given keys added, or all removed when every one is present already.
[[nodiscard]] QSet<QString> togglingArchived(QSet<QString> keys, const QStringList &archivedKeys);

} // namespace halvery::SidebarCollapse
