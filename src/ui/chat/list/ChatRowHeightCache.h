#pragma once

// Real row heights (measured or prepared off screen), valid only while the
// row's entry is unchanged. One cache per process, least recently stored or
// hit records leave first. Main thread only.

#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/list/ChatRowHeightKey.h"

#include <QtCore/QHash>

#include <optional>

namespace halvery {

class ChatRowHeightCache
{
public:
    static constexpr qsizetype kCapacity = 6000;
    static constexpr qsizetype kTrimmedCount = 5400;

    ChatRowHeightCache() = default;
    [[nodiscard]] static ChatRowHeightCache &shared();

    // The stored height when the record's entry equals `entry`; a hit
    // restamps the record.
    [[nodiscard]] std::optional<double> height(const ChatRowHeightKey &key, const ChatListEntry &entry);
    void store(double height, const ChatRowHeightKey &key, const ChatListEntry &entry);
    // The height last stored for the key and the entry it was measured for, whatever
    // entry the row shows now (a changed row's last measure).
    struct Measured
    {
        double height = 0;
        ChatListEntry entry;
    };
    [[nodiscard]] std::optional<Measured> lastMeasured(const ChatRowHeightKey &key) const;

    [[nodiscard]] qsizetype count() const { return m_storage.size(); }
    [[nodiscard]] bool contains(const ChatRowHeightKey &key) const { return m_storage.contains(key); }
    void clear();

private:
    struct Stored
    {
        ChatListEntry entry;
        double height = 0;
        qint64 tick = 0;
    };
    void evict();

    QHash<ChatRowHeightKey, Stored> m_storage;
    qint64 m_tick = 0;
};

} // namespace halvery
