#pragma once

// Push and pairing records: the notification rules a device registers with,
// the push environment of its token, the answer to a test push and the
// notice that a pairing code was used.

#include "wire/coding/WireCoding.h"

namespace halvery {

enum class PushEnvironment { sandbox, production };

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::PushEnvironment>
{
    using E = halvery::PushEnvironment;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries
        = { EnumEntry<E> { E::sandbox, "sandbox" }, EnumEntry<E> { E::production, "production" } };
};

namespace halvery {

// The environment a build reports with its push registration: `sandbox` when
// the build setting reads "development", otherwise `production`.
[[nodiscard]] PushEnvironment pushEnvironmentFor(QStringView buildSetting);
// The environment of this build (the HALVERY_PUSH_ENVIRONMENT build setting).
[[nodiscard]] PushEnvironment pushEnvironment();

// The device's push token bytes as lower-case hexadecimal text.
[[nodiscard]] QString pushTokenHex(const QByteArray &token);

// Which notifications a device wants. All seven keys are required and always
// written.
struct PushRules
{
    enum class Kind { permission, input, done };

    bool permission = true;
    bool input = true;
    bool done = true;
    qint64 delayMinutes = 10;
    bool sound = true;
    bool quietWhileViewing = true;
    QStringList mutedFolders;

    bool operator==(const PushRules &) const = default;

    // The kind's toggle is on and `cwd` is neither a muted folder nor inside one.
    [[nodiscard]] bool allows(Kind kind, const QString &cwd) const;

    // The preference keys the rules are stored under.
    static constexpr QLatin1StringView kPermissionKey { "notifyPermission" };
    static constexpr QLatin1StringView kInputKey { "notifyPicks" };
    static constexpr QLatin1StringView kDoneKey { "notifyDone" };
    static constexpr QLatin1StringView kSoundKey { "notifySound" };
    static constexpr QLatin1StringView kQuietWhileViewingKey { "notifyQuietWhileViewing" };
    static constexpr QLatin1StringView kDelayMinutesKey { "waitingNotifyMinutes" };
    static constexpr QLatin1StringView kMutedFoldersKey { "notifyMutedFolders" };
    // The delay when none is stored (a flag not stored counts as on).
    static constexpr qint64 kDefaultDelayMinutes = 10;

    static auto wireFields();
};

// The server's answer to a test push.
struct PushTestResult
{
    bool ok = false;
    std::optional<QString> error;

    bool operator==(const PushTestResult &) const = default;

    static auto wireFields();
};

// The server's notice that its pairing code was used. It carries nothing:
// it reads from any JSON value and writes an empty object.
struct PairingCodeUsed
{
    bool operator==(const PairingCodeUsed &) const = default;
    static auto wireFields();
};

} // namespace halvery

template <> struct halvery::wire::Codec<halvery::PairingCodeUsed>
{
    static halvery::PairingCodeUsed decode(const QJsonValue &) { return {}; }
    static halvery::PairingCodeUsed decodeObject(const QJsonObject &) { return {}; }
    static QJsonObject encodeObject(const halvery::PairingCodeUsed &) { return {}; }
    static QJsonValue encode(const halvery::PairingCodeUsed &) { return QJsonObject(); }
};

HALVERY_WIRE_EXTERN(halvery::PushRules)
HALVERY_WIRE_EXTERN(halvery::PushTestResult)
HALVERY_WIRE_EXTERN_HASH(halvery::PairingCodeUsed)
