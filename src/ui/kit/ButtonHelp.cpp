/*
 * Supplies the hover help of buttons: a fixed text for each ButtonHelp case, joined with a
 * shortcut hint where one is defined. ButtonHelpText::help combines text and shortcut through
 * withHint, and hoverHelp puts the result on a widget as tooltip and accessible description. Helps
 * that depend on a label, a mode or a folder are put together by their own functions with the same
 * hint format. Dynamic properties on the widget record its help identifier and whether the help
 * came from hoverHelp.
 */
#include "ui/kit/ButtonHelp.h"

#include "ui/keys/Shortcuts.h"

#include <QtWidgets/QWidget>

namespace halvery {

namespace {

struct HelpEntry
{
    const char *name;
    QString text;
};

// Indexed by the numeric value of ButtonHelp, so the rows must follow the order of the enum
// exactly: newSession is the third case, value 2, and finds the third row. A case added or moved
// in the enum needs the same change here, or each later button shows its neighbour's text. The
// name in a row repeats the spelling of its case.
const HelpEntry kEntries[] = {
    { "sidebarToggle", QStringLiteral("Show or hide the sidebar") },
    { "sessionTitleMenu",
        QStringLiteral("Rename the session, generate a name, copy its ref, id or board path, or switch the board") },
    { "newSession", QStringLiteral("New Session") },
    { "settings", QStringLiteral("Settings") },
    { "clearSearch", QStringLiteral("Clear the search") },
    { "dismissError", QStringLiteral("Dismiss this error") },
    { "undoNotice", QStringLiteral("Undo") },
    { "dismissNotice", QStringLiteral("Dismiss this notice") },
    { "findClear", QStringLiteral("Clear the search") },
    { "findPrevious", QStringLiteral("Previous match") },
    { "findNext", QStringLiteral("Next match") },
    { "findClose", QStringLiteral("Close the find bar") },
    { "unseenBoard", QStringLiteral("The board changed since you last looked") },
    { "bothPanesTooNarrow", QStringLiteral("Widen the window to show chat and board side by side") },
    { "stop", QStringLiteral("Stop") },
    { "sendToBackground", QStringLiteral("Send to background") },
    { "sendQueuedNow", QStringLiteral("Send the queued message now") },
    { "confirmCancel", QStringLiteral("Cancel") },
    { "removePick", QStringLiteral("Remove this pick") },
    { "closePanel", QStringLiteral("Close") },
    { "addPickComment", QStringLiteral("Add a comment to this pick") },
    { "continueInNewSession", QStringLiteral("Continue the conversation in a new session") },
    { "compactRun", QStringLiteral("Run the compact action on this session") },
    { "sessionCost", QStringLiteral("Open the cost display") },
    { "removeImage", QStringLiteral("Remove this image") },
    { "removeFile", QStringLiteral("Remove this file") },
    { "composerReadOnly", QStringLiteral("Session is read-only") },
    { "earlierBoard", QStringLiteral("Show the earlier board; Apply writes it back") },
    { "laterBoard", QStringLiteral("Show the later board; from the newest, the current one") },
    { "boardSettings", QStringLiteral("Board settings") },
    { "leaveSnapshot", QStringLiteral("Back to the current board") },
    { "deleteBoardPart", QStringLiteral("Delete") },
    { "askThread", QStringLiteral("Ask this question") },
    { "sectionFold", QStringLiteral("Fold or unfold this section") },
    { "runCommand", QStringLiteral("Run this command on the computer") },
    { "stopCommand", QStringLiteral("Stop the command") },
    { "runOutputToggle", QStringLiteral("Show or hide the command's output") },
    { "mediaOpen", QStringLiteral("Show full screen") },
    { "mediaFullScreen", QStringLiteral("Show full screen") },
    { "mediaRetry", QStringLiteral("Load it again") },
    { "diffMode", QStringLiteral("Show the changes as a diff") },
    { "renderedMode", QStringLiteral("Show the file rendered") },
    { "cardFold", QStringLiteral("Fold or unfold this card") },
    { "threadMoreDetail", QStringLiteral("Ask for a longer answer to this thread") },
    { "threadSessionModel", QStringLiteral("Ask the session's own model to answer this thread") },
    { "threadAddToBoard", QStringLiteral("Write this answer into the board") },
    { "threadSummarize", QStringLiteral("Ask for a short version of this thread") },
    { "passageTryAgain", QStringLiteral("Send the passage question again") },
    { "superAskThread", QStringLiteral("Ask this question, answered with read-only tools") },
    { "sideCardStop", QStringLiteral("Stop waiting for this answer") },
    { "sideCardDismiss", QStringLiteral("Close this answer") },
    { "sideCardAskAgain", QStringLiteral("Ask for the answer again") },
    { "applySnapshot", QStringLiteral("Write this board back as the current one") },
    { "openInEditor", QStringLiteral("Open in the editor on the computer") },
    { "unseenAbove", QStringLiteral("Jump to the update above") },
    { "unseenBelow", QStringLiteral("Jump to the update below") },
    { "newMessages", QStringLiteral("Jump to the new messages") },
    { "jumpToLatest", QStringLiteral("Jump to the latest message") },
    { "toolCallHeader", QStringLiteral("Open or close this tool call") },
    { "toolOutputOpen", QStringLiteral("Open the script's output") },
    { "toolMore", QStringLiteral("Show the copy actions for this call") },
    { "subagentRun", QStringLiteral("Open this run in the panel") },
    { "showImage", QStringLiteral("Show the image") },
    { "imageDone", QStringLiteral("Close the image") },
    { "copyReply", QStringLiteral("Copy Reply") },
    { "forkFromHere", QStringLiteral("Branch from Here") },
    { "branchKeepBoard", QStringLiteral("Branch, Keep Board") },
    { "branchKeepBoardAndSummarize", QStringLiteral("Branch, Keep Board and Summarize") },
    { "rewindToHere", QStringLiteral("Rewind to Here") },
    { "subagentStripFold", QStringLiteral("Fold or unfold the subagents") },
    { "scriptRow", QStringLiteral("Open this script's output panel") },
    { "workflowStop", QStringLiteral("Stop this workflow") },
    { "routineFold", QStringLiteral("Fold or unfold this routine's runs") },
    { "sidebarSectionFold", QStringLiteral("Fold or unfold this folder") },
    { "foldLine", QStringLiteral("Show or hide these sessions") },
    { "foldLineShowMore", QStringLiteral("Show more of these sessions") },
    { "foldLineHide", QStringLiteral("Hide these sessions") },
    { "rowArchive", QStringLiteral("Archive this session") },
    { "rowUnarchive", QStringLiteral("Unarchive this session") },
    { "folderUp", QStringLiteral("Up one folder") },
    { "startSession", QStringLiteral("Start the session") },
    { "whatsNew", QStringLiteral("What's New") },
    { "pastSessionOutsideApp", QStringLiteral("Started outside this app") },
};

// An empty hint leaves the text without brackets, so callers need no check of their own: Undo with
// hint X gives Undo (X), and with no hint just Undo.
QString withHint(const QString &text, const QString &hint)
{
    return hint.isEmpty() ? text : text + QStringLiteral(" (") + hint + u')';
}

// Only the modifiers come from the catalog; the key is the one the caller passes. A shortcut that
// moves to another key therefore needs its new key in the switch below too, while a change of
// modifiers shows up by itself.
QString displayOf(AppShortcut shortcut, int key)
{
    return ShortcutCatalog::display(key, ShortcutCatalog::info(shortcut).modifiers);
}

} // namespace

QString ButtonHelpText::name(ButtonHelp help)
{
    // The index is not range-checked here or in text(), so help must be one of the named cases.
    return QString::fromLatin1(kEntries[int(help)].name);
}

QString ButtonHelpText::text(ButtonHelp help)
{
    return kEntries[int(help)].text;
}

// Buttons without a case here get no hint, so a new button that has a shortcut needs a case as
// well as a table row. The hints are display strings only; nothing here binds a key.
std::optional<QString> ButtonHelpText::shortcut(ButtonHelp help)
{
    using A = AppShortcut;
    // For keys pressed without modifiers, which have no AppShortcut passed along.
    auto plain = [](int key) { return ShortcutCatalog::display(key, 0); };
    switch (help) {
    // One button stands for a whole menu, so its hint names two shortcuts, each followed by what
    // it does.
    case ButtonHelp::sessionTitleMenu:
        return displayOf(A::renameSession, Qt::Key_R) + QStringLiteral(" rename, ")
            + displayOf(A::copySessionRef, Qt::Key_C) + QStringLiteral(" copy ref");
    case ButtonHelp::newSession:
        return displayOf(A::newSession, Qt::Key_N);
    case ButtonHelp::settings:
        return displayOf(A::settings, Qt::Key_Comma);
    case ButtonHelp::undoNotice:
        return ShortcutCatalog::display(KitKey::undoNotice);
    case ButtonHelp::findPrevious:
        // The previous and next match share the G key, so only the modifiers from the catalog tell
        // their hints apart. The earlier and later board do the same with Z.
        return displayOf(A::findPrevious, Qt::Key_G);
    case ButtonHelp::findNext:
        return displayOf(A::findNext, Qt::Key_G);
    case ButtonHelp::stop:
        return displayOf(A::interrupt, Qt::Key_Period);
    case ButtonHelp::sendToBackground:
        return displayOf(A::sendToBackground, Qt::Key_B);
    case ButtonHelp::sendQueuedNow:
        return displayOf(A::sendQueuedNow, Qt::Key_Return);
    // These four all close or cancel something and share a bare Escape; leaving a snapshot also
    // uses Escape but takes its modifiers from the catalog.
    case ButtonHelp::findClose:
    case ButtonHelp::confirmCancel:
    case ButtonHelp::closePanel:
    case ButtonHelp::imageDone:
        return plain(Qt::Key_Escape);
    case ButtonHelp::removePick:
        return plain(Qt::Key_Backspace);
    case ButtonHelp::continueInNewSession:
        return displayOf(A::continueInNewSession, Qt::Key_N);
    case ButtonHelp::compactRun:
    case ButtonHelp::askThread:
    case ButtonHelp::startSession:
        return plain(Qt::Key_Return);
    case ButtonHelp::earlierBoard:
        return displayOf(A::earlierBoardSnapshot, Qt::Key_Z);
    case ButtonHelp::laterBoard:
        return displayOf(A::laterBoardSnapshot, Qt::Key_Z);
    case ButtonHelp::leaveSnapshot:
        return displayOf(A::leaveBoardSnapshot, Qt::Key_Escape);
    case ButtonHelp::applySnapshot:
        return displayOf(A::applyBoardSnapshot, Qt::Key_Return);
    // The extra words tell the user that the shortcut acts on all tool calls, while the button's
    // own text speaks of one.
    case ButtonHelp::toolCallHeader:
        return displayOf(A::toggleToolCalls, Qt::Key_O) + QStringLiteral(" for all");
    case ButtonHelp::folderUp:
        return plain(Qt::Key_Left);
    default:
        return std::nullopt;
    }
}

// A missing shortcut becomes an empty hint, which withHint drops: dismissNotice gives just its
// text, while settings gives Settings followed by its shortcut in brackets.
QString ButtonHelpText::help(ButtonHelp help)
{
    return withHint(text(help), shortcut(help).value_or(QString()));
}

// Without a copy box the label comes back unchanged, so the copy shortcut is not promised for a
// button that is not marked as one.
QString ButtonHelpText::copy(const QString &label, bool isCopyBox)
{
    if (!isCopyBox)
        return label;
    return withHint(label, ShortcutCatalog::display(KitKey::copy));
}

QString ButtonHelpText::permissionMode(const QString &modeLabel)
{
    return withHint(QStringLiteral("Permission mode: ") + modeLabel, ShortcutCatalog::display(Qt::Key_Tab, ModShift));
}

// The wording names what a click will do, not the present state: for a folder Docs that is closed,
// it starts with Show archived sessions in Docs, and for an open one with Hide. The shortcut hint
// is the same for both.
QString ButtonHelpText::archivedSessionsIn(const QString &folderName, bool isOpen)
{
    return withHint(
        (isOpen ? QStringLiteral("Hide archived sessions in ") : QStringLiteral("Show archived sessions in "))
            + folderName,
        displayOf(AppShortcut::showArchivedSessions, Qt::Key_E));
}

// A null widget is ignored. An empty text takes away help that an earlier call gave, but leaves a
// tooltip set by other means alone; the hoverHelpGiven property tells the two apart.
void hoverHelp(QWidget *widget, const QString &text, const QString &id)
{
    if (!widget)
        return;
    if (text.isEmpty()) {
        // Only a help this function gave is taken away again.
        if (widget->property("hoverHelpGiven").toBool()) {
            widget->setToolTip(QString());
            widget->setAccessibleDescription(QString());
            widget->setProperty("hoverHelpGiven", false);
        }
        return;
    }
    // Set before the early return, so that a widget which already carried the same text also
    // counts as given and can be cleared by a later empty call.
    widget->setProperty("hoverHelpGiven", true);
    // Calling again with the same help leaves the texts untouched and sends no tooltip change
    // event. An empty id matches any stored one, so leaving it out does not force an update.
    if (widget->toolTip() == text && widget->accessibleDescription() == text
        && (id.isEmpty() || widget->property("hoverHelpId").toString() == id))
        return; // unchanged
    if (widget->toolTip() != text)
        widget->setToolTip(text);
    if (widget->accessibleDescription() != text)
        widget->setAccessibleDescription(text);
    // A call without an id keeps the identifier stored earlier.
    if (!id.isEmpty())
        widget->setProperty("hoverHelpId", id);
}

// Stores the name of the case as the identifier, so a stop button can be found by the hoverHelpId
// value stop.
void hoverHelp(QWidget *widget, ButtonHelp help)
{
    hoverHelp(widget, ButtonHelpText::help(help), ButtonHelpText::name(help));
}

} // namespace halvery
