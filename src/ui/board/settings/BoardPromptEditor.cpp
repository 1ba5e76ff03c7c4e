/*
 * Edits one board prompt, with the draft text held in the model and this widget showing it. Typing
 * goes from the text field to the model, and refresh() brings the model's text and state back to
 * the field and buttons. Two flags keep this in order: m_writingText stops a programmatic write
 * from returning to the model as typing, and m_selectionKnown says whether the cursor is a place
 * the person chose. setPrompt() switches the prompt and rebuilds the placeholder buttons only when
 * they differ.
 */
#include "ui/board/settings/BoardPromptEditor.h"

#include "store/boardsettings/BoardPromptsModel.h"
#include "store/boardsettings/BoardSettingNames.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/KitButton.h"
#include "ui/servers/FormText.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

BoardPromptEditor::BoardPromptEditor(BoardPromptsModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(&model)
    , m_title(new QLabel(this))
    , m_description(formCaption(QString(), TextTone::secondary, this))
    , m_text(new QPlainTextEdit(this))
    , m_stripScroll(new QScrollArea(this))
    , m_strip(new QWidget)
    , m_stripLayout(new QHBoxLayout(m_strip))
    , m_blank(formCaption(QStringLiteral("A prompt cannot be empty"), TextTone::red, this, false))
    , m_restore(new KitButton(KitButton::Look::line, this))
    , m_revert(new KitButton(KitButton::Look::bordered, this))
    , m_save(new KitButton(KitButton::Look::bordered, this))
{
    setObjectName(QStringLiteral("boardPrompts.editor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    m_title->setObjectName(QStringLiteral("boardPrompts.fullTitle"));
    m_title->setTextFormat(Qt::PlainText);
    column->addWidget(m_title);
    m_description->setObjectName(QStringLiteral("boardPrompts.description"));
    column->addWidget(m_description);

    m_text->setObjectName(QStringLiteral("boardPrompts.text"));
    m_text->setMinimumHeight(180);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->installEventFilter(this);
    // Mouse presses arrive at the viewport, keys and focus at the text field itself, so both are
    // watched.
    m_text->viewport()->installEventFilter(this);
    column->addWidget(m_text, 1);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        // Only real edits reach the model; text that refresh() writes came from there.
        if (!m_writingText && m_model)
            m_model->setText(m_text->toPlainText());
    });
    connect(m_text, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Cursor moves without the focus come from code, such as replacing the text, and do not
        // count as a choice.
        if (m_text->hasFocus())
            m_selectionKnown = true;
    });

    m_strip->setObjectName(QStringLiteral("boardPrompts.placeholders"));
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(6);
    m_stripScroll->setObjectName(QStringLiteral("boardPrompts.placeholderScroll"));
    // The scroll area takes ownership of the strip, which was created without a parent.
    m_stripScroll->setWidget(m_strip);
    m_stripScroll->setWidgetResizable(true);
    m_stripScroll->setFrameShape(QFrame::NoFrame);
    m_stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stripScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_stripScroll);

    m_blank->setObjectName(QStringLiteral("boardPrompts.blank"));
    column->addWidget(m_blank);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_restore->setObjectName(QStringLiteral("boardPrompts.restore"));
    m_restore->setText(QStringLiteral("Restore default"));
    m_revert->setObjectName(QStringLiteral("boardPrompts.revert"));
    m_revert->setText(QStringLiteral("Revert"));
    m_save->setObjectName(QStringLiteral("boardPrompts.save"));
    m_save->setText(QStringLiteral("Save"));
    m_save->setHint(ShortcutCatalog::display(KitKey::savePrompt));
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    buttons->addWidget(m_revert);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_restore, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->restore();
    });
    connect(m_revert, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->revert();
    });
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->save();
    });
    auto *saveKey = new QShortcut(ShortcutCatalog::sequence(KitKey::savePrompt), this);
    // Fires only while the focus is in this editor or one of its children.
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, m_save, [this] {
        // Goes through the button, so the key obeys the same conditions refresh() sets for Save.
        if (m_save->isEnabled() && m_save->isVisible())
            m_save->click();
    });

    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &BoardPromptEditor::applyLook);
    applyLook();
}

void BoardPromptEditor::setPrompt(const BoardConfigSetting &prompt)
{
    // Compared before m_prompt is overwritten below; afterwards there would be no difference to
    // find.
    const bool placeholdersChanged = prompt.placeholders != m_prompt.placeholders || prompt.key != m_prompt.key;
    // A cursor position belongs to the old prompt's text and says nothing about the new one. An
    // update of the same prompt keeps it.
    if (prompt.key != m_prompt.key)
        m_selectionKnown = false;
    m_prompt = prompt;
    const BoardSettingNames::Prompt names = BoardSettingNames::prompt(prompt);
    m_title->setText(names.fullTitle);
    m_description->setText(prompt.description);
    if (placeholdersChanged)
        rebuildStrip();
    refresh();
}

// Empties the strip and fills it again from m_prompt, which must be set before the call. A prompt
// without placeholders hides the whole strip.
void BoardPromptEditor::rebuildStrip()
{
    while (QLayoutItem *item = m_stripLayout->takeAt(0)) {
        // The trailing stretch has no widget, and deleting null is harmless. Taking an item from
        // the layout frees neither the item nor its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    m_stripScroll->setVisible(!m_prompt.placeholders.isEmpty());
    if (m_prompt.placeholders.isEmpty())
        return;
    QLabel *label = formCaption(QStringLiteral("Insert"), TextTone::secondary, m_strip, false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_stripLayout->addWidget(label);
    for (const QString &placeholder : m_prompt.placeholders) {
        auto *button = new KitButton(KitButton::Look::bordered, m_strip);
        button->setObjectName(QStringLiteral("boardPrompts.insert.") + placeholder);
        button->setText(placeholder);
        button->setTextStyle(TextStyle::caption);
        button->setFont(appFont(TextStyle::caption, std::nullopt, FontDesign::monospaced));
        button->setToolTip(QStringLiteral("Insert ") + placeholder + QStringLiteral(" at the cursor"));
        connect(button, &QAbstractButton::clicked, this, [this, placeholder] { insert(placeholder); });
        m_stripLayout->addWidget(button);
    }
    m_stripLayout->addStretch(1);
    // Measured after the buttons are in, because the scroll area does not take its height from the
    // strip's content.
    m_stripScroll->setFixedHeight(m_strip->sizeHint().height());
}

// Hands the placeholder and, when known, the selection to the model, then shows the resulting
// draft and places the caret where the model says.
void BoardPromptEditor::insert(const QString &placeholder)
{
    if (!m_model)
        return;
    std::optional<QList<PromptTextRange>> selection;
    const QString text = m_text->toPlainText();
    // Positions are only meaningful if the field and the draft hold the same text; otherwise the
    // model gets no selection.
    if (m_selectionKnown && text == m_model->draft().text) {
        const QTextCursor cursor = m_text->textCursor();
        // The cursor counts UTF-16 units and the model counts characters. After a letter and an
        // emoji of two units the cursor is at 3, which becomes 2. The caret that comes back is
        // converted the other way.
        selection = QList<PromptTextRange> { { BoardPromptsModel::graphemeCount(text, cursor.selectionStart()),
            BoardPromptsModel::graphemeCount(text, cursor.selectionEnd()) } };
    }
    const BoardPromptsModel::Insertion insertion = m_model->insert(placeholder, selection);
    // The new text must be in the field before the caret is set, since replacing the text moves
    // the cursor and the old text may be too short for the position.
    refresh();
    if (insertion.caret) {
        QTextCursor cursor = m_text->textCursor();
        cursor.setPosition(int(BoardPromptsModel::utf16Offset(insertion.text, *insertion.caret)));
        m_text->setTextCursor(cursor);
    }
}

// Brings the field, strip and buttons in line with the model's draft. It can run after any change,
// because the text is written only when it differs.
void BoardPromptEditor::refresh()
{
    if (!m_model)
        return;
    const BoardPromptDraft &draft = m_model->draft();
    // Writing equal text would still reset the cursor and the undo history, which would disturb
    // someone typing.
    if (m_text->toPlainText() != draft.text) {
        m_writingText = true;
        m_text->setPlainText(draft.text);
        m_writingText = false;
        // Cleared after the write, because the cursor moving during it can set the flag when the
        // field has the focus.
        m_selectionKnown = false;
    }
    const bool editable = m_model->isEditable();
    m_text->setReadOnly(!editable);
    m_text->setEnabled(editable);
    m_strip->setEnabled(editable);
    m_blank->setVisible(draft.isBlank());
    m_restore->setVisible(m_prompt.isSet);
    m_restore->setEnabled(editable);
    // Revert needs only a changed draft, while Save also needs text and an editable model.
    // Clearing the whole prompt therefore leaves Revert on and turns Save off.
    m_revert->setEnabled(draft.isDirty());
    m_save->setEnabled(draft.isDirty() && !draft.isBlank() && editable);
}

// Notes that the person has touched the text, even if the cursor did not move, as with a click at
// its present position. The event itself goes on unchanged.
bool BoardPromptEditor::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_text || watched == m_text->viewport())
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress
            || event->type() == QEvent::FocusIn))
        m_selectionKnown = true;
    return QWidget::eventFilter(watched, event);
}

// Sets fonts and colours for the current look; it runs once at construction and again on each look
// change.
void BoardPromptEditor::applyLook()
{
    m_title->setFont(appFont(TextStyle::headline));
    m_description->setFont(appFont(TextStyle::callout));
    m_blank->setFont(appFont(TextStyle::caption));
    m_text->setFont(appFont(TextStyle::callout, std::nullopt, FontDesign::monospaced));
    for (KitButton *button : { m_restore, m_revert, m_save })
        button->setTextStyle(TextStyle::callout);
    const bool dark = AppLook::current().isDark();
    QColor fill = AppPalette::system(SystemColor::tertiaryLabel, dark);
    // Scales the label colour's own alpha to 0.24 of its value, so 0.25 becomes 0.06.
    fill.setAlphaF(fill.alphaF() * 0.4 * 0.6);
    const QColor ink = AppPalette::system(SystemColor::label, dark);
    // The colours are written with their alpha, which the default form of name() leaves out; the
    // faint fill would turn opaque.
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: 6px; padding: 6px; }")
                              .arg(fill.name(QColor::HexArgb), ink.name(QColor::HexArgb)));
}

} // namespace halvery
