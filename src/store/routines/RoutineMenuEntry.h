#pragma once

// The commands a routine offers wherever it is shown (the sidebar row's
// menu, the routine screen's header): run it now, edit it in a new session,
// open its folder in one of the server's programs. Pure.

#include "store/sidebar/FolderEditor.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace halvery {

struct RoutineMenuEntry
{
    enum class Kind { runNow, edit, divider, open };
    Kind kind = Kind::divider;
    FolderEditor editor = FolderEditor::finder; // open only

    [[nodiscard]] bool operator==(const RoutineMenuEntry &other) const
    {
        return kind == other.kind && (kind != Kind::open || editor == other.editor);
    }

    // Run Now, Edit in a Session, a divider and the four folder openers; the
    // divider and the openers only while the server offers "openFolder".
    [[nodiscard]] static QList<RoutineMenuEntry> visibleEntries(const QSet<QString> &unavailable);
};

namespace RoutinePaths {
// The folder of a routine's main file: its path without the last "/"
// component, by string rules (it names a place on the server's machine).
[[nodiscard]] QString folderOf(const QString &path);
// `folder` with `name` appended as one more component.
[[nodiscard]] QString appending(const QString &folder, const QString &name);
} // namespace RoutinePaths

} // namespace halvery
