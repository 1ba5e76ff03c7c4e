/*
 * Works out the texts of the options row and the list of ever leaner layouts it can choose from.
 * All of it is computed from the arguments alone, and the layouts are built once and shared by
 * reference.
 */
#include "ui/composer/OptionsRowContent.h"

#include "net/relay/RelayRoute.h"
#include "store/session/ContextBudget.h"

#include <QtCore/QUrl>

namespace halvery {

const QList<OptionsRowContent> &OptionsRowContent::steps(bool)
{
    // Each step copies the one before and drops one more item, so a new step's place in the chain
    // decides what it lacks. The static list lives until the program ends, so callers may keep the
    // reference.
    static const QList<OptionsRowContent> all = [] {
        OptionsRowContent full;
        OptionsRowContent noLabels = full;
        noLabels.showsLabels = false;
        OptionsRowContent noReply = noLabels;
        noReply.showsReplyTime = false;
        OptionsRowContent noAgent = noReply;
        noAgent.showsAgent = false;
        OptionsRowContent noClock = noAgent;
        noClock.showsCacheClock = false;
        return QList<OptionsRowContent> { full, noLabels, noReply, noAgent, noClock };
    }();
    return all;
}

namespace OptionsRowTexts {

QString hostLabel(const QString &serverURL)
{
    const QString local = QStringLiteral("Local");
    const QUrl url(serverURL.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return local;
    const QString scheme = url.scheme().toLower();
    const QString written = url.host(QUrl::FullyEncoded);
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || written.isEmpty())
        return local;
    const QString host = written.toLower();
    // The added dot means only a name below the placeholder domain counts, not the bare domain or
    // a longer name that happens to end the same way.
    if (host.endsWith(u'.' + QLatin1String(RelayRoute::kPlaceholderDomain)))
        return QStringLiteral("Relay");
    if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1"))
        return local;
    // Without this test a numeric IPv4 host would be cut to its first number by the split below.
    // An IPv6 host with hex letters fails the test, but having no dots it passes through the split
    // whole.
    const bool literal
        = std::all_of(host.cbegin(), host.cend(), [](QChar c) { return c.isDigit() || c == u'.' || c == u':'; });
    if (literal)
        return written;
    const QStringList parts = host.split(u'.', Qt::SkipEmptyParts);
    return parts.isEmpty() ? written : parts.first();
}

std::optional<QString> worktreeName(const QString &cwd)
{
    const QStringList parts = cwd.split(u'/', Qt::SkipEmptyParts);
    // Stopping one short of the end guarantees a following part, so a path that ends at the
    // worktrees folder gives no name. The match nearest the root wins:
    // "/src/app.worktrees/fix/lib" gives "fix".
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part.endsWith(QLatin1String(".worktrees"))
            || (part == QLatin1String("worktrees") && i > 0 && parts.at(i - 1) == QLatin1String(".claude")))
            return parts.at(i + 1);
    }
    return std::nullopt;
}

QString effortHelp(const std::optional<QString> &effortTitle)
{
    return effortTitle ? QStringLiteral("Effort: ") + *effortTitle : QStringLiteral("Effort");
}

qint64 budgetTokens(qint64 setting)
{
    return ContextBudget::clamped(setting);
}

} // namespace OptionsRowTexts

} // namespace halvery
