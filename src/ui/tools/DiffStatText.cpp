/*
 * Adds up the removed and added line counts of a list of chat items and draws them as two coloured
 * numbers. The totals come from EditDiff's cached diffs for edits, and from its written line count
 * for calls that give no changes here. Measuring, painting and the spoken text then work from the
 * two stored integers alone. Measuring and painting follow the same font and spacing rules, so the
 * width reserved for the counts matches the width the painter reports.
 */
#include "ui/tools/DiffStatText.h"

#include "ui/theme/AppPalette.h"
#include "ui/tools/EditDiff.h"
#include "ui/tools/EditDiffView.h"
#include "wire/chat/ChatItem.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace halvery {

std::optional<DiffStatText> DiffStatText::counts(const QList<ChatItem> &items)
{
    DiffStatText totals;
    bool isFound = false;
    for (const ChatItem &item : items) {
        if (!item.tool)
            continue;
        const ToolCall &call = *item.tool;
        if (call.name == u"Edit" || call.name == u"MultiEdit") {
            if (const auto changes = EditDiff::changes(call)) {
                // The sums stay apart until each change of the call has a diff, so a MultiEdit
                // whose second change is too large adds nothing rather than the counts of its
                // first change.
                DiffStatText sums;
                bool isComplete = true;
                for (const EditDiff::Change &change : *changes) {
                    const auto result = EditDiff::Cache::result(change);
                    if (!result) {
                        isComplete = false;
                        break;
                    }
                    sums.added += result->added;
                    sums.removed += result->removed;
                }
                if (isComplete) {
                    totals.added += sums.added;
                    totals.removed += sums.removed;
                    isFound = true;
                }
                // Once its changes could be read, the call ends here, counted or not, and does not
                // reach the written line count below.
                continue;
            }
        }
        if (const auto lines = EditDiff::writtenLineCount(call)) {
            totals.added += *lines;
            isFound = true;
        }
    }
    if (!isFound)
        return std::nullopt;
    return totals;
}

QString DiffStatText::removedText() const
{
    return removed >= 1 ? QStringLiteral("-%1").arg(removed) : QString();
}

QString DiffStatText::addedText() const
{
    return added >= 1 ? QStringLiteral("+%1").arg(added) : QString();
}

QString DiffStatText::accessibleText() const
{
    // Zeros are spoken too, unlike in the painted text: 0 removed and 12 added reads "0 lines
    // removed, 12 lines added".
    return QStringLiteral("%1 lines removed, %2 lines added").arg(removed).arg(added);
}

namespace {

// The app's text faces draw their digits at one width already, so counts that change do
// not jiggle the header; nothing to switch on.
const QFont &digitFont(const QFont &font)
{
    return font;
}

} // namespace

double DiffStatText::width(const QFont &font) const
{
    if (isBlank())
        return 0;
    const QFontMetricsF metrics(digitFont(font));
    const QString first = removedText();
    const QString second = addedText();
    double width = metrics.horizontalAdvance(first) + metrics.horizontalAdvance(second);
    if (!first.isEmpty() && !second.isEmpty())
        width += kSpacing;
    return width;
}

double DiffStatText::paint(QPainter &painter, QPointF baseline, const QFont &font, bool isDark) const
{
    if (isBlank())
        return 0;
    const QFont &digits = digitFont(font);
    const QFontMetricsF metrics(digits);
    painter.save();
    painter.setFont(digits);
    double x = baseline.x();
    if (const QString text = removedText(); !text.isEmpty()) {
        painter.setPen(AppPalette::color(PaletteColor::red, isDark));
        painter.drawText(QPointF(x, baseline.y()), text);
        x += metrics.horizontalAdvance(text) + kSpacing;
    }
    if (const QString text = addedText(); !text.isEmpty()) {
        painter.setPen(AppPalette::color(PaletteColor::green, isDark));
        painter.drawText(QPointF(x, baseline.y()), text);
        x += metrics.horizontalAdvance(text);
    } else {
        // A blank value returned early, so here the removed count was drawn and moved x past a gap
        // that nothing follows; taking it back makes the result equal width().
        x -= kSpacing;
    }
    painter.restore();
    return x - baseline.x();
}

} // namespace halvery
