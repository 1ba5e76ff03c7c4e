#pragma once

// Keeps the stored push keys equal to the keys derived from the relay
// servers of the server list: one key per relay room this device has a key
// for, written when missing or different, and every other stored key
// removed. The secret store answers asynchronously, so one pass runs at a
// time; lists handed over during a pass make exactly one more pass, over
// the latest list. It also remembers which entry each key id belongs to, so
// a sealed payload routes only to the entry that owns its key.
//
// Passes can be held back (at start-up, until the first window has painted:
// the first keyring call loads the secret service's library): a list handed
// over meanwhile makes its pass on release.

#include "net/ServerEntry.h"
#include "store/hub/ServerHub.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <optional>

namespace halvery {

class PushKeyStore;
class RelayStaticKeyLookup;

class SecretPushKeySync final : public QObject, public PushKeySync
{
    Q_OBJECT
public:
    SecretPushKeySync(PushKeyStore &store, RelayStaticKeyLookup &staticKeys, QObject *parent = nullptr);

    void sync(const QList<ServerEntry> &entries) override;
    // Holds passes back until release(); the latest list handed over in the
    // meantime then makes one pass.
    void hold();
    void release();
    [[nodiscard]] bool isHeld() const { return m_held; }

    // The entry whose relay room gave this key id at the last pass.
    [[nodiscard]] std::optional<QString> entryForKid(const QString &kid) const;
    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] int passes() const { return m_passes; }

Q_SIGNALS:
    // A pass ended and no other is due.
    void idle();

private:
    QCoro::Task<void> run(QList<ServerEntry> entries);

    PushKeyStore &m_store;
    RelayStaticKeyLookup &m_staticKeys;
    bool m_running = false;
    bool m_held = false;
    std::optional<QList<ServerEntry>> m_next;
    int m_passes = 0;
    QHash<QString, QString> m_kidEntries;
};

} // namespace halvery
