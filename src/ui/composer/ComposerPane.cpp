/*
 * Builds the pane in which a session's next prompt is written, and keeps it in step with the
 * session's state, the store and the window's shell state. The constructor stacks the permission
 * block, picks tray, subagent strip, status lines, field and options row, then connects change
 * signals to a few refresh functions. These read everything again through a ComposerModel made for
 * the occasion, so the widgets hold no rules of their own. refreshLastSent runs refreshRules and
 * refreshHeight after it, and refreshHeight ends in layoutEditorRow, which places the editor and
 * the round buttons by hand. The widgets have to exist before the first refresh, because the
 * refresh functions use them mostly unchecked.
 */
#include "ui/composer/ComposerPane.h"

#include "store/permissions/PermissionAnswerGate.h"
#include "store/permissions/PermissionStack.h"

#include "store/app/AppStore.h"
#include "store/composer/AttachmentIntake.h"
#include "store/composer/MentionSource.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "ui/chat/rewind/RewindPickerPresenter.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/composer/ComposerFocusRestorer.h"
#include "ui/composer/ComposerMetrics.h"
#include "ui/composer/DraftFilesStrip.h"
#include "ui/composer/DraftImagesStrip.h"
#include "ui/composer/LastSentLabel.h"
#include "ui/composer/RoundButton.h"
#include "ui/composer/SlashSuggestions.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/FocusRingOverlay.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/LookColor.h"
#include "ui/kit/NoticeObstacles.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/shell/ColumnFrameReporter.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

const ComposerMetrics &metrics()
{
    return ComposerMetrics::desktop();
}

// The input field's rounded frame.
class FieldFrame final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The drop state is a dynamic property read on each paint. Setting such a property does not
    // repaint a widget by itself, so whoever changes it must also call update().
    void paintEvent(QPaintEvent *) override
    {
        // Files or images dragged over the field light a 2-px accent border.
        const bool isDropTargeted = property("isDropTargeted").toBool();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = metrics().fieldCornerRadius;
        const double line = isDropTargeted ? 2 : 1;
        // A pen is centred on its path, so the frame moves in by half the line to stay unclipped.
        // On a 200 by 40 field a 2-px line gives a path from 1,1 of size 198 by 38, and the stroke
        // then reaches the edges exactly.
        const QRectF frame = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        painter.setBrush(AppPalette::system(SystemColor::controlBackground, AppLook::current().isDark()));
        painter.setPen(QPen(isDropTargeted ? AppLook::current().accent()
                                           : AppPalette::system(SystemColor::separator, AppLook::current().isDark()),
            line));
        painter.drawRoundedRect(frame, radius, radius);
    }
};

// The editor row: the last-sent line and the editor on the leading side, the
// send or stop button level with the first text line on the trailing side.
class EditorRow final : public QWidget
{
public:
    using QWidget::QWidget;
    // Both callbacks are filled in by buildField. The row has no layout, so the pane places the
    // children through onResize and answers for their size through hint.
    std::function<void()> onResize;
    std::function<QSize()> hint;

    QSize sizeHint() const override { return hint ? hint() : QWidget::sizeHint(); }
    // The minimum equals the hint, which keeps the field's layout from squeezing the row below the
    // height the editor needs.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }
};

// Makes a line that stays hidden until showLine gives it a text. With middle set the label does
// not wrap, because its caller cuts the text to one line itself; the folder line is made this way.
QLabel *statusLine(QWidget *parent, const QString &name, bool middle = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    followLookFont(label, TextStyle::callout);
    label->setWordWrap(!middle);
    label->setContentsMargins(10, 0, 10, 4);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->hide();
    return label;
}

std::optional<QString> shownText(const std::optional<MarkedText> &text)
{
    return text ? std::optional<QString>(text->shown()) : std::nullopt;
}

// No text hides the line and leaves its old words in place; a text that is present but empty still
// shows it. The colour is set again on each showing, so a change between light and dark reaches a
// line whose words stayed the same.
void showLine(QLabel *label, const std::optional<QString> &text, const QColor &color)
{
    label->setVisible(text.has_value());
    if (!text)
        return;
    if (label->text() != *text)
        label->setText(*text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The built-in card of a permission request, until the permission feature
// plugs in its own: the request's title and Allow and Deny.
QWidget *defaultPermissionCard(const PermissionCardInputs &inputs, QWidget *parent)
{
    auto *card = new QWidget(parent);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(10, 4, 10, 4);
    // A request without a title is named by its tool, so the card is not left blank.
    auto *title = new QLabel(inputs.request.title.isEmpty() ? inputs.request.toolName : inputs.request.title, card);
    title->setWordWrap(true);
    row->addWidget(title, 1);
    // False comes first, so Deny is added to the row before Allow.
    for (const bool allow : { false, true }) {
        auto *button = new KitButton(KitButton::Look::bordered, card);
        button->setObjectName(allow ? QStringLiteral("permission.allow") : QStringLiteral("permission.deny"));
        button->setText(allow ? QStringLiteral("Allow") : QStringLiteral("Deny"));
        button->setEnabled(!inputs.isDisabled);
        // The callback is copied into the closure because inputs is a reference that may be gone
        // by the time of the press. The card is the connection's context, so the connection ends
        // with it.
        QObject::connect(button, &QAbstractButton::clicked, card, [onAnswer = inputs.onAnswer, allow] {
            if (onAnswer)
                onAnswer(allow);
        });
        row->addWidget(button);
    }
    return card;
}

} // namespace

const PermissionRequest *ComposerPane::shownRequest(const QList<PermissionRequest> &requests)
{
    return PermissionStack::shown(requests);
}

// The parameter id is moved into m_id first, so everything after that, the state lookup included,
// must read m_id and not id.
ComposerPane::ComposerPane(AppStore &store, ShellState &shell, QString id, QWidget *parent, PicksTrayMaker picksTray,
    const ComposerSlots &slots)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_id(std::move(id))
    , m_state(&store.state(m_id))
    , m_slots(slots)
{
    setObjectName(QStringLiteral("composer"));
    // Its buttons and key hints are never under a notice.
    NoticeObstacles::add(this);
    const ComposerSlotContext context { store, shell, m_id, this };
    // The rewind picker (a double Escape on an idle session) opens over the composer.
    m_rewindPicker = new RewindPickerPresenter(store, m_id, this);

    m_layout = new QVBoxLayout(this);
    const int inset = int(metrics().paneHorizontalInset);
    m_layout->setContentsMargins(inset, 10, inset, 10);
    m_layout->setSpacing(8);

    m_gate = new PermissionAnswerGate(store, m_id, this);
    m_permissionBlock = new QWidget(this);
    m_permissionBlock->setObjectName(QStringLiteral("permission.block"));
    m_permissionLayout = new QVBoxLayout(m_permissionBlock);
    m_permissionLayout->setContentsMargins(0, 0, 0, 0);
    m_permissionLayout->setSpacing(4);
    m_waitingCount = new QLabel(m_permissionBlock);
    m_waitingCount->setObjectName(QStringLiteral("permission-waiting-count"));
    followLookFont(m_waitingCount, TextStyle::caption);
    m_waitingCount->setContentsMargins(10, 0, 10, 0);
    m_permissionLayout->addWidget(m_waitingCount);
    m_permissionBlock->hide();
    // The suggestion popup keeps clear of a waiting request.
    m_permissionBlock->installEventFilter(this);
    m_layout->addWidget(m_permissionBlock);

    if (picksTray) {
        // The tray keeps these callbacks, so they hold a guarded pointer and not a bare this. With
        // the pane gone the first one answers true, the same as when composing is not possible,
        // and the second does nothing.
        QPointer<ComposerPane> self(this);
        m_picksTray = picksTray(this,
            PicksTrayActions { [self] { return !self || !self->model().canCompose(); },
                [self] {
                    if (self)
                        self->sendAction();
                } });
    }
    // The maker may be absent or return nothing. An empty widget then stands in, so refreshRules
    // can show and hide the tray without a null check.
    if (!m_picksTray)
        m_picksTray = new QWidget(this);
    m_picksTray->setObjectName(QStringLiteral("picks.tray"));
    m_layout->addWidget(m_picksTray);

    m_layout->addWidget(ComposerSlots::make(slots.subagentStrip, context, QStringLiteral("subagent.strip")));

    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("composer.columnStack"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    // The same context as above but with the column as parent, so the slot widgets made from it
    // belong to the column they are laid out in.
    const ComposerSlotContext columnContext { store, shell, m_id, column };
    columnLayout->addWidget(
        ComposerSlots::make(slots.confirmations, columnContext, QStringLiteral("composer.confirmations")));
    m_endedLine = statusLine(column, QStringLiteral("composer.ended"));
    m_conflictLine = statusLine(column, QStringLiteral("composer.image-conflict"));
    m_failureLine = statusLine(column, QStringLiteral("composer.send-failure"));
    m_folderLine = statusLine(column, QStringLiteral("composer.folder-missing"), true);
    m_cacheNote = ComposerSlots::make(slots.cacheNote, columnContext, QStringLiteral("cache.note"));
    for (QWidget *line : { static_cast<QWidget *>(m_endedLine), static_cast<QWidget *>(m_conflictLine),
             static_cast<QWidget *>(m_failureLine), static_cast<QWidget *>(m_folderLine), m_cacheNote })
        columnLayout->addWidget(line);
    // Creates the editor, the preview, the last-sent label and the buttons. It has to run before
    // the connections and refreshes below, which use them without asking whether they exist.
    buildField();
    columnLayout->addWidget(m_field);
    m_layout->addWidget(column);
    m_layout->addWidget(ComposerSlots::make(slots.optionsRow, context, QStringLiteral("composer.optionsRow")));

    // The handle is in no layout: resizeEvent lays it over the pane's top edge.
    m_handle = new ResizeHandle(Qt::Vertical, this);
    m_handle->setObjectName(QStringLiteral("composer.resizeHandle"));
    m_handle->setDrawsLine(false);
    // The translation counts from the start of the drag, so each step subtracts it from the height
    // remembered at the first step, not from the current one. Dragging up is negative and grows
    // the editor: from 60, a translation of -10 gives 70 and a later -30 gives 90. With a line of
    // 36 and a maximum of 80, that last step is held at 80.
    connect(m_handle, &ResizeHandle::dragged, this, [this](QPointF translation) {
        if (!m_state)
            return;
        const double line = m_editor->lineHeight();
        const double text = m_editor->textHeight();
        const ComposerEditorHeight height = ComposerEditorHeight::compute(
            line, text, m_state->composerEditorHeight(), m_shell ? m_shell->sessionContentHeight() : 0);
        const double start = m_dragStartHeight.value_or(height.shown);
        m_dragStartHeight = start;
        // The upper bound is itself at least one line, so the editor keeps a full line even when
        // the computed maximum is smaller than that.
        const double wanted = std::min(std::max(line, height.maximum), std::max(line, start - translation.y()));
        m_state->setComposerEditorHeight(wanted);
    });
    // Forgetting the start makes the next drag begin at the height shown then, not at the one this
    // drag began with.
    connect(m_handle, &ResizeHandle::dragEnded, this, [this] { m_dragStartHeight.reset(); });
    // Clearing the stored height hands the choice back to ComposerEditorHeight, which
    // refreshHeight then calls without a wanted height.
    connect(m_handle, &ResizeHandle::reset, this, [this] {
        if (m_state)
            m_state->setComposerEditorHeight(std::nullopt);
    });

    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) { stateChanged(int(field)); });
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        switch (field) {
        case AppStore::Field::isReadOnly:
            refreshRules();
            refreshPermissions();
            refreshLastSent();
            break;
        case AppStore::Field::sessions:
            refreshVocabulary();
            refreshSuggestions();
            refreshRules();
            break;
        case AppStore::Field::recentFolders:
            refreshSuggestions();
            break;
        case AppStore::Field::backgroundPresses:
            refreshLastSent();
            break;
        default:
            break;
        }
    });
    connect(&store.mentions(), &MentionSource::changed, this, [this] {
        refreshVocabulary();
        refreshSuggestions();
    });
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        switch (field) {
        case ShellState::Field::dismissedSuggestionDrafts:
            refreshSuggestions();
            break;
        case ShellState::Field::picksTrayPlace:
            refreshRules();
            break;
        // The content height is an input of the editor's height computation, so a change to it can
        // alter the editor without any edit to the draft.
        case ShellState::Field::sessionContentHeight:
            refreshHeight();
            break;
        case ShellState::Field::isNewSessionSheetUp:
            focusStartedSession();
            break;
        default:
            break;
        }
    });
    // When the board's keyboard focus rests on this pane, the editor gives up the caret and the
    // shell is told, so that keys do not go on into the draft.
    connect(&shell.boardKeys(), &BoardKeyboardFocus::changed, this, [this] {
        if (boardFocusRestsHere() && m_editor->hasFocus()) {
            m_editor->clearFocus();
            if (m_shell)
                m_shell->setIsComposerFocused(false);
        }
    });
    // The intake belongs to the whole store and reports on other sessions too, so the id is
    // compared first.
    connect(&AttachmentIntake::of(store), &AttachmentIntake::preparingChanged, this, [this](const QString &id) {
        if (id == m_id)
            refreshRules();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        refreshVocabulary();
        // The caption's height follows the text size, and the rules cut the
        // folder line again in its new font.
        refreshLastSent();
        update();
    });

    // Taken before any change arrives, so that a picker already open when the pane is built still
    // hands the keyboard back to the editor when it closes.
    m_hadRewindPicker = m_state->rewindPicker().has_value();
    // The signals report only later changes, so each part is read once here to show the present
    // state.
    refreshVocabulary();
    refreshPermissions();
    refreshRules();
    refreshLastSent();
    refreshSuggestions();
    refreshHeight();
}

ComposerPane::~ComposerPane()
{
    // The popups go while the pane is whole: the window system hands the
    // keyboard back to the editor as one closes, and the pane hears of that
    // no more.
    if (m_editor)
        m_editor->disconnect(this);
    if (m_rewindPicker)
        delete m_rewindPicker;
    if (m_popup)
        delete m_popup;
    delete m_imageSheet;
    // The session's state can outlive the pane. Both values describe a composer that is on screen,
    // so they are cleared here and do not linger for the session.
    if (m_state) {
        m_state->setIsComposerEditing(false);
        m_state->setPendingCacheSend(std::nullopt);
    }
}

void ComposerPane::buildField()
{
    auto *field = new FieldFrame(this);
    m_field = field;
    field->setObjectName(QStringLiteral("composer.fieldFrame"));
    field->setAccessibleName(QStringLiteral("Composer"));
    // Reports the field's frame to the shell under this name; the editor gets a reporter of its
    // own below.
    new ColumnFrameReporter(field, m_shell, QStringLiteral("composerField"));
    auto *layout = new QVBoxLayout(field);
    layout->setContentsMargins(int(metrics().fieldLeadingInset), 0, int(metrics().fieldTrailingInset), 0);
    layout->setSpacing(0);
    const ComposerSlotContext context { *m_store, *m_shell, m_id, field };
    m_imagesStrip = ComposerSlots::make(m_slots.imagesStrip, context, QStringLiteral("composer.images"));
    m_filesStrip = ComposerSlots::make(m_slots.filesStrip, context, QStringLiteral("composer.files"));
    layout->addWidget(m_imagesStrip);
    layout->addWidget(m_filesStrip);

    auto *row = new EditorRow(field);
    m_editorRow = row;
    row->setObjectName(QStringLiteral("composer.editorRow"));
    m_editor = new ComposerEditor(*m_state, row);
    // Read-only (an ended session), the editor shows no caret: the window's
    // focus ring goes around the rounded field it sits in, not the editor.
    m_editor->setProperty(FocusRingOverlay::kRingsFrame, QVariant::fromValue<QObject *>(field));
    m_editor->setProperty(FocusRingOverlay::kRingsFrameRadius, metrics().fieldCornerRadius);
    // The editor area: the editor at its shown height, the preview over it.
    new ColumnFrameReporter(m_editor, m_shell, QStringLiteral("composerEditor"));
    m_preview = new LastSentPreviewView(row);
    m_lastSent = new LastSentLabel(*m_store, *m_state, m_id, row);
    m_send = new RoundButton(QStringLiteral("arrow.up"), row);
    m_send->setObjectName(QStringLiteral("composer.send"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    // The fill is a function and not a colour, so the accent is looked up when it is called and
    // follows a change of look.
    m_send->setFill([] { return AppLook::current().accent(); });
    m_stop = new RoundButton(QStringLiteral("stop.fill"), row);
    m_stop->setObjectName(QStringLiteral("composer.stop"));
    m_stop->setAccessibleName(QStringLiteral("Stop"));
    m_stop->setFill([] { return AppPalette::color(PaletteColor::red, AppLook::current().isDark()); });
    m_stop->setToolTip(QStringLiteral("Stop"));
    row->onResize = [this] { layoutEditorRow(); };
    row->hint = [this] {
        const double lastSent = m_lastSent->isVisibleTo(m_editorRow) ? m_lastSentHeight + 8 : 0;
        return QSize(200, int(std::ceil(lastSent + m_editorHeight)));
    };
    layout->addWidget(row);

    connect(m_send, &QAbstractButton::clicked, this, &ComposerPane::sendAction);
    // Read-only is asked again at the press, in addition to the button's enabled state.
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        if (m_store && !m_store->isReadOnly())
            model().interrupt();
    });
    connect(m_lastSent, &LastSentLabel::toggle, this, [this] { model().toggleLastSentExpanded(); });
    connect(m_lastSent, &LastSentLabel::clicked, this, &ComposerPane::focusEditor);
    // Lets eventFilter hear the label's layout requests, which is how a new caption height is
    // noticed.
    m_lastSent->installEventFilter(this);
    connect(m_editor, &ComposerEditor::focusChanged, this, &ComposerPane::editorFocusChanged);
    // The exchange sets the flag and returns its old value, so the first edit runs updateEditing
    // and the following ones return at once while the flag stays set.
    connect(m_editor, &ComposerEditor::userEdited, this, [this] {
        if (std::exchange(m_typedSinceOpen, true))
            return;
        updateEditing();
    });
    connect(m_editor, &ComposerEditor::textHeightChanged, this, &ComposerPane::refreshHeight);
    // Attachments are tried first, so a paste that carries them ends here and does not reach the
    // ordinary key handling. Events that ComposerKeys does not count as a press are declined
    // before any action is looked up.
    m_editor->setKeyHandler([this](QKeyEvent *event) {
        if (pasteAttachments(event))
            return true;
        if (!ComposerKeys::press(*event))
            return false;
        return ComposerKeys::handle(*event, keyActions());
    });
    m_editor->setShortcutClaim([](QKeyEvent *event) { return ComposerKeys::claimsShortcut(*event); });
    field->setAcceptDrops(true);
    // Both the field and the editor's viewport are watched, because a drag is delivered to the
    // widget under the pointer and the viewport covers much of the field. eventFilter sends both
    // to the same drop handling.
    field->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
}

SlashSuggestions *ComposerPane::popup() const
{
    return m_popup;
}

// Made anew on each call, so it carries the dismissed draft of this moment. It dereferences
// m_store, which must therefore still be alive.
ComposerModel ComposerPane::model() const
{
    return ComposerModel(*m_store, m_id, dismissedDraft());
}

// Nothing is returned both when the shell is gone and when this session has no dismissed draft.
std::optional<QString> ComposerPane::dismissedDraft() const
{
    if (!m_shell)
        return std::nullopt;
    const auto &drafts = m_shell->dismissedSuggestionDrafts();
    const auto it = drafts.constFind(m_id);
    return it == drafts.cend() ? std::nullopt : std::optional<QString>(it.value());
}

// The map is shared by the window's sessions, so it is copied, changed at this session's key alone
// and written back whole. An equal value returns early and causes no needless change.
void ComposerPane::setDismissedDraft(const std::optional<QString> &draft)
{
    if (!m_shell || dismissedDraft() == draft)
        return;
    ShellState::SuggestionDrafts drafts = m_shell->dismissedSuggestionDrafts();
    if (draft)
        drafts.insert(m_id, *draft);
    else
        drafts.remove(m_id);
    m_shell->setDismissedSuggestionDrafts(std::move(drafts));
}

// ---------------------------------------------------------------- reactions

void ComposerPane::stateChanged(int raw)
{
    if (!m_state)
        return;
    using F = SessionState::Field;
    switch (F(raw)) {
    case F::draftText: {
        const std::optional<QString> dismissed = dismissedDraft();
        // A dismissal holds for one exact text. If the suggestions were dismissed at "/co" and the
        // draft becomes "/com", the dismissal is dropped and they may show again.
        if (dismissed && *dismissed != m_state->draftText())
            setDismissedDraft(std::nullopt);
        m_editor->syncFromState();
        m_store->draftEdited(m_id);
        // The last-sent line depends on the draft only through its emptiness.
        if (m_state->draftText().isEmpty() != m_draftWasEmpty)
            refreshLastSent();
        else
            refreshRules();
        refreshHeight();
        scheduleSuggestions();
        break;
    }
    case F::draftCaret:
        scheduleSuggestions();
        break;
    // The text is synced before the caret moves, because the requested position refers to the new
    // text.
    case F::draftCaretRequest:
        m_editor->syncFromState();
        m_editor->moveCaretFromState();
        break;
    // While the rewind picker is open the request is passed over, so the picker keeps the
    // keyboard.
    case F::editorFocusRequest:
        if (!m_state->rewindPicker())
            focusEditor();
        break;
    // Only the step from open to closed brings the focus back; opening the picker, or a change
    // while it stays open, does not.
    case F::rewindPicker: {
        const bool open = m_state->rewindPicker().has_value();
        if (m_hadRewindPicker && !open)
            focusEditor();
        m_hadRewindPicker = open;
        break;
    }
    // The stored index can be larger than the list now shown, so it is held to the last row: with
    // 3 suggestions an index of 5 becomes 2. An empty list gives -1.
    case F::highlightedSuggestion:
        if (m_popup)
            m_popup->setHighlightedIndex(
                std::min<qint64>(m_shownSuggestions.size() - 1, m_state->highlightedSuggestion()));
        break;
    case F::permissions:
        refreshPermissions();
        break;
    case F::commands:
        refreshVocabulary();
        refreshSuggestions();
        break;
    case F::info:
        refreshVocabulary();
        refreshRules();
        refreshLastSent();
        refreshSuggestions();
        refreshPermissions();
        break;
    case F::composerEditorHeight:
        refreshHeight();
        break;
    case F::chat:
    case F::earlierPrompts:
    case F::pendingSend:
    case F::isLastSentExpanded:
    case F::activity:
    case F::turnOpen:
        refreshLastSent();
        refreshRules();
        break;
    case F::openedDraftImageID:
        refreshDraftImageSheet();
        break;
    case F::draftPicks:
    case F::draftImages:
    case F::draftFiles:
    case F::sendFailure:
    case F::pendingCacheSend:
        refreshRules();
        break;
    default:
        break;
    }
}

// Applies the model's answers to the widgets: which lines show, which button stands in the field,
// and what may be edited. It reads m_preview, so a change of preview has to be set before this
// runs, as refreshLastSent does.
void ComposerPane::refreshRules()
{
    if (!m_state || !m_store)
        return;
    const ComposerModel composer = model();
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
    showLine(m_endedLine, shownText(composer.endedLine()), secondary);
    showLine(m_conflictLine, shownText(composer.imageConflictReason()), secondary);
    showLine(
        m_failureLine, m_state->sendFailure(), AppPalette::color(PaletteColor::errorText, AppLook::current().isDark()));
    const std::optional<MarkedText> folder = composer.folderMissingLine();
    // The label cannot shorten text itself, so the path is cut here by the label's own font, at
    // the pane's width less 40 but no less than 40. A pane of 500 leaves 460 and one of 60 still
    // leaves 40. A new font therefore needs this run again.
    showLine(m_folderLine,
        folder ? std::optional<QString>(
            QFontMetrics(m_folderLine->font()).elidedText(folder->shown(), Qt::ElideMiddle, std::max(40, width() - 40)))
               : std::nullopt,
        secondary);
    // The note gives way to the missing-folder line, and stays hidden until the session's info is
    // known.
    m_cacheNote->setVisible(!folder && m_state->info().has_value());

    // Send and stop are placed on the same spot, so exactly one of them is visible at a time.
    const bool stops = composer.sendButtonKind() == SendButtonKind::stop;
    m_send->setVisible(!stops);
    m_stop->setVisible(stops);
    m_send->setEnabled(composer.canSend());
    m_send->setToolTip(composer.sendHelp(ShortcutCatalog::display(Qt::Key_Return, 0)).shown());
    m_stop->setEnabled(!m_store->isReadOnly());

    const bool canCompose = composer.canCompose();
    m_editor->setReadOnly(!canCompose);
    // The preview lies right over the empty editor, so the placeholder is blanked while it shows;
    // otherwise the two texts would be drawn on top of each other.
    const QString placeholder
        = m_preview->preview() && m_state->draftText().isEmpty() ? QString() : composer.placeholder().shown();
    if (m_editor->placeholderText() != placeholder)
        m_editor->setPlaceholderText(placeholder);

    const bool showsTray
        = m_shell && m_shell->picksTrayPlace() == PicksTrayPlace::composer && !m_state->draftPicks().isEmpty();
    m_picksTray->setVisible(showsTray);
    m_imagesStrip->setVisible(!m_state->draftImages().isEmpty());
    m_filesStrip->setVisible(!m_state->draftFiles().isEmpty());
    // A slot may supply a different widget here. The cast then gives null and the strip is left to
    // handle removal by itself.
    if (auto *images = qobject_cast<DraftImagesStrip *>(m_imagesStrip))
        images->setRemoveDisabled(!canCompose);
    if (auto *files = qobject_cast<DraftFilesStrip *>(m_filesStrip))
        files->setRemoveDisabled(!canCompose);
}

void ComposerPane::refreshLastSent()
{
    if (!m_state)
        return;
    const ComposerModel composer = model();
    const std::optional<LastSentPreview> lastSent = metrics().showsLastSent ? composer.lastSent() : std::nullopt;
    const bool canExpand = composer.canExpandLastSent();
    // The stored flag may still be on when the present text cannot be expanded, so both are asked.
    const bool expanded = m_state->isLastSentExpanded() && canExpand;
    m_lastSent->setVisible(lastSent.has_value());
    if (lastSent)
        m_lastSent->setPreview(*lastSent, expanded, metrics().lastSentChevron && canExpand);
    const bool previewShown = lastSent && m_state->draftText().isEmpty();
    m_preview->setPreview(previewShown ? lastSent : std::nullopt, expanded);
    m_preview->setVisible(previewShown);
    // Under the last-sent line the text starts 2 below the editor's top, and without it 8. Editor
    // and preview get the same value so that their first lines coincide.
    const int textTop = lastSent ? 2 : 8;
    m_editor->setTextTop(textTop);
    m_preview->setTextTop(textTop);
    m_lastSentHeight = lastSent ? m_lastSent->sizeHint().height() : 0;
    // Remembered for stateChanged, which compares it with the next draft to see whether the
    // emptiness changed.
    m_draftWasEmpty = m_state->draftText().isEmpty();
    // Comes after the preview is set, because the placeholder depends on it. The height follows
    // last, as it needs the new text top and caption height.
    refreshRules();
    refreshHeight();
}

void ComposerPane::refreshPermissions()
{
    if (!m_state || !m_store)
        return;
    const QList<PermissionRequest> &requests = m_state->permissions();
    const PermissionRequest *shown = shownRequest(requests);
    m_permissionBlock->setVisible(shown != nullptr);
    const std::optional<QString> shownID = shown ? std::optional<QString>(shown->requestId) : std::nullopt;
    // The card is rebuilt only for a different request. While the id stays the same it is updated
    // in place, so other changes do not replace a card that is being used.
    if (shownID != m_shownRequestID) {
        m_shownRequestID = shownID;
        delete m_permissionCard;
        m_permissionCard = nullptr;
        if (shown) {
            // The card answers the request it was made for, never whichever
            // is shown when the press arrives.
            QPointer<ComposerPane> self(this);
            const PermissionCardInputs inputs { *shown, m_store->isReadOnly(),
                m_state->info() ? std::optional<QString>(m_state->info()->cwd) : std::nullopt,
                [self, requestID = shown->requestId](bool allow) {
                    if (self)
                        self->answerPermission(requestID, allow);
                } };
            const ComposerSlotContext context { *m_store, *m_shell, m_id, m_permissionBlock };
            m_permissionCard = m_slots.permissionCard ? m_slots.permissionCard(context, inputs)
                                                      : defaultPermissionCard(inputs, m_permissionBlock);
            m_permissionCard->setObjectName(QStringLiteral("permission.card"));
            // Index 0 keeps the card above the waiting count, which was added to the layout first.
            m_permissionLayout->insertWidget(0, m_permissionCard);
        }
    } else if (m_permissionCard && m_slots.updatePermissionCard) {
        // A card exists only while a request is shown, so shown is not null here. The answer
        // callback is left empty in this update; the one bound to the request was given when the
        // card was made.
        m_slots.updatePermissionCard(m_permissionCard,
            { *shown, m_store->isReadOnly(),
                m_state->info() ? std::optional<QString>(m_state->info()->cwd) : std::nullopt, {} });
    } else if (m_permissionCard) {
        // Reached when the slots bring no update function, which includes the built-in card. Only
        // the buttons depend on read-only there, so they are switched directly.
        for (auto *button : m_permissionCard->findChildren<QAbstractButton *>())
            button->setEnabled(!m_store->isReadOnly());
    }
    // The count is signed, so an empty list gives -1 and hides the label instead of wrapping to a
    // huge number. Three requests read "2 more waiting", as the shown one is not counted.
    const qsizetype more = requests.size() - 1;
    m_waitingCount->setVisible(more >= 1);
    // Hidden, it reads nothing (a screen reader still finds the label).
    m_waitingCount->setText(more >= 1 ? QString::number(more) + QStringLiteral(" more waiting") : QString());
}

void ComposerPane::refreshHeight()
{
    if (!m_state || !m_editor)
        return;
    const double line = m_editor->lineHeight();
    const bool showsPreview = m_preview->isVisibleTo(m_editorRow) && m_preview->preview();
    // The same width that layoutEditorRow gives the editor column. The two must agree, or the
    // preview would be measured at one width and wrapped at another.
    const double width = m_editorRow->width() - metrics().fieldSpacing - metrics().roundButtonSize;
    double height = 0;
    if (showsPreview) {
        height = std::max(line, m_preview->heightForText(width, m_editor->textTop()));
    } else {
        // A draft that overflows scrolls under the editor's quiet thumb.
        const ComposerEditorHeight computed = ComposerEditorHeight::compute(line, m_editor->textHeight(),
            m_state->composerEditorHeight(), m_shell ? m_shell->sessionContentHeight() : 0);
        height = computed.shown;
    }
    // A hidden line counts as -1, so hiding or showing it always differs from the last value, even
    // from a height of 0.
    const double lastSent = m_lastSent->isVisibleTo(m_editorRow) ? m_lastSentHeight : -1;
    // Placing the editor can change its text height and lead back here, so differences under half
    // a pixel stop the round: 40.0 to 40.3 does nothing, 40.0 to 41.0 goes on.
    if (std::abs(height - m_editorHeight) < 0.5 && lastSent == m_shownLastSentHeight)
        return;
    m_editorHeight = height;
    m_shownLastSentHeight = lastSent;
    // The new hint reaches the row's layout only later, and a row whose size stays the same gets
    // no resize event, so the children are also placed at once. The last call passes the change up
    // to whoever lays out the pane.
    m_editorRow->updateGeometry();
    layoutEditorRow();
    updateGeometry();
}

void ComposerPane::layoutEditorRow()
{
    if (!m_editorRow)
        return;
    const double rowWidth = m_editorRow->width();
    const double button = metrics().roundButtonSize;
    // Held at zero, since a row narrower than the button and its gap would otherwise give a
    // negative width.
    const double columnWidth = std::max(0.0, rowWidth - metrics().fieldSpacing - button);
    double y = 0;
    if (m_lastSent->isVisibleTo(m_editorRow)) {
        m_lastSent->setGeometry(8, 8, int(columnWidth - 16), int(m_lastSentHeight));
        y = 8 + m_lastSentHeight;
    }
    const QRect editorRect(0, int(y), int(columnWidth), int(std::ceil(m_editorHeight)));
    m_editor->setGeometry(editorRect);
    m_preview->setGeometry(editorRect);
    // The preview shares the editor's rectangle and has to be in front to be seen.
    m_preview->raise();
    // The button sits level with the first text line: a line with 8 above and below.
    const double slotTop = y + m_editor->textTop() - 8;
    const double centre = slotTop + m_editor->lineHeight() / 2;
    const QRectF face(rowWidth - button, centre - button / 2, button, button);
    m_send->placeFace(face);
    m_stop->placeFace(face);
    m_send->raise();
    m_stop->raise();
}

// ---------------------------------------------------------------- widget

QSize ComposerPane::sizeHint() const
{
    return m_layout->sizeHint();
}

QSize ComposerPane::minimumSizeHint() const
{
    return m_layout->minimumSize();
}

bool ComposerPane::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // The pane's own layout handles the request first, so that the parent later asks for an
        // up-to-date size. The request is posted, not sent, so the parent acts after this event is
        // finished.
        const bool result = QWidget::event(event);
        // The shell places the pane by hand: tell it the height changed.
        if (parentWidget())
            QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
        return result;
    }
    return QWidget::event(event);
}

void ComposerPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_store && m_shell)
        ComposerFocusRestorer::ensure(window(), *m_shell, *m_store);
    // Set by hideEvent when the editor had the keyboard. It is cleared before use, so one hide
    // brings the focus back at most once.
    if (m_wasFocusedBeforeHiding) {
        m_wasFocusedBeforeHiding = false;
        focusEditor();
    }
    // The focus on opening is decided on the first showing only; later showings rely on the flag
    // above.
    if (!m_hasShown) {
        m_hasShown = true;
        focusEditorOnOpen();
        focusStartedSession();
    }
    // hideEvent put the popup away, so whether it belongs on screen is worked out again.
    refreshSuggestions();
}

void ComposerPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised. The pane
    // is not being left then, so neither the focus memory nor the popup is touched.
    if (!event->spontaneous()) {
        m_wasFocusedBeforeHiding = m_editorFocused;
        if (m_popup)
            m_popup->hide();
    }
}

void ComposerPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The handle is a strip 5 high across the top edge, raised so that the widgets under it do not
    // take the mouse.
    m_handle->setGeometry(0, 0, width(), 5);
    m_handle->raise();
    // The preview wraps to the width, so a narrower pane can need a taller row.
    refreshHeight();
    placePopup();
}

void ComposerPane::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placePopup();
}

void ComposerPane::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The window became active or stopped being so, without the editor necessarily reporting
    // anything itself, so the editing state is worked out again.
    if (event->type() == QEvent::ActivationChange)
        updateEditing();
}

bool ComposerPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lastSent && event->type() == QEvent::LayoutRequest && m_lastSent->isVisibleTo(m_editorRow)) {
        // The caption line grew or shrank (the text size changed): the row
        // places it and the editor again.
        const double height = m_lastSent->sizeHint().height();
        // Layout requests also come when the height is unchanged; those end here and cause no new
        // layout.
        if (height != m_lastSentHeight) {
            m_lastSentHeight = height;
            refreshHeight();
        }
    }
    // An event taken by the drop handling is swallowed. Everything else that passes this filter
    // goes on to its widget as usual.
    if (m_editor && (watched == m_field || watched == m_editor->viewport()) && handleDropEvent(event))
        return true;
    const bool moves = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    // The popup is placed on the next turn of the event loop, once the layout that caused the
    // event has settled and the positions are final. The pane is the timer's context, so nothing
    // runs if it is destroyed first.
    if ((watched == window() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        || (watched == m_permissionBlock && (moves || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        || (watched == m_field && moves))
        QTimer::singleShot(0, this, &ComposerPane::placePopup);
    return QWidget::eventFilter(watched, event);
}

} // namespace halvery
