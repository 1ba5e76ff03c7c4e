/*
 * Puts the name of the extra before the session's cache warning, chosen by exact, case-sensitive
 * key.
 */
#include "store/composer/SessionModelExtras.h"

#include "store/app/CacheWarning.h"

namespace halvery::SessionModelExtras {

QString confirmationMessage(const QString &key, const SessionInfo &session)
{
    // The spaces at both ends join the label and the warning, so neither needs its own.
    static const QString runsOnModel = QStringLiteral(" runs on the session's model. ");
    const QString base = CacheWarning::sendConfirmationMessage(session);
    if (key == QLatin1String("cleanup") || key == QLatin1String("cleanup-again"))
        return QStringLiteral("Tidy board") + runsOnModel + base;
    if (key == QLatin1String("btw-input") || key == QLatin1String("super-btw-input"))
        return QStringLiteral("btw") + runsOnModel + base;
    return base;
}

} // namespace halvery::SessionModelExtras
