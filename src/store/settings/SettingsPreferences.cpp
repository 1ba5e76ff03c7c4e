/*
 * Reads and writes single settings by key in the shared app preferences and announces each change.
 * A setter first compares with what is stored and returns silently if nothing would change;
 * otherwise it writes and then emits, so a slot that reads the key anew gets the new value. No
 * setting is cached here: the one instance exists only to carry the signal.
 */
#include "store/settings/SettingsPreferences.h"

#include "store/prefs/AppPreferences.h"
#include "store/prefs/Preferences.h"
#include "store/session/CostDisplaySettings.h"

namespace halvery {

namespace {

// With nothing stored, the two cost switches read as on and any other flag as off.
bool defaultOf(const QString &key)
{
    return key == CostDisplaySettings::kShowTurnCostKey || key == CostDisplaySettings::kShowTurnTokensKey;
}

} // namespace

SettingsPreferences &SettingsPreferences::notifier()
{
    static SettingsPreferences instance;
    return instance;
}

std::shared_ptr<AppPreferences> SettingsPreferences::app()
{
    return AppPreferences::shared();
}

bool SettingsPreferences::boolValue(const QString &key)
{
    return app()->defaults().boolValue(key, defaultOf(key));
}

void SettingsPreferences::setBool(const QString &key, bool on)
{
    const std::shared_ptr<AppPreferences> prefs = app();
    // An absent key is written even when the new value equals its default, which makes the choice
    // explicit. The fallback !on can never equal on, so falling back to it leads to a write.
    if (prefs->defaults().contains(key) && prefs->defaults().boolValue(key, !on) == on)
        return;
    // Keys without a setter of their own, such as "vimKeys", reach the last branch.
    if (key == CostDisplaySettings::kShowTurnCostKey)
        CostDisplaySettings::setShowTurnCost(prefs->defaults(), on);
    else if (key == CostDisplaySettings::kShowTurnTokensKey)
        CostDisplaySettings::setShowTurnTokens(prefs->defaults(), on);
    else if (key == QLatin1String("nerdMode"))
        prefs->setNerdMode(on);
    else if (key == QLatin1String("copyOnSelect"))
        prefs->setCopyOnSelect(on);
    else if (key == QLatin1String("pasteOnMiddleClick"))
        prefs->setPasteOnMiddleClick(on);
    else if (key == QLatin1String("expandBoardUpdates"))
        prefs->setExpandBoardUpdates(on);
    else if (key == QLatin1String("expandHiddenMessages"))
        prefs->setExpandHiddenMessages(on);
    else if (key == QLatin1String("splitToolRunsByAPICall"))
        prefs->setSplitToolRunsByAPICall(on);
    else
        prefs->defaults().setValue(key, on);
    Q_EMIT notifier().changed(key);
}

qint64 SettingsPreferences::intValue(const QString &key)
{
    const std::optional<qint64> stored = app()->defaults().intValue(key);
    if (stored)
        return *stored;
    if (key == kContextBudgetKey)
        return kDefaultContextBudget;
    if (key == kCacheWarningMarginKey)
        return kDefaultCacheWarningMargin;
    return 0;
}

void SettingsPreferences::setInt(const QString &key, qint64 value)
{
    const std::shared_ptr<AppPreferences> prefs = app();
    // An empty optional equals no number, so storing 150000 for an absent context budget still
    // writes and signals.
    if (prefs->defaults().intValue(key) == value)
        return;
    prefs->defaults().setValue(key, value);
    Q_EMIT notifier().changed(key);
}

void SettingsPreferences::setValue(const QString &key, const QVariant &value)
{
    const std::shared_ptr<AppPreferences> prefs = app();
    if (prefs->defaults().value(key) == value)
        return;
    prefs->defaults().setValue(key, value);
    Q_EMIT notifier().changed(key);
}

} // namespace halvery
