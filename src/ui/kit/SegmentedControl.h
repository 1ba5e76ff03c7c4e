#pragma once

// A row of segments of which one is chosen, as a segmented control: the chosen
// segment is filled with the accent colour and its title drawn in white, in the
// light and the dark scheme alike. Like a group of radio buttons, only the chosen
// segment is a Tab stop (so keyboard focus enters on it) and the arrow keys move
// the choice, the focus going along.

#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

class QButtonGroup;

namespace halvery {

class SegmentedControl;

class SegmentButton final : public QPushButton
{
    Q_OBJECT
public:
    SegmentButton(const QString &text, SegmentedControl *control);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SegmentedControl *m_control;
};

class SegmentedControl final : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    // Appends a segment; `id` is what picked() and chosen() report.
    SegmentButton *addSegment(const QString &text, int id, const QString &objectName = QString());
    [[nodiscard]] SegmentButton *segment(int id) const;
    [[nodiscard]] QList<SegmentButton *> segments() const;
    [[nodiscard]] QButtonGroup *group() const { return m_group; }

    // Shows `id` chosen without telling picked(); -1 (or an unknown id) chooses none.
    void setChosen(int id);
    // The chosen segment's id; -1 when none is.
    [[nodiscard]] int chosen() const;

    // Moves the choice by `step` segments (arrow keys), at the ends it stays.
    void step(int step);

Q_SIGNALS:
    // The user picked a segment (a click or an arrow key).
    void picked(int id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The chosen segment is the one Tab stop and the control's focus proxy.
    void syncFocus();

    QButtonGroup *m_group;
};

} // namespace halvery
