#include "store/routines/RoutineOpenMenu.h"

#include "store/routines/RoutineMenuEntry.h"
#include "store/sidebar/FolderEditor.h"

namespace halvery {

std::optional<RoutineFile> RoutineOpenMenu::selectedFile(const RoutineSheetModel &model)
{
    if (!model.selection || model.selection->kind != RoutineSheetSelection::Kind::file)
        return std::nullopt;
    for (const RoutineFile &file : model.files) {
        if (file.name == model.selection->fileName)
            return file;
    }
    return std::nullopt;
}

RoutineOpenMenu RoutineOpenMenu::make(const RoutineInfo &routine, const std::optional<RoutineFile> &file,
    bool isReadOnly, const QSet<QString> &unavailable)
{
    RoutineOpenMenu menu;
    menu.folder = RoutinePaths::folderOf(routine.path);
    menu.isReadOnly = isReadOnly;
    menu.offersOpeners = !unavailable.contains(FolderMenuEntry::kOpenFolderFeature);
    if (file) {
        const QString &name = file->name;
        const bool aimsElsewhere = name.isEmpty() || name == u"." || name == u".." || name.contains(u'/');
        if (!aimsElsewhere) {
            menu.filePath = RoutinePaths::appending(menu.folder, name);
            menu.fileText = file->text;
        }
    }
    return menu;
}

QString RoutineOpenMenu::key(const QString &routineID, const std::optional<RoutineFile> &file)
{
    return QStringLiteral("routineOpen:") + routineID + u':' + (file ? file->name : QString());
}

} // namespace halvery
