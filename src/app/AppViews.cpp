/*
 * Fills the table of factories from which the shell builds its widgets, and installs the hooks and
 * slots that those views use. It runs before windows ask for views; the functions stored here do
 * their work later, once per widget. Each factory gives its widget the context's parent, which
 * then owns it. Settings files, split sizes and board objects are shared by every window, while
 * presenters belong to the pane they serve.
 */
#include "app/AppViews.h"

#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/board/BoardMediaCache.h"
#include "store/composer/CompactRuns.h"
#include "store/composer/ComposerModel.h"
#include "store/prefs/SettingsFile.h"
#include "ui/board/blocks/BoardBlockViews.h"
#include "ui/board/cards/BoardCardViews.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/media/BoardMediaSheet.h"
#include "ui/board/pane/BoardPane.h"
#include "ui/board/settings/BoardSettingsView.h"
#include "ui/chat/ChatPane.h"
#include "ui/chat/list/ChatListModel.h"
#include "ui/chat/rows/WorkingStatus.h"
#include "ui/composer/ComposerPane.h"
#include "ui/composer/ComposerSlotViews.h"
#include "ui/composer/ComposerSlots.h"
#include "ui/composer/PermissionCardSlot.h"
#include "ui/composer/picks/PicksTray.h"
#include "ui/find/FindBar.h"
#include "ui/find/FindUnits.h"
#include "ui/keys/ShortcutsSheet.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/newsession/NewSessionSheet.h"
#include "ui/quickopen/QuickOpenPalette.h"
#include "ui/routines/RoutineScreen.h"
#include "ui/session/SessionBarsSlots.h"
#include "ui/session/SessionRenameField.h"
#include "ui/session/SessionTopBar.h"
#include "ui/settings/SettingsSheet.h"
#include "ui/settings/WhatsNew.h"
#include "ui/sheets/SessionSheetsPresenter.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/SidebarColumn.h"
#include "ui/subagents/SubagentRunPanelHost.h"
#include "ui/subagents/SubagentStripView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace halvery {

BoardRegistry &appBoards()
{
    // Lives as long as the application object; session links are set by the app's features.
    static QPointer<BoardRegistry> registry;
    // The registry is a child of the application and is deleted with it, which sets the guarded
    // pointer to null. A second application in the same process, as tests may create, therefore
    // gets a fresh registry instead of a dangling one.
    if (!registry)
        registry = new BoardRegistry(QCoreApplication::instance());
    return *registry;
}

void registerAppViews(ShellViewFactories &factories)
{
    // The chat's working line reads what the session is doing from the state's hook.
    WorkingStatus::installHook();
    // Grouping, carrying open rows and opening arrived items come from the chat list.
    ChatListModel::install();
    registerSessionBarsSlots(ComposerSlots::shared());
    factories.sidebar = [](const ShellSlotContext &context) -> QWidget * {
        return new SidebarColumn(
            context.controller.hub(), context.shell, &context.controller, &context.controller.clock(), context.parent);
    };
    PicksTray::install(factories);
    // The table is captured by reference, so it must outlive the functions stored in it. In
    // return, the picks tray is looked up when a composer is built, and a replacement set after
    // registration is honoured.
    factories.composer = [&factories](const SessionSlotContext &context) -> QWidget * {
        ComposerPane::PicksTrayMaker picksTray;
        // With no tray factory set, the maker stays empty and the composer is built without one.
        if (factories.picksTray) {
            picksTray = [&factories, context](QWidget *parent, PicksTrayActions actions) {
                // The context is copied so that only its parent changes: the tray becomes a child
                // of the widget the composer hands over, not of the composer's own parent. The
                // copy still refers to the same store and shell.
                SessionSlotContext trayContext = context;
                trayContext.parent = parent;
                return factories.picksTray(trayContext, std::move(actions));
            };
        }
        auto *pane
            = new ComposerPane(context.store, context.shell, context.sessionID, context.parent, std::move(picksTray));
        // The session's hooks and MCP servers sheets live as long as its composer.
        static SettingsFile sheetSizes;
        // Made a child of the pane and not kept anywhere else, so the pane deletes it. The sizes
        // file is static because all composers share it and it must outlast each of them.
        new SessionSheetsPresenter(context.store, context.sessionID, pane, &sheetSizes);
        return pane;
    };
    ComposerSlotViews::install(ComposerSlots::shared());
    SubagentStripView::install(ComposerSlots::shared());
    SubagentRunPanelHost::install(factories);
    ComposerSlotViews::installSheet(factories);
    QuickOpenPalette::installSheet(factories);
    ShortcutsSheet::installSheet(factories);
    SettingsSheet::installSheet(factories);
    WhatsNewSheet::installSheet(factories);
    NewSessionSheet::installSheet(factories);
    // Code in the store layer copies text through this hook and so needs no knowledge of the UI
    // clipboard.
    CompactRuns::setDefaultClipboardWriter([](const QString &text) { Clipboard::copyText(text); });
    factories.routineScreen
        = [](const ShellSlotContext &context, const RoutineKey &key, AppStore &routineStore) -> QWidget * {
        // The routine split's share, remembered for every window.
        static SettingsFile settings;
        // This keeps a reference to the settings above, so that object must be declared first;
        // statics are destroyed in reverse order, which keeps it alive for as long as it is used.
        static SplitFractionStore splits(settings);
        return new RoutineScreen(
            routineStore, context.shell, key.routine, splits, context.controller.clock(), context.parent);
    };
    factories.chatPane = [](const SessionSlotContext &context, ChatColumnSpanSink onSpan) -> QWidget * {
        return new ChatPane(
            context.store, context.shell, context.sessionID, std::move(onSpan), context.parent, context.store.clock());
    };
    BoardBlockViews::install();
    BoardCardViews::install();
    factories.boardPane = [](const SessionSlotContext &context) -> QWidget * {
        auto *pane = new BoardPane(
            context.store, context.shell, context.sessionID, appBoards(), context.controller.clock(), context.parent);
        // The presenter takes the pane as its parent and goes away with it.
        new BoardMediaSheetPresenter(context.store.state(context.sessionID), BoardMediaCache::of(context.store), pane);
        // The gear opens the board settings sheet of the pane's session.
        static SettingsFile boardSheetSizes;
        // The store can disappear while the pane is still on screen, for example when its server
        // is removed, so the gear checks the guarded pointer and does nothing if it is null.
        const QPointer<AppStore> store(&context.store);
        // The id is copied because the context is valid only during this factory call, while the
        // gear is pressed later. The pane itself can be held plainly, as it owns this function.
        pane->setOnOpenSettings([pane, store, id = context.sessionID] {
            if (store)
                BoardSettingsView::present(*store, id, pane, &boardSheetSizes);
        });
        return pane;
    };
    FindUnits::install();
    factories.findBar = [](const SessionSlotContext &context) -> QWidget * {
        return new FindBar(context.store, context.shell, context.sessionID, context.parent);
    };
    factories.topBar = [](const SessionSlotContext &context) -> QWidget * {
        return new SessionTopBar(context.controller, context.store, context.shell, context.sessionID, context.parent);
    };
    PermissionCardSlot::install(ComposerSlots::shared());
    // These three build a temporary model for each call, so nothing is carried in the model from a
    // canSend to the send after it. Whatever they work on must be found through the store and the
    // session id.
    factories.canCompose = [](AppStore &store, const QString &id) { return ComposerModel(store, id).canCompose(); };
    factories.canSend = [](AppStore &store, const QString &id) { return ComposerModel(store, id).canSend(); };
    factories.send = [](AppStore &store, const QString &id) { ComposerModel(store, id).send(); };
}

} // namespace halvery
