#pragma once

// Small helpers of a session's header and composer: the model picker's
// value for a model id, the permission modes offered, and the archive
// button's help.

#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery::SessionHeader {

// "opus", "sonnet", "haiku" or "fable" when the id names one as a whole
// word ("claude-opus-4-1" -> "opus"); else the id unchanged ("opus4").
[[nodiscard]] QString pickerModel(const QString &model);
// Every mode in declaration order, and `unknown` only for a session in it.
[[nodiscard]] QList<PermissionMode> permissionModeChoices(const SessionInfo &session);
// "Archive Session (Ctrl+.)", or the offline reason while read-only.
[[nodiscard]] QString archiveHelp(bool isReadOnly);

} // namespace halvery::SessionHeader
