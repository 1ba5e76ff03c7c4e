/*
 * Tracks which permission request is on display and since when, and lets an answer through to the
 * store only after a chain of checks. refresh() is the single place that updates both values; it
 * runs at construction, on each permissions change and again at the start of answer().
 */
#include "store/permissions/PermissionAnswerGate.h"

#include "store/app/AppStore.h"
#include "store/permissions/PermissionStack.h"
#include "store/session/SessionState.h"

namespace halvery {

PermissionAnswerGate::PermissionAnswerGate(AppStore &store, QString sessionID, QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_id(std::move(sessionID))
    , m_state(&store.state(m_id))
{
    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::permissions)
            refresh();
    });
    // The signal reports only later changes, so a request already pending is picked up here and
    // starts its settling time.
    refresh();
}

bool PermissionAnswerGate::isEnabled() const
{
    return m_store && !m_store->isReadOnly();
}

void PermissionAnswerGate::refresh()
{
    if (!m_state || !m_store)
        return;
    const PermissionRequest *shown = PermissionStack::shown(m_state->permissions());
    const std::optional<PermissionRequest> now = shown ? std::optional<PermissionRequest>(*shown) : std::nullopt;
    if (now == m_shown)
        return;
    m_shown = now;
    // Any difference in the request restarts the wait, even under the same id. Monotonic time
    // keeps wall clock adjustments out of it.
    m_shownSince = m_store->clock().monotonicMs();
    Q_EMIT shownChanged();
}

PermissionAnswerGate::Outcome PermissionAnswerGate::answer(const QString &requestID, bool allow)
{
    // Catches a change not yet seen, so the checks below judge the current request. At 499 ms an
    // answer is still settling; at 500 ms it passes.
    refresh();
    if (!m_store || !m_shown || m_shown->requestId != requestID)
        return Outcome::notShown;
    if (m_store->clock().monotonicMs() - m_shownSince < kSettleMs)
        return Outcome::settling;
    if (allow && isPlaceholder(*m_shown))
        return Outcome::placeholder;
    if (m_store->isReadOnly())
        return Outcome::readOnly;
    return m_store->answer(m_id, requestID, allow) ? Outcome::sent : Outcome::unsent;
}

} // namespace halvery
