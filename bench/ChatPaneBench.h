#pragma once

// A chat pane of 1000 x 800 over a store that lists one session "s", shown
// offscreen with the app's preferences and the chat's grouping hooks, as the
// chat benchmarks measure it.

#include "BenchApplication.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppPreferences.h"
#include "store/shell/ShellState.h"
#include "ui/chat/ChatListPane.h"
#include "ui/chat/ChatPane.h"
#include "ui/chat/list/ChatListView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QVBoxLayout>

namespace halvery::bench {

// The application and the app's preferences exist before the pane's members.
struct ChatPaneSetup
{
    ChatPaneSetup()
    {
        offscreenApplication();
        AppPreferences::setShared(
            std::make_shared<AppPreferences>(std::make_shared<Preferences>(dir.filePath(QStringLiteral("p.json")))));
        ChatListPane::installHooks();
    }
    QTemporaryDir dir;
};

struct ChatPaneHost
{
    ChatPaneHost()
    {
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { test::sampleInfo("s") } } });
        f.drain();
        window.resize(1000, 800);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new ChatPane(*f.store, shell, QStringLiteral("s"), {}, &window, f.clock);
        layout->addWidget(pane);
        window.show();
        QCoreApplication::processEvents();
    }
    ChatListView &list() { return *pane->listPane()->list(); }

    ChatPaneSetup setup;
    test::StoreFixture f;
    ShellState shell;
    QWidget window;
    ChatPane *pane = nullptr;
};

} // namespace halvery::bench
