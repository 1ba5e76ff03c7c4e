#pragma once

// The server texts of the sidebar's footer: a host name and its hover help.
// A relayed server reads "Halvery relay"; a user name or password in the URL
// is never shown.

#include <QtCore/QString>

namespace halvery::SidebarFooter {

[[nodiscard]] QString hostName(const QString &urlText);
[[nodiscard]] QString help(const QString &urlText);

} // namespace halvery::SidebarFooter
