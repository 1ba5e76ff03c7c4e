#include "ui/composer/ComposerEditor.h"

#include "store/composer/DraftCharacters.h"
#include "store/session/SessionState.h"
#include "ui/composer/ComposerHighlighter.h"
#include "ui/composer/ComposerMetrics.h"
#include "ui/kit/LaidOutLine.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QMimeData>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>

namespace halvery {

ComposerEditor::ComposerEditor(SessionState &state, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_state(&state)
    , m_highlighter(new ComposerHighlighter(document()))
{
    setObjectName(QStringLiteral("composer.field"));
    setAccessibleName(QStringLiteral("Message"));
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    setFont(AppLook::current().font(TextStyle::body));
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A draft taller than the field scrolls under the app's quiet thumb, as
    // every other text does, not a classic bar with arrows; the thumb shows
    // only while the draft overflows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QuietScrollBar::quiet(this);
    document()->setDocumentMargin(0);
    placeViewport();

    m_text = state.draftText();
    m_applying = true;
    setPlainText(m_text);
    m_applying = false;
    document()->clearUndoRedoStacks();
    moveCaretFromState();

    connect(document(), &QTextDocument::contentsChange, this, &ComposerEditor::edited);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &ComposerEditor::updateCaret);
    connect(this, &QPlainTextEdit::selectionChanged, this, &ComposerEditor::updateCaret);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &ComposerEditor::textHeightChanged);
    // The draft follows the app's text size, as the chat and the captions do.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        const QFont body = AppLook::current().font(TextStyle::body);
        if (body == font())
            return;
        setFont(body);
        Q_EMIT textHeightChanged();
    });
}

ComposerEditor::~ComposerEditor() = default;

void ComposerEditor::setTextTop(int top)
{
    if (top == m_textTop)
        return;
    m_textTop = top;
    placeViewport();
    Q_EMIT textHeightChanged();
}

void ComposerEditor::placeViewport()
{
    // The text starts where the placeholder, the last-sent preview and the
    // caption above do (a plain-text layout has no padding of its own). The
    // viewport reaches one pixel into the space below: the text edit counts
    // its text as fitting only with a pixel to spare, and otherwise lets the
    // first line scroll away.
    const int inset = int(ComposerMetrics::desktop().textInset);
    setViewportMargins(inset, m_textTop, inset, 8 - kViewportSlack);
}

double ComposerEditor::lineHeight() const
{
    return laidOutLineHeight(font()) + 16;
}

double ComposerEditor::textHeight() const
{
    // The laid-out blocks as the text edit stacks them: whole-pixel lines (a
    // trailing line feed starts a line of its own, an empty draft has one),
    // the last block with the document's bottom margin, and the top margin.
    const QTextDocument *doc = document();
    double lines = doc->documentMargin();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        lines += blockBoundingRect(block).height();
    return std::max(lines, laidOutLineHeight(font())) + m_textTop + 8;
}

bool ComposerEditor::hasPreedit() const
{
    return m_hasPreedit;
}

void ComposerEditor::syncFromState()
{
    if (!m_state || m_state->draftText() == m_text)
        return;
    const QString target = m_state->draftText();
    // Replace only the stretch that differs, as one undo step.
    const qsizetype oldSize = m_text.size();
    const qsizetype newSize = target.size();
    qsizetype prefix = 0;
    const qsizetype limit = std::min(oldSize, newSize);
    while (prefix < limit && m_text[prefix] == target[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < limit - prefix && m_text[oldSize - 1 - suffix] == target[newSize - 1 - suffix])
        ++suffix;
    // Never split a surrogate pair.
    if (prefix > 0 && QChar::isHighSurrogate(target[prefix - 1].unicode()))
        --prefix;
    if (suffix > 0 && QChar::isLowSurrogate(target[newSize - suffix].unicode()))
        --suffix;
    m_applying = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(prefix));
    cursor.setPosition(int(oldSize - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(target.mid(prefix, newSize - suffix - prefix));
    cursor.endEditBlock();
    m_applying = false;
    m_text = target;
    ++m_textRevision;
    // A draft emptied from outside the field (a send takes it) starts a new
    // history: undo must not bring a sent prompt back.
    if (target.isEmpty())
        document()->clearUndoRedoStacks();
}

void ComposerEditor::moveCaretFromState()
{
    if (!m_state || !m_state->draftCaret())
        return;
    const qint64 caret = *m_state->draftCaret();
    const DraftCharacters characters(m_text);
    if (caret < 0 || caret > characters.count())
        return;
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(characters.utf16(caret)));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void ComposerEditor::edited(int position, int removed, int added)
{
    if (m_applying || !m_state)
        return;
    // Follow the edit in the plain text without copying the whole document;
    // a change the text does not add up with is read afresh.
    const qsizetype expected = qsizetype(document()->characterCount()) - 1;
    if (position >= 0 && position + removed <= m_text.size() && m_text.size() - removed + added == expected) {
        QTextCursor cursor(document());
        cursor.setPosition(position);
        cursor.setPosition(position + added, QTextCursor::KeepAnchor);
        QString inserted = cursor.selectedText();
        inserted.replace(QChar::ParagraphSeparator, u'\n');
        inserted.replace(QChar::LineSeparator, u'\n');
        inserted.replace(QChar::Nbsp, u' ');
        m_text.replace(position, removed, inserted);
    } else {
        m_text = toPlainText();
    }
    ++m_textRevision;
    QPointer<ComposerEditor> guard(this);
    Q_EMIT userEdited();
    if (!guard || !m_state)
        return;
    m_state->setDraftText(m_text);
    updateCaret();
}

void ComposerEditor::updateCaret()
{
    if (!m_state || m_applying)
        return;
    const QTextCursor cursor = textCursor();
    // The position and the selection signals both come for one move.
    const CaretKey key { cursor.position(), cursor.hasSelection(), m_textRevision };
    if (key == m_caretKey)
        return;
    m_caretKey = key;
    if (cursor.hasSelection()) {
        m_state->setDraftCaret(std::nullopt);
        return;
    }
    const qsizetype position = std::min<qsizetype>(cursor.position(), m_text.size());
    // Plain text before the caret counts one character per code unit; only
    // a draft with wider characters needs the grapheme walk.
    const bool plain = DraftCharacters::isPlain(QStringView(m_text).first(position));
    m_state->setDraftCaret(plain ? qint64(position) : qint64(DraftCharacters(m_text).position(position)));
}

bool ComposerEditor::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && m_claim && m_claim(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void ComposerEditor::keyPressEvent(QKeyEvent *event)
{
    if (m_keyHandler && m_keyHandler(event)) {
        event->accept();
        return;
    }
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && (event->modifiers() & Qt::ShiftModifier)) {
        // A line feed, not the line separator the text edit would insert.
        textCursor().insertText(QStringLiteral("\n"));
        ensureCursorVisible();
        event->accept();
        return;
    }
    if (isReturn && (event->modifiers() & (Qt::MetaModifier | Qt::ControlModifier))) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerEditor::inputMethodEvent(QInputMethodEvent *event)
{
    m_hasPreedit = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void ComposerEditor::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void ComposerEditor::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

bool ComposerEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void ComposerEditor::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    textCursor().insertText(text);
    ensureCursorVisible();
}

} // namespace halvery
