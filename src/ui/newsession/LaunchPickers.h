#pragma once

// The launch options of the new-session sheet's folder page: Model, Effort,
// Permission mode (with the bypass note while bypass is chosen) and Agent
// (with its caption). Each menu starts with the folder's default and lists
// the fixed choices after it; a choice goes to the window's shell state at
// once, and none there means the folder default.

#include "wire/session/SessionInfo.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QActionGroup;
class QLabel;
class QMenu;

namespace halvery {

class AgentPicker;
class AgentPickerModel;
class AppStore;
class FolderAgentsModel;
class FolderDefaultsModel;
class LaunchPickerButton;
class ShellState;

class LaunchPickers final : public QWidget
{
    Q_OBJECT
public:
    LaunchPickers(ShellState &shell, FolderDefaultsModel &defaults, FolderAgentsModel &agents,
        AgentPickerModel &picker, std::function<AppStore *()> store, QWidget *parent = nullptr);

    [[nodiscard]] LaunchPickerButton *modelButton() const { return m_model; }
    [[nodiscard]] LaunchPickerButton *effortButton() const { return m_effort; }
    [[nodiscard]] LaunchPickerButton *permissionButton() const { return m_permission; }
    [[nodiscard]] AgentPicker *agentPicker() const { return m_agent; }
    [[nodiscard]] QLabel *bypassNote() const { return m_bypassNote; }
    [[nodiscard]] QLabel *agentCaption() const { return m_agentCaption; }

    // The display name of the folder's default model, or none.
    [[nodiscard]] std::optional<QString> folderDefaultModel() const;
    // The models the model menu lists after its folder-default entry.
    [[nodiscard]] QStringList modelChoices() const;

    void refresh();

private:
    void fillModelMenu();
    void fillEffortMenu();
    void fillPermissionMenu();

    ShellState &m_shell;
    FolderDefaultsModel &m_defaults;
    FolderAgentsModel &m_agents;
    std::function<AppStore *()> m_store;
    LaunchPickerButton *m_model;
    LaunchPickerButton *m_effort;
    LaunchPickerButton *m_permission;
    AgentPicker *m_agent;
    QLabel *m_bypassNote;
    QLabel *m_agentCaption;
};

} // namespace halvery
