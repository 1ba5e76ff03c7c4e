#pragma once

// A folder's saved launch options on the server, shown and edited: model,
// permission mode and effort ("Default" leaves each out), the settings files
// sessions load, the board, the MCP restriction, and the two lists only the
// server edits. Loads when shown and when its folder changes; Save sends the
// whole set (also unchanged) and reports "Saved" or the error in red.
// Two layouts: plain (one block inside another scrolling view, Save under
// the controls) and sectioned (titled sections, Save in the button row).

#include "store/newsession/FolderOptionsModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace halvery {

class AppStore;
class RetryErrorRow;
class SettingsSaveStatusLine;
class WorkspaceAPI;

class FolderOptionsForm final : public QWidget
{
    Q_OBJECT
public:
    FolderOptionsForm(std::shared_ptr<WorkspaceAPI> workspace, QString path, bool usesFormSections,
        QPointer<AppStore> store, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<FolderOptionsModel> &model() const { return m_model; }
    [[nodiscard]] const std::optional<FolderLaunchDefaults> &serverDefaults() const { return m_serverDefaults; }
    [[nodiscard]] bool isSaving() const { return m_isSaving; }
    [[nodiscard]] const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const QString &path() const { return m_path; }

    // Another folder: the running load is dropped and the new one loads.
    void setPath(const QString &path);
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    // Writes one property of the loaded model (nothing while none is loaded).
    void edit(const std::function<void(FolderOptionsModel &)> &change);

    // The entries of the three pickers: none is the "Default" entry.
    [[nodiscard]] QList<std::optional<QString>> modelEntries() const;
    [[nodiscard]] static QList<std::optional<PermissionMode>> permissionEntries();
    [[nodiscard]] static QList<std::optional<EffortLevel>> effortEntries();
    [[nodiscard]] QComboBox *modelPicker() const { return m_modelPicker; }
    [[nodiscard]] QComboBox *permissionPicker() const { return m_permissionPicker; }
    [[nodiscard]] QComboBox *effortPicker() const { return m_effortPicker; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    // After each successful save, with the options sent.
    void saved(const FolderOptions &options);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void refresh();
    void fillPickers();
    [[nodiscard]] bool isReadOnly() const;
    QWidget *readOnlyList(const QString &title, QVBoxLayout *&values);
    QWidget *section(const QString &header, QWidget *content, const QString &footer);

    std::shared_ptr<WorkspaceAPI> m_workspace;
    QString m_path;
    bool m_usesFormSections;
    QPointer<AppStore> m_store;
    std::optional<FolderOptionsModel> m_model;
    std::optional<FolderLaunchDefaults> m_serverDefaults;
    bool m_isSaving = false;
    std::optional<QString> m_statusMessage;
    std::optional<QString> m_errorMessage;
    quint64 m_generation = 0;
    bool m_loadedOnce = false;
    bool m_refreshing = false;

    QWidget *m_loading = nullptr;
    RetryErrorRow *m_retry = nullptr;
    QWidget *m_form = nullptr;
    QComboBox *m_modelPicker = nullptr;
    QComboBox *m_permissionPicker = nullptr;
    QComboBox *m_effortPicker = nullptr;
    QCheckBox *m_user = nullptr;
    QCheckBox *m_project = nullptr;
    QCheckBox *m_local = nullptr;
    QCheckBox *m_board = nullptr;
    QCheckBox *m_mcpStrict = nullptr;
    QWidget *m_mcpConfigs = nullptr;
    QVBoxLayout *m_mcpConfigValues = nullptr;
    QWidget *m_rawArgs = nullptr;
    QVBoxLayout *m_rawArgValues = nullptr;
    QPushButton *m_save = nullptr;
    SettingsSaveStatusLine *m_status = nullptr;
};

} // namespace halvery
