#pragma once

// Weak references to every live Markdown text view, filed under an optional
// key (the find key of its text), so find and scrolling can reach them or
// wait for one to appear. GUI thread only.

#include "net/Clock.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace halvery {

class MarkdownTextView;

namespace MarkdownTextViewRegistry {

void track(MarkdownTextView *view);
void registerView(MarkdownTextView *view, const std::optional<QString> &key);
[[nodiscard]] QList<MarkdownTextView *> views(const QString &key);
[[nodiscard]] QList<MarkdownTextView *> allViews();
// True as soon as a view is registered under the key; false at the timeout or when `guard` goes away.
[[nodiscard]] QCoro::Task<bool> waitForView(
    QString key, qint64 timeoutMs, Clock &clock = Clock::system(), QObject *guard = nullptr);
[[nodiscard]] int waiterCount(const QString &key);

} // namespace MarkdownTextViewRegistry
} // namespace halvery
