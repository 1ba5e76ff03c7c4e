/*
 * Passes the updates page's calls on to an AppUpdater held through a QPointer, which turns null
 * when that object is destroyed. From then on the getters answer an empty string, no version or
 * false, and the actions do nothing.
 */
#include "app/updates/AppUpdaterControls.h"

#include "app/updates/AppUpdater.h"

namespace halvery {

AppUpdaterControls::AppUpdaterControls(AppUpdater &updater)
    : UpdaterControls(&updater)
    , m_updater(&updater)
{
    // Signal to signal: whoever listens to the base class hears of updater changes without knowing
    // AppUpdater.
    connect(&updater, &AppUpdater::changed, this, &UpdaterControls::changed);
}

QString AppUpdaterControls::currentVersion() const
{
    return m_updater ? m_updater->currentVersion() : QString();
}

std::optional<QString> AppUpdaterControls::availableVersion() const
{
    // Both branches become an optional by value, so the caller holds a copy.
    return m_updater ? m_updater->availableVersion() : std::nullopt;
}

QString AppUpdaterControls::statusText() const
{
    return m_updater ? m_updater->statusText() : QString();
}

bool AppUpdaterControls::canCheckForUpdates() const
{
    return m_updater && m_updater->canCheckForUpdates();
}

void AppUpdaterControls::checkForUpdates()
{
    // As the menu item: take the update a check found, else check now.
    if (m_updater)
        m_updater->runMenuItem();
}

bool AppUpdaterControls::automaticallyChecksForUpdates() const
{
    return m_updater && m_updater->automaticallyChecksForUpdates();
}

void AppUpdaterControls::setAutomaticallyChecksForUpdates(bool on)
{
    if (m_updater)
        m_updater->setAutomaticallyChecksForUpdates(on);
}

} // namespace halvery
