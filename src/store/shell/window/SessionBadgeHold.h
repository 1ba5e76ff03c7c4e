#pragma once

// The number badges of a window's session list that show while Ctrl is held
// for a moment (the delay), so a quick shortcut does not flash them.

#include <QtCore/QObject>

namespace halvery {

class SessionBadgeHold : public QObject
{
    Q_OBJECT
public:
    explicit SessionBadgeHold(qint64 delayMs, QObject *parent = nullptr)
        : QObject(parent)
        , m_delayMs(delayMs)
    {
    }

    [[nodiscard]] qint64 delayMs() const { return m_delayMs; }
    [[nodiscard]] bool isShown() const { return m_isShown; }
    void setShown(bool shown)
    {
        if (m_isShown == shown)
            return;
        m_isShown = shown;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    qint64 m_delayMs;
    bool m_isShown = false;
};

} // namespace halvery
