/*
 * Reads the fold state from the defaults store on each call and keeps no copy of it, so readers
 * see the last write. Changes to single keys or whole sets end in write, which compares encoded
 * strings, stores a new value and then signals.
 */
#include "store/sidebar/SidebarFoldStore.h"

#include "store/prefs/DefaultsStore.h"
#include "store/sidebar/SidebarCollapse.h"

namespace halvery {

SidebarFoldStore::SidebarFoldStore(DefaultsStore *defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    Q_ASSERT(m_defaults);
}

QString SidebarFoldStore::stored() const
{
    return m_defaults->string(kDefaultsKey);
}

QSet<QString> SidebarFoldStore::keys() const
{
    return SidebarCollapse::decode(stored());
}

QSet<QString> SidebarFoldStore::keys(const QString &entryID, bool isFirst) const
{
    const QSet<QString> all = keys();
    // The first server's keys carry no prefix, so its set is the whole one and also holds the
    // other servers' prefixed keys.
    return isFirst ? all : SidebarCollapse::unprefixed(all, entryID);
}

void SidebarFoldStore::toggle(const QString &key, bool animated)
{
    write(SidebarCollapse::toggled(key, stored()), animated);
}

void SidebarFoldStore::setKeys(const QSet<QString> &keys, bool animated)
{
    write(SidebarCollapse::encode(keys), animated);
}

void SidebarFoldStore::remove(const QStringList &keys)
{
    QSet<QString> set = this->keys();
    for (const QString &key : keys)
        set.remove(key);
    setKeys(set);
}

void SidebarFoldStore::write(const QString &encoded, bool animated)
{
    if (encoded == stored())
        return;
    m_defaults->setValue(kDefaultsKey, encoded);
    // The flag is set only while changed() is being emitted. A directly connected slot can read
    // it, but a queued one would run after it is false again.
    m_animated = animated;
    Q_EMIT changed();
    m_animated = false;
}

} // namespace halvery
