#pragma once

// One row of the usage popover: the title and percent on one line, a 4-pt
// usage bar, and the reset text. Read by accessibility as one element.

#include "store/session/UsageLimitsFormat.h"

#include <QtWidgets/QWidget>

namespace halvery {

class UsageLimitRowView final : public QWidget
{
    Q_OBJECT
public:
    explicit UsageLimitRowView(const UsageLimitsFormat::Row &row, QWidget *parent = nullptr);

    [[nodiscard]] const UsageLimitsFormat::Row &row() const { return m_row; }
    // "5-hour limit, 43% used, Resets in 2 h".
    [[nodiscard]] static QString accessibleText(const UsageLimitsFormat::Row &row);

private:
    UsageLimitsFormat::Row m_row;
};

} // namespace halvery
