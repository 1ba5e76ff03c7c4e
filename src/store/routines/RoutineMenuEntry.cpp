#include "store/routines/RoutineMenuEntry.h"

namespace halvery {

QList<RoutineMenuEntry> RoutineMenuEntry::visibleEntries(const QSet<QString> &unavailable)
{
    QList<RoutineMenuEntry> out { { Kind::runNow }, { Kind::edit } };
    if (unavailable.contains(FolderMenuEntry::kOpenFolderFeature))
        return out;
    out.append({ Kind::divider });
    for (FolderEditor editor : FolderEditors::all())
        out.append({ Kind::open, editor });
    return out;
}

namespace RoutinePaths {

QString folderOf(const QString &path)
{
    // Trailing slashes do not make a component; the root stays the root.
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return p.left(slash);
}

QString appending(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

} // namespace RoutinePaths

} // namespace halvery
