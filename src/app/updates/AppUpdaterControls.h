#pragma once

// The app's updater as the updates settings page sees it.

#include "store/settings/UpdaterControls.h"

#include <QtCore/QPointer>

namespace halvery {

class AppUpdater;

class AppUpdaterControls final : public UpdaterControls
{
    Q_OBJECT
public:
    // Lives as a child of `updater`.
    explicit AppUpdaterControls(AppUpdater &updater);

    QString currentVersion() const override;
    std::optional<QString> availableVersion() const override;
    QString statusText() const override;
    bool canCheckForUpdates() const override;
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;

private:
    QPointer<AppUpdater> m_updater;
};

} // namespace halvery
