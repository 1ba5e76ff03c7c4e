/*
 * Maps each folder program to its wire name, menu title and icon, builds the folder context menu
 * from them, and sends the open request to the server. The list in all() drives both the parsing
 * of wire names and the order of the menu's open entries. An open request runs as a coroutine that
 * reports a failure through the store's error banner, and after a success checks the sessions'
 * records for a folder that is gone.
 */
#include "store/sidebar/FolderEditor.h"

#include "net/ServerError.h"
#include "net/api/WorkspaceAPI.h"
#include "store/app/AppStore.h"

namespace halvery {

namespace FolderEditors {

// A new enumerator must be added here too, or fromRaw won't recognise its name and the menu won't
// offer it.
const QList<FolderEditor> &all()
{
    static const QList<FolderEditor> editors { FolderEditor::finder, FolderEditor::terminal, FolderEditor::zed,
        FolderEditor::vscode };
    return editors;
}

QString rawValue(FolderEditor editor)
{
    switch (editor) {
    case FolderEditor::finder:
        return QStringLiteral("finder");
    case FolderEditor::terminal:
        return QStringLiteral("terminal");
    case FolderEditor::zed:
        return QStringLiteral("zed");
    case FolderEditor::vscode:
        return QStringLiteral("vscode");
    }
    return {};
}

// Inverts rawValue by trying each editor, so the two can't drift apart. The match is exact,
// including case; an unknown name gives nullopt.
std::optional<FolderEditor> fromRaw(const QString &raw)
{
    for (FolderEditor editor : all()) {
        if (rawValue(editor) == raw)
            return editor;
    }
    return std::nullopt;
}

QString title(FolderEditor editor)
{
    switch (editor) {
    case FolderEditor::finder:
        return QStringLiteral("Open in File Manager");
    case FolderEditor::terminal:
        return QStringLiteral("Open in Terminal");
    case FolderEditor::zed:
        return QStringLiteral("Open in Zed");
    case FolderEditor::vscode:
        return QStringLiteral("Open in VS Code");
    }
    return {};
}

QString systemImage(FolderEditor editor)
{
    switch (editor) {
    case FolderEditor::finder:
        return QStringLiteral("folder");
    case FolderEditor::terminal:
        return QStringLiteral("terminal");
    case FolderEditor::zed:
    case FolderEditor::vscode:
        return QStringLiteral("square.and.arrow.up.on.square");
    }
    return {};
}

} // namespace FolderEditors

QString FolderMenuEntry::title() const
{
    switch (kind) {
    case Kind::newSession:
        return QStringLiteral("New Session in This Folder");
    case Kind::newRoutine:
        return QStringLiteral("New Routine in This Folder");
    case Kind::open:
        return FolderEditors::title(editor);
    case Kind::copyPath:
        return QStringLiteral("Copy Path");
    case Kind::removeFromSidebar:
        return QStringLiteral("Remove from Sidebar");
    case Kind::divider:
        break;
    }
    return {};
}

QString FolderMenuEntry::systemImage() const
{
    switch (kind) {
    case Kind::newSession:
        return QStringLiteral("square.and.pencil");
    case Kind::newRoutine:
        return QStringLiteral("repeat");
    case Kind::open:
        return FolderEditors::systemImage(editor);
    case Kind::copyPath:
        return QStringLiteral("doc.on.doc");
    case Kind::removeFromSidebar:
        return QStringLiteral("eye.slash");
    case Kind::divider:
        break;
    }
    return {};
}

const QList<FolderMenuEntry> &FolderMenuEntry::entries()
{
    static const QList<FolderMenuEntry> all = [] {
        QList<FolderMenuEntry> out { { Kind::newSession }, { Kind::newRoutine }, { Kind::divider } };
        for (FolderEditor editor : FolderEditors::all())
            out.append({ Kind::open, editor });
        out << FolderMenuEntry { Kind::copyPath } << FolderMenuEntry { Kind::removeFromSidebar };
        return out;
    }();
    return all;
}

// Filters the full menu and keeps its order. With opening unavailable and removal not allowed, the
// nine entries shrink to four: New Session, New Routine, the divider and Copy Path.
QList<FolderMenuEntry> FolderMenuEntry::visibleEntries(const QSet<QString> &unavailable, bool canRemoveFromSidebar)
{
    const bool canOpen = !unavailable.contains(kOpenFolderFeature);
    QList<FolderMenuEntry> out;
    for (const FolderMenuEntry &entry : entries()) {
        if ((entry.kind == Kind::open && !canOpen) || (entry.kind == Kind::removeFromSidebar && !canRemoveFromSidebar))
            continue;
        out.append(entry);
    }
    return out;
}

namespace FolderEditorActions {

// The folder path is taken by value because the coroutine still reads it after the wait, when a
// caller's string could be gone.
QCoro::Task<void> open(QString cwd, FolderEditor editor, QPointer<AppStore> store)
{
    if (!store || store->isReadOnly())
        co_return;
    // Without workspace calls the stand-in answers "not available".
    const std::shared_ptr<WorkspaceAPI> calls = store->workspaceAPI();
    // The exception is stored rather than shown in the handler, so the one store check below
    // covers both success and failure.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> call = calls->openFolder(cwd, FolderEditors::rawValue(editor));
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    // The store may have been destroyed during the wait; the QPointer is then null and there is
    // nowhere left to report to.
    if (!store)
        co_return;
    if (failure) {
        store->showError(userFacingMessage(failure));
        co_return;
    }
    // The server answers a folder that is gone like any other and opens
    // nothing; its sessions there say it is gone, and the user is told.
    if (isKnownMissing(*store, cwd))
        store->showError(QStringLiteral("Folder ") + cwd + QStringLiteral(" no longer exists on the computer"));
}

// One session in the folder that doesn't report it missing outweighs the others, and an absent
// flag counts as not missing. With no session there, nothing is known and the answer is false.
bool isKnownMissing(const AppStore &store, const QString &cwd)
{
    bool any = false;
    for (const SessionInfo &info : store.sessions()) {
        if (info.cwd != cwd)
            continue;
        if (!info.folderMissing.value_or(false))
            return false; // a session there knows the folder
        any = true;
    }
    return any;
}

} // namespace FolderEditorActions

} // namespace halvery
