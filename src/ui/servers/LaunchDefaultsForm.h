#pragma once

// "New sessions" on a server's settings page: the server's default
// permission mode of new sessions. Picking an entry saves at once; a failed
// save puts the picker back on the last mode the server confirmed.

#include "store/newsession/ServerSettingEdit.h"
#include "ui/servers/ServerSettingSection.h"
#include "wire/server/FolderOptions.h"

class QComboBox;
class QLabel;

namespace halvery {

class LaunchDefaultsForm final : public ServerSettingSection
{
    Q_OBJECT
public:
    explicit LaunchDefaultsForm(QWidget *parent = nullptr);

    [[nodiscard]] const ServerSettingEdit<LaunchDefaultsSetting> &edit() const { return m_edit; }
    QCoro::Task<void> load() override;
    // Sets the working copy's mode (none: no default) and saves.
    void pick(std::optional<PermissionMode> mode);
    QCoro::Task<void> save();

    // The picker's entries: the no-default entry, then every mode offered.
    [[nodiscard]] static QList<std::optional<PermissionMode>> entries();

protected:
    void refreshControls() override;

private:
    void refresh();

    ServerSettingEdit<LaunchDefaultsSetting> m_edit;
    QComboBox *m_picker;
    QLabel *m_bypassNote;
};

} // namespace halvery
