#include "store/hub/ServerNames.h"

#include "store/hub/ServerConnection.h"

#include <QtCore/QHash>

namespace halvery {

namespace {

// The host as an address is written: an IPv6 literal in brackets, so a port
// after it reads as one.
QString hostOf(const QUrl &url)
{
    const QString host = url.host();
    return host.contains(u':') ? u'[' + host + u']' : host;
}

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443 : 80);
}

} // namespace

QStringList distinctServerNames(const QList<ServerConnection *> &connections)
{
    QHash<QString, int> counts;
    // Direct servers by name and host: where one name shares its host too
    // (two servers on one computer), the port tells them apart.
    QHash<QString, int> hosts;
    for (const ServerConnection *c : connections) {
        const QString name = c->displayName().toCaseFolded();
        ++counts[name];
        if (!c->entry().relay)
            ++hosts[name + QChar(0) + c->entry().url.host().toCaseFolded()];
    }
    QStringList names;
    names.reserve(connections.size());
    for (const ServerConnection *c : connections) {
        QString name = c->displayName();
        const QString folded = name.toCaseFolded();
        const QUrl &url = c->entry().url;
        if (counts.value(folded) > 1) {
            if (c->entry().relay)
                name += QStringLiteral(" · relay");
            else if (!url.host().isEmpty())
                name += QStringLiteral(" · ") + hostOf(url)
                    + (hosts.value(folded + QChar(0) + url.host().toCaseFolded()) > 1
                            ? u':' + QString::number(portOf(url))
                            : QString());
        }
        names.append(name);
    }
    return names;
}

} // namespace halvery
