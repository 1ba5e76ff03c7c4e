#pragma once

// A window's subagent strip and run panel as the window root reads it: the
// session the panel serves, the run open in it, and the strip's keyboard
// focus. The panel itself is the subagents feature's.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class SubagentPanelModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const std::optional<QString> &sessionID() const { return m_sessionID; }
    void setSessionID(const std::optional<QString> &id) { assign(m_sessionID, id); }
    // The run whose panel is open; none while the panel is closed.
    [[nodiscard]] const std::optional<QString> &openRunID() const { return m_openRunID; }
    void setOpenRunID(const std::optional<QString> &id) { assign(m_openRunID, id); }
    [[nodiscard]] bool isStripFocused() const { return m_isStripFocused; }
    void setStripFocused(bool focused) { assign(m_isStripFocused, focused); }
    [[nodiscard]] const std::optional<QString> &focusedRowID() const { return m_focusedRowID; }
    void setFocusedRowID(const std::optional<QString> &id) { assign(m_focusedRowID, id); }

Q_SIGNALS:
    void changed();

private:
    template <class T> void assign(T &slot, const T &value)
    {
        if (slot == value)
            return;
        slot = value;
        Q_EMIT changed();
    }

    std::optional<QString> m_sessionID;
    std::optional<QString> m_openRunID;
    bool m_isStripFocused = false;
    std::optional<QString> m_focusedRowID;
};

} // namespace halvery
