#pragma once

// The one-line question field of the side cards: a plain line edit on a
// rounded box, then an "Ask" chip (showing the return symbol) and, when asked
// for, a "Super Ask" chip; both are off while the text is blank. Return
// submits (callers ignore blank text). Escape empties the field, gives its
// focus back (through the owner's FocusReturn, else the focus just leaves it)
// and runs `onEscape`; it is taken before any shortcut sees it.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;

namespace halvery {

class FocusReturn;
class SideChip;

class SideQuestionField final : public QWidget
{
    Q_OBJECT
public:
    SideQuestionField(const QString &placeholder, bool hasSuperAsk, QWidget *parent = nullptr);

    std::function<void()> onSubmit;
    std::function<void()> onSuperAsk;
    std::function<void()> onEscape;

    [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }
    [[nodiscard]] SideChip *askChip() const { return m_ask; }
    [[nodiscard]] SideChip *superAskChip() const { return m_superAsk; }
    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    // Takes the keyboard focus right after the field is shown.
    void setFocusOnAppear(bool focus) { m_focusOnAppear = focus; }
    // Where Escape sends the keyboard: back to the field typed in before, else the owner's fallback.
    void setFocusReturn(FocusReturn *back);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateChips();
    void applyLook();
    void escape();

    QLineEdit *m_edit = nullptr;
    SideChip *m_ask = nullptr;
    SideChip *m_superAsk = nullptr;
    QPointer<FocusReturn> m_focusReturn;
    bool m_focusOnAppear = false;
};

} // namespace halvery
