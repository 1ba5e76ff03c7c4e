/*
 * Stores the budget and emits changed() on one shared notifier, but only when the stored value
 * really changes.
 */
#include "store/session/ContextBudgetSettings.h"

#include "store/prefs/Preferences.h"
#include "store/session/ContextBudget.h"

namespace halvery {

ContextBudgetSettings &ContextBudgetSettings::notifier()
{
    static ContextBudgetSettings instance;
    return instance;
}

void ContextBudgetSettings::setBudgetTokens(Preferences &defaults, qint64 tokens)
{
    const QVariant before = defaults.value(ContextBudget::kBudgetKey);
    // An absent value also converts to 0, so isValid() keeps a first write of 0 from being
    // skipped.
    if (before.isValid() && before.toLongLong() == tokens)
        return;
    defaults.setValue(ContextBudget::kBudgetKey, tokens);
    Q_EMIT notifier().changed();
}

} // namespace halvery
