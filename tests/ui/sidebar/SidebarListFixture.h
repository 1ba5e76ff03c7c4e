#pragma once

// Two in-memory servers ("one" and "two") behind a real hub, in virtual
// time, with one window: the sidebar column and list are driven against
// them. Sessions are fed as the servers would send them.

#include "SidebarViewsSupport.h"
#include "store/StoreSamples.h"
#include "store/hub/HubFixture.h"
#include "store/shell/ShellState.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "wire/coding/WireCoding.h"

namespace halvery::test {

struct SidebarListFixture
{
    explicit SidebarListFixture(bool twoServers = true)
    {
        QList<ServerEntry> entries { HubFixture::entry(
            QStringLiteral("one"), QStringLiteral("http://one.example:13220"), QStringLiteral("Studio")) };
        if (twoServers)
            entries.append(HubFixture::entry(
                QStringLiteral("two"), QStringLiteral("http://two.example:13220"), QStringLiteral("Laptop")));
        f.storeList(entries);
        hub = &f.build();
        f.windows.add(&shell);
        hub->startAll();
        for (ServerConnection *c : hub->connections())
            f.setOnline(c, true);
    }

    ServerConnection *server(int i) const { return hub->connections().at(i); }
    AppStore &store(int i) const { return server(i)->store(); }

    void feed(int i, const QList<SessionInfo> &sessions)
    {
        f.feed(server(i), wire::encodeJson(ServerToApp { ServerToApp::Sessions { sessions } }));
    }

    static SessionInfo session(const QString &id, const QString &cwd, double updatedAt = 1'700'000'000'000.0)
    {
        SessionInfo s = sampleInfo(id, updatedAt);
        s.cwd = cwd;
        return s;
    }

    HubFixture f;
    ServerHub *hub = nullptr;
    PaneModeMemory memory;
    ShellState shell { &memory, 300, &f.clock };
};

} // namespace halvery::test
