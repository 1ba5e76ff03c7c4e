#pragma once

// The composer at the foot of a session screen. Top to bottom: the waiting
// permission request with the count of the others, the picks tray, the
// subagent strip, the confirmation cards, the status lines, the input field
// (attachment strips, the last-sent line, the editor and the send or stop
// button) and the options row. The suggestion popup floats 8 px above the
// field, over whatever lies above the pane; a handle on the pane's top edge
// caps the editor's height (a double click resets it).
//
// Everything shown is read from the session's state, the store and the
// window's shell state when they change; every operation on the draft goes
// through a fresh ComposerModel. GUI thread only.

#include "store/composer/ComposerModel.h"
#include "ui/composer/ComposerKeys.h"
#include "ui/composer/ComposerSlots.h"
#include "ui/shell/ShellViewFactories.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QDialog;
class QLabel;
class QMimeData;
class QVBoxLayout;

namespace halvery {

class ComposerEditor;
class LastSentLabel;
class PermissionAnswerGate;
class LastSentPreviewView;
class ResizeHandle;
class RoundButton;
class RewindPickerPresenter;
class SlashSuggestions;

class ComposerPane final : public QWidget
{
    Q_OBJECT
public:
    // Whether a key press is the paste that attachments take: Ctrl+V or
    // Meta+V with no other modifier.
    [[nodiscard]] static bool isAttachmentPaste(const QKeyEvent &event);
    // The picks tray for the composer's place, made with its actions.
    using PicksTrayMaker = std::function<QWidget *(QWidget *parent, PicksTrayActions actions)>;

    ComposerPane(AppStore &store, ShellState &shell, QString id, QWidget *parent = nullptr,
        PicksTrayMaker picksTray = {}, const ComposerSlots &slots = ComposerSlots::shared());
    ~ComposerPane() override;

    [[nodiscard]] const QString &id() const { return m_id; }
    [[nodiscard]] ComposerModel model() const;
    [[nodiscard]] ComposerEditor *editor() const { return m_editor; }
    [[nodiscard]] RoundButton *sendButton() const { return m_send; }
    [[nodiscard]] RoundButton *stopButton() const { return m_stop; }
    [[nodiscard]] SlashSuggestions *popup() const;
    [[nodiscard]] LastSentLabel *lastSentLabel() const { return m_lastSent; }
    [[nodiscard]] LastSentPreviewView *previewView() const { return m_preview; }
    [[nodiscard]] ResizeHandle *resizeHandle() const { return m_handle; }
    [[nodiscard]] QWidget *field() const { return m_field; }
    // The editor's height as last computed.
    [[nodiscard]] double editorHeight() const { return m_editorHeight; }

    // The key handling's inputs and actions as they stand now.
    [[nodiscard]] ComposerKeyActions keyActions();
    void focusEditor();
    // Answers the request the pane shows; both go through the permission gate.
    void answerShownPermission(bool allow);
    void answerPermission(const QString &requestID, bool allow);
    [[nodiscard]] PermissionAnswerGate *permissionGate() const { return m_gate; }
    // The send button, the picks tray and Return.
    void sendAction();

    // The request shown of those waiting: the earliest to arrive, the first
    // in the list on a tie; none for an empty list.
    [[nodiscard]] static const PermissionRequest *shownRequest(const QList<PermissionRequest> &requests);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildField();
    void stateChanged(int field);
    void refreshRules();
    void refreshSuggestions();
    void refreshSuggestions(const ComposerModel &composer);
    void scheduleSuggestions();
    void refreshLastSent();
    void refreshPermissions();
    void refreshVocabulary();
    void refreshHeight();
    void placePopup();
    void layoutEditorRow();
    void editorFocusChanged(bool focused);
    void updateEditing();
    void focusEditorOnOpen();
    void focusStartedSession();
    [[nodiscard]] bool boardFocusRestsHere() const;
    [[nodiscard]] std::optional<QString> dismissedDraft() const;
    void setDismissedDraft(const std::optional<QString> &draft);
    // Attachments: paste, drop (on the field and the editor alike), the
    // drop highlight, the opened draft image.
    bool pasteAttachments(QKeyEvent *event);
    bool handleDropEvent(QEvent *event);
    void attachIncoming(const QMimeData &data, bool isDrop);
    void setDropTargeted(bool targeted);
    void refreshDraftImageSheet();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_id;
    QPointer<SessionState> m_state;
    const ComposerSlots &m_slots;

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_permissionBlock = nullptr;
    QVBoxLayout *m_permissionLayout = nullptr;
    QWidget *m_permissionCard = nullptr;
    PermissionAnswerGate *m_gate = nullptr;
    QLabel *m_waitingCount = nullptr;
    QWidget *m_picksTray = nullptr;
    QLabel *m_endedLine = nullptr;
    QLabel *m_conflictLine = nullptr;
    QLabel *m_failureLine = nullptr;
    QLabel *m_folderLine = nullptr;
    QWidget *m_cacheNote = nullptr;
    QWidget *m_field = nullptr;
    QWidget *m_imagesStrip = nullptr;
    QWidget *m_filesStrip = nullptr;
    QWidget *m_editorRow = nullptr;
    ComposerEditor *m_editor = nullptr;
    LastSentLabel *m_lastSent = nullptr;
    LastSentPreviewView *m_preview = nullptr;
    RoundButton *m_send = nullptr;
    RoundButton *m_stop = nullptr;
    ResizeHandle *m_handle = nullptr;
    QPointer<SlashSuggestions> m_popup;
    QPointer<RewindPickerPresenter> m_rewindPicker;
    QPointer<QDialog> m_imageSheet;

    QList<ComposerSuggestion> m_shownSuggestions;
    std::optional<QString> m_shownRequestID;
    bool m_hadRewindPicker = false;
    bool m_wasFocusedBeforeHiding = false;
    bool m_editorFocused = false;
    // Whether the user has changed the text since the pane opened: a composer
    // nobody typed in edits nothing, and takes a server draft at once.
    bool m_typedSinceOpen = false;
    bool m_hasShown = false;
    bool m_suggestionsPending = false;
    bool m_draftWasEmpty = true;
    double m_editorHeight = 0;
    double m_lastSentHeight = 0;
    // The last-sent line's height as laid out, -1 while hidden.
    double m_shownLastSentHeight = -1;
    std::optional<double> m_dragStartHeight;
};

} // namespace halvery
