#pragma once

// The command of a Bash call as one line per subcommand, each after a "$" in the tint at
// 0.7, highlighted as Bash with its first word bold, wrapping rather than cut; caption
// size in the code font, inside the shaded detail box, with a copy button in its corner
// when a copy text source is given. Nothing shows for a blank command.

#include "ui/chat/list/ChatTextElement.h"
#include "ui/tools/bash/BashElement.h"

namespace halvery {

class BashCommandBlock final : public BashElement
{
public:
    QString command;
    std::function<QString()> onCopy;

    BashCommandBlock();
    ~BashCommandBlock() override;

    // Whether the block shows anything (the command splits into subcommands).
    [[nodiscard]] bool isEmpty() const;

    double layOut(double width, const BashViewStyle &style) override;
    void paint(QPainter &painter, QPointF origin, double nowMs) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    void place(QPointF origin) override;

    [[nodiscard]] const ChatTextElement &text() const { return m_text; }

private:
    mutable ChatTextElement m_text;
    QRectF m_box;
    QPointF m_textAt;
};

} // namespace halvery
