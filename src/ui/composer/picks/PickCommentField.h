#pragma once

// The comment editor of one pick in the picks tray: plain text in the callout
// font, one line tall when empty, growing with its text to four lines and
// scrolling inside beyond that with no scroll bar. Every newline key sends
// and inserts nothing; Escape goes back to the owner. The field keeps no text
// of its own: the owner writes it with setText and hears every edit.

#include <QtWidgets/QPlainTextEdit>

#include <functional>

namespace halvery {

class PickCommentField : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int kMaximumLines = 4;
    // Focus requests made before the field is in a window are retried on as
    // many later turns.
    static constexpr int kFocusAttempts = 300;

    explicit PickCommentField(QWidget *parent = nullptr);

    // Replaces the text only when it differs (typing never replaces it).
    void setText(const QString &text);
    [[nodiscard]] QString text() const { return toPlainText(); }
    void setDisabled(bool disabled);
    // Takes the look's font and colours and fits its height to the font.
    void applyLook();
    // The owner wants the keyboard focus here: taken now or on a later turn.
    void setWantsFocus(bool wants);
    [[nodiscard]] bool wantsFocus() const { return m_wantsFocus; }

    std::function<void(const QString &)> onTextChanged;
    std::function<void(bool)> onFocusChange;
    std::function<void()> onSend;
    std::function<void()> onEscape;

    [[nodiscard]] double lineHeight() const;
    [[nodiscard]] double maximumHeight() const { return kMaximumLines * lineHeight(); }
    // The text's height at a width, between one line and four.
    [[nodiscard]] int fittedHeight(int width) const;
    // How many turns the last focus request took (tests).
    [[nodiscard]] int focusTries() const { return m_focusTries; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return fittedHeight(width); }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void giveFocus(int attempts);
    void textEdited();

    bool m_wantsFocus = false;
    bool m_settingText = false;
    int m_focusTries = 0;
    int m_focusGeneration = 0;
};

} // namespace halvery
