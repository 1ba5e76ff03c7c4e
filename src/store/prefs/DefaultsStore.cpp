#include "store/prefs/DefaultsStore.h"

#include "store/prefs/SettingsFile.h"

namespace halvery {

QString DefaultsStore::string(const QString &key) const
{
    return optionalString(key).value_or(QString());
}

std::optional<QString> DefaultsStore::optionalString(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QByteArray> DefaultsStore::data(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // A value of another type is still "something stored": hand back its
    // bytes so a reader treats it as unreadable data, not as nothing.
    return v.toString().toUtf8();
}

bool DefaultsStore::boolean(const QString &key, bool fallback) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // INI files keep booleans as text.
    if (v.typeId() == QMetaType::QString) {
        if (v.toString() == QLatin1String("true"))
            return true;
        if (v.toString() == QLatin1String("false"))
            return false;
    }
    return fallback;
}

double DefaultsStore::number(const QString &key, double fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}

SettingsDefaultsStore::SettingsDefaultsStore()
    : m_settings(std::make_unique<SettingsFile>())
{
}

SettingsDefaultsStore::SettingsDefaultsStore(const QString &fileName)
    : m_settings(std::make_unique<SettingsFile>(fileName, SettingsFile::Format::ini))
{
}

SettingsDefaultsStore::~SettingsDefaultsStore()
{
    // What was changed is on disk before the file may be opened anew.
    m_settings->sync();
}

bool SettingsDefaultsStore::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QVariant SettingsDefaultsStore::value(const QString &key) const
{
    return m_settings->value(key);
}

void SettingsDefaultsStore::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void SettingsDefaultsStore::remove(const QString &key)
{
    m_settings->remove(key);
}

} // namespace halvery
