#include "store/hub/ServerNames.h"

#include "store/hub/ServerConnection.h"

#include <QtCore/QHash>

namespace halvery {

QStringList distinctServerNames(const QList<ServerConnection *> &connections)
{
    QHash<QString, int> counts;
    for (const ServerConnection *c : connections)
        ++counts[c->displayName().toCaseFolded()];
    QStringList names;
    names.reserve(connections.size());
    for (const ServerConnection *c : connections) {
        QString name = c->displayName();
        if (counts.value(name.toCaseFolded()) > 1)
            name += c->entry().relay              ? QStringLiteral(" · relay")
                : c->entry().url.host().isEmpty() ? QString()
                                                  : QStringLiteral(" · ") + c->entry().url.host();
        names.append(name);
    }
    return names;
}

} // namespace halvery
