/*
 * Files each configuration answer twice, in a hash under its scope and folder and in a slot for
 * the newest of its scope, so readers can ask for an exact entry or just the latest. The record
 * hangs on the store as a direct child QObject, so it is found by type and deleted with its store.
 */
#include "store/boardsettings/BoardConfigAnswers.h"

namespace halvery {

namespace {

// The colon keeps an absent folder apart from an empty one: project scope gives "p" for the first
// and "p:" for the second.
QString entryKey(BoardConfigScope scope, const std::optional<QString> &projectRoot)
{
    const QString head = scope == BoardConfigScope::project ? QStringLiteral("p") : QStringLiteral("g");
    return projectRoot ? head + QLatin1Char(':') + *projectRoot : head;
}

} // namespace

BoardConfigAnswers::BoardConfigAnswers(QObject *store)
    : QObject(store)
{
}

BoardConfigAnswers &BoardConfigAnswers::of(QObject &store)
{
    if (auto *existing = store.findChild<BoardConfigAnswers *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new BoardConfigAnswers(&store);
}

const BoardConfigAnswers *BoardConfigAnswers::find(const QObject &store)
{
    return store.findChild<BoardConfigAnswers *>(QString(), Qt::FindDirectChildrenOnly);
}

void BoardConfigAnswers::record(const BoardConfigView &config, qint64 number)
{
    Answer answer { config, number };
    m_answers.insert(entryKey(config.scope, config.projectRoot), answer);
    (config.scope == BoardConfigScope::project ? m_latestProject : m_latestGlobal) = std::move(answer);
}

const BoardConfigAnswers::Answer *BoardConfigAnswers::find(
    BoardConfigScope scope, const std::optional<QString> &projectRoot) const
{
    const auto it = m_answers.constFind(entryKey(scope, projectRoot));
    // The pointer leads into the hash, so use it before the next record, which may move or
    // overwrite the entry.
    return it == m_answers.cend() ? nullptr : &*it;
}

const BoardConfigAnswers::Answer *BoardConfigAnswers::latest(BoardConfigScope scope) const
{
    const std::optional<Answer> &answer = scope == BoardConfigScope::project ? m_latestProject : m_latestGlobal;
    return answer ? &*answer : nullptr;
}

} // namespace halvery
