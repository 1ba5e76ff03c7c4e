#pragma once

// The keys of a confirmation dialog that holds a destructive button (a
// QMessageBox or a dialog with a button box): when it becomes active, the
// cancel button becomes the default and takes the focus; Return and Enter
// press the focused button (a held key presses once); Tab and Shift+Tab move
// the focus and the default among the enabled buttons, wrapping. Escape stays
// the dialog's own. Dialogs without a destructive button, and the app's own
// sheets, are left alone.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

class QAbstractButton;
class QDialog;

namespace halvery {

class DialogKeys final : public QObject
{
    Q_OBJECT
public:
    // Filters the application's events while it lives.
    explicit DialogKeys(QObject *parent = nullptr);
    ~DialogKeys() override;

    struct Button
    {
        QAbstractButton *button = nullptr;
        bool destructive = false;
        bool enabled = false;
    };
    // The dialog's shown buttons in reading order.
    [[nodiscard]] static QList<Button> buttons(QDialog &dialog);
    // Enabled and not destructive: the dialog's Escape (reject) button, else
    // the only one; none otherwise.
    [[nodiscard]] static std::optional<qsizetype> cancelPick(QDialog &dialog, const QList<Button> &buttons);
    // The next enabled button from `from` by `step` (1 or -1), wrapping; never `from` itself.
    [[nodiscard]] static std::optional<qsizetype> nextFocus(qsizetype from, int step, const QList<Button> &buttons);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeKeys(QDialog &dialog);
    void focus(const QList<Button> &buttons, qsizetype index);

    QPointer<QDialog> m_dialog;
    qsizetype m_focus = -1;
};

} // namespace halvery
