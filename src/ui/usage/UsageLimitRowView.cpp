/*
 * Builds one usage row from a ready-made set of texts and a percent. The constructor stacks a
 * title line, a bar and the reset text, and gives the whole widget a single spoken name from
 * accessibleText(). There is no setter, so changed figures need a new row widget.
 */
#include "ui/usage/UsageLimitRowView.h"

#include "ui/theme/AppLook.h"
#include "ui/usage/UsageBar.h"
#include "ui/usage/UsageText.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

UsageLimitRowView::UsageLimitRowView(const UsageLimitsFormat::Row &row, QWidget *parent)
    : QWidget(parent)
    , m_row(row)
{
    setObjectName(QStringLiteral("usage.row"));
    setAccessibleName(accessibleText(row));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);

    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    QLabel *title = UsageText::label(row.title, TextStyle::callout, UsageText::Ink::primary, this);
    title->setWordWrap(true);
    // Stretch 1 gives the title all the width the percent leaves, so a long title wraps while the
    // percent keeps its place at the top right.
    line->addWidget(title, 1, Qt::AlignTop);
    line->addSpacing(8);
    line->addWidget(UsageText::label(row.percentText, TextStyle::callout, UsageText::Ink::primary, this), 0,
        Qt::AlignTop | Qt::AlignRight);
    column->addLayout(line);

    column->addWidget(new UsageBar(row.percent, std::nullopt, 4, std::nullopt, this));

    QLabel *reset = UsageText::label(row.resetText, TextStyle::caption, UsageText::Ink::secondary, this);
    reset->setWordWrap(true);
    column->addWidget(reset);
}

QString UsageLimitRowView::accessibleText(const UsageLimitsFormat::Row &row)
{
    return row.title + QStringLiteral(", ") + row.percentText + QStringLiteral(" used, ") + row.resetText;
}

} // namespace halvery
