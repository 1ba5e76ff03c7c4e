#pragma once

// A labelled row of the launch pickers and the launch forms: a label column
// 120 points wide (the title at its natural size, never wrapped or cut) and,
// 12 points on, the row's controls stacked 4 points apart, leading. The
// label lines up with the first control's text.

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace halvery {

class LaunchOptionLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kWidth = 120;

    explicit LaunchOptionLabel(const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

class LaunchOptionRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumnSpacing = 12;
    static constexpr int kContentSpacing = 4;
    static constexpr int kRowSpacing = 8;

    // `frame`, when given, names the label "newSessionLabel.<frame>".
    explicit LaunchOptionRow(const QString &title, const QString &frame = QString(), QWidget *parent = nullptr);

    // Adds a control under the ones before it.
    void addContent(QWidget *content);
    [[nodiscard]] LaunchOptionLabel *label() const { return m_label; }

protected:
    bool event(QEvent *event) override;

private:
    void alignLabel();

    LaunchOptionLabel *m_label;
    QWidget *m_labelCell;
    QVBoxLayout *m_content;
    QWidget *m_first = nullptr;
};

} // namespace halvery
