#pragma once

// The failure of a load with nothing to show yet: the error text in red
// (caption style, selectable) over a small "Try again" button, 6 points
// apart, filling the width. Every load of the new-session sheet, the folder
// forms, the server settings forms and the session sheets shows its error
// with it.

#include <QtWidgets/QWidget>

class QLabel;

namespace halvery {

class KitButton;

class RetryErrorRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 6;

    explicit RetryErrorRow(const QString &message = QString(), QWidget *parent = nullptr);

    void setMessage(const QString &message);
    [[nodiscard]] QString message() const;
    [[nodiscard]] QLabel *messageLabel() const { return m_message; }
    [[nodiscard]] KitButton *tryAgainButton() const { return m_tryAgain; }

Q_SIGNALS:
    void retry();

private:
    void applyLook();

    QLabel *m_message;
    KitButton *m_tryAgain;
};

} // namespace halvery
