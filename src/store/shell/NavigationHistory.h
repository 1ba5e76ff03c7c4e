#pragma once

// A window's back and forward history over the sessions it showed, each
// with the pane it was shown in: at most 100 entries and a current index.

#include "store/session/SessionKey.h"
#include "store/shell/PaneModeMemory.h"
#include "store/shell/ShellTypes.h"

#include <QtCore/QList>

#include <functional>
#include <optional>

namespace halvery {

struct NavigationEntry
{
    SessionKey key;
    PaneMode pane = PaneMode::board;
    bool operator==(const NavigationEntry &) const = default;
};

class NavigationHistory
{
public:
    static constexpr qsizetype kLimit = 100;

    [[nodiscard]] const QList<NavigationEntry> &entries() const { return m_entries; }
    [[nodiscard]] std::optional<qsizetype> currentIndex() const { return m_currentIndex; }
    bool isRestoring = false;

    // Ignored while restoring or when equal to the current entry; otherwise
    // drops the entries after the current one, appends, keeps the newest 100
    // and makes the new entry current.
    void record(const NavigationEntry &entry);
    // Moves one entry at a time in `direction`, removing entries whose key
    // fails `exists`; the first that passes becomes current and is answered.
    // Nothing at the end of the list or without a current entry.
    std::optional<NavigationEntry> step(
        NavigationDirection direction, const std::function<bool(const SessionKey &)> &exists);
    // What step() would land on, changing nothing.
    [[nodiscard]] bool canStep(
        NavigationDirection direction, const std::function<bool(const SessionKey &)> &exists) const;

private:
    QList<NavigationEntry> m_entries;
    std::optional<qsizetype> m_currentIndex;
};

} // namespace halvery
