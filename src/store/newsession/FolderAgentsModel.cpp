/*
 * Loads a folder's agents in two steps: the mention source's cached rows first, then the server's
 * answer, which replaces them and is stored back into that source. Cancellation and the generation
 * counter work together: load(), cancel() and the destructor raise the counter before they cancel
 * the request, so a coroutine that resumes late finds a foreign number and leaves without writing.
 * Views follow along through changed() and read the rows, the error and caption() from the same
 * few fields.
 */
#include "store/newsession/FolderAgentsModel.h"

#include "net/Cancellation.h"
#include "net/ServerError.h"
#include "net/api/WorkspaceAPI.h"
#include "store/composer/MentionSource.h"

namespace halvery {

void FolderAgentsModel::setLoading(bool loading)
{
    // Emits only on a real change, so cancel() with nothing loading stays silent.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT changed();
}

FolderAgentsModel::~FolderAgentsModel()
{
    ++m_generation;
    cancelRequest();
}

void FolderAgentsModel::cancelRequest()
{
    // Called after the generation moved on: a load that ends at once writes
    // nothing.
    if (const std::shared_ptr<Cancellation> running = std::exchange(m_request, nullptr))
        running->cancel();
}

void FolderAgentsModel::cancel()
{
    ++m_generation;
    cancelRequest();
    setLoading(false);
}

QCoro::Task<void> FolderAgentsModel::load(
    std::shared_ptr<WorkspaceAPI> workspace, QString path, QPointer<MentionSource> mentions)
{
    const quint64 generation = ++m_generation;
    cancelRequest();
    const std::shared_ptr<Cancellation> request = Cancellation::make();
    m_request = request;
    // The cached list shows at once; another folder's list never does.
    const QList<AgentEntry> cached = mentions ? mentions->agentsByFolder().value(path) : QList<AgentEntry>();
    if (!cached.isEmpty()) {
        m_agents = cached;
        m_loadedPath = path;
        m_errorMessage.reset();
    } else if (m_loadedPath != path) {
        // With no cached rows, a folder other than the last loaded one starts empty, so caption()
        // reads "Looking for agents…" rather than describing the old folder.
        m_agents.clear();
        m_errorMessage.reset();
    }
    m_isLoading = true;
    Q_EMIT changed();

    // The model can be destroyed while the coroutine is suspended, so self is tested before any
    // member is read.
    QPointer<FolderAgentsModel> self(this);
    std::optional<QList<AgentEntry>> listed;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<AgentEntry>> call = workspace->agents(path, request);
        listed = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    m_request.reset();
    if (listed) {
        // An empty list is also a success: it clears the error, and caption() can then say that
        // the folder has no agents.
        m_agents = *listed;
        m_loadedPath = path;
        m_errorMessage.reset();
        if (mentions)
            mentions->storeAgents(*listed, path);
    } else if (m_agents.isEmpty()) {
        // Reached only with no rows on screen; a failed refresh over cached rows keeps them and
        // reports nothing.
        m_errorMessage = userFacingMessage(failure);
    }
    m_isLoading = false;
    Q_EMIT changed();
}

std::optional<MarkedText> FolderAgentsModel::caption(const std::optional<QString> &selected) const
{
    // A listed choice wins over loading and error texts, since its description is already known.
    if (selected) {
        for (const AgentEntry &agent : m_agents) {
            if (agent.name == *selected)
                return MarkedText::prose(agent.description);
        }
    }
    if (m_isLoading && m_agents.isEmpty())
        return u"Looking for agents…";
    if (m_errorMessage)
        return u"Could not list the agents: " + MarkedText::prose(*m_errorMessage);
    // A chosen agent that is not in the list gets no line.
    if (selected)
        return std::nullopt;
    if (m_agents.isEmpty())
        return u"No agents for this folder";
    return std::nullopt;
}

} // namespace halvery
