#pragma once

// A window's scroll-following bars: the follow bookkeeping and the vertical
// offset that views following the bars apply. The desktop chrome reports no
// readings and leaves the range at 0, so the offset stays 0; a compact
// chrome feeds readings to `follow` and publishes after each.

#include "store/shell/window/BarsFollow.h"

#include <QtCore/QObject>

namespace halvery {

class SessionBarsState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Observed: a flag the board pane hands to its pinned top region.
    [[nodiscard]] bool isReading() const { return m_isReading; }
    void setIsReading(bool reading);
    // Observed: always within -range … 0.
    [[nodiscard]] double pinnedOffset() const { return m_pinnedOffset; }

    // Not observed: updated on every reading without redrawing anything.
    BarsFollow follow;
    bool animationsEnabled = true;

    // Turns follow.hidden into pinnedOffset; an equal value notifies nothing.
    // `animated` asks followers to ease to it (0.2 s) when animations are on.
    void publish(bool animated);
    // Whether the last published change asked for an animation.
    [[nodiscard]] bool lastChangeAnimates() const { return m_lastChangeAnimates; }

    static constexpr int kSnapDurationMs = 200;

Q_SIGNALS:
    void changed();

private:
    bool m_isReading = false;
    double m_pinnedOffset = 0;
    bool m_lastChangeAnimates = false;
};

} // namespace halvery
