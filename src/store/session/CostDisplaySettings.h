#pragma once

// The chat's cost switches: "showTurnCost" (each turn's cost caption) and
// "showTurnTokens" (its token counts), both on by default. Writes go through
// here so that every open chat follows at once through changed().

#include <QtCore/QObject>
#include <QtCore/QString>

namespace halvery {

class Preferences;

class CostDisplaySettings final : public QObject
{
    Q_OBJECT
public:
    inline static const QString kShowTurnCostKey = QStringLiteral("showTurnCost");
    inline static const QString kShowTurnTokensKey = QStringLiteral("showTurnTokens");

    // The process-wide notifier.
    [[nodiscard]] static CostDisplaySettings &notifier();

    [[nodiscard]] static bool showTurnCost(const Preferences &defaults);
    [[nodiscard]] static bool showTurnTokens(const Preferences &defaults);
    // Stores the switch and announces it when it changed.
    static void setShowTurnCost(Preferences &defaults, bool on);
    static void setShowTurnTokens(Preferences &defaults, bool on);

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;
    static void store(Preferences &defaults, const QString &key, bool on);
};

} // namespace halvery
