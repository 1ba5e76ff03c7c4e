#pragma once

// "Edit in a Session": a new agent session, in the routine's folder (the
// scratch folder for a routine with an error), whose first prompt asks to
// edit the routine's main file.

#include "wire/server/RoutineInfo.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace halvery {

class AppStore;
class ShellState;

namespace RoutineActions {

inline const QString kScratchFolder = QStringLiteral("~/code/.qv-scratch");
inline const QString kEditPrompt = QStringLiteral("/plinthkit:routine edit ");

struct EditStart
{
    QString cwd;
    QString prompt;
    bool operator==(const EditStart &) const = default;
};

// Where and with what the editing session starts; none when the routine's
// path holds a control character (it would add lines to the prompt).
[[nodiscard]] std::optional<EditStart> editStart(const RoutineInfo &routine);

// Starts the editing session through the store, which selects it in the
// window and shows its own banner on failure; reports nothing itself.
QCoro::Task<void> edit(RoutineInfo routine, QPointer<AppStore> store, QPointer<ShellState> shell);

} // namespace RoutineActions

} // namespace halvery
