/*
 * Builds plain values for the header and composer from what the caller passes in, keeping no
 * state; shortcut text comes from the shared catalog.
 */
#include "ui/session/SessionHeader.h"

#include "ui/keys/Shortcuts.h"

#include "store/newsession/LaunchChoices.h"

namespace halvery::SessionHeader {

QString pickerModel(const QString &model)
{
    return LaunchChoices::pickerModel(model);
}

QList<PermissionMode> permissionModeChoices(const SessionInfo &session)
{
    QList<PermissionMode> modes { PermissionMode::default_, PermissionMode::acceptEdits,
        PermissionMode::bypassPermissions, PermissionMode::plan, PermissionMode::dontAsk, PermissionMode::auto_ };
    // A session already in this mode finds its current value among the choices; any other session
    // is not offered it.
    if (session.permissionMode == PermissionMode::unknown)
        modes.append(PermissionMode::unknown);
    return modes;
}

QString archiveHelp(bool isReadOnly)
{
    if (isReadOnly)
        return QStringLiteral("Offline: reconnect to the server to archive");
    const ShortcutInfo &archive = ShortcutCatalog::info(AppShortcut::archiveSession);
    // The modifiers follow the catalog, while the key shown is set here.
    return QStringLiteral("Archive Session (") + ShortcutCatalog::display(Qt::Key_Period, archive.modifiers)
        + QLatin1Char(')');
}

} // namespace halvery::SessionHeader
