#pragma once

// Drives the animated parts of the status badges one view paints: the pulse of
// the working dots and the one bounce of the permission symbol each time a
// session's pending request changes to a new one. The view asks for a badge's
// motion while painting and repaints on frame(); a paint that shows something
// animated asks for the next frame (every kFrameMs for a bounce, at the next
// step of the drawn pulse for a pulse), so frames stop by themselves once a
// paint pass shows nothing animated (or nothing is painted: a hidden view),
// and never run while animations are off.

#include "ui/status/StatusBadge.h"

#include "net/Clock.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

namespace halvery {

class StatusBadgeMotion : public QObject
{
    Q_OBJECT
public:
    explicit StatusBadgeMotion(QObject *parent = nullptr, Clock *clock = nullptr);

    static constexpr int kFrameMs = 33; // of a bounce

    // The motion of the badge shown for `key` (a session's key), noting a new
    // request id. The first request seen for a key does not bounce.
    [[nodiscard]] StatusBadge::Motion motion(const QString &key, const StatusBadge &badge);
    // Forgets keys no longer shown.
    void retainOnly(const QSet<QString> &keys);
    // Overrides the app's animation setting (tests, previews).
    void setAnimationsEnabled(std::optional<bool> enabled) { m_animationsOverride = enabled; }
    [[nodiscard]] bool isRunning() const { return m_frame.isActive(); }

Q_SIGNALS:
    void frame();

private:
    [[nodiscard]] bool animationsEnabled() const;
    void onTick();

    struct Seen
    {
        std::optional<QString> requestID;
        std::optional<qint64> bounceStartMs;
    };
    QHash<QString, Seen> m_seen;
    Clock &m_clock;
    TimerHandle m_frame;
    qint64 m_frameAt = 0; // when the pending frame comes (monotonic ms)
    std::optional<bool> m_animationsOverride;
};

} // namespace halvery
