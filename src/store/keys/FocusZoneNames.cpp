/*
 * Converts focus zones to their raw strings and back, with raw() as the one place that holds the
 * spellings.
 */
#include "store/keys/FocusZoneNames.h"

namespace halvery::FocusZones {

QString raw(FocusZone zone)
{
    switch (zone) {
    case FocusZone::sidebar:
        return QStringLiteral("sidebar");
    case FocusZone::chat:
        return QStringLiteral("chat");
    case FocusZone::board:
        return QStringLiteral("board");
    case FocusZone::composer:
        return QStringLiteral("composer");
    }
    return {};
}

std::optional<FocusZone> fromRaw(const QString &text)
{
    // A zone left out of this list could be written by raw() but not read back.
    for (FocusZone zone : { FocusZone::sidebar, FocusZone::chat, FocusZone::board, FocusZone::composer }) {
        if (raw(zone) == text)
            return zone;
    }
    return std::nullopt;
}

} // namespace halvery::FocusZones
