#pragma once

// The effort glyph: five bars 3 px wide, 4 to 12 px tall, 1.5 px apart,
// bottom-aligned; as many filled in the primary colour as the level's rank
// (low 1 … max 5, unknown none), the rest in the inactive-bar colour.

#include "wire/session/SessionInfo.h"

#include <QtWidgets/QWidget>

namespace halvery {

class EffortBars final : public QWidget
{
    Q_OBJECT
public:
    explicit EffortBars(QWidget *parent = nullptr);

    void setEffort(EffortLevel effort);
    [[nodiscard]] EffortLevel effort() const { return m_effort; }
    // Low 1, medium 2, high 3, xhigh 4, max 5; unknown 0.
    [[nodiscard]] static int filledBars(EffortLevel effort);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EffortLevel m_effort = EffortLevel::unknown;
};

} // namespace halvery
