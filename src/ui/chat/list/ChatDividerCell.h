#pragma once

// The new-messages divider: "New" in the caption font and a line across the rest of the
// column, 22 points high.

#include "ui/chat/list/ChatRowCell.h"

namespace halvery {

class ChatDividerCell final : public ChatRowCell
{
public:
    static constexpr double kHeight = 22;

    ChatDividerCell();
    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] QString accessibleText() const override { return QStringLiteral("New messages"); }

protected:
    double layOutContent(double width) override;

private:
    QRectF m_band;
};

} // namespace halvery
