#pragma once

// The composer's text field: plain text bound to a session's draft. Typing
// writes the draft and its caret (in user-perceived characters) to the
// session state; a draft written elsewhere (a completion, history, a draft
// from the server) replaces only the changed stretch as one undo step, and a
// caret request moves the caret. Known commands and mentions are coloured
// by the highlighter; pasted rich text arrives plain; Shift+Return inserts a
// line feed. Keys go to the composer's key handler first.

#include <QtCore/QPointer>
#include <QtWidgets/QPlainTextEdit>

#include <functional>
#include <optional>

class QKeyEvent;

namespace halvery {

class ComposerHighlighter;
class SessionState;

class ComposerEditor final : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ComposerEditor(SessionState &state, QWidget *parent = nullptr);
    ~ComposerEditor() override;

    [[nodiscard]] ComposerHighlighter &highlighter() const { return *m_highlighter; }
    // Called with every key press before the editor's own editing; true
    // consumes the key.
    void setKeyHandler(std::function<bool(QKeyEvent *)> handler) { m_keyHandler = std::move(handler); }
    // Keys to claim before menu mnemonics and shortcuts see them.
    void setShortcutClaim(std::function<bool(QKeyEvent *)> claim) { m_claim = std::move(claim); }

    // Space above the text (8, or 2 under the last-sent line); the space
    // below is always 8.
    void setTextTop(int top);
    [[nodiscard]] int textTop() const { return m_textTop; }
    // One line of body text with its insets (the editor's least height).
    [[nodiscard]] double lineHeight() const;
    // The draft's height laid out at the editor's width, insets included.
    [[nodiscard]] double textHeight() const;
    // The draft as last written by either side.
    [[nodiscard]] const QString &text() const { return m_text; }
    // Whether an input method is composing text.
    [[nodiscard]] bool hasPreedit() const;

    // Follows the session state: the draft and the caret request.
    void syncFromState();
    void moveCaretFromState();

Q_SIGNALS:
    void focusChanged(bool focused);
    void textHeightChanged();
    // The user changed the text (typing, pasting, undoing), not the state.
    void userEdited();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    static constexpr int kViewportSlack = 1;

    void placeViewport();
    void edited(int position, int removed, int added);
    void updateCaret();

    QPointer<SessionState> m_state;
    ComposerHighlighter *m_highlighter;
    std::function<bool(QKeyEvent *)> m_keyHandler;
    std::function<bool(QKeyEvent *)> m_claim;
    QString m_text;
    // Counts the changes of m_text.
    quint64 m_textRevision = 0;
    // What the caret was last written for: the position, a selection, and
    // the text's revision.
    struct CaretKey
    {
        int position = -1;
        bool hasSelection = false;
        quint64 textRevision = 0;
        bool operator==(const CaretKey &) const = default;
    };
    CaretKey m_caretKey;
    int m_textTop = 8;
    bool m_applying = false;
    bool m_hasPreedit = false;
};

} // namespace halvery
