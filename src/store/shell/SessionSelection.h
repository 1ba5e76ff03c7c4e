#pragma once

// The sidebar's multi-selection in one window: one server, the selected
// session ids in selection order and the anchor a range extends from.

#include "store/session/SessionKey.h"

#include <QtCore/QStringList>

#include <optional>

namespace halvery {

struct SessionSelection
{
    std::optional<QString> server;
    QStringList ids;
    std::optional<QString> anchor;

    bool operator==(const SessionSelection &) const = default;

    // To one session (its server, that id, anchored there), or to nothing.
    void collapse(const std::optional<SessionKey> &key)
    {
        if (!key) {
            *this = {};
            return;
        }
        server = key->server;
        ids = { key->session };
        anchor = key->session;
    }

    // One key per selected id, in order; none without a server.
    [[nodiscard]] QList<SessionKey> keys() const
    {
        QList<SessionKey> out;
        if (!server)
            return out;
        for (const QString &id : ids)
            out.append({ *server, id });
        return out;
    }
};

} // namespace halvery
