#pragma once

// One status badge as a widget, for places that show a single session's light
// (title lines, headers). Hover help and accessible name are the badge's text.

#include "ui/status/StatusBadge.h"

#include <QtWidgets/QWidget>

namespace halvery {

class StatusBadgeMotion;

class StatusBadgeView : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBadgeView(QWidget *parent = nullptr);

    void setBadge(const StatusBadge &badge);
    [[nodiscard]] const StatusBadge &badge() const { return m_badge; }
    [[nodiscard]] StatusBadgeMotion &motion() const { return *m_motion; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StatusBadge m_badge;
    StatusBadgeMotion *m_motion;
};

} // namespace halvery
