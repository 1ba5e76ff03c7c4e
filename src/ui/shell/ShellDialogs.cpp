/*
 * Builds the titles and messages of the window's confirmation dialogs from a count of sessions or
 * from a scope and the session list, with separate wording for a single session.
 */
#include "ui/shell/ShellDialogs.h"

#include "store/sidebar/SidebarLayout.h"

namespace halvery::ShellDialogs {

namespace {
const QString kPluralMessage
    = QStringLiteral("They leave the list. The conversations stay on disk; New Session > Past sessions resumes them.");
} // namespace

QString removeTitle(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("Delete this session?");
    return QStringLiteral("Delete %1 sessions?").arg(count);
}

QString removeMessage(qsizetype count)
{
    if (count == 1)
        return QStringLiteral(
            "It leaves the list. The conversation stays on disk; New Session > Past sessions resumes it.");
    return kPluralMessage;
}

QString archivedDeleteMessage()
{
    return kPluralMessage;
}

// A folder's name as the sidebar shows it, hidden characters marked.
QString folderName(const QString &path)
{
    return SidebarLayout::shownFolderName(path);
}

QString archivedDeleteTitle(const DeleteArchivedScope &scope, const QList<SessionInfo> &sessions)
{
    // A null folder means the scope covers archived sessions wherever they ran. Otherwise the path
    // must match exactly: for a scope of /a/x, a session archived in /a/x/sub is not counted. One
    // match gives "Delete 1 archived session in", then the folder's shown name and a question
    // mark.
    const QString *folder = scope.folderPath();
    qsizetype count = 0;
    for (const SessionInfo &info : sessions) {
        if (info.archivedAt && (!folder || info.cwd == *folder))
            ++count;
    }
    QString title = QStringLiteral("Delete %1 archived %2").arg(count).arg(count == 1 ? "session" : "sessions");
    if (folder)
        title += QStringLiteral(" in ") + folderName(*folder);
    return title + u'?';
}

} // namespace halvery::ShellDialogs
