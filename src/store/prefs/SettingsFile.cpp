/*
 * Keeps a settings file's values in memory and writes its changes through the disk writer. Handles
 * on the same cleaned path share one State, found through a table of weak pointers. A change
 * updates `values` and joins `waiting` under the state's mutex; the first one to wait also posts a
 * job, and State::write() takes the whole batch and applies it through QSettings. Once the file is
 * loaded, reads are answered from memory. The counters `changes` and `applied` tell sync() whether
 * the writer has caught up.
 */
#include "store/prefs/SettingsFile.h"

#include "net/DiskWriter.h"
#include "store/prefs/PrivateFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSettings>

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

Q_LOGGING_CATEGORY(lcSettingsFile, "io.corbelt.quorvane.preferences")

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
        // toInteger() gives back its default when the number is not a whole one that fits: 3
        // becomes the integer 3, while 2.5 yields the minimum and stays a double. The second test
        // lets through a number that really is the minimum.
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
        // A JSON null becomes an invalid QVariant; its key is still present in the map.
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
        // The integer types all read back as qint64, so an int saved as 5 has another type after a
        // restart.
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // JSON has no infinity or NaN, so these are stored as null. A double with a whole value,
        // such as 2.0, reads back as an integer.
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

// `tells`: a file that is no JSON object is logged (when it is first read).
bool readJson(const QByteArray &bytes, QSettings::SettingsMap &map, bool tells = false)
{
    // PrivateFile::prepare() leaves a new file empty, so empty content has to count as settings
    // without values, not as a broken file.
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (!doc.isObject()) {
        if (tells)
            qCWarning(lcSettingsFile) << "Preferences file is not a JSON object; starting empty:"
                                      << error.errorString();
        return false;
    }
    const QJsonObject o = doc.object();
    // Keys stay flat: "window/width" is one member of the top object, and a nested object is a
    // single value of map type.
    for (auto it = o.begin(); it != o.end(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    return true;
}

bool readJsonFile(QIODevice &device, QSettings::SettingsMap &map)
{
    return readJson(device.readAll(), map);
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
    // Registered once, since each call of registerFormat() would yield a further format.
    // Case-sensitive keys keep "Name" and "name" apart.
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("json"), readJsonFile, writeJsonFile, Qt::CaseSensitive);
    return format;
}

QSettings::Format qtFormat(SettingsFile::Format format)
{
    return format == SettingsFile::Format::json ? jsonFormat() : QSettings::IniFormat;
}

QString statusText(QSettings::Status status)
{
    // Called only for a status other than NoError, so what is not a format error is taken as a
    // failure to write.
    return status == QSettings::FormatError ? QStringLiteral("the file holds what is not settings")
                                            : QStringLiteral("the file could not be written");
}

// The type counts as well as the value: the text "5" read from an INI file differs from the
// integer 5, so setting the latter is a change and gets written.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.metaType() == b.metaType() && a == b;
}

// The slash must follow the group's name directly: "window/x" is under "window", but "windowed"
// and "window" itself are not.
bool isUnder(const QString &key, const QString &group)
{
    return key.size() > group.size() && key.startsWith(group) && key.at(group.size()) == u'/';
}

} // namespace

struct SettingsFile::State
{
    // One change, as the writer applies it: a value set, a key removed
    // (with the keys under it), or everything cleared.
    struct Change
    {
        QString key;
        // Empty for a removal or a clear. An invalid QVariant held here is still a value to set.
        std::optional<QVariant> value;
        bool clears = false;
    };

    QString path;
    Format format = Format::ini;
    // Guards the fields below. `path` and `format` are fixed at construction and are read without
    // it.
    mutable std::mutex mutex;
    QVariantMap values;
    QList<Change> waiting; // handed to the writer, not yet applied
    bool queued = false; // a write of `waiting` is handed in
    quint64 changes = 0; // changes made
    // Counts up to the same numbers as `changes`: after three changes are written and a fourth is
    // made, `changes` is 4 and `applied` is 3.
    quint64 applied = 0; // changes the writes that ended took
    bool failed = false; // the last write failed

    State(QString filePath, Format fileFormat);
    void change(Change change);
    // On the writer's thread: applies what waits and commits the file.
    static void write(const std::shared_ptr<State> &state);
};

namespace {

// The states of the files in use, by path: every handle of a file shares one,
// and a write still on its way keeps it for the next handle.
std::mutex g_statesMutex;
QHash<QString, std::weak_ptr<SettingsFile::State>> &states()
{
    // Allocated and kept to the end of the process, so that handles used by the destructors of
    // statics still find the table. The weak pointers keep no state alive; handles and posted jobs
    // do.
    static auto *all = new QHash<QString, std::weak_ptr<SettingsFile::State>>;
    return *all;
}

QString canonical(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString applicationSettingsPath()
{
    // QSettings builds this path from the application and organization names, so they must be set
    // before the first default handle is made.
    return QSettings().fileName();
}

// What the writer's QSettings use lives as long as the process's end waits
// for the writer: Qt's settings caches and the JSON format are made before
// that wait is registered, so they are torn down after it.
void prepareWriter()
{
    static const bool prepared = [] {
        (void)jsonFormat();
        // contains() only reads, so this path is not created; asking is enough to set up Qt's
        // caches for both formats.
        for (const QSettings::Format format : { QSettings::IniFormat, jsonFormat() })
            (void)QSettings(QStringLiteral("/nonexistent/halvery-settings"), format).contains(QStringLiteral("k"));
        DiskWriter::waitAtProcessEnd();
        return true;
    }();
    (void)prepared;
}

} // namespace

SettingsFile::State::State(QString filePath, Format fileFormat)
    : path(std::move(filePath))
    , format(fileFormat)
{
    // The file is the user's alone before anything is written to it.
    PrivateFile::prepare(path);
    // Runs under the lock on the table of states, so a second handle on the same file waits until
    // the values are loaded. JSON is read directly here, which lets readJson() log a broken file;
    // `values` then stays empty, and the file is left in place until the first write.
    if (format == Format::json) {
        QFile file(path);
        QSettings::SettingsMap read;
        if (file.open(QIODevice::ReadOnly) && readJson(file.readAll(), read, true))
            values = read;
    } else {
        const QSettings settings(path, QSettings::IniFormat);
        // INI values come back mostly as text: a saved true is read as the string "true".
        for (const QString &key : settings.allKeys())
            values.insert(key, settings.value(key));
    }
}

void SettingsFile::State::change(Change change)
{
    // Under the caller's lock.
    waiting.append(std::move(change));
    ++changes;
    if (queued)
        return; // the write handed in takes this change too
    queued = true;
}

void SettingsFile::State::write(const std::shared_ptr<State> &state)
{
    QList<Change> changes;
    quint64 upTo = 0;
    {
        const std::lock_guard lock(state->mutex);
        // Taking the batch and resetting `queued` under one lock means that a change arriving
        // later posts a job of its own. `upTo` records the last change this batch covers.
        changes = std::exchange(state->waiting, {});
        state->queued = false;
        upTo = state->changes;
    }
    if (changes.isEmpty())
        return;
    // A file removed meanwhile comes back private.
    PrivateFile::prepare(state->path);
    std::optional<QSettings> settings;
    settings.emplace(state->path, qtFormat(state->format));
    // The constructor has already read the file, so a format error shows here, before any change
    // is applied.
    if (settings->status() == QSettings::FormatError) {
        // A file that holds no settings (cut short, or written by something
        // else) would never be written over: it is kept beside, and the
        // settings are written anew, whole, as they stand.
        settings.reset();
        const QString aside = state->path + QStringLiteral(".broken");
        // rename() does not replace an existing file, so an earlier copy has to go first. Only the
        // latest one is kept.
        QFile::remove(aside);
        QFile::rename(state->path, aside);
        qCWarning(lcSettingsFile).noquote() << "Kept the unreadable" << state->path << "as" << aside;
        PrivateFile::prepare(state->path);
        settings.emplace(state->path, qtFormat(state->format));
        QVariantMap values;
        {
            const std::lock_guard lock(state->mutex);
            // The setters update `values` before queueing, so this snapshot holds the batch taken
            // above. It may hold newer changes too; their own write then sets the same values
            // again.
            values = state->values;
        }
        // Replaces the batch: if only a=1 was waiting and b=2 was set before, the new list is
        // clear, a=1, b=2.
        changes = { Change { QString(), std::nullopt, true } };
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            changes.append(Change { it.key(), it.value(), false });
    }
    // Applied in the order they were made, so the last change to a key wins. `clears` is tested
    // first because a clear has no value either and would pass for a removal.
    for (const Change &c : std::as_const(changes)) {
        if (c.clears)
            settings->clear();
        else if (c.value)
            settings->setValue(c.key, *c.value);
        else
            settings->remove(c.key);
    }
    // sync() writes the file and merges in what other processes changed; an error in writing shows
    // in status() only afterwards.
    settings->sync();
    const QSettings::Status status = settings->status();
    {
        const std::lock_guard lock(state->mutex);
        state->failed = status != QSettings::NoError;
        // Moves on after a failed write too: sync() then finds nothing outstanding and returns
        // false because of `failed`, which the next successful write resets.
        state->applied = std::max(state->applied, upTo);
    }
    if (status != QSettings::NoError)
        DiskWriter::reportFailure(QStringLiteral("Could not save the settings (") + QFileInfo(state->path).fileName()
            + QStringLiteral("): ") + statusText(status) + u'.');
}

SettingsFile::SettingsFile()
    : SettingsFile(applicationSettingsPath(), Format::ini)
{
}

SettingsFile::SettingsFile(const QString &path, Format format)
{
    prepareWriter();
    const QString key = canonical(path);
    const std::lock_guard lock(g_statesMutex);
    QHash<QString, std::weak_ptr<State>> &all = states();
    // The format asked for counts only when the state is made; a later handle gets the format of
    // the first.
    if (std::shared_ptr<State> known = all.value(key).lock()) {
        m_state = std::move(known);
        return;
    }
    // Entries whose handles and writes are gone are swept out whenever a new file is added, which
    // keeps the table from growing.
    for (auto it = all.begin(); it != all.end();)
        it = it->expired() ? all.erase(it) : std::next(it);
    m_state = std::make_shared<State>(key, format);
    all.insert(key, m_state);
}

SettingsFile::~SettingsFile() = default;

QString SettingsFile::fileName() const
{
    return m_state->path;
}

SettingsFile::Format SettingsFile::format() const
{
    return m_state->format;
}

QVariant SettingsFile::value(const QString &key, const QVariant &fallback) const
{
    const std::lock_guard lock(m_state->mutex);
    const auto it = m_state->values.constFind(key);
    // The fallback stands in for an absent key only: a key read as JSON null gives its invalid
    // QVariant.
    return it == m_state->values.cend() ? fallback : *it;
}

bool SettingsFile::contains(const QString &key) const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->values.contains(key);
}

void SettingsFile::setValue(const QString &key, const QVariant &value)
{
    bool handIn = false;
    {
        const std::lock_guard lock(m_state->mutex);
        const auto it = m_state->values.constFind(key);
        if (it != m_state->values.cend() && sameValue(*it, value))
            return;
        m_state->values.insert(key, value);
        // Read before change(), which sets `queued`. Only the change that finds no write pending
        // posts a job; those after it join the same batch.
        handIn = !m_state->queued;
        m_state->change({ key, value, false });
    }
    if (handIn)
        DiskWriter::shared().post([state = m_state] { State::write(state); });
}

void SettingsFile::remove(const QString &key)
{
    bool handIn = false;
    {
        const std::lock_guard lock(m_state->mutex);
        bool removed = m_state->values.remove(key) > 0;
        for (auto it = m_state->values.begin(); it != m_state->values.end();) {
            if (isUnder(it.key(), key)) {
                it = m_state->values.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        // With no key dropped from memory there is nothing to hand to the writer.
        if (!removed)
            return;
        handIn = !m_state->queued;
        m_state->change({ key, std::nullopt, false });
    }
    if (handIn)
        DiskWriter::shared().post([state = m_state] { State::write(state); });
}

void SettingsFile::clear()
{
    bool handIn = false;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->values.clear();
        handIn = !m_state->queued;
        // Queued even when memory holds no values, since the file may have keys that another
        // process added.
        m_state->change({ QString(), std::nullopt, true });
    }
    if (handIn)
        DiskWriter::shared().post([state = m_state] { State::write(state); });
}

bool SettingsFile::sync(int waitMs)
{
    {
        const std::lock_guard lock(m_state->mutex);
        // With nothing outstanding, the result of the last write is known without waiting.
        if (m_state->applied == m_state->changes)
            return !m_state->failed;
    }
    // The write that takes the last change was handed in before this wait.
    const bool done = DiskWriter::shared().waitForIdle(waitMs);
    const std::lock_guard lock(m_state->mutex);
    // Checked afresh, as another thread may have made changes during the wait; if they are not yet
    // applied, the result is false.
    return done && m_state->applied == m_state->changes && !m_state->failed;
}

} // namespace halvery
