#pragma once

// The rows of a server page's "Sessions from other servers" section: one per
// other server (with a server id, not the demo), saying whether the page's
// server accepts sessions from it and whether the switch can change.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class ServerHub;

struct SessionCallerRow
{
    QString entryID;
    QString name;
    bool isOn = false;
    std::optional<QString> caption {};
    bool isEnabled = false;
    bool operator==(const SessionCallerRow &) const = default;
};

[[nodiscard]] QList<SessionCallerRow> sessionCallerRows(ServerHub &hub, const QString &targetEntryID);

} // namespace halvery
