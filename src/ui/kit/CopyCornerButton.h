#pragma once

#include "net/Clock.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace halvery {

// A copy button laid over the trailing edge of a host widget: visible while the pointer is
// over the host (or while a row says it is hovered) and for 1.5 s after copying, when it
// shows a check mark.
class CopyCornerButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kSize = 30; // a 26-point symbol frame with 2 points of padding
    static constexpr qint64 kCopiedMs = 1500;

    struct Options
    {
        std::function<QString()> text;
        std::optional<bool> rowHover;
        bool isCopyBox = false;
        QString accessibilityLabel;
        QString copiedAccessibilityLabel = QStringLiteral("Copied");
        std::optional<bool> isOneLine;
        // Whether the host shows a single line of text (used when isOneLine is absent).
        std::function<bool()> hostIsSingleLine;
        // Copies Markdown as rich text; plain text when absent.
        std::function<void(const QString &)> copyFormatted;
    };

    CopyCornerButton(QWidget *host, Options options, Clock &clock = Clock::system());

    void setRowHover(std::optional<bool> hover);
    [[nodiscard]] bool isCopied() const { return m_copied; }
    [[nodiscard]] bool isShown() const;
    [[nodiscard]] bool centredVertically() const;
    void reposition();
    // Clears the copied state (the row it belongs to changed).
    void resetCopied();

    QSize sizeHint() const override { return QSize(kSize, kSize); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void copy();
    void refresh();

    QPointer<QWidget> m_host;
    Options m_options;
    Clock &m_clock;
    bool m_hostHover = false;
    bool m_copied = false;
    TimerGroup m_copiedTimers;
};

} // namespace halvery
