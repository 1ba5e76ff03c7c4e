#include "wire/server/PushRules.h"

#ifndef HALVERY_PUSH_ENVIRONMENT
#define HALVERY_PUSH_ENVIRONMENT "production"
#endif

namespace halvery {

PushEnvironment pushEnvironmentFor(QStringView buildSetting)
{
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
        if (cwd == folder || (cwd.startsWith(folder) && cwd.size() > folder.size() && cwd.at(folder.size()) == u'/'))
            return false;
    }
    return true;
}

} // namespace halvery
