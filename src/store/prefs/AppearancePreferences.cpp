/*
 * Serves the stored appearance choices by looking up the preferences on each call, with a default
 * for a missing or mistyped value. Since it holds no copies, reload() has nothing to refresh and
 * just emits changed(), after which listeners query the getters again.
 */
#include "store/prefs/AppearancePreferences.h"

#include "store/prefs/Preferences.h"

namespace halvery {

StoredAppearancePreferences::StoredAppearancePreferences(std::shared_ptr<Preferences> preferences, QObject *parent)
    : AppearancePreferences(parent)
    , m_preferences(preferences ? std::move(preferences) : AppPreferences::shared()->defaultsPtr())
{
}

bool StoredAppearancePreferences::animationsEnabled() const
{
    return m_preferences->boolValue(QStringLiteral("animationsEnabled"), true);
}

// Returns the stored text unchecked, unlike AppPreferences::appearance(): an unknown "blue" comes
// through as "blue".
QString StoredAppearancePreferences::appearance() const
{
    return m_preferences->stringValue(QStringLiteral("appearance")).value_or(QStringLiteral("system"));
}

QString StoredAppearancePreferences::fontFamily() const
{
    return m_preferences->stringValue(QStringLiteral("fontFamily")).value_or(QString());
}

QString StoredAppearancePreferences::codeFontFamily() const
{
    return m_preferences->stringValue(QStringLiteral("codeFontFamily")).value_or(QString());
}

double StoredAppearancePreferences::fontSize() const
{
    // Sizes may be stored as whole or fractional numbers, so both 14 and 14.5 are accepted;
    // intValue() would refuse the second. Text such as "14" gives 0.
    const QVariant value = m_preferences->value(QStringLiteral("fontSize"));
    if (Preferences::isInteger(value) || value.metaType().id() == QMetaType::Double
        || value.metaType().id() == QMetaType::Float)
        return value.toDouble();
    return 0;
}

QString StoredAppearancePreferences::accentColor() const
{
    return m_preferences->stringValue(QStringLiteral("accentColor")).value_or(QString());
}

qint64 StoredAppearancePreferences::fontRegistrationCount() const
{
    return m_preferences->intValue(QStringLiteral("fontRegistrationCount")).value_or(0);
}

void StoredAppearancePreferences::reload()
{
    Q_EMIT changed();
}

} // namespace halvery
