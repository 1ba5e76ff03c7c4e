#pragma once

// One held action of the composer: a title, an optional message, and
// Cancel, an optional third button and the confirm button at the trailing
// edge, or stacked full width, in the same order, when one row does not fit.

#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QLabel;

namespace halvery {

class KitButton;

class ConfirmationCard final : public QFrame
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString title;
        std::optional<QString> message;
        QString confirmTitle;
        QString identifier;
        std::function<void()> confirm;
        std::function<void()> cancel;
        std::optional<QString> secondaryTitle;
        std::function<void()> secondary;
    };

    explicit ConfirmationCard(Inputs inputs, QWidget *parent = nullptr);

    [[nodiscard]] bool isStacked() const { return m_stacked; }
    [[nodiscard]] QList<KitButton *> buttons() const { return m_buttons; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int rowWidth() const;
    [[nodiscard]] bool stacksAt(int width) const;
    void place();

    Inputs m_inputs;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QList<KitButton *> m_buttons;
    bool m_stacked = false;
    int m_placedWidth = 0;
};

} // namespace halvery
