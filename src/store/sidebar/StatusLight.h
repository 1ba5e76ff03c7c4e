#pragma once

// A session's state at a glance: one light derived from its summary record and
// two "not seen yet" flags. Title lines, sidebar rows, fold lines and section
// headers all show it; its colour and painters live with the views.

#include "net/text/MarkedText.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery {

struct SessionInfo;
struct BackgroundTask;

class StatusLight
{
public:
    enum Value { working, permission, waiting, done, continuing, background, idle, queued, ended, archived, finished };
    static constexpr int kCount = int(finished) + 1;

    constexpr StatusLight(Value value = idle)
        : m_value(value)
    {
    }
    // The light of a session. The title line passes the store's unseen-board and
    // unseen-wait flags; the sidebar's attention rule passes false for both.
    StatusLight(const SessionInfo &session, bool hasUnseenBoard, bool hasUnseenWait);

    [[nodiscard]] constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }

    // The short title ("Working", "Needs permission", ...).
    [[nodiscard]] QString title() const;
    // The long text for this session: hover help and accessibility label.
    [[nodiscard]] MarkedText text(const SessionInfo &session) const;

    // "Waiting for you: <cleaned reason>", or "Waiting for you" without a
    // reason; the server's reason shows its hidden characters as marks.
    [[nodiscard]] static MarkedText waitingSummary(const SessionInfo &session);
    // "1 script, 2 agents running"; "Working in the background" for no task.
    [[nodiscard]] static MarkedText backgroundSummary(const QList<BackgroundTask> &tasks);

private:
    Value m_value;
};

inline size_t qHash(StatusLight light, size_t seed = 0)
{
    return ::qHash(int(light.value()), seed);
}

} // namespace halvery
