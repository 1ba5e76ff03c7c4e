#include "store/prefs/Preferences.h"

#include "store/prefs/PrivateFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include <cmath>

Q_LOGGING_CATEGORY(lcPreferences, "io.corbelt.quorvane.preferences")

namespace halvery {

namespace {

// JSON keeps the value types that the INI format would flatten to text.
QVariant fromJson(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        const qint64 i = v.toInteger(std::numeric_limits<qint64>::min());
        if (i != std::numeric_limits<qint64>::min() || d == double(i))
            return QVariant::fromValue<qint64>(i);
        return d;
    }
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &e : v.toArray())
            list.append(fromJson(e));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    default:
        return {};
    }
}

QJsonValue toJson(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue();
    }
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const QString &s : v.toStringList())
            a.append(s);
        return a;
    }
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant &e : v.toList())
            a.append(toJson(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return o;
    }
    case QMetaType::QVariantHash: {
        QJsonObject o;
        const QVariantHash m = v.toHash();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return o;
    }
    default:
        return QJsonValue::fromVariant(v);
    }
}

bool readJsonFile(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (!doc.isObject()) {
        qCWarning(lcPreferences) << "Preferences file is not a JSON object; starting empty:" << error.errorString();
        return false;
    }
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    return true;
}

bool writeJsonFile(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), toJson(it.value()));
    return device.write(QJsonDocument(o).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("json"), readJsonFile, writeJsonFile, Qt::CaseSensitive);
    return format;
}

} // namespace

Preferences::Preferences(const QString &filePath)
    : m_settings((PrivateFile::prepare(filePath), std::make_unique<QSettings>(filePath, jsonFormat())))
{
    // Keys are flat names; '/' inside a key would make a group.
    m_settings->setFallbacksEnabled(false);
}

Preferences::~Preferences()
{
    m_settings->sync();
}

QString Preferences::defaultFilePath(bool demo)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/halvery");
    return dir + (demo ? QStringLiteral("/preferences-demo.json") : QStringLiteral("/preferences.json"));
}

QString Preferences::filePath() const
{
    return m_settings->fileName();
}

QVariant Preferences::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key);
}

bool Preferences::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    m_settings->setValue(key, value);
}

void Preferences::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_settings->remove(key);
}

void Preferences::sync()
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
}

bool Preferences::isBool(const QVariant &v)
{
    return v.metaType().id() == QMetaType::Bool;
}

bool Preferences::isInteger(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

bool Preferences::isString(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString;
}

bool Preferences::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = value(key);
    return isBool(v) ? v.toBool() : fallback;
}

std::optional<qint64> Preferences::intValue(const QString &key) const
{
    const QVariant v = value(key);
    if (!isInteger(v))
        return std::nullopt;
    return v.toLongLong();
}

std::optional<QString> Preferences::stringValue(const QString &key) const
{
    const QVariant v = value(key);
    if (!isString(v))
        return std::nullopt;
    return v.toString();
}

std::optional<QStringList> Preferences::stringListValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList();
    if (v.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList out;
    for (const QVariant &e : v.toList()) {
        if (!isString(e))
            return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

} // namespace halvery
