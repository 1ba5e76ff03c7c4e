#pragma once

// The one writer of the preferences the settings pages edit. Flags go
// through AppPreferences, the cost switches through CostDisplaySettings,
// other keys straight to the app's preferences; after each write that
// changed a value, changed(key) tells open views and other windows, which
// read the key anew. Reads give the documented defaults for absent keys.
// Main thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

namespace halvery {

class AppPreferences;
class Preferences;

class SettingsPreferences final : public QObject
{
    Q_OBJECT
public:
    static inline const QString kCacheWarningMarginKey = QStringLiteral("cacheWarningMarginMinutes");
    static inline const QString kContextBudgetKey = QStringLiteral("contextBudgetTokens");
    static inline const QString kVimKeysKey = QStringLiteral("vimKeys");
    static constexpr qint64 kDefaultCacheWarningMargin = 5;
    static constexpr qint64 kDefaultContextBudget = 150000;
    static constexpr qint64 kMinContextBudget = 10000;
    static constexpr qint64 kMaxContextBudget = 2000000;

    // The process-wide notifier.
    [[nodiscard]] static SettingsPreferences &notifier();
    // The preferences written and read: AppPreferences::shared() at each call.
    [[nodiscard]] static std::shared_ptr<AppPreferences> app();

    // Booleans: "vimKeys", the six display flags, "showTurnCost", "showTurnTokens".
    [[nodiscard]] static bool boolValue(const QString &key);
    static void setBool(const QString &key, bool on);
    // Integers with their defaults: "cacheWarningMarginMinutes", "contextBudgetTokens".
    [[nodiscard]] static qint64 intValue(const QString &key);
    static void setInt(const QString &key, qint64 value);
    // Appearance keys (strings and the font size) written as given.
    static void setValue(const QString &key, const QVariant &value);

    [[nodiscard]] static qint64 cacheWarningMarginMinutes() { return intValue(kCacheWarningMarginKey); }
    [[nodiscard]] static qint64 contextBudgetTokens() { return intValue(kContextBudgetKey); }

Q_SIGNALS:
    void changed(const QString &key);

private:
    using QObject::QObject;
};

} // namespace halvery
