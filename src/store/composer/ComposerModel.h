#pragma once

// The composer's logic over one session: whether the user may type and send,
// the texts that explain a refusal, the placeholder, the send button, the
// suggestions at the caret and their acceptance, Escape, prompt history,
// the last-sent preview and the send itself. A small value built afresh for
// each use; it holds no draft and caches nothing: every rule reads the
// session's state and the store when asked. GUI thread only.

#include "net/text/MarkedText.h"
#include "store/composer/ComposerHighlight.h"
#include "store/composer/ComposerSuggestion.h"
#include "store/composer/FolderCompletion.h"
#include "store/composer/LastSentPreview.h"
#include "store/composer/MentionCompletion.h"
#include "store/composer/PastedAttachments.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace halvery {

class AppStore;
class SessionState;
class ShellState;

enum class SendButtonKind { send, stop };

// What Escape did.
enum class ComposerEscape {
    // The popup was open and is now dismissed; the editor keeps focus.
    dismissedSuggestions,
    // No popup: the sidebar's session list takes focus.
    focusSessionList,
    // No popup and no sidebar: the editor gives up focus.
    leaveEditor,
};

class ComposerModel
{
public:
    ComposerModel(AppStore &store, QString id, std::optional<QString> dismissedDraft = std::nullopt);

    [[nodiscard]] AppStore &store() const { return m_store; }
    [[nodiscard]] const QString &id() const { return m_id; }
    [[nodiscard]] SessionState &state() const { return m_state; }
    [[nodiscard]] const std::optional<QString> &dismissedDraft() const { return m_dismissedDraft; }

    // ------------------------------------------------------------ send rules
    [[nodiscard]] bool canCompose() const;
    [[nodiscard]] bool canSend() const;
    // The texts below are shown as they are: a server's text in them (the
    // session's error, its folder) shows its hidden characters as marks.
    [[nodiscard]] std::optional<MarkedText> imageConflictReason() const;
    [[nodiscard]] std::optional<MarkedText> disabledReason() const;
    [[nodiscard]] QString sendTitle() const;
    [[nodiscard]] static QString sendTitle(qint64 pickCount, bool hasText);
    [[nodiscard]] SendButtonKind sendButtonKind() const;
    [[nodiscard]] bool canInterrupt() const;
    [[nodiscard]] bool isFinished() const;
    [[nodiscard]] MarkedText placeholder() const;
    [[nodiscard]] std::optional<MarkedText> endedLine() const;
    [[nodiscard]] std::optional<MarkedText> folderMissingLine() const;
    [[nodiscard]] bool isLocalCommandDraft() const;
    // The send button's hover help; `returnDisplay` is the Return key's
    // shortcut text (left out with its parentheses when empty).
    [[nodiscard]] MarkedText sendHelp(const QString &returnDisplay) const;
    // The draft's text trimmed of surrounding white space and line breaks.
    [[nodiscard]] QString trimmedText() const;

    // Puts a text in the draft with the caret at its end (the editor follows
    // even when the caret position is unchanged).
    void showDraft(const QString &text) const;
    // Sends the draft (or opens the sheet of "/mcp" and "/hooks") when the
    // rules allow it; the store empties the draft once the prompt is out.
    void send() const;
    // Stops the session's turn (nothing while it cannot be interrupted).
    void interrupt() const;

    // ------------------------------------------------------------ confirmations
    // The held send waiting for the cache confirmation, else the parked
    // model or effort change: Return confirms the first of them, Escape
    // drops it (the draft stays as it is). True when there was one.
    bool confirmConfirmation() const;
    bool cancelConfirmation() const;
    [[nodiscard]] bool hasConfirmation() const;

    // ------------------------------------------------------------ model and effort
    // The session is known, not ended, and the store is not read-only.
    [[nodiscard]] bool canChangeModelAndEffort() const;
    // No turn yet and no reply: a change goes through without asking.
    [[nodiscard]] bool hasNoConversation() const;
    [[nodiscard]] qint64 initialOptionsHighlight(OptionsPopover popover) const;
    void openOptionsPopover(OptionsPopover popover, bool allowsPopover = true) const;
    void openEffortMenu(bool allowsPopover = true) const;
    void closeOptionsPopover(bool returnFocus) const;
    // Sends the change at once, or parks it for the confirmation card.
    void requestModelEffortChange(const ModelEffortChange &change) const;
    void confirmModelEffortChange() const;

    // ------------------------------------------------------------ attachments
    // Adds images to the draft: each prepared and added within the draft's
    // limits; a failing one is skipped and only the first failure shown.
    // Nothing while the composer cannot compose.
    std::optional<ImageAttachmentError> attach(const QList<QByteArray> &images) const;
    // Named byte blocks: those that prepare as images join the images, the
    // others go to the store's upload one at a time.
    std::optional<FileAttachmentError> attachFiles(const QList<AttachedFileData> &files) const;
    // A paste or drop: images, then files, then the first refusal when
    // nothing else failed.
    void attachAttachments(const PastedAttachments &attachments) const;
    // The same with the preparing done already (off the GUI thread).
    void attachPrepared(const PreparedAttachments &prepared) const;
    void removeImage(const QString &id) const;
    bool openDraftImage(const QString &id) const;
    void closeDraftImage() const;
    [[nodiscard]] std::optional<ChatImage> openedDraftChatImage() const;

    // ------------------------------------------------------------ suggestions
    [[nodiscard]] QList<ComposerSuggestion> suggestions() const;
    [[nodiscard]] QList<CommandInfo> matches() const;
    [[nodiscard]] std::optional<MentionToken> mention() const;
    void moveHighlight(qint64 delta) const;
    void acceptHighlighted() const;
    void accept(const CommandInfo &command) const;
    void accept(const FolderEntry &folder) const;
    void acceptMention(const ComposerSuggestion &entry) const;
    // Accepts one entry by its kind.
    void acceptSuggestion(const ComposerSuggestion &entry) const;
    ComposerEscape escape(ShellState &shell) const;
    // Keeps the recent folders and the mention caches fresh for the token at
    // the caret; called when the draft or its caret changes.
    void refreshFolderSuggestionsIfNeeded() const;
    [[nodiscard]] MentionVocabulary mentionVocabulary() const;

    // ------------------------------------------------------------ history
    // Whether the caret stands on the same visual row as the draft's start
    // (toEnd false) or end (true); false while an input method composes;
    // none when it cannot be told.
    using CaretRowTest = std::function<std::optional<bool>(bool toEnd)>;
    bool recallOlderPrompt(const CaretRowTest &caretRow = {}) const;
    bool recallNewerPrompt(const CaretRowTest &caretRow = {}) const;
    bool takeBackQueuedPrompts() const;

    // ------------------------------------------------------------ last sent
    [[nodiscard]] std::optional<LastSentPreview> lastSent() const;
    [[nodiscard]] bool canExpandLastSent() const;
    void toggleLastSentExpanded() const;

private:
    // The line holding the caret, for the token lookups that never leave it:
    // its text, the caret within it and where it starts (in characters).
    // None when the draft before the caret is not plain text (one code unit
    // per character, no line breaks but line feeds); the lookups then run
    // over the whole draft.
    struct CaretLine
    {
        QString text;
        qint64 caret = 0;
        qint64 start = 0;
    };
    [[nodiscard]] const std::optional<CaretLine> &caretLine() const;
    [[nodiscard]] std::optional<FolderToken> folderTokenAtCaret() const;
    [[nodiscard]] std::optional<MentionToken> mentionTokenAtCaret() const;
    [[nodiscard]] QList<CommandInfo> slashMatchesAtCaret() const;
    [[nodiscard]] bool hasText() const;
    void writeDraft(const QString &text, qint64 caret) const;
    void sendModelEffortChange(const ModelEffortChange &change) const;
    std::optional<ImageAttachmentError> attachImages(const QList<PreparedImage> &images) const;
    std::optional<FileAttachmentError> attachSortedFiles(
        const QList<PreparedImage> &images, const QList<AttachedFileData> &files) const;
    void clearBanner() const;
    void seedImageCache(const DraftImage &image) const;
    [[nodiscard]] bool hasFolderToken() const;
    [[nodiscard]] bool isDismissed() const;

    AppStore &m_store;
    QString m_id;
    SessionState &m_state;
    std::optional<QString> m_dismissedDraft;
    // The caret's line for the draft and caret it was found in, so that one
    // operation's several lookups scan the draft once.
    struct CaretLineMemo
    {
        QString draft;
        std::optional<qint64> caret;
        std::optional<CaretLine> line;
    };
    mutable std::optional<CaretLineMemo> m_caretLine;
};

} // namespace halvery
