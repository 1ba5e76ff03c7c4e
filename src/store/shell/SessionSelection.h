#pragma once

// The sidebar's multi-selection in one window: one server, the selected
// session ids in selection order and the anchor a range extends from.

#include "store/session/SessionKey.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cstdlib>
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

    // Whether the selection holds the key (same server, its id picked).
    [[nodiscard]] bool holds(const SessionKey &key) const { return server == key.server && ids.contains(key.session); }

    // Command-click: within the same server adds the id (anchoring there) or
    // removes it (the anchor then moves to the last id left; nothing left
    // empties the selection); on another server, or from empty, starts over
    // with the key alone.
    void toggle(const SessionKey &key)
    {
        if (server == key.server && !ids.isEmpty()) {
            if (const qsizetype i = ids.indexOf(key.session); i >= 0) {
                ids.removeAt(i);
                if (anchor == key.session)
                    anchor = ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.last());
                if (ids.isEmpty())
                    *this = {};
            } else {
                ids.append(key.session);
                anchor = key.session;
            }
            return;
        }
        collapse(key);
    }

    // Shift-click: the rows of `order` from the anchor to the key, both
    // included, in `order`'s sequence; starts over with the key alone when
    // the anchor or the key is not in `order` or the server differs.
    void extend(const SessionKey &key, const QStringList &order)
    {
        const qsizetype i = anchor ? order.indexOf(*anchor) : -1;
        const qsizetype j = order.indexOf(key.session);
        if (server != key.server || i < 0 || j < 0) {
            collapse(key);
            return;
        }
        ids = order.mid(std::min(i, j), std::abs(i - j) + 1);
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
