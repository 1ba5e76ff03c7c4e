#pragma once

// The records kept in the snapshot cache's files. Times inside the wire
// records stay as the wire writes them; only `savedAt` is written as seconds
// since 2001-01-01 00:00:00 UTC (a number with fraction), as older caches
// hold it. In memory `savedAt` is milliseconds since 1970, like every time.

#include "wire/board/BoardView.h"
#include "wire/chat/ChatFile.h"
#include "wire/chat/ChatItem.h"
#include "wire/coding/WireCoding.h"
#include "wire/server/RoutineInfo.h"
#include "wire/session/SessionInfo.h"
#include "wire/session/SidebarOrder.h"

namespace halvery {

namespace snapshot {
// Seconds between 1970-01-01 and 2001-01-01 (UTC).
inline constexpr double kReferenceOffsetSeconds = 978'307'200.0;

[[nodiscard]] inline double toStoredDate(double msSince1970)
{
    return msSince1970 / 1000.0 - kReferenceOffsetSeconds;
}
[[nodiscard]] inline double fromStoredDate(double secondsSince2001)
{
    return (secondsSince2001 + kReferenceOffsetSeconds) * 1000.0;
}

// Reads the required "savedAt" date of a cache record.
[[nodiscard]] double readSavedAt(const QJsonObject &object);
[[nodiscard]] double readSavedAt(const wire::DomValue &object);
// Writes "savedAt"; throws wire::EncodeError when it is not finite.
void writeSavedAt(QJsonObject &object, double msSince1970);
} // namespace snapshot

// A session's listed summary and when it was saved.
struct SessionMeta
{
    SessionInfo info;
    double savedAt = 0;

    bool operator==(const SessionMeta &) const = default;

    static auto wireFields();
    void afterDecode(const QJsonObject &object) { savedAt = snapshot::readSavedAt(object); }
    void afterDecode(const wire::DomValue &object) { savedAt = snapshot::readSavedAt(object); }
    void beforeEncode(QJsonObject &object) const { snapshot::writeSavedAt(object, savedAt); }
};

// A session's shown board and newest chat items, and when they were saved.
struct SessionContent
{
    std::optional<BoardView> board;
    QList<ChatItem> chat; // oldest first
    double savedAt = 0;

    bool operator==(const SessionContent &) const = default;

    static auto wireFields();
    void afterDecode(const QJsonObject &object) { savedAt = snapshot::readSavedAt(object); }
    void afterDecode(const wire::DomValue &object) { savedAt = snapshot::readSavedAt(object); }
    void beforeEncode(QJsonObject &object) const { snapshot::writeSavedAt(object, savedAt); }
};

// An image of an unsent draft, its bytes as base64 text.
struct CachedDraftImage
{
    ImageMediaType mediaType = ImageMediaType::png;
    QString data;
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;

    bool operator==(const CachedDraftImage &) const = default;

    static auto wireFields();
};

// A composer draft not yet acknowledged by the server.
struct CachedDraft
{
    QString text;
    QList<CachedDraftImage> images;
    QList<ChatFile> files;
    std::optional<double> baseUpdatedAt; // the server's draft time it was based on
    bool unsent = true;
    bool typedOffline = true;

    bool operator==(const CachedDraft &) const = default;

    static auto wireFields();
};

// What the sidebar shows besides the sessions, as the server last sent it: the
// manual order of folders and sessions and the routines.
struct CachedSidebar
{
    std::optional<SidebarOrder> order;
    std::optional<QList<RoutineInfo>> routines;
    double savedAt = 0;

    bool operator==(const CachedSidebar &) const = default;

    static auto wireFields();
    void afterDecode(const QJsonObject &object) { savedAt = snapshot::readSavedAt(object); }
    void afterDecode(const wire::DomValue &object) { savedAt = snapshot::readSavedAt(object); }
    void beforeEncode(QJsonObject &object) const { snapshot::writeSavedAt(object, savedAt); }
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::CachedSidebar)
HALVERY_WIRE_EXTERN(halvery::SessionMeta)
HALVERY_WIRE_EXTERN(halvery::SessionContent)
HALVERY_WIRE_EXTERN(halvery::CachedDraftImage)
HALVERY_WIRE_EXTERN(halvery::CachedDraft)
