/*
 * Fills the composer's slots with factories that build the session widgets on request. Three of
 * them create a widget and hand follow() a function that copies session data into it, once at the
 * start and again on matching changes. The context ring gets the store and the session id directly
 * instead.
 */
#include "ui/session/SessionBarsSlots.h"

#include "store/app/AppStore.h"
#include "store/composer/ComposerModel.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/SessionState.h"
#include "store/session/SessionStats.h"
#include "ui/composer/ComposerSlots.h"
#include "ui/session/CacheClockView.h"
#include "ui/session/CacheNote.h"
#include "ui/session/CostDisplayButton.h"
#include "ui/usage/ContextRing.h"

#include <QtCore/QPointer>

namespace halvery {

namespace {

// Calls `apply` with the session's info now and whenever the state changes.
template <class View> void follow(View *view, AppStore &store, const QString &id, std::function<void(View *)> apply)
{
    // The view is also the connection's context, so the connection ends with the widget and the
    // raw pointer in the lambda is not used after that.
    SessionState &state = store.state(id);
    QObject::connect(&state, &SessionState::changed, view, [view, apply](SessionState::Field field) {
        if (field == SessionState::Field::info || field == SessionState::Field::draftText)
            apply(view);
    });
    apply(view);
}

} // namespace

void registerSessionBarsSlots(ComposerSlots &slots)
{
    slots.cacheNote = [](const ComposerSlotContext &context) -> QWidget * {
        auto *note = new CacheNote(context.store.clock(), context.parent);
        // The update function outlives this call, so it keeps its own guarded store pointer and id
        // and does not hold on to the context.
        QPointer<AppStore> store(&context.store);
        const QString id = context.sessionID;
        follow<CacheNote>(note, context.store, id, [store, id](CacheNote *view) {
            if (!store)
                return;
            const std::optional<SessionInfo> &info = store->state(id).info();
            // Depends on the draft, which is why follow() also reacts to draftText.
            view->setLocalCommandDraft(ComposerModel(*store, id).isLocalCommandDraft());
            view->setSession(info.value_or(SessionInfo {}));
        });
        return note;
    };
    slots.contextRing = [](const ComposerSlotContext &context) -> QWidget * {
        return new ContextRing(context.store, context.sessionID, context.parent);
    };
    slots.costDisplay = [](const ComposerSlotContext &context) -> QWidget * {
        auto *cost = new CostDisplayButton(AppPreferences::shared(), context.parent);
        QPointer<AppStore> store(&context.store);
        const QString id = context.sessionID;
        follow<CostDisplayButton>(cost, context.store, id, [store, id](CostDisplayButton *view) {
            if (!store)
                return;
            const std::optional<SessionInfo> &info = store->state(id).info();
            // Tests whether a cost is present, not its amount: a known cost of zero is shown,
            // while a missing session info or cost empties and hides the button.
            view->setCostText(info && info->costUsd ? SessionStats::costText(*info->costUsd) : QString());
            view->setVisible(info && info->costUsd);
        });
        return cost;
    };
    slots.cacheClock = [](const ComposerSlotContext &context) -> QWidget * {
        auto *clock = new CacheClockView(context.store.clock(), CacheClockView::Style::composer, context.parent);
        QPointer<AppStore> store(&context.store);
        const QString id = context.sessionID;
        follow<CacheClockView>(clock, context.store, id, [store, id](CacheClockView *view) {
            // A session without info yet is passed on as an empty SessionInfo.
            if (store)
                view->setSession(store->state(id).info().value_or(SessionInfo {}));
        });
        return clock;
    };
}

} // namespace halvery
