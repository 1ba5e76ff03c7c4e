#pragma once

#include <QtCore/QString>

namespace halvery {

// The application's one reverse-DNS id, set by the build: the name of its
// desktop entry (less ".desktop"), its AppStream id, its icon's name in the
// icon theme, the desktop-entry hint of its notifications and the
// application URI of its launcher entry. Desktops match windows,
// notifications and the badge to the entry by it.
[[nodiscard]] inline QString appId()
{
    return QStringLiteral(HALVERY_APP_ID);
}

[[nodiscard]] inline QString appDesktopFile()
{
    return appId() + QStringLiteral(".desktop");
}

} // namespace halvery
