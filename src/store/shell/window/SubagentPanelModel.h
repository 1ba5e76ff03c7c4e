#pragma once

// A window's subagent strip and run panel: the session they describe,
// whether the strip's list is unfolded, the row with keyboard focus, the run
// open in the panel with a back stack of runs opened from inside other runs,
// the earlier part, the user's open or closed choices of workflows, phases
// and agent rows, and the stop waiting for confirmation. The keys of the
// strip and the panel turn into focus moves and panel changes here; rows
// come in as the session's strip content. Which sessions the user folded is
// one app-wide set (SubagentFoldedSessions) that every window shares.

#include "store/shell/window/SubagentStrip.h"
#include "store/subagents/StopConfirmation.h"
#include "store/subagents/SubagentFoldedSessions.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

namespace halvery {

class AppStore;

class SubagentPanelModel : public QObject
{
    Q_OBJECT
public:
    // With no shared set, the model keeps one of its own (not stored).
    explicit SubagentPanelModel(SubagentFoldedSessions *folded = nullptr, QObject *parent = nullptr);

    // Follows another (app-wide) folded set from now on.
    void useFoldedSessions(SubagentFoldedSessions &folded);
    [[nodiscard]] SubagentFoldedSessions &foldedSessions() const { return *m_folded; }

    [[nodiscard]] const std::optional<QString> &sessionID() const { return m_sessionID; }
    void setSessionID(const std::optional<QString> &id) { sessionChanged(id); }
    // The run whose panel is open; none while the panel is closed.
    [[nodiscard]] const std::optional<QString> &openRunID() const { return m_openRunID; }
    void setOpenRunID(const std::optional<QString> &id) { assign(m_openRunID, id); }
    [[nodiscard]] const QStringList &backRunIDs() const { return m_backRunIDs; }
    [[nodiscard]] bool isStripFocused() const { return m_isStripFocused; }
    void setStripFocused(bool focused) { assign(m_isStripFocused, focused); }
    [[nodiscard]] const std::optional<QString> &focusedRowID() const { return m_focusedRowID; }
    void setFocusedRowID(const std::optional<QString> &id) { assign(m_focusedRowID, id); }
    // Whether the strip's list of runs is unfolded.
    [[nodiscard]] bool isListOpen() const { return m_isListOpen; }
    [[nodiscard]] bool isStripOpen() const { return m_isListOpen; }
    void setStripOpen(bool open) { assign(m_isListOpen, open); }
    [[nodiscard]] bool isEarlierOpen() const { return m_isEarlierOpen; }
    void setEarlierOpen(bool open) { assign(m_isEarlierOpen, open); }
    [[nodiscard]] const std::optional<StopConfirmation> &pendingStop() const { return m_pendingStop; }
    void setPendingStop(const std::optional<StopConfirmation> &stop) { assign(m_pendingStop, stop); }
    [[nodiscard]] bool isHeadingFocused() const
    {
        return m_isStripFocused && m_focusedRowID == QStringLiteral("heading");
    }

    // Another session: everything but the folded set starts over.
    void sessionChanged(const std::optional<QString> &id);
    // The list opens when it lists something and the session is not folded.
    void applyDefault(const QString &sessionID, const SubagentStripContent &rows);
    // Forgets folds of sessions no server lists (nothing for an empty set).
    void prune(const QSet<QString> &knownSessionIDs);
    // Opens the run panel of the session on one run, the list unfolded.
    void open(const QString &runID, const QString &sessionID);
    void openNested(const QString &runID);
    bool back();
    void close();
    void foldList();
    void foldKeepingFocus();
    void unfold();

    // Unfolds the strip for the session and gives it keyboard focus with a row
    // selected (the open run when the keyboard can reach it, else the first row);
    // false and nothing but the session changed when the content is empty.
    bool focusStrip(const QString &sessionID, const SubagentStripContent &rows);
    // The strip shortcut: true when it folded the list.
    bool pressShortcut(const QString &sessionID, const SubagentStripContent &rows);
    void moveFocus(int step, const SubagentStripContent &rows);
    bool stepHorizontally(int direction, const SubagentStripContent &rows);
    bool enter(const SubagentStripContent &rows);
    bool stepOpenRun(int step, const SubagentStripContent &rows);
    // The open run's place among the runs a panel can show, counted from 1.
    [[nodiscard]] std::optional<std::pair<qsizetype, qsizetype>> openRunPosition(const SubagentStripContent &rows) const;

    [[nodiscard]] bool isWorkflowOpen(const WorkflowGroup &group) const;
    [[nodiscard]] bool isPhaseOpen(const WorkflowGroup &group, const WorkflowPhaseRow &phase) const;
    [[nodiscard]] bool isAgentOpen(const QString &rowID, const SubagentStripContent &rows) const;
    void toggleWorkflow(const WorkflowGroup &group);
    void toggleAgent(const QString &rowID, bool opensByDefault);
    // A phase without agents stays folded: nothing changes.
    void togglePhase(const WorkflowGroup &group, const WorkflowPhaseRow &phase);

    // The ids focus moves over: the navigation order while the list is open,
    // "heading" alone while it is folded (nothing for an empty strip).
    [[nodiscard]] QStringList keyboardIDs(const SubagentStripContent &rows) const;
    [[nodiscard]] QStringList openableRunIDs(const SubagentStripContent &rows) const;

    // Sends the waiting stop ("task.stop") unless the store is read-only, and
    // forgets it either way.
    void confirmStop(AppStore &store);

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
    void setFolded(bool folded);
    void focusNext(const QStringList &ids, bool &result);
    [[nodiscard]] QStringList navigation(const SubagentStripContent &rows) const;

    SubagentFoldedSessions m_ownFolded;
    QPointer<SubagentFoldedSessions> m_folded;
    QMetaObject::Connection m_foldedConnection;
    std::optional<QString> m_sessionID;
    bool m_isListOpen = false;
    std::optional<QString> m_openRunID;
    QStringList m_backRunIDs;
    bool m_isEarlierOpen = false;
    bool m_isStripFocused = false;
    std::optional<QString> m_focusedRowID;
    std::optional<StopConfirmation> m_pendingStop;
    QHash<QString, bool> m_phaseOpenChoices;
    QHash<QString, bool> m_workflowOpenChoices;
    QHash<QString, bool> m_agentOpenChoices;
};

} // namespace halvery
