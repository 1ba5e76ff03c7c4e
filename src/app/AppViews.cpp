#include "app/AppViews.h"

#include "store/composer/ComposerModel.h"
#include "ui/chat/ChatPane.h"
#include "ui/composer/ComposerPane.h"
#include "ui/shell/ShellViewFactories.h"

namespace halvery {

void registerAppViews(ShellViewFactories &factories)
{
    factories.composer = [&factories](const SessionSlotContext &context) -> QWidget * {
        ComposerPane::PicksTrayMaker picksTray;
        if (factories.picksTray) {
            picksTray = [&factories, context](QWidget *parent, PicksTrayActions actions) {
                SessionSlotContext trayContext = context;
                trayContext.parent = parent;
                return factories.picksTray(trayContext, std::move(actions));
            };
        }
        return new ComposerPane(context.store, context.shell, context.sessionID, context.parent, std::move(picksTray));
    };
    factories.chatPane = [](const SessionSlotContext &context, ChatColumnSpanSink onSpan) -> QWidget * {
        return new ChatPane(context.store, context.shell, context.sessionID, std::move(onSpan), context.parent);
    };
    factories.canCompose = [](AppStore &store, const QString &id) { return ComposerModel(store, id).canCompose(); };
    factories.canSend = [](AppStore &store, const QString &id) { return ComposerModel(store, id).canSend(); };
    factories.send = [](AppStore &store, const QString &id) { ComposerModel(store, id).send(); };
}

} // namespace halvery
