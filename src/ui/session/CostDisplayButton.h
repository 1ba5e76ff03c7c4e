#pragma once

// The session's cost in the composer's options row. Plain text unless nerd
// mode is on or the embedding view supplies its own open action; then a
// button that opens the cost popover (the two chat cost switches) under it.

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <memory>

namespace halvery {

class AppPreferences;

class CostDisplayButton final : public QAbstractButton
{
    Q_OBJECT
public:
    CostDisplayButton(std::shared_ptr<AppPreferences> preferences, QWidget *parent = nullptr);
    ~CostDisplayButton() override;

    void setCostText(const QString &text);
    [[nodiscard]] QString costText() const { return text(); }
    void setOnOpen(std::function<void()> onOpen);
    // Whether a click does something: an open action, or nerd mode.
    [[nodiscard]] bool isClickable() const;
    [[nodiscard]] QWidget *popover() const { return m_popover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    void open();

    std::shared_ptr<AppPreferences> m_preferences;
    std::function<void()> m_onOpen;
    QPointer<QWidget> m_popover;
};

// The popover's content: the two switches, callout font, 12-pt padding.
class CostDisplayPopover final : public QWidget
{
    Q_OBJECT
public:
    explicit CostDisplayPopover(AppPreferences &preferences, QWidget *parent = nullptr);
};

} // namespace halvery
