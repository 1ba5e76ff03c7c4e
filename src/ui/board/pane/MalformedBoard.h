#pragma once

// What the board pane shows for a board the server could not read: a caution
// card "The board could not be read" listing every problem, and under it the
// raw board text behind a closed "Raw board text" disclosure, in the board
// column with 16 points of padding, scrolling with a quiet scroll bar.

#include "wire/board/BoardView.h"

#include <QtWidgets/QScrollArea>

class QLabel;
class QToolButton;

namespace halvery {

class AlertCard;

class MalformedBoard : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 12;

    explicit MalformedBoard(QWidget *parent = nullptr);

    void setBoard(const BoardView &board);

    [[nodiscard]] AlertCard *card() const { return m_card; }
    [[nodiscard]] QStringList problemTexts() const;
    [[nodiscard]] QToolButton *rawToggle() const { return m_rawToggle; }
    [[nodiscard]] QLabel *rawText() const { return m_raw; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLook();
    void placeColumn();

    QWidget *m_column = nullptr;
    AlertCard *m_card = nullptr;
    QWidget *m_problems = nullptr;
    QToolButton *m_rawToggle = nullptr;
    QLabel *m_raw = nullptr;
};

} // namespace halvery
