/*
 * Fills a fixed-width column from top to bottom once, in the constructor: the context row if there
 * is a context, a heading, one row per limit or a note in their place, and the cache writes if
 * there are some. UsageLimitsFormat turns the context and the limits into rows, which
 * UsageLimitRowView lays out. Nothing updates the content later, so new figures need a new
 * popover.
 */
#include "ui/usage/UsageLimitsPopover.h"

#include "store/session/SessionStats.h"
#include "store/session/UsageLimitsFormat.h"
#include "ui/theme/AppLook.h"
#include "ui/usage/UsageLimitRowView.h"
#include "ui/usage/UsageText.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

UsageLimitsPopover::UsageLimitsPopover(const std::optional<UsageLimits> &limits, double nowMs,
    const std::optional<ContextUsage> &context, const std::optional<qint64> &cacheWriteTokens, qint64 budgetTokens,
    QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("usage.popover"));
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    // Without a context the row is left out altogether and the heading comes first.
    if (context)
        column->addWidget(new UsageLimitRowView(UsageLimitsFormat::contextRow(*context, budgetTokens), this));

    column->addWidget(
        UsageText::label(QStringLiteral("Plan usage limits"), TextStyle::callout, UsageText::Ink::secondary, this));

    const QList<UsageLimitsFormat::Row> rows = UsageLimitsFormat::rows(limits, nowMs);
    for (const UsageLimitsFormat::Row &row : rows)
        column->addWidget(new UsageLimitRowView(row, this));
    // The heading above stays in either case, so the note reads as the content of an empty limits
    // section.
    if (rows.isEmpty()) {
        QLabel *none = UsageText::label(QStringLiteral("Limits show after a session reports them."),
            TextStyle::callout, UsageText::Ink::secondary, this);
        none->setObjectName(QStringLiteral("usage.noLimits"));
        none->setWordWrap(true);
        column->addWidget(none);
    }

    // An absent count, 0 and a negative count all leave the line out; 1 is the smallest count that
    // shows.
    if (cacheWriteTokens && *cacheWriteTokens >= 1) {
        auto *writes = new QWidget(this);
        writes->setObjectName(QStringLiteral("usage.cacheWrites"));
        const QString count = SessionStats::tokenText(*cacheWriteTokens) + QStringLiteral(" tokens");
        // The container speaks for the line as a whole, joining the caption and the count in one
        // name.
        writes->setAccessibleName(QStringLiteral("Cache writes ") + count);
        auto *line = new QHBoxLayout(writes);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(
            UsageText::label(QStringLiteral("Cache writes"), TextStyle::callout, UsageText::Ink::primary, writes));
        line->addStretch(1);
        line->addWidget(UsageText::label(count, TextStyle::callout, UsageText::Ink::primary, writes));
        column->addWidget(writes);
    }
}

} // namespace halvery
