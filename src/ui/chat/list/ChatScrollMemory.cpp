/*
 * Keeps one reading place per session ID in a process-wide hash and counts the writes that change
 * it. Access goes through memory(), which builds the store on first use and takes no lock.
 */
#include "ui/chat/list/ChatScrollMemory.h"

namespace halvery {

namespace {

struct Memory
{
    QHash<QString, ChatScrollMemory::Place> places;
    qint64 writes = 0;
};

Memory &memory()
{
    static Memory instance;
    return instance;
}

} // namespace

std::optional<ChatScrollMemory::Place> ChatScrollMemory::place(const QString &sessionID)
{
    const auto found = memory().places.constFind(sessionID);
    if (found == memory().places.cend())
        return std::nullopt;
    return found.value();
}

void ChatScrollMemory::remember(const std::optional<Place> &place, const QString &sessionID)
{
    Memory &m = memory();
    const auto found = m.places.find(sessionID);
    if (!place) {
        // Removing a place that is not there does not count as a write.
        if (found == m.places.end())
            return;
        m.places.erase(found);
        ++m.writes;
        return;
    }
    if (found != m.places.end() && found.value() == *place)
        return;
    m.places.insert(sessionID, *place);
    ++m.writes;
}

qint64 ChatScrollMemory::writeCount()
{
    return memory().writes;
}

} // namespace halvery
