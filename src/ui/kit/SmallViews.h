#pragma once

#include "net/Clock.h"
#include "ui/kit/KitButton.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace halvery {

class CopyCornerButton;

// A round 30-point button with an up or down arrow, shown over a scrolling list.
class JumpArrowButton : public KitButton
{
    Q_OBJECT
public:
    enum class Direction { up, down };
    static constexpr int kSize = 30;

    JumpArrowButton(Direction direction, const QString &help, const QString &accessibleName, QWidget *parent = nullptr);
    [[nodiscard]] Direction direction() const { return m_direction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Direction m_direction;
};

// A shell command (or any short text) in the code font on the code fill, selectable, with
// a copy button that copies exactly the text.
class CommandCopyBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPadding = 10;

    CommandCopyBox(const QString &text, const QString &accessibilityLabel, QWidget *parent = nullptr,
        Clock &clock = Clock::system());

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] CopyCornerButton *copyButton() const { return m_copy; }
    [[nodiscard]] QLabel *label() const { return m_label; }
    [[nodiscard]] bool isSingleLine() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLook();

    QString m_text;
    QLabel *m_label;
    CopyCornerButton *m_copy;
};

} // namespace halvery
