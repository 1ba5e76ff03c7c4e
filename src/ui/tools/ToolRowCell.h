#pragma once

// The chat cell of a single tool call ("tool"): one tool row as a card with its footer.

#include "ui/tools/ToolViewsCell.h"

namespace halvery {

class ToolRowCell final : public ToolViewsCell
{
public:
    explicit ToolRowCell(QString reuseKind = QStringLiteral("tool"));

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    [[nodiscard]] QString accessibleText() const override;

    [[nodiscard]] const ToolRowView &rowView() const { return *views().front(); }

protected:
    void entryChanged() override;
    double layOutContent(double width) override;
};

} // namespace halvery
