#pragma once

// The real app controller in demo mode, in virtual time and temporary
// folders: its first server is the demo stack with the sample sessions, so
// window views can be driven without a network. Secrets, notifications and
// the badge stay in memory; animations are off.

#include "platform/AppIconBadge.h"
#include "platform/DesktopColorScheme.h"
#include "platform/SecretStore.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/demo/DemoMode.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/prefs/DefaultsStore.h"
#include "store/prefs/Preferences.h"
#include "store/prefs/SettingsFile.h"
#include "store/shell/WindowRegistry.h"
#include "support/Eventually.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace halvery::test {

struct ShellFixture
{
    explicit ShellFixture(bool dark = false)
        : scheme(dark)
    {
        appearance.setAnimationsEnabled(false);
        look = std::make_unique<AppLook>(&appearance, &scheme);
        AppLook::setCurrent(look.get());
    }
    ~ShellFixture()
    {
        controller.reset();
        DemoMode::setActive(false);
        AppLook::setCurrent(nullptr);
    }

    AppController::Services services(bool demo = true)
    {
        AppController::Services s;
        s.defaults = &defaults;
        s.preferences = &preferences;
        s.secrets = &secrets;
        s.center = centerOverride ? centerOverride : &center;
        s.badge = badge;
        s.clock = &clock;
        s.isAppActive = [this] { return appActive; };
        const QString root = dir.filePath(QStringLiteral("snapshots"));
        s.snapshotDirectory = [root](const QString &entryID, bool isFirst) {
            return isFirst ? root : root + QStringLiteral("/server-") + entryID;
        };
        s.demoDefaults = &demoPreferences;
        s.installsQuitFlush = false;
        s.startsInDemo = demo;
        return s;
    }

    // Builds the controller; in demo mode waits for the sample sessions.
    AppController &build(bool demo = true)
    {
        controller = std::make_unique<AppController>(services(demo));
        QCoro::waitFor(controller->build());
        if (demo && !QTest::qWaitFor([this] { return !store().sessions().isEmpty(); }, halvery::test::kEventuallyMs))
            qWarning("the demo sessions did not arrive");
        return *controller;
    }

    AppStore &store() const { return controller->hub().connections().first()->store(); }

    QTemporaryDir dir;
    VirtualClock clock;
    MemoryDefaultsStore defaults;
    Preferences preferences { dir.filePath(QStringLiteral("prefs.json")) };
    Preferences demoPreferences { dir.filePath(QStringLiteral("demo.json")) };
    MemorySecretStore secrets;
    MemoryWaitingNotificationCenter center { &clock };
    // Another centre for the controller (the live one on a test bus).
    WaitingNotificationCenter *centerOverride = nullptr;
    std::shared_ptr<MemoryAppIconBadge> badge = std::make_shared<MemoryAppIconBadge>();
    bool appActive = true;
    SettingsFile splitSettings { dir.filePath(QStringLiteral("splits.ini")), SettingsFile::Format::ini };
    SplitFractionStore splits { splitSettings };
    MemoryAppearancePreferences appearance;
    MemoryColorScheme scheme;
    std::unique_ptr<AppLook> look;
    std::unique_ptr<AppController> controller;
};

} // namespace halvery::test
