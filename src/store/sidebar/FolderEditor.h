#pragma once

// The programs a sidebar folder opens in on the server's machine (the server
// launches them; the client only asks), the entries of a folder's context
// menu, and the request that opens a folder. GUI thread only.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace halvery {

class AppStore;

enum class FolderEditor { finder, terminal, zed, vscode };

namespace FolderEditors {
[[nodiscard]] const QList<FolderEditor> &all();
// "finder", "terminal", "zed", "vscode": what the server receives.
[[nodiscard]] QString rawValue(FolderEditor editor);
[[nodiscard]] std::optional<FolderEditor> fromRaw(const QString &raw);
// "Open in File Manager", "Open in Terminal", "Open in Zed", "Open in VS Code".
[[nodiscard]] QString title(FolderEditor editor);
[[nodiscard]] QString systemImage(FolderEditor editor);
} // namespace FolderEditors

struct FolderMenuEntry
{
    enum class Kind { newSession, newRoutine, open, copyPath, divider, removeFromSidebar };
    Kind kind = Kind::divider;
    FolderEditor editor = FolderEditor::finder; // open only

    [[nodiscard]] bool operator==(const FolderMenuEntry &other) const
    {
        return kind == other.kind && (kind != Kind::open || editor == other.editor);
    }

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString systemImage() const;
    // Every entry that acts on the server; only Copy Path and the divider never.
    [[nodiscard]] bool isDisabledWhenReadOnly() const { return kind != Kind::copyPath && kind != Kind::divider; }

    // The whole menu in display order.
    [[nodiscard]] static const QList<FolderMenuEntry> &entries();
    // The menu without the open entries when the server lists "openFolder" as
    // unavailable, and without Remove from Sidebar unless allowed.
    [[nodiscard]] static QList<FolderMenuEntry> visibleEntries(
        const QSet<QString> &unavailable, bool canRemoveFromSidebar);

    static inline const QString kOpenFolderFeature = QStringLiteral("openFolder");
    // The first prompt of a session that New Routine in This Folder starts.
    static inline const QString kRoutinePrompt = QStringLiteral("/plinthkit:routine");
};

namespace FolderEditorActions {
// Asks the server to open the folder in the editor (nothing on a read-only
// store); a failure shows its message as the store's error banner, and so
// does a folder that the server's sessions in it say is gone.
QCoro::Task<void> open(QString cwd, FolderEditor editor, QPointer<AppStore> store);
// Every session the store lists in `cwd` says its folder no longer exists
// (false without one).
[[nodiscard]] bool isKnownMissing(const AppStore &store, const QString &cwd);
} // namespace FolderEditorActions

} // namespace halvery
