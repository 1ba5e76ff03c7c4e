/*
 * Reads and writes two boolean switches in the preferences. Both setters go through store(), which
 * emits changed() on the one shared notifier after a write, so a listener that reads the switch
 * again gets the new value.
 */
#include "store/session/CostDisplaySettings.h"

#include "store/prefs/Preferences.h"

namespace halvery {

CostDisplaySettings &CostDisplaySettings::notifier()
{
    static CostDisplaySettings instance;
    return instance;
}

bool CostDisplaySettings::showTurnCost(const Preferences &defaults)
{
    return defaults.boolValue(kShowTurnCostKey, true);
}

bool CostDisplaySettings::showTurnTokens(const Preferences &defaults)
{
    return defaults.boolValue(kShowTurnTokensKey, true);
}

void CostDisplaySettings::setShowTurnCost(Preferences &defaults, bool on)
{
    store(defaults, kShowTurnCostKey, on);
}

void CostDisplaySettings::setShowTurnTokens(Preferences &defaults, bool on)
{
    store(defaults, kShowTurnTokensKey, on);
}

// An absent key reads as on, so turning on a switch that was never stored writes nothing and emits
// nothing.
void CostDisplaySettings::store(Preferences &defaults, const QString &key, bool on)
{
    // Both switches are on until the user turns them off.
    if (defaults.boolValue(key, true) == on)
        return;
    defaults.setValue(key, on);
    Q_EMIT notifier().changed();
}

} // namespace halvery
