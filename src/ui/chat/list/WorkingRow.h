#pragma once

// The line after the last chat row while the session works: a pulsing dot and what the
// session is doing with a running clock ("Running npm test · 0:42"), refreshed every
// second by the list's one animation timer. While the session does not work the row keeps
// its full height but paints nothing and is hidden from accessibility.

#include "store/session/SessionStateTypes.h"
#include "ui/chat/list/ChatRowCell.h"

#include <optional>

namespace halvery {

class WorkingRow final : public ChatRowCell
{
public:
    static constexpr double kDotDiameter = 10;
    static constexpr double kPulseHalfPeriodMs = 700;

    WorkingRow();

    // The status line at `nowMs`: "Thinking" alone while not working.
    [[nodiscard]] static QString text(const WorkingActivity &activity, bool isWorking, double nowMs);
    [[nodiscard]] static QString accessibleLabel(const QString &text, bool isWorking);

    [[nodiscard]] bool isShown() const { return m_isShown; }

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] bool animates() const override { return m_isShown; }
    // The pulsing dot when its drawn pulse took a step since it was painted,
    // the status line when its clock moved.
    [[nodiscard]] std::optional<QRectF> animatedRect(double nowMs) const override;
    [[nodiscard]] QString accessibleText() const override;

protected:
    void entryChanged() override;
    double layOutContent(double width) override;

private:
    [[nodiscard]] WorkingActivity activity() const;
    [[nodiscard]] double lineHeight() const;
    [[nodiscard]] QRectF dotFrame() const;
    [[nodiscard]] QRectF lineRect() const;

    bool m_isShown = false;
    QRectF m_band;
    // The status line as last painted, so a frame knows whether its clock moved.
    mutable QString m_paintedLine;
    // The drawn pulse's step as last painted (none: still, or not painted).
    mutable std::optional<int> m_paintedStep;
};

} // namespace halvery
