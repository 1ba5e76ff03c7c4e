/*
 * Builds the texts for an expired prompt cache and decides when the note appears. The texts read
 * only the token count and the price in the session info and do not check expiry themselves, so
 * callers must first ask showsNote or hasExpired.
 */
#include "store/app/CacheWarning.h"

#include "store/session/SessionStats.h"

namespace halvery::CacheWarning {

QString approximateCost(double usd)
{
    // Two decimals would show 0.004 as 0.00, so a tiny positive cost gets its own text.
    if (usd > 0 && usd < 0.005)
        return QStringLiteral("<$0.01");
    return QStringLiteral("~$") + QString::number(std::max(0.0, usd), 'f', 2);
}

QString sendConfirmationMessage(const SessionInfo &session)
{
    // A count of zero is treated like a missing one.
    if (!session.context || session.context->usedTokens < 1)
        return QStringLiteral("This message re-writes the whole conversation to the prompt cache.");
    QString text = QStringLiteral("This message re-writes ") + SessionStats::tokenText(session.context->usedTokens)
        + QStringLiteral(" tokens to the prompt cache");
    if (session.cacheRewriteUsd)
        text += QStringLiteral(" (") + approximateCost(*session.cacheRewriteUsd) + QLatin1Char(')');
    return text + QLatin1Char('.');
}

QString noteText(const SessionInfo &session)
{
    if (!session.cacheRewriteUsd)
        return QStringLiteral("Cache expired");
    return QStringLiteral("Cache expired, next message ") + approximateCost(*session.cacheRewriteUsd);
}

QString tooltip(const SessionInfo &session)
{
    QString text = QStringLiteral("Cache expired");
    if (session.context && session.context->usedTokens > 0) {
        text += QStringLiteral(", next message re-writes ") + SessionStats::tokenText(session.context->usedTokens)
            + QStringLiteral(" tokens");
        if (session.cacheRewriteUsd)
            text += QStringLiteral(" (") + approximateCost(*session.cacheRewriteUsd) + QLatin1Char(')');
    }
    return text;
}

bool showsNote(const SessionInfo &session, bool isLocalCommandDraft, double nowMs, qint64 marginMinutes)
{
    // With a lifetime of 3600 seconds and a margin of 5 minutes, the note shows once more than 55
    // minutes have passed since the touch.
    return !isLocalCommandDraft && session.status == SessionStatus::idle && cacheWarns(session, nowMs, marginMinutes);
}

} // namespace halvery::CacheWarning
