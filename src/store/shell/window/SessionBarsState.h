#pragma once

// The state of a window's session top and bottom bars that follow
// scrolling: how far the top bar is pushed up. The desktop chrome keeps it
// in place, so the offset stays 0 until the bars feature moves it.

#include <QtCore/QObject>

namespace halvery {

class SessionBarsState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] double topOffset() const { return m_topOffset; }
    void setTopOffset(double offset)
    {
        if (m_topOffset == offset)
            return;
        m_topOffset = offset;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    double m_topOffset = 0;
};

} // namespace halvery
