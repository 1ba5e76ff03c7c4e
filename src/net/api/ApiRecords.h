#pragma once

// Records of the server's HTTP API that the rest of the app also holds: the
// server-wide settings forms (model proxy, compaction model), compaction
// results, and the relay state and pairing offer shown on pairing pages.

#include "wire/coding/WireCoding.h"

#include <QtCore/QUrl>

namespace halvery {

// The server-wide model proxy. A missing or null "agentsFile" reads as "";
// all four keys are always written.
struct ModelProxySetting
{
    bool enabled = false;
    QString baseUrl;
    QString startCommand;
    QString agentsFile;

    bool operator==(const ModelProxySetting &) const = default;

    static auto wireFields();
};

// The model the server writes compaction summaries with.
struct CompactModelSetting
{
    QString model;

    bool operator==(const CompactModelSetting &) const = default;

    static auto wireFields();
};

// A compaction summary: the text, its wrapped form for copying, and what it
// cost and left out.
struct CompactSummary
{
    QString summary;
    QString wrapped;
    double costUsd = 0;
    qint64 omittedEntries = 0;
    QString model;

    bool operator==(const CompactSummary &) const = default;

    static auto wireFields();
};

// The session the server started from a compaction summary.
struct CompactContinuation
{
    QString id;
    double costUsd = 0;
    qint64 omittedEntries = 0;

    bool operator==(const CompactContinuation &) const = default;

    static auto wireFields();
};

// The server's relay connection (GET api/relay; also inside the setup status).
struct RelayStatusInfo
{
    bool enabled = false;
    bool connected = false;
    std::optional<QString> relayHost;
    std::optional<QString> roomId;
    std::optional<QString> lastError;

    bool operator==(const RelayStatusInfo &) const = default;

    static auto wireFields();
};

// A pairing offer for the server's relay room, shown as a link and QR code.
// "url" must be a valid URL; "expiresAt" is milliseconds since 1970 on the
// wire and kept so (the app's unit for points in time). Only decoded.
struct RelayPairingOfferInfo
{
    QUrl url;
    double expiresAt = 0; // ms since 1970-01-01 00:00 UTC
    bool relayConnected = false;

    bool operator==(const RelayPairingOfferInfo &) const = default;

    [[nodiscard]] double expiresAtSeconds() const { return expiresAt / 1000.0; }

    static auto wireFields();
    void afterDecode(const QJsonObject &object);
    void beforeEncode(QJsonObject &object) const;
};

size_t qHash(const RelayPairingOfferInfo &offer, size_t seed = 0);

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ModelProxySetting)
HALVERY_WIRE_EXTERN(halvery::CompactModelSetting)
HALVERY_WIRE_EXTERN(halvery::CompactSummary)
HALVERY_WIRE_EXTERN(halvery::CompactContinuation)
HALVERY_WIRE_EXTERN(halvery::RelayStatusInfo)
HALVERY_WIRE_EXTERN(halvery::RelayPairingOfferInfo)
