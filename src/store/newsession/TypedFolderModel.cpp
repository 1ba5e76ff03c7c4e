/*
 * Turns search text into a delayed folder lookup. setText drops edits that change only the outer
 * blanks; resolve takes a new generation number, waits, asks the server and publishes through
 * setState. The number is compared again after each await, so only the newest lookup writes its
 * answer.
 */
#include "store/newsession/TypedFolderModel.h"

#include "net/Clock.h"
#include "net/ServerError.h"
#include "net/api/WorkspaceAPI.h"
#include "store/newsession/TypedFolderPath.h"

#include <QtCore/QPointer>

namespace halvery {

TypedFolderModel::TypedFolderModel(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

const FolderEntry *TypedFolderModel::found() const
{
    // The pointer leads into m_state and holds only until the next state change.
    const auto *f = std::get_if<Found>(&m_state);
    return f ? &f->entry : nullptr;
}

void TypedFolderModel::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void TypedFolderModel::setText(std::shared_ptr<WorkspaceAPI> workspace, const QString &text)
{
    const QString key = TypedFolderPath::trimmedBlanks(text);
    if (m_key == key)
        return;
    m_key = key;
    resolve(std::move(workspace), text);
}

QCoro::Task<void> TypedFolderModel::resolve(std::shared_ptr<WorkspaceAPI> workspace, QString text)
{
    // Raised before the path check, so that text which is no path also stops a running lookup from
    // overwriting Idle.
    const quint64 generation = ++m_generation;
    const std::optional<QString> path = TypedFolderPath::path(text);
    if (!path) {
        setState(Idle {});
        co_return;
    }
    setState(Loading {});
    QPointer<TypedFolderModel> self(this);
    co_await sleep(m_clock, kDelayMs);
    // Typing "/t", "/tm", "/tmp" within 250 ms starts three waits; the first two end here and one
    // request goes out.
    if (!self || generation != m_generation || !workspace)
        co_return;
    State answer = Idle {};
    try {
        QCoro::Task<FolderEntry> call = workspace->resolveFolder(*path);
        FolderEntry entry = co_await std::move(call);
        answer = Found { std::move(entry) };
    } catch (...) {
        answer = Failed { userFacingMessage(std::current_exception()) };
    }
    if (!self || generation != m_generation)
        co_return;
    setState(std::move(answer));
}

} // namespace halvery
