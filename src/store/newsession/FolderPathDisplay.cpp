/*
 * Shortens home folder paths for display by splitting at "/" and rebuilding what follows the user
 * name.
 */
#include "store/newsession/FolderPathDisplay.h"

#include <QtCore/QStringList>

namespace halvery::FolderPathDisplay {

QString tilde(const QString &path)
{
    const QList<QStringView> pieces = QStringView(path).split(u'/');
    // "/Users/u" splits into "", "Users" and "u", so an absolute path has an empty first piece.
    if (pieces.size() < 3 || !pieces[0].isEmpty() || pieces[2].isEmpty()
        || (pieces[1] != u"Users" && pieces[1] != u"home"))
        return path;
    QString rest;
    for (qsizetype i = 3; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty())
            continue;
        rest += u'/';
        rest += pieces[i];
    }
    return QStringLiteral("~") + rest;
}

} // namespace halvery::FolderPathDisplay
