/*
 * Fetches a folder's launch information and answers what each picker falls back to. Two callers
 * share load(): setPath() passes a fresh generation, reload() passes 0, and that number selects
 * the test a finished load must pass before it writes. Requests are not cancelled here; an
 * outdated answer is simply dropped when it arrives.
 */
#include "store/newsession/FolderDefaultsModel.h"

#include "net/api/WorkspaceAPI.h"
#include "store/newsession/LaunchChoices.h"

#include <QtCore/QPointer>

namespace halvery {

void FolderDefaultsModel::setPath(const std::optional<QString> &path, std::shared_ptr<WorkspaceAPI> workspace)
{
    if (path == m_path)
        return;
    // Set before load() starts, because a reload compares against it and isLoading() is derived
    // from it.
    m_path = path;
    const quint64 generation = ++m_generation;
    if (!path) {
        // The last defaults and their path stay stored, so picking that same folder again shows
        // them at once while the new load runs.
        Q_EMIT changed();
        return;
    }
    // Another folder's defaults never show for this one.
    if (m_loadedFolderPath != path)
        m_folderLaunch.reset();
    Q_EMIT changed();
    // The returned task is not awaited; a QCoro task starts at once and runs on without its Task
    // object.
    load(std::move(workspace), *path, generation);
}

QCoro::Task<void> FolderDefaultsModel::reload(std::shared_ptr<WorkspaceAPI> workspace, QString path)
{
    // 0 cannot be mistaken for a keyed load, whose numbers start at 1.
    QCoro::Task<void> loading = load(std::move(workspace), std::move(path), 0);
    co_await std::move(loading);
}

QCoro::Task<void> FolderDefaultsModel::load(std::shared_ptr<WorkspaceAPI> workspace, QString path, quint64 generation)
{
    QPointer<FolderDefaultsModel> self(this);
    std::optional<FolderLaunchInfo> info;
    try {
        QCoro::Task<FolderLaunchInfo> call = workspace->folderLaunchInfo(path);
        info = co_await std::move(call);
    } catch (...) {
        // A failed load shows nothing: the pickers read "Folder default".
    }
    if (!self)
        co_return;
    // A keyed load is dropped once the key moved on; a reload once its
    // folder is no longer the picked one.
    if (generation != 0 ? generation != m_generation : m_path != path)
        co_return;
    // After a failure info is empty, which clears the defaults, yet the path below is still
    // recorded so that isLoading() ends.
    m_folderLaunch = std::move(info);
    m_loadedFolderPath = path;
    Q_EMIT changed();
}

std::optional<QString> FolderDefaultsModel::defaultModel(const QStringList &sessionModels) const
{
    if (!m_folderLaunch)
        return std::nullopt;
    // When launch defaults are present they decide alone; the options' model is read only without
    // them.
    const std::optional<QString> model
        = m_folderLaunch->launchDefaults ? std::optional<QString>(m_folderLaunch->launchDefaults->model)
                                         : m_folderLaunch->options.model;
    if (!model)
        return std::nullopt;
    return LaunchChoices::modelDisplayName(*model, sessionModels);
}

std::optional<EffortLevel> FolderDefaultsModel::defaultEffort() const
{
    // Effort comes from the options only, even when launch defaults are present.
    return m_folderLaunch ? m_folderLaunch->options.effort : std::nullopt;
}

std::optional<PermissionMode> FolderDefaultsModel::defaultPermissionMode() const
{
    if (!m_folderLaunch)
        return std::nullopt;
    if (m_folderLaunch->launchDefaults)
        return m_folderLaunch->launchDefaults->permissionMode;
    return m_folderLaunch->options.permissionMode;
}

} // namespace halvery
