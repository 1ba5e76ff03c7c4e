#pragma once

// A window's subagent strip and run panel as the window root reads it: the
// session the panel serves, the run open in it, whether the strip's list is
// unfolded and whether it has keyboard focus (with the row it selects). The
// strip and the panel views are the subagents feature's.

#include "store/shell/window/SubagentStrip.h"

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
    // Whether the strip's list of runs is unfolded.
    [[nodiscard]] bool isStripOpen() const { return m_isStripOpen; }
    void setStripOpen(bool open) { assign(m_isStripOpen, open); }

    // Unfolds the strip for the session and gives it keyboard focus with a row
    // selected (the open run when the keyboard can reach it, else the first row);
    // false and nothing but the session changed when the content is empty.
    bool focusStrip(const QString &sessionID, const SubagentStripContent &content);
    // The strip shortcut: folds the list when it is unfolded and focused for this
    // session and has something to show, and then returns true; otherwise unfolds
    // and focuses it (when it has something) and returns false.
    bool pressShortcut(const QString &sessionID, const SubagentStripContent &content);
    // Opens the run panel of the session on one run.
    void open(const QString &runID, const QString &sessionID);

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
    bool m_isStripOpen = false;
};

} // namespace halvery
