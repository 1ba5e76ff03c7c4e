#pragma once

// What find hands to views: the query and the current match, and the matches
// of that query inside one displayed text as UTF-16 ranges.

#include "store/find/FindTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

struct FindTextMatch
{
    int location = 0; // UTF-16 units of the displayed text
    int length = 0;
    bool isCurrent = false;
    bool operator==(const FindTextMatch &) const = default;
};

struct FindHighlight
{
    QString query;
    std::optional<FindMatchID> current;

    // Every occurrence of the query as find matches it (case- and accent-insensitive, across
    // zero-width spaces), in text order; the k-th is current when `current` names this key
    // and occurrence k. Empty without a key or a query.
    [[nodiscard]] QList<FindTextMatch> textMatches(const QString &text, const std::optional<QString> &key) const;
    bool operator==(const FindHighlight &) const = default;

    // Sums up the matches textMatches() hands out on this thread while it lives (with
    // their keys, in order): what a view that takes its highlights from there draws of
    // them. Recordings nest; each sees what is handed out while it is the innermost.
    class Recording
    {
    public:
        Recording();
        ~Recording();
        Recording(const Recording &) = delete;
        Recording &operator=(const Recording &) = delete;
        [[nodiscard]] size_t sum() const { return m_sum; }

    private:
        friend struct FindHighlight;
        Recording *m_outer = nullptr;
        size_t m_sum = 0;
    };
};

} // namespace halvery
