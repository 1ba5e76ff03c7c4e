#include "ui/session/SessionHeader.h"

#include "ui/keys/Shortcuts.h"

#include <QtCore/QRegularExpression>

namespace halvery::SessionHeader {

QString pickerModel(const QString &model)
{
    static const QStringList families { QStringLiteral("opus"), QStringLiteral("sonnet"), QStringLiteral("haiku"),
        QStringLiteral("fable") };
    if (families.contains(model))
        return model;
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QStringList words = model.toLower().split(separators, Qt::SkipEmptyParts);
    for (const QString &family : families) {
        if (words.contains(family))
            return family;
    }
    return model;
}

QList<PermissionMode> permissionModeChoices(const SessionInfo &session)
{
    QList<PermissionMode> modes { PermissionMode::default_, PermissionMode::acceptEdits,
        PermissionMode::bypassPermissions, PermissionMode::plan, PermissionMode::dontAsk, PermissionMode::auto_ };
    if (session.permissionMode == PermissionMode::unknown)
        modes.append(PermissionMode::unknown);
    return modes;
}

QString archiveHelp(bool isReadOnly)
{
    if (isReadOnly)
        return QStringLiteral("Offline: reconnect to the server to archive");
    const ShortcutInfo &archive = ShortcutCatalog::info(AppShortcut::archiveSession);
    return QStringLiteral("Archive Session (") + ShortcutCatalog::display(Qt::Key_Period, archive.modifiers)
        + QLatin1Char(')');
}

} // namespace halvery::SessionHeader
