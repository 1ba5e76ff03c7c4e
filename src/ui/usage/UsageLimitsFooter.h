#pragma once

// The plan's usage limits at the bottom of the sidebar: one grid row per
// visible window with its title, a 3-pt bar, the percent (red above 80) and
// the short time to its reset. Empty and zero high without a visible window.
// Its owner passes a fresh `now` (the session list refreshes it each minute).

#include "wire/session/UsageLimits.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <optional>

class QGridLayout;

namespace halvery {

class UsageLimitsFooter final : public QWidget
{
    Q_OBJECT
public:
    explicit UsageLimitsFooter(QWidget *parent = nullptr);

    void setLimits(const std::optional<UsageLimits> &limits, double nowMs);
    [[nodiscard]] int rowCount() const { return m_rows; }

private:
    void rebuild(bool force = false);

    std::optional<UsageLimits> m_limits;
    QStringList m_shown; // the texts of the rows as built
    double m_nowMs = 0;
    QGridLayout *m_grid;
    int m_rows = 0;
};

} // namespace halvery
