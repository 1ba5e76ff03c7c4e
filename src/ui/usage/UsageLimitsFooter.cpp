/*
 * Turns the stored limits and time into grid rows of title, bar, percent and reset text.
 * setLimits() stores both values and calls rebuild(), which compares the new texts with those last
 * built and replaces all the cells if any differ. A look change rebuilds too, from the limits and
 * time stored last.
 */
#include "ui/usage/UsageLimitsFooter.h"

#include "store/session/SessionStats.h"
#include "store/session/UsageLimitsFormat.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/usage/UsageBar.h"
#include "ui/usage/UsageText.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace halvery {

UsageLimitsFooter::UsageLimitsFooter(QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("usage.footer"));
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    // Forced because m_shown and m_rows start out empty: with no windows, an unforced call would
    // find nothing changed and return before setting the margins and the zero height.
    rebuild(true);
    // A new look changes colours and fonts but none of the compared texts, so this rebuild must be
    // forced.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] { rebuild(true); });
}

void UsageLimitsFooter::setLimits(const std::optional<UsageLimits> &limits, double nowMs)
{
    m_limits = limits;
    m_nowMs = nowMs;
    rebuild();
}

void UsageLimitsFooter::rebuild(bool force)
{
    const QList<SessionStats::LimitWindow> windows = SessionStats::visibleWindows(m_limits, m_nowMs);
    // The owner refreshes often: rows are rebuilt only when a text changes.
    QStringList shown;
    for (const SessionStats::LimitWindow &window : windows)
        shown << window.label << QString::number(window.window.percent)
              << SessionStats::resetText(window.window.resetsAt, m_nowMs)
              << UsageLimitsFormat::footerHelpText(window.label, window.window, m_nowMs);
    // The help text is among the compared strings, so a change that shows only in the tooltip also
    // rebuilds the rows.
    if (!force && shown == m_shown && m_rows == windows.size())
        return;
    m_shown = shown;
    // takeAt() hands over just the layout item. Its widget is still a child of the footer and
    // would stay on screen, so both are deleted.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows = int(windows.size());
    if (windows.isEmpty()) {
        m_grid->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(0);
        return;
    }
    // Undoes the empty state: setFixedHeight(0) had set both the minimum and the maximum height to
    // 0, and these must be lifted before rows can take space.
    m_grid->setContentsMargins(14, 10, 14, 2);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    const bool dark = AppLook::current().isDark();
    int row = 0;
    for (const SessionStats::LimitWindow &window : windows) {
        const QString help = UsageLimitsFormat::footerHelpText(window.label, window.window, m_nowMs);
        QLabel *title = UsageText::label(
            UsageLimitsFormat::footerTitle(window.label), TextStyle::caption, UsageText::Ink::secondary, this);
        title->setAccessibleName(help);
        auto *bar = new UsageBar(
            window.window.percent, std::nullopt, 3, AppPalette::color(PaletteColor::trayEdge, dark), this);
        // The comparison is strict: 80 keeps the primary ink, 81 turns red.
        QLabel *percent = UsageText::label(UsageLimitsFormat::percentText(window.window.percent), TextStyle::caption,
            window.window.percent > 80 ? UsageText::Ink::red : UsageText::Ink::primary, this, FontWeight::semibold);
        percent->setObjectName(QStringLiteral("usage.footer.percent.") + window.label);
        QLabel *reset = UsageText::label(SessionStats::resetText(window.window.resetsAt, m_nowMs), TextStyle::caption,
            UsageText::Ink::tertiary, this);
        for (QWidget *cell : { static_cast<QWidget *>(title), static_cast<QWidget *>(bar),
                 static_cast<QWidget *>(percent), static_cast<QWidget *>(reset) })
            cell->setToolTip(help);
        m_grid->addWidget(title, row, 0, Qt::AlignVCenter | Qt::AlignLeft);
        m_grid->addWidget(bar, row, 1, Qt::AlignVCenter);
        m_grid->addWidget(percent, row, 2, Qt::AlignVCenter | Qt::AlignRight);
        m_grid->addWidget(reset, row, 3, Qt::AlignVCenter | Qt::AlignRight);
        // Shown at once, not on the next turn of the event loop.
        if (isVisible()) {
            for (QWidget *cell : { static_cast<QWidget *>(title), static_cast<QWidget *>(bar),
                     static_cast<QWidget *>(percent), static_cast<QWidget *>(reset) })
                cell->show();
        }
        ++row;
    }
    // Measured after the last row is in, so the fixed height fits exactly the rows just built.
    setFixedHeight(m_grid->sizeHint().height());
}

} // namespace halvery
