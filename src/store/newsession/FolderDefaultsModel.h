#pragma once

// The launch information of the folder picked in the new-session sheet: what
// the launch pickers show as each option's folder default. Loads are keyed
// by the folder's path: picking another folder drops the running load, and
// the previous folder's defaults never show for the new one. A reload after
// the options form saved keeps the defaults on screen while it runs and
// writes only while its folder is still the picked one. A failed load shows
// nothing. One per sheet, GUI thread only.

#include "wire/server/FolderOptions.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace halvery {

class WorkspaceAPI;

class FolderDefaultsModel final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const std::optional<FolderLaunchInfo> &folderLaunch() const { return m_folderLaunch; }
    // The path whose load last finished, with or without success.
    [[nodiscard]] const std::optional<QString> &loadedFolderPath() const { return m_loadedFolderPath; }
    // The picked folder's path (the load key); none while no folder is picked.
    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }
    // Whether the picked folder's defaults are still to come.
    [[nodiscard]] bool isLoading() const { return m_path && m_loadedFolderPath != m_path; }

    // The picked folder changed (none: the page went away). A new path
    // drops the running load and starts one; the same path does nothing.
    void setPath(const std::optional<QString> &path, std::shared_ptr<WorkspaceAPI> workspace);
    // Loads `path` again (after a save); not dropped by setPath, but it
    // writes nothing once another folder is picked.
    QCoro::Task<void> reload(std::shared_ptr<WorkspaceAPI> workspace, QString path);

    // The folder defaults of the pickers: launch defaults, else options.
    [[nodiscard]] std::optional<QString> defaultModel(const QStringList &sessionModels) const;
    [[nodiscard]] std::optional<EffortLevel> defaultEffort() const;
    [[nodiscard]] std::optional<PermissionMode> defaultPermissionMode() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> load(std::shared_ptr<WorkspaceAPI> workspace, QString path, quint64 generation);

    std::optional<FolderLaunchInfo> m_folderLaunch;
    std::optional<QString> m_loadedFolderPath;
    std::optional<QString> m_path;
    quint64 m_generation = 0;
};

} // namespace halvery
