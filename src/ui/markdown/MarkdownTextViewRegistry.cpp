/*
 * Keeps one process-wide table of the text views: all tracked ones, the ones filed under a key,
 * and the waits pending per key. A view enters through track, and registerView files it, moves it
 * from an old key to a new one and ends the waits for the new key with true. The pointers are
 * weak, so destroyed views leave null entries that the readers skip and later calls of track or
 * registerView drop.
 */
#include "ui/markdown/MarkdownTextViewRegistry.h"

#include "ui/markdown/MarkdownTextView.h"
#include "ui/markdown/TimedWaiter.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

namespace halvery::MarkdownTextViewRegistry {

namespace {

using Waiter = TimedWaiter<bool>;

struct State
{
    QList<QPointer<MarkdownTextView>> all;
    QHash<QString, QList<QPointer<MarkdownTextView>>> byKey;
    QHash<QString, QList<Waiter::Ptr>> waiters;
};

State &state()
{
    static State s;
    return s;
}

// Ends one wait with false. The key goes too once its last waiter is gone, so the table doesn't
// fill up with empty lists.
void removeWaiter(const QString &key, const Waiter::Ptr &waiter)
{
    auto it = state().waiters.find(key);
    if (it != state().waiters.end()) {
        it->removeAll(waiter);
        if (it->isEmpty())
            state().waiters.erase(it);
    }
    waiter->finish(false);
}

} // namespace

// Doesn't look for duplicates: a view tracked twice would come back twice from allViews.
void track(MarkdownTextView *view)
{
    state().all.removeIf([](const QPointer<MarkdownTextView> &v) { return v.isNull(); });
    state().all.append(view);
}

// A null key only takes the view off its old list. Registering again under the same key adds no
// second entry, but still ends the waits.
void registerView(MarkdownTextView *view, const std::optional<QString> &key)
{
    const std::optional<QString> old = view->registryKey();
    if (old && (!key || *key != *old)) {
        auto it = state().byKey.find(*old);
        if (it != state().byKey.end()) {
            it->removeIf([view](const QPointer<MarkdownTextView> &v) { return v.isNull() || v == view; });
            if (it->isEmpty())
                state().byKey.erase(it);
        }
    }
    view->setRegistryKey(key);
    if (!key)
        return;
    QList<QPointer<MarkdownTextView>> &list = state().byKey[*key];
    list.removeIf([](const QPointer<MarkdownTextView> &v) { return v.isNull(); });
    if (!list.contains(view))
        list.append(view);
    // Taken out of the table before any is finished, so the loop runs over its own list even if
    // finishing one leads back into the registry.
    const QList<Waiter::Ptr> waiting = state().waiters.take(*key);
    for (const Waiter::Ptr &w : waiting)
        w->finish(true);
}

QList<MarkdownTextView *> views(const QString &key)
{
    QList<MarkdownTextView *> out;
    for (const QPointer<MarkdownTextView> &v : state().byKey.value(key))
        if (v)
            out << v.data();
    return out;
}

QList<MarkdownTextView *> allViews()
{
    QList<MarkdownTextView *> out;
    for (const QPointer<MarkdownTextView> &v : std::as_const(state().all))
        if (v)
            out << v.data();
    return out;
}

int waiterCount(const QString &key)
{
    return int(state().waiters.value(key).size());
}

QCoro::Task<bool> waitForView(QString key, qint64 timeoutMs, Clock &clock, QObject *guard)
{
    if (!views(key).isEmpty())
        co_return true;
    // Every callable is named before the co_await: GCC 12 destroys a lambda
    // built inside a co_await expression twice (here its captured key).
    auto remove = [key](const Waiter::Ptr &w) { removeWaiter(key, w); };
    auto add = [key](const Waiter::Ptr &w) { state().waiters[key].append(w); };
    co_return co_await Waiter::wait(clock, timeoutMs, remove, remove, add, guard);
}

} // namespace halvery::MarkdownTextViewRegistry
