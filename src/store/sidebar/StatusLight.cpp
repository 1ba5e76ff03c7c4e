/*
 * Turns a session record and two unseen flags into one light, and the light into a short title or
 * a longer text. The constructor maps the session's status first, leaving idle sessions to
 * idleLight, and then lets the archived or finished mark replace the result, with a few
 * exceptions. text() reads details from the session again for the waiting and background lights,
 * so it expects the session the light was made from.
 */
#include "store/sidebar/StatusLight.h"

#include "store/app/SessionRowTitle.h"
#include "wire/session/SessionInfo.h"

namespace halvery {

namespace {

// The first matching check wins, so an idle session with background tasks shows background even
// when its attention is input.
StatusLight::Value idleLight(const SessionInfo &session, bool hasUnseenBoard, bool hasUnseenWait)
{
    if (session.background && !session.background->isEmpty())
        return StatusLight::background;
    if (session.attention == SessionAttention::input)
        return StatusLight::waiting;
    // The unseen-wait flag counts only here. A done session with both flags false returns idle at
    // once and never reaches the continues check below.
    if (session.attention == SessionAttention::done)
        return hasUnseenBoard || hasUnseenWait ? StatusLight::done : StatusLight::idle;
    if (session.turnEnd == TurnEnd::continues)
        return StatusLight::continuing;
    return hasUnseenBoard ? StatusLight::done : StatusLight::idle;
}

} // namespace

StatusLight::StatusLight(const SessionInfo &session, bool hasUnseenBoard, bool hasUnseenWait)
{
    Value light = idle;
    switch (session.status) {
    case SessionStatus::starting:
    case SessionStatus::working:
        light = working;
        break;
    case SessionStatus::permission:
        light = permission;
        break;
    case SessionStatus::queued:
        light = queued;
        break;
    case SessionStatus::ended:
    case SessionStatus::unknown:
        // Final: an ended session shows ended even when archived or finished.
        m_value = ended;
        return;
    case SessionStatus::idle:
        light = idleLight(session, hasUnseenBoard, hasUnseenWait);
        break;
    }
    // The archived mark is looked at before the finished one, so a session with both shows
    // archived. Working and permission stay visible on an archived session, while on a finished
    // one only done does.
    if (session.archivedAt) {
        if (light != working && light != permission)
            light = archived;
    } else if (session.finishedAt) {
        if (light != done)
            light = finished;
    }
    m_value = light;
}

QString StatusLight::title() const
{
    switch (m_value) {
    case working:
        return QStringLiteral("Working");
    case permission:
        return QStringLiteral("Needs permission");
    case waiting:
        return QStringLiteral("Waiting for you");
    case done:
        return QStringLiteral("Done");
    case continuing:
        return QStringLiteral("Continues by itself");
    case background:
        return QStringLiteral("Working in the background");
    case idle:
        return QStringLiteral("Idle");
    case queued:
        return QStringLiteral("Queued");
    case ended:
        return QStringLiteral("Ended");
    case archived:
        return QStringLiteral("Archived");
    case finished:
        return QStringLiteral("Finished");
    }
    // Reached only for a value outside the enum; leaving out a default lets compilers warn when a
    // new light has no title.
    return {};
}

MarkedText StatusLight::text(const SessionInfo &session) const
{
    switch (m_value) {
    case waiting:
        return waitingSummary(session);
    case background:
        return backgroundSummary(session.background.value_or(QList<BackgroundTask> {}));
    default:
        return MarkedText::name(title());
    }
}

MarkedText StatusLight::waitingSummary(const SessionInfo &session)
{
    // The emptiness test comes after cleaning, so a reason that cleans down to nothing also gets
    // the plain text without a colon.
    const QString reason = SessionRowTitle::cleanTitle(session.waitingReason.value_or(QString()));
    if (reason.isEmpty())
        return u"Waiting for you";
    return u"Waiting for you: " + MarkedText::name(reason);
}

MarkedText StatusLight::backgroundSummary(const QList<BackgroundTask> &tasks)
{
    if (tasks.isEmpty())
        return u"Working in the background";
    qsizetype scripts = 0;
    for (const BackgroundTask &task : tasks)
        scripts += task.kind == BackgroundTaskKind::script ? 1 : 0;
    // Every task that is not a script counts as an agent, so the two counts add up to the list's
    // size and at least one part is present here.
    const qsizetype agents = tasks.size() - scripts;
    QStringList parts;
    if (scripts > 0)
        parts << QString::number(scripts) + (scripts == 1 ? QStringLiteral(" script") : QStringLiteral(" scripts"));
    if (agents > 0)
        parts << QString::number(agents) + (agents == 1 ? QStringLiteral(" agent") : QStringLiteral(" agents"));
    return MarkedText::name(parts.join(QStringLiteral(", ")) + QStringLiteral(" running"));
}

} // namespace halvery
