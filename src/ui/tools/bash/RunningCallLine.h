#pragma once

// The line under a running Bash call ("running 42s", "Stop turn", "Background") or under a
// call moved to the background ("background 1m 05s", "Show"), in caption 2 and the
// tertiary colour. The elapsed time is read at paint time; the host repaints once a
// second while ticks() says so.

#include "store/session/SessionStateTypes.h"
#include "ui/tools/bash/BashElement.h"

#include <optional>

namespace halvery {

class RunningCallLine final : public BashElement
{
public:
    std::optional<double> startedAt; // ms since 1970
    std::function<void()> onStopTurn;
    std::function<void()> onBackground;
    BackgroundButtonState backgroundState = BackgroundButtonState::idle;
    bool isMoved = false;
    bool movedTaskIsListed = false;
    std::function<void()> onShowMoved;

    // "running", "running 42s", "background", "background 1m 05s" at `nowMs`.
    [[nodiscard]] QString text(double nowMs) const;
    // The elapsed time: whole seconds since the start, a future start counting as 0.
    [[nodiscard]] static QString elapsedText(double startedAt, double nowMs);

    double layOut(double width, const BashViewStyle &style) override;
    void paint(QPainter &painter, QPointF origin, double nowMs) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    [[nodiscard]] bool ticks() const override { return startedAt && (!isMoved || movedTaskIsListed); }
    [[nodiscard]] bool animates() const override
    {
        return !isMoved && onBackground && backgroundState == BackgroundButtonState::working;
    }

private:
    struct Placed
    {
        QString title;
        QRectF rect;
        bool isWorking = false;
        QString help;
        std::function<void()> action;
    };
    QList<Placed> m_buttons;
    double m_textWidth = 0;
};

} // namespace halvery
