#pragma once

#include "ui/theme/AppTypography.h"

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace halvery {

// A light, hand-painted button: a symbol and/or a title, optionally followed by a key
// hint. Looks:
//  - line: a pressed background (pressedFill, radius 6) while held;
//  - glyph: the label dims to half while held;
//  - bordered: the platform's push button, drawn in the app's colours;
//  - prominent: the default button of a choice, filled with the accent colour
//    and labelled in white; disabled, it is drawn as a bordered button.
// A disabled button draws its label at 0.45 and never looks pressed.
class KitButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { line, glyph, bordered, prominent };

    explicit KitButton(Look look = Look::line, QWidget *parent = nullptr);

    void setLook(Look look);
    [[nodiscard]] Look look() const { return m_look; }
    void setSymbol(const QString &name, double size = 13);
    [[nodiscard]] QString symbol() const { return m_symbol; }
    void setHint(const QString &display);
    [[nodiscard]] QString hint() const { return m_hint; }
    void setTextStyle(TextStyle style, std::optional<FontWeight> weight = std::nullopt);
    // Fixed frame (for icon buttons); an empty size sizes the button to its label.
    void setFrameSize(const QSize &size);
    // Colour of the label, resolved at paint time; secondary text when unset.
    void setForeground(std::function<QColor()> color);
    void setCircular(bool circular) { m_circular = circular; }
    void setContentPadding(const QMargins &margins);

    [[nodiscard]] static double labelOpacity(Look look, bool enabled, bool pressed);
    [[nodiscard]] static bool showsPressedFill(Look look, bool enabled, bool pressed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] QFont hintFont() const;

    Look m_look;
    QString m_symbol;
    double m_symbolSize = 13;
    QString m_hint;
    TextStyle m_textStyle = TextStyle::body;
    std::optional<FontWeight> m_weight;
    QSize m_frame;
    std::function<QColor()> m_foreground;
    bool m_circular = false;
    QMargins m_padding;
};

// A short key hint such as a shortcut's text: caption size in the code font, tertiary
// colour, always at its full width, not read by accessibility tools.
class KeyHintText : public QWidget
{
    Q_OBJECT
public:
    explicit KeyHintText(const QString &display = QString(), QWidget *parent = nullptr);
    void setDisplay(const QString &display);
    [[nodiscard]] QString display() const { return m_display; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    [[nodiscard]] static QFont hintFont();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_display;
};

// A full-width button label: the title on one line, centred, with a small spinner after it
// while work is in progress.
class WideButtonLabel : public QWidget
{
    Q_OBJECT
public:
    explicit WideButtonLabel(const QString &title = QString(), QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setWeight(std::optional<FontWeight> weight);
    void setShowsProgress(bool shows);
    [[nodiscard]] bool showsProgress() const { return m_showsProgress; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QString m_title;
    std::optional<FontWeight> m_weight;
    bool m_showsProgress = false;
    int m_timer = 0;
    int m_angle = 0;
};

// A square 24-point icon button for headers and card close buttons.
class HeaderIconButton : public KitButton
{
    Q_OBJECT
public:
    HeaderIconButton(
        const QString &systemImage, const QString &help, const QString &accessibleName, QWidget *parent = nullptr);
};

} // namespace halvery
