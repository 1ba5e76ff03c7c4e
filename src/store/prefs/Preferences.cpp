/*
 * Puts strictly typed reads on top of a SettingsFile in JSON format. Untyped access is forwarded
 * to that file, while the typed readers fetch a QVariant through value() and check its type before
 * converting. The check matters because QVariant converts freely, which would turn a mistyped
 * value into a plausible one instead of a fallback.
 */
#include "store/prefs/Preferences.h"

#include "store/prefs/SettingsFile.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

namespace halvery {

Preferences::Preferences(const QString &filePath)
    : m_file(std::make_unique<SettingsFile>(filePath, SettingsFile::Format::json))
{
}

Preferences::~Preferences()
{
    // What was changed is on disk before the file may be opened anew.
    m_file->sync();
}

QString Preferences::defaultFilePath(bool demo)
{
    // Qt returns an empty path when it can't determine the location; the fallback is then
    // .config/halvery under the home folder. Only the path is built here, no folder is created.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/halvery");
    return dir + (demo ? QStringLiteral("/preferences-demo.json") : QStringLiteral("/preferences.json"));
}

QString Preferences::filePath() const
{
    return m_file->fileName();
}

QVariant Preferences::value(const QString &key) const
{
    return m_file->value(key);
}

bool Preferences::contains(const QString &key) const
{
    return m_file->contains(key);
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    m_file->setValue(key, value);
}

void Preferences::remove(const QString &key)
{
    m_file->remove(key);
}

void Preferences::clear()
{
    m_file->clear();
}

bool Preferences::sync()
{
    return m_file->sync();
}

bool Preferences::isBool(const QVariant &v)
{
    return v.metaType().id() == QMetaType::Bool;
}

bool Preferences::isInteger(const QVariant &v)
{
    // Several widths count because a value set in code keeps its C++ type. Bool and Double land in
    // the default, so a stored true doesn't read as 1, nor 3.0 as 3.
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
    // The text "true" or the number 1 gives the fallback, not true.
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
    // Matches a list set as a QStringList; a list held as generic variants takes the
    // element-by-element path below.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList();
    if (v.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList out;
    for (const QVariant &e : v.toList()) {
        // One element of another type rejects the whole list: "a", 3 gives nothing rather than
        // just "a". An empty list passes and comes back as an empty list, distinct from an absent
        // key.
        if (!isString(e))
            return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

} // namespace halvery
