/*
 * Reads and writes the server list as JSON in the defaults store, and makes the first entry when
 * the key is absent.
 */
#include "store/hub/ServerList.h"

#include "store/prefs/ServerSettings.h"
#include "store/prefs/DefaultsStore.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUuid>

namespace halvery::ServerList {

namespace {
Q_LOGGING_CATEGORY(lcServerList, "quorvane.store")

QString key()
{
    return QString::fromLatin1(kServersKey);
}
} // namespace

QString newEntryID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QList<ServerEntry> saved(const DefaultsStore &defaults)
{
    const auto data = defaults.data(key());
    if (!data)
        return {};
    try {
        return wire::decodeJson<QList<ServerEntry>>(*data);
    } catch (const wire::DecodeError &e) {
        qCWarning(lcServerList).noquote() << "The stored server list does not read:" << e.description();
        return {};
    }
}

void save(const QList<ServerEntry> &entries, DefaultsStore &defaults)
{
    try {
        // Encoding runs before setValue is entered, so an encoding error leaves the old value
        // untouched.
        defaults.setValue(key(), wire::encodeJson(entries));
    } catch (const wire::EncodeError &) {
        // keep what was stored
    }
}

QList<ServerEntry> load(DefaultsStore &defaults)
{
    QList<ServerEntry> entries = saved(defaults);
    if (!entries.isEmpty())
        return entries;
    // An empty result with the key present means a stored empty list or one that failed to decode.
    // Returning here keeps that stored value from being overwritten by a fresh default entry.
    if (defaults.contains(key()))
        return {};
    ServerEntry first;
    first.id = newEntryID();
    first.url = ServerSettings::currentURL(defaults);
    entries = { first };
    save(entries, defaults);
    return entries;
}

} // namespace halvery::ServerList
