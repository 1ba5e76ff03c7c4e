#pragma once

// A button of the board's top row: a glyph, alone in a 24 x 24 frame or with a
// title beside it (4 points apart, 4 on each side), 24 points tall. Open
// commands draw in the tint on a tinted rounded ground; running ones keep
// their size and show a small spinner over the hidden glyph. Pressed labels
// dim to 50 %, disabled ones to 45 %.

#include <QtCore/QBasicTimer>
#include <QtWidgets/QAbstractButton>

#include <optional>

namespace halvery {

class BoardTopRowButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kHeight = 24;
    static constexpr int kGlyphFrame = 24;
    static constexpr int kGap = 4;
    static constexpr int kSidePadding = 4;
    static constexpr double kGlyphSize = 14;

    BoardTopRowButton(QString systemImage, std::optional<QString> title, QString help, QString accessibilityLabel,
        QWidget *parent = nullptr);

    void setActive(bool active);
    [[nodiscard]] bool isActive() const { return m_active; }
    void setRunning(bool running);
    [[nodiscard]] bool isRunning() const { return m_running; }
    void setHelp(const QString &help, const QString &helpID = QString());
    [[nodiscard]] QString help() const { return m_help; }
    [[nodiscard]] QString systemImage() const { return m_systemImage; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] QFont labelFont() const;

    QString m_systemImage;
    std::optional<QString> m_title;
    QString m_help;
    bool m_active = false;
    bool m_running = false;
    int m_spinStep = 0;
    QBasicTimer m_spin; // turns the spinner while running and shown
};

} // namespace halvery
