#pragma once

// Return and Enter press the focused button, as Space does: a push button, a
// tool button, a check box or a segment that holds the keyboard answers
// them with a click, wherever it sits (a window, a sheet, a card), and no
// window shortcut or default button of a sheet takes the key from it
// first. A held key presses once. Every other key, and Return anywhere
// else, goes on as before. One application filter, while it lives.

#include <QtCore/QObject>

namespace halvery {

class ButtonKeys final : public QObject
{
    Q_OBJECT
public:
    explicit ButtonKeys(QObject *parent = nullptr);
    ~ButtonKeys() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace halvery
