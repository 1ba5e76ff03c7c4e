#pragma once

// Writes of the user's context budget ("contextBudgetTokens") go through
// here so that every ring and status reading follows at once.

#include <QtCore/QObject>

namespace halvery {

class Preferences;

class ContextBudgetSettings final : public QObject
{
    Q_OBJECT
public:
    // The process-wide notifier.
    [[nodiscard]] static ContextBudgetSettings &notifier();

    // Stores the budget as given (readers hold it to its range) and
    // announces it when it changed.
    static void setBudgetTokens(Preferences &defaults, qint64 tokens);

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;
};

} // namespace halvery
