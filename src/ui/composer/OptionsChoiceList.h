#pragma once

// A short keyboard-driven list of choices in a popup at its item: the model
// or effort list of the options row. Up and Down move the highlight
// (clamped), Home and End jump, Return picks, Escape closes; letters jump to
// the first title starting with what was typed (no timer: the typed prefix
// resets only when shown and on the movement keys). The highlighted row is
// the session's (read and written through the given functions).

#include <QtCore/QStringList>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

namespace halvery {

class OptionsChoiceList final : public QFrame
{
    Q_OBJECT
public:
    struct Inputs
    {
        QStringList titles;
        std::optional<qint64> selected; // the row with the checkmark
        std::function<std::optional<qint64>()> highlight;
        std::function<void(std::optional<qint64>)> setHighlight;
        std::function<void(qint64 row)> choose;
        std::function<void()> close;
    };

    explicit OptionsChoiceList(QWidget *parent = nullptr);

    void setInputs(Inputs inputs);
    [[nodiscard]] const QStringList &titles() const { return m_inputs.titles; }
    [[nodiscard]] const QString &typeAheadPrefix() const { return m_prefix; }
    // The highlight clamped into the list (0 without one).
    [[nodiscard]] qint64 currentIndex() const;
    // Shows the popup under (or above, when there is no room) `anchor`.
    void popUp(QWidget *anchor);

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    // Hidden by a click outside (not by a pick or Escape).
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    [[nodiscard]] int rowHeight() const;
    [[nodiscard]] int rowAt(const QPoint &point) const;
    void highlight(qint64 row);
    void typeAhead(QChar letter);

    Inputs m_inputs;
    QString m_prefix;
    bool m_closing = false;
};

} // namespace halvery
