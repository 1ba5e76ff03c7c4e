/*
 * Decides whether a notification may be sent for a session's folder, picks the push environment
 * from a build setting, writes the token as hex and lists the JSON keys of the push records.
 */
#include "wire/server/PushRules.h"

#include "wire/coding/WireRecordCodec.h"

#ifndef HALVERY_PUSH_ENVIRONMENT
// Used only when the build defines no value. A replacement must also be a string literal, since it
// is pasted into QStringLiteral.
#define HALVERY_PUSH_ENVIRONMENT "production"
#endif

namespace halvery {

PushEnvironment pushEnvironmentFor(QStringView buildSetting)
{
    // The match is exact and case-sensitive, so "Development" or an empty setting gives
    // production.
    return buildSetting == QLatin1String("development") ? PushEnvironment::sandbox : PushEnvironment::production;
}

PushEnvironment pushEnvironment()
{
    return pushEnvironmentFor(QStringLiteral(HALVERY_PUSH_ENVIRONMENT));
}

QString pushTokenHex(const QByteArray &token)
{
    return QString::fromLatin1(token.toHex());
}

bool PushRules::allows(Kind kind, const QString &cwd) const
{
    const bool on = kind == Kind::permission ? permission : kind == Kind::input ? input : done;
    if (!on)
        return false;
    for (const QString &folder : mutedFolders) {
        // The character after the prefix must be a slash: "/a/b" mutes "/a/b/c" but not "/a/bc".
        // The size test comes first and keeps at() within cwd.
        if (cwd == folder || (cwd.startsWith(folder) && cwd.size() > folder.size() && cwd.at(folder.size()) == u'/'))
            return false;
    }
    return true;
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::PushRules::wireFields()
{
    using namespace wire;
    using T = PushRules;
    return std::make_tuple(req("permission", &T::permission), req("input", &T::input), req("done", &T::done),
        req("delayMinutes", &T::delayMinutes), req("sound", &T::sound),
        req("quietWhileViewing", &T::quietWhileViewing), req("mutedFolders", &T::mutedFolders));
}

auto halvery::PushTestResult::wireFields()
{
    using namespace wire;
    using T = PushTestResult;
    return std::make_tuple(req("ok", &T::ok), opt("error", &T::error));
}

auto halvery::PairingCodeUsed::wireFields()
{
    return std::tuple<>();
}

HALVERY_WIRE_CODEC(halvery::PushRules)
HALVERY_WIRE_CODEC(halvery::PushTestResult)
HALVERY_WIRE_HASH(halvery::PairingCodeUsed)
