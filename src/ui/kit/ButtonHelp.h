#pragma once

#include <QtCore/QString>

#include <optional>

class QWidget;

namespace halvery {

// Buttons that have hover help; the name of a case is its hover-help identifier.
enum class ButtonHelp {
    sidebarToggle,
    sessionTitleMenu,
    newSession,
    settings,
    clearSearch,
    dismissError,
    undoNotice,
    dismissNotice,
    findClear,
    findPrevious,
    findNext,
    findClose,
    unseenBoard,
    bothPanesTooNarrow,
    stop,
    sendToBackground,
    sendQueuedNow,
    confirmCancel,
    removePick,
    closePanel,
    addPickComment,
    continueInNewSession,
    compactRun,
    sessionCost,
    removeImage,
    removeFile,
    composerReadOnly,
    earlierBoard,
    laterBoard,
    boardSettings,
    leaveSnapshot,
    deleteBoardPart,
    askThread,
    sectionFold,
    runCommand,
    stopCommand,
    runOutputToggle,
    mediaOpen,
    mediaFullScreen,
    mediaRetry,
    diffMode,
    renderedMode,
    cardFold,
    threadMoreDetail,
    threadSessionModel,
    threadAddToBoard,
    threadSummarize,
    passageTryAgain,
    superAskThread,
    sideCardStop,
    sideCardDismiss,
    sideCardAskAgain,
    applySnapshot,
    openInEditor,
    unseenAbove,
    unseenBelow,
    newMessages,
    jumpToLatest,
    toolCallHeader,
    toolOutputOpen,
    toolMore,
    subagentRun,
    showImage,
    imageDone,
    copyReply,
    forkFromHere,
    branchKeepBoard,
    branchKeepBoardAndSummarize,
    rewindToHere,
    subagentStripFold,
    scriptRow,
    workflowStop,
    routineFold,
    sidebarSectionFold,
    foldLine,
    foldLineShowMore,
    foldLineHide,
    rowArchive,
    rowUnarchive,
    folderUp,
    startSession,
    whatsNew,
    pastSessionOutsideApp,
};

namespace ButtonHelpText {

[[nodiscard]] QString name(ButtonHelp help);
[[nodiscard]] QString text(ButtonHelp help);
// The shortcut hint, or none.
[[nodiscard]] std::optional<QString> shortcut(ButtonHelp help);
// The text, followed by " (hint)" when there is a hint.
[[nodiscard]] QString help(ButtonHelp help);
// A copy button's help; a copy box adds the copy shortcut.
[[nodiscard]] QString copy(const QString &label, bool isCopyBox);
// "Permission mode: <label>" with the key that steps the mode.
[[nodiscard]] QString permissionMode(const QString &modeLabel);
// "Show (Hide) archived sessions in <folder>" with the archived-sessions shortcut.
[[nodiscard]] QString archivedSessionsIn(const QString &folderName, bool isOpen);

} // namespace ButtonHelpText

// Gives a widget its hover help (tooltip) and accessibility hint; an empty text changes nothing.
void hoverHelp(QWidget *widget, const QString &text, const QString &id = QString());
void hoverHelp(QWidget *widget, ButtonHelp help);

} // namespace halvery
