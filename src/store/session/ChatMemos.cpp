#include "store/session/ChatMemos.h"

#include "store/session/SessionState.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace halvery::ChatMemos {

namespace {

// The views of each state that has any; an entry leaves with its state.
QHash<const SessionState *, QSet<const QObject *>> &views()
{
    static QHash<const SessionState *, QSet<const QObject *>> table;
    return table;
}

} // namespace

void addView(SessionState &state, const QObject *view)
{
    if (!view)
        return;
    auto it = views().find(&state);
    if (it == views().end()) {
        it = views().insert(&state, {});
        // The state is the context of both connections: one that goes first takes them along.
        QObject::connect(&state, &QObject::destroyed, &state, [key = &state] { views().remove(key); });
    }
    if (it->contains(view))
        return;
    it->insert(view);
    QObject::connect(view, &QObject::destroyed, &state, [&state](QObject *gone) {
        const auto found = views().find(&state);
        if (found == views().end() || !found->remove(gone) || !found->isEmpty())
            return;
        drop(state);
    });
}

qsizetype viewCount(const SessionState &state)
{
    return views().value(&state).size();
}

void drop(SessionState &state)
{
    if (state.expandedChatItemIDs().isEmpty()) {
        state.previousChatRowFirstItemIDsMemo.reset();
    } else if (state.chatRowsMemo) {
        // Only open ids carry, and only those that named a row.
        const QHash<QString, QString> &all = state.previousChatRowFirstItemIDs();
        QHash<QString, QString> open;
        for (const QString &id : state.expandedChatItemIDs()) {
            if (const auto found = all.constFind(id); found != all.cend())
                open.insert(id, found.value());
        }
        state.previousChatRowFirstItemIDsMemo = std::move(open);
    }
    state.runChatMemo.reset();
    state.chatRowsMemo.reset();
    state.chatDetailIDsMemo.reset();
    state.chatDetailIDsMemoIncludesHidden.reset();
    state.panelToolItemsMemo.reset();
}

} // namespace halvery::ChatMemos
