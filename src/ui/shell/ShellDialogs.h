#pragma once

// The texts of a window's confirmation dialogs: deleting sessions, deleting
// archived sessions, and switching a session to bypassing permissions.

#include "store/shell/ShellTypes.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery::ShellDialogs {

// "Delete this session?" for one, else "Delete <n> sessions?".
[[nodiscard]] QString removeTitle(qsizetype count);
[[nodiscard]] QString removeMessage(qsizetype count);
inline const QString kRemoveButton = QStringLiteral("Delete");

// "Delete <n> archived session(s)[ in <folder>]?", counting the store's
// archived sessions of the scope.
[[nodiscard]] QString archivedDeleteTitle(const DeleteArchivedScope &scope, const QList<SessionInfo> &sessions);
[[nodiscard]] QString archivedDeleteMessage();
inline const QString kArchivedDeleteButton = QStringLiteral("Delete Archived");

inline const QString kBypassTitle = QStringLiteral("Use Bypass Permissions?");
inline const QString kBypassMessage = QStringLiteral("The session runs tools without asking.");
inline const QString kBypassButton = QStringLiteral("Use Bypass Permissions");
inline const QString kCancelButton = QStringLiteral("Cancel");

// A folder's name as the sidebar shows it: its last path component, or the
// whole path when that is empty.
[[nodiscard]] QString folderName(const QString &path);

} // namespace halvery::ShellDialogs
