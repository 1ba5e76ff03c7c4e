#pragma once

// The keyboard-driven list for picking an earlier prompt to rewind the session to: the
// user's prompts newest first, one line each with its time. Up and Down move the highlight
// (kept in view), Return or a click picks, Escape closes. Under the list it says when the
// highlighted prompt has no board snapshot. The composer pane shows it while the session
// state holds a picker and wires the three actions; the highlight lives in the picker
// value, so setPicker() after every step keeps the view in step.

#include "store/session/SessionStateTypes.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace halvery {

class KeyboardListRow;

class RewindPickerView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 380;
    static constexpr int kListMaxHeight = 300;
    static constexpr int kInset = 10;
    static constexpr int kSpacing = 6;
    static constexpr int kRowSpacing = 2;

    struct Actions
    {
        std::function<void(qint64)> step;
        std::function<void(const QString &)> pick;
        std::function<void()> close;
        // The time now, in milliseconds since 1970 (the system's clock when absent).
        std::function<double()> nowMs;
    };

    // A row's time: the platform's time style, after the day ("Mar 4, ")
    // when the prompt was sent on another day than `nowMs`'s.
    [[nodiscard]] static QString timeText(double atMs, double nowMs);

    RewindPickerView(RewindPicker picker, Actions actions, QWidget *parent = nullptr);

    void setPicker(RewindPicker picker);
    [[nodiscard]] const RewindPicker &picker() const { return m_picker; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuildRows();
    void applyHighlight();

    RewindPicker m_picker;
    Actions m_actions;
    QLabel *m_heading = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLabel *m_hint = nullptr;
    QList<KeyboardListRow *> m_rows;
};

} // namespace halvery
