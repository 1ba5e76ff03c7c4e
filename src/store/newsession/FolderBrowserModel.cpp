/*
 * Keeps the trail of opened folders apart from the rows listed for its last folder. descend() and
 * jump() change only the trail and start no listing, so the caller follows them with loadEntries()
 * to get matching rows. A listing remembers its generation and path before it suspends and
 * compares both on return. reset() raises the generation, drops the request and empties trail and
 * rows.
 */
#include "store/newsession/FolderBrowserModel.h"

#include "net/Cancellation.h"
#include "net/ServerError.h"
#include "net/api/WorkspaceAPI.h"

#include <QtCore/QPointer>

namespace halvery {

FolderBrowserModel::~FolderBrowserModel()
{
    ++m_generation;
    cancelRequest();
}

void FolderBrowserModel::cancelRequest()
{
    // Called after the generation moved on: a listing that ends at once
    // writes nothing.
    if (const std::shared_ptr<Cancellation> running = std::exchange(m_request, nullptr))
        running->cancel();
}

QString FolderBrowserModel::currentPath() const
{
    return m_trail.isEmpty() ? QString() : m_trail.last().path;
}

void FolderBrowserModel::setTrail(QList<FolderEntry> trail)
{
    // An equal trail emits nothing, as when reset() runs at the starting folder.
    if (trail == m_trail)
        return;
    m_trail = std::move(trail);
    Q_EMIT trailChanged();
    Q_EMIT changed();
}

void FolderBrowserModel::descend(const FolderEntry &folder)
{
    QList<FolderEntry> trail = m_trail;
    trail.append(folder);
    setTrail(std::move(trail));
}

std::optional<QString> FolderBrowserModel::jump(qsizetype level)
{
    if (level < 0 || level >= m_trail.size())
        return std::nullopt;
    // Read before the cut, which removes this entry. With the trail a, b, c, jump(1) keeps a and
    // returns the path of b.
    const QString left = m_trail[level].path;
    setTrail(m_trail.mid(0, level));
    return left;
}

void FolderBrowserModel::reset()
{
    ++m_generation;
    cancelRequest();
    // Taken before the fields are cleared, as afterwards there would be nothing left to compare.
    const bool listed = !m_entries.isEmpty() || m_isLoading || m_errorMessage;
    m_entries.clear();
    m_isLoading = false;
    m_errorMessage.reset();
    // Comes after the rows are cleared, so slots run by its signals already see the reset state.
    setTrail({});
    if (listed)
        Q_EMIT changed();
}

QCoro::Task<void> FolderBrowserModel::loadEntries(std::shared_ptr<WorkspaceAPI> workspace)
{
    const quint64 generation = ++m_generation;
    cancelRequest();
    const std::shared_ptr<Cancellation> request = Cancellation::make();
    m_request = request;
    // A copy, because the trail may change during the wait. Descending and coming back gives an
    // equal path again, so that listing is still accepted.
    const QString path = currentPath();
    m_isLoading = true;
    m_errorMessage.reset();
    Q_EMIT changed();
    QPointer<FolderBrowserModel> self(this);
    std::optional<QList<FolderEntry>> listed;
    QString failure;
    try {
        QCoro::Task<QList<FolderEntry>> call = workspace->folders(path, request);
        listed = co_await std::move(call);
    } catch (...) {
        failure = userFacingMessage(std::current_exception());
    }
    // A listing for a folder the user left, or one a newer listing
    // replaced, never replaces the rows.
    if (!self || generation != m_generation || path != currentPath())
        co_return;
    m_request.reset();
    // A failure leaves no rows and a message; an empty folder leaves no rows and no message.
    m_entries = listed.value_or(QList<FolderEntry>());
    if (!listed)
        m_errorMessage = failure;
    m_isLoading = false;
    Q_EMIT changed();
}

} // namespace halvery
