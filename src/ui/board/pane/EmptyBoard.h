#pragma once

// What the board pane shows for a session without a board: a dashed square,
// "No board yet" and what will show here once the session writes one, centred
// in the pane. The texts are selectable.

#include <QtWidgets/QWidget>

class QLabel;

namespace halvery {

class EmptyBoard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGlyph = 36;

    explicit EmptyBoard(QWidget *parent = nullptr);

    [[nodiscard]] static QString title();
    [[nodiscard]] static QString description();

private:
    void applyLook();

    QWidget *m_glyph = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
};

} // namespace halvery
