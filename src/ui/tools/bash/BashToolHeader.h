#pragma once

// The header of a Bash call in the tool rows: "$" (semibold, red on error), the command's
// header line (first word bold, the rest secondary, " · folder" at 0.6; one line, cut at
// the tail) and an optional count suffix ("3x", tertiary, cut last); under it the running
// line while the call runs, or the moved line once it went to the background.

#include "ui/chat/list/ChatTextElement.h"
#include "ui/tools/bash/RunningCallLine.h"

namespace halvery {

class BashToolHeader final : public BashElement
{
public:
    QString command;
    std::optional<QString> sessionFolder;
    bool isError = false;
    bool isRunning = false;
    std::optional<QString> countSuffix;
    std::optional<QString> findKey;
    std::optional<double> startedAt;
    std::function<void()> onStopTurn;
    std::function<void()> onBackground;
    BackgroundButtonState backgroundState = BackgroundButtonState::idle;
    bool isMoved = false;
    bool movedTaskIsListed = false;
    std::function<void()> onShowMoved;
    // The row's font (callout when unset).
    std::optional<QFont> font;

    BashToolHeader();
    ~BashToolHeader() override;

    double layOut(double width, const BashViewStyle &style) override;
    void paint(QPainter &painter, QPointF origin, double nowMs) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override { return { &m_text }; }
    void place(QPointF origin) override { m_text.origin = m_textAt + origin; }
    [[nodiscard]] bool ticks() const override { return m_hasLine && m_line.ticks(); }
    [[nodiscard]] bool animates() const override { return m_hasLine && m_line.animates(); }

    // The second line, when one shows (for tests).
    [[nodiscard]] const RunningCallLine *runningLine() const { return m_hasLine ? &m_line : nullptr; }
    [[nodiscard]] const ChatTextElement &commandText() const { return m_text; }
    [[nodiscard]] QRectF suffixRect() const { return m_suffixRect; }

private:
    mutable ChatTextElement m_text; // painted at the header's origin
    mutable RunningCallLine m_line; // takes the header's hover and focus when painted
    bool m_hasLine = false;
    QFont m_font;
    QRectF m_promptRect;
    QRectF m_suffixRect;
    QPointF m_textAt;
    double m_lineTop = 0;
};

} // namespace halvery
