#pragma once

// A small widget that shows one painted Bash view (header, running line, command or
// output block, details) where no painted list hosts it: it lays the view out at its
// width, paints it, passes hover and clicks to its buttons, moves the keyboard focus
// among them with Tab (Space or Return presses), confirms a copy with a check mark for a
// moment, and repaints once a second while the
// view shows a clock (every frame while it shows a spinner), on the given clock.

#include "net/Clock.h"
#include "ui/kit/CopyCornerRules.h"
#include "ui/tools/bash/BashElement.h"

#include <QtCore/QHash>

#include <QtWidgets/QWidget>

#include <memory>

namespace halvery {

class BashElementHost final : public QWidget
{
    Q_OBJECT
public:
    explicit BashElementHost(
        std::unique_ptr<BashElement> element, QWidget *parent = nullptr, Clock &clock = Clock::system());
    ~BashElementHost() override;

    [[nodiscard]] BashElement &element() const { return *m_element; }
    // Lays the view out again after its inputs changed.
    void relayout();

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    // Repaints done by the clock (for tests).
    [[nodiscard]] int ticks() const { return m_ticks; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void scheduleTick();
    void updateFocusPolicy();
    // Runs a button; a copy button then shows its check mark for a moment.
    void press(int index);
    void syncCopied();

    std::unique_ptr<BashElement> m_element;
    Clock &m_clock;
    TimerHandle m_tick;
    QHash<int, CopyConfirmation> m_copies; // by button
    TimerHandle m_copiedEnd;
    int m_pressed = -1;
    int m_ticks = 0;
};

} // namespace halvery
