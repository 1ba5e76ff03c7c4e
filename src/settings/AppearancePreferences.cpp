/*
 * Converts the appearance choice to and from its stored text, and reads the look's settings from a
 * QSettings store. The getters ask the store on each call and keep no copy, so each supplies its
 * own default for a missing value.
 */
#include "settings/AppearancePreferences.h"

#include <QtCore/QSettings>

namespace halvery {

QString appAppearanceRawValue(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system:
        return QStringLiteral("system");
    case AppAppearance::light:
        return QStringLiteral("light");
    case AppAppearance::dark:
        return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("system");
}

// Searches through appAppearanceRawValue(), so both directions share one spelling. The match is
// exact: "Dark" gives none. A new enumerator has to be added to this list too.
std::optional<AppAppearance> appAppearanceFromRawValue(const QString &raw)
{
    for (AppAppearance a : { AppAppearance::system, AppAppearance::light, AppAppearance::dark }) {
        if (appAppearanceRawValue(a) == raw)
            return a;
    }
    return std::nullopt;
}

SettingsAppearancePreferences::SettingsAppearancePreferences(std::unique_ptr<QSettings> settings, QObject *parent)
    : AppearancePreferences(parent)
    , m_settings(std::move(settings))
{
}

SettingsAppearancePreferences::~SettingsAppearancePreferences() = default;

namespace {

template <typename T> T read(const QSettings &settings, const char *key, T fallback)
{
    const QVariant value = settings.value(QLatin1String(key));
    // canConvert looks at the types, not at whether the content makes sense.
    if (!value.isValid() || !value.canConvert<T>())
        return fallback;
    return value.value<T>();
}

} // namespace

bool SettingsAppearancePreferences::animationsEnabled() const
{
    const QVariant value = m_settings->value(QStringLiteral("animationsEnabled"));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Only the exact text "false" turns animations off; "0" or "False" leaves them on.
    if (value.typeId() == QMetaType::QString) // INI files give text back
        return value.toString() == QLatin1String("true") ? true
                                                         : (value.toString() == QLatin1String("false") ? false : true);
    return true;
}

QString SettingsAppearancePreferences::appearance() const
{
    // The text is passed on unchecked, so it may name no AppAppearance.
    return read<QString>(*m_settings, "appearance", QStringLiteral("system"));
}

QString SettingsAppearancePreferences::fontFamily() const
{
    return read<QString>(*m_settings, "fontFamily", QString());
}

QString SettingsAppearancePreferences::codeFontFamily() const
{
    return read<QString>(*m_settings, "codeFontFamily", QString());
}

double SettingsAppearancePreferences::fontSize() const
{
    bool ok = false;
    const double value = m_settings->value(QStringLiteral("fontSize")).toDouble(&ok);
    // A missing key or text that is no number clears ok and gives 0.
    return ok ? value : 0;
}

QString SettingsAppearancePreferences::accentColor() const
{
    return read<QString>(*m_settings, "accentColor", QString());
}

qint64 SettingsAppearancePreferences::fontRegistrationCount() const
{
    bool ok = false;
    const qint64 value = m_settings->value(QStringLiteral("fontRegistrationCount")).toLongLong(&ok);
    return ok ? value : 0;
}

void SettingsAppearancePreferences::reload()
{
    // Syncing comes first, so that listeners calling the getters from changed() read the new
    // values.
    m_settings->sync();
    Q_EMIT changed();
}

} // namespace halvery
