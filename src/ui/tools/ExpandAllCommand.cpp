/*
 * Computes what an expand-or-collapse menu command would do for a session, and carries it out.
 * state() and perform() derive the direction from the same session flags and closed-item checks,
 * so their conditions must change together or the title would promise the opposite of the action.
 * The title functions only turn a command and direction into words, and panelID() supplies the
 * optional run that widens both calls.
 */
#include "ui/tools/ExpandAllCommand.h"

#include "store/session/SessionState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "ui/chat/list/ChatDetailExpansion.h"

#include <QtCore/QStringList>

namespace halvery::ExpandAll {

State state(ExpandAllCommand command, SessionState *session, const std::optional<QString> &panelID)
{
    if (!session)
        return {};
    const bool hasPanelItems = !ChatDetailExpansion::panelToolItems(*session, panelID).isEmpty();
    const bool newRuns = session->expandsNewToolRuns();
    const bool newDetails = session->expandsNewChatDetails();
    // Either flag forces collapsing here: with newRuns false and newDetails true, the result is
    // enabled and collapsing even if some run is closed.
    if (command == ExpandAllCommand::toolRuns) {
        return { hasPanelItems || newRuns || newDetails || !ChatDetailExpansion::toolRunIDs(*session).isEmpty(),
            newRuns || newDetails || !ChatDetailExpansion::hasClosedToolRun(*session, panelID) };
    }
    const ChatDetailIDs &ids = ChatDetailExpansion::chatDetailIDs(*session);
    const bool hasDetails
        = !ids.runs.isEmpty() || !ids.rows.isEmpty() || !ids.results.isEmpty() || !ids.hidden.isEmpty();
    return { hasPanelItems || newDetails || hasDetails,
        newDetails || !ChatDetailExpansion::hasClosedChatDetail(*session, panelID) };
}

void perform(ExpandAllCommand command, SessionState *session, const std::optional<QString> &panelID)
{
    if (!session)
        return;
    if (command == ExpandAllCommand::toolRuns) {
        // Exact negation of the collapses value in state(): both flags off and at least one closed
        // run.
        const bool expand = !session->expandsNewToolRuns() && !session->expandsNewChatDetails()
            && ChatDetailExpansion::hasClosedToolRun(*session, panelID);
        ChatDetailExpansion::setAllToolRunsExpanded(*session, expand, panelID);
        return;
    }
    const bool expand
        = !session->expandsNewChatDetails() && ChatDetailExpansion::hasClosedChatDetail(*session, panelID);
    ChatDetailExpansion::setAllChatDetailsExpanded(*session, expand, panelID);
}

QString phoneTitle(ExpandAllCommand command, bool collapses)
{
    return (collapses ? QStringLiteral("Collapse") : QStringLiteral("Expand"))
        + (command == ExpandAllCommand::toolRuns ? QStringLiteral(" all tool calls")
                                                 : QStringLiteral(" all tool calls and results"));
}

QString macTitle(ExpandAllCommand command, bool collapses)
{
    // The rest of each word is lowercased, so an acronym added to phoneTitle() would lose its
    // capitals here.
    QStringList words = phoneTitle(command, collapses).split(u' ', Qt::SkipEmptyParts);
    for (QString &word : words) {
        if (word != QLatin1String("and"))
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

std::optional<QString> panelID(const SubagentPanelModel &panel, const std::optional<QString> &sessionID)
{
    // Both ids are tested before they are dereferenced, and two absent ids do not count as a
    // match.
    if (!sessionID || !panel.sessionID() || *panel.sessionID() != *sessionID)
        return std::nullopt;
    return panel.openRunID();
}

} // namespace halvery::ExpandAll
