#include "ui/board/cards/SideCardPaint.h"

#include "store/app/AppStore.h"
#include "ui/board/cards/AnswerMarkdown.h"
#include "ui/board/list/BoardSpinner.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/SideChip.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include <cmath>

namespace halvery::SideCard {

namespace {

QFont titleFont(const BoardBlockPaint &paint)
{
    return paint.env.typography.font(TextStyle::caption, FontWeight::semibold);
}

QFont calloutBoard(const BoardBlockPaint &paint)
{
    return paint.env.typography.font(TextStyle::callout, std::nullopt, AppTypography::boardFontDesign);
}

void paintSpinner(QPainter &painter, const QRectF &ring, const QColor &ink)
{
    BoardSpinner::paint(painter, ring, ink);
}

} // namespace

SideAnswerButtonLabels SideAnswerButtonLabels::answer()
{
    return { ButtonHelpText::help(ButtonHelp::sideCardStop), QStringLiteral("Stop and remove"), QStringLiteral("Ask again"),
        QStringLiteral("Close") };
}

SideAnswerButtonLabels SideAnswerButtonLabels::summary()
{
    return { ButtonHelpText::help(ButtonHelp::sideCardStop), QStringLiteral("Stop summary"),
        QStringLiteral("Summarize again"), QStringLiteral("Back to the thread") };
}

QList<HeaderButton> answerButtons(bool isRunning, const SideAnswerButtonLabels &labels, std::function<void()> onCancel,
    std::function<void()> onAgain, std::function<void()> onDrop)
{
    if (isRunning)
        return { HeaderButton { QStringLiteral("xmark"), labels.stopHelp, labels.stopLabel, std::nullopt, Qt::AlignCenter,
            true, true, std::move(onCancel) } };
    return {
        HeaderButton { QStringLiteral("arrow.clockwise"), ButtonHelpText::help(ButtonHelp::sideCardAskAgain),
            labels.againText, std::nullopt, Qt::AlignCenter, true, true, std::move(onAgain) },
        HeaderButton { QStringLiteral("xmark"), ButtonHelpText::help(ButtonHelp::sideCardDismiss), labels.closeText,
            std::nullopt, Qt::AlignCenter, true, true, std::move(onDrop) },
    };
}

QString commandSymbol(BoardActionCommand command)
{
    switch (command) {
    case BoardActionCommand::tldr:
        return QStringLiteral("text.quote");
    case BoardActionCommand::btw:
        return QStringLiteral("bubble.left.and.text.bubble.right");
    case BoardActionCommand::tidy:
        break;
    }
    return QStringLiteral("wand.and.sparkles");
}

bool isStoreReadOnly(const BoardBlockPaint &paint)
{
    return !paint.env.store || paint.env.store->isReadOnly();
}

void headerButton(BoardBlockPaint &paint, const QRectF &rect, const HeaderButton &button)
{
    if (button.isSpinner) {
        const QRectF ring(rect.center().x() - 6, rect.center().y() - 6, 12, 12);
        paint.layout.paintStep([ring, ink = paint.secondary](QPainter &painter) { paintSpinner(painter, ring, ink); });
        paint.layout.shows(button.accessibilityLabel);
        // A busy indicator, read as one: nothing to pick or press.
        paint.layout.readPart(rect, AccessibleRowPart::Kind::busy, QStringLiteral("tldr.refreshing"),
            button.accessibilityLabel);
        return;
    }
    const bool enabled = button.isEnabled && !(button.isDisabledWhenReadOnly && isStoreReadOnly(paint));
    const QColor ink = button.tint.value_or(paint.secondary);
    const double glyph = 13;
    double x = rect.center().x() - glyph / 2;
    if (button.glyphAlignment & Qt::AlignRight)
        x = rect.right() - glyph;
    else if (button.glyphAlignment & Qt::AlignLeft)
        x = rect.left();
    const QRectF glyphRect(x, rect.center().y() - glyph / 2, glyph, glyph);
    paint.layout.paintStep([glyphRect, ink, enabled, symbol = button.systemImage](QPainter &painter) {
        painter.save();
        painter.setOpacity(painter.opacity() * KitButton::labelOpacity(KitButton::Look::glyph, enabled, false));
        Symbols::paint(painter, glyphRect, symbol, ink);
        painter.restore();
    });
    if (!button.action)
        return;
    // A button off on a read-only store keeps its place among the parts, disabled.
    if (!enabled) {
        paint.layout.disabledTarget(rect, button.accessibilityLabel);
        return;
    }
    QPointer<AppStore> store(paint.env.store);
    const bool checksReadOnly = button.isDisabledWhenReadOnly;
    paint.layout.target(
        rect,
        [store, checksReadOnly, action = button.action] {
            // The store may have turned read-only since the layout.
            if (checksReadOnly && (!store || store->isReadOnly()))
                return;
            action();
        },
        button.help, button.accessibilityLabel);
}

double headerButtons(BoardBlockPaint &paint, double right, double centreY, const QList<HeaderButton> &buttons)
{
    double x = right;
    for (qsizetype i = buttons.size() - 1; i >= 0; --i) {
        x -= kButtonSide;
        headerButton(paint, QRectF(x, centreY - kButtonSide / 2, kButtonSide, kButtonSide), buttons.at(i));
        if (i > 0)
            x -= 4;
    }
    return x;
}

QSizeF chipSize(const BoardBlockPaint &paint, const Chip &chip)
{
    return SideChip::chipSize(chip.label, chip.systemImage, paint.env.typography.font(TextStyle::caption, FontWeight::medium));
}

void chip(BoardBlockPaint &paint, const QRectF &rect, const Chip &chip)
{
    const bool enabled = chip.isEnabled && !isStoreReadOnly(paint);
    const QColor ink = SideChip::ink(chip.isAccent, chip.isPending, paint.env.isDark, paint.tint);
    paint.layout.paintStep([rect, chip, ink, enabled, font = paint.env.typography.font(TextStyle::caption, FontWeight::medium)](
                               QPainter &painter) {
        SideChip::paintChip(painter, rect, chip.label, chip.systemImage, font, ink, enabled, false);
    });
    paint.layout.shows(chip.label);
    if (!chip.action)
        return;
    if (!enabled) {
        paint.layout.disabledTarget(rect, chip.label);
        return;
    }
    QPointer<AppStore> store(paint.env.store);
    paint.layout.target(
        rect,
        [store, action = chip.action] {
            if (store && !store->isReadOnly())
                action();
        },
        chip.help, chip.label);
}

double chipFlow(BoardBlockPaint &paint, QPointF origin, double width, const QList<Chip> &chips, double spacing)
{
    double x = origin.x();
    double y = origin.y();
    double lineHeight = 0;
    for (const Chip &c : chips) {
        const QSizeF size = chipSize(paint, c);
        if (x > origin.x() && x + size.width() > origin.x() + width) {
            x = origin.x();
            y += lineHeight + spacing;
            lineHeight = 0;
        }
        chip(paint, QRectF(QPointF(x, y), size), c);
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    return chips.isEmpty() ? 0 : y + lineHeight - origin.y();
}

double runningLine(BoardBlockPaint &paint, QPointF origin, double width, const QString &label)
{
    const QFont font = calloutBoard(paint);
    const double line = QFontMetricsF(font).height();
    const double spinner = 12;
    const QRectF ring(origin.x(), origin.y() + (line - spinner) / 2, spinner, spinner);
    paint.layout.paintStep([ring, ink = paint.secondary](QPainter &painter) { paintSpinner(painter, ring, ink); });
    const double textX = origin.x() + spinner + 8;
    return std::max(line, plainText(paint, QPointF(textX, origin.y()), std::max(1.0, width - spinner - 8), label, font,
                              paint.secondary));
}

double failureLine(BoardBlockPaint &paint, QPointF origin, double width, const QString &text)
{
    return AnswerMarkdown::layOut(paint, origin, width, text, calloutBoard(paint), MarkdownTextTone::red);
}

double answerText(BoardBlockPaint &paint, QPointF origin, double width, const QString &markdown)
{
    return AnswerMarkdown::layOut(paint, origin, width, markdown, paint.bodyFont);
}

double plainText(BoardBlockPaint &paint, QPointF origin, double width, const QString &text, const QFont &font,
    const QColor &color)
{
    const BoardInlineText shown = paint.text(text, font, width, false);
    paint.layout.text(shown, origin, color);
    return shown.height;
}

void accentBar(BoardBlockPaint &paint, const QRectF &rect)
{
    QColor bar = AppPalette::color(PaletteColor::accentBlue, paint.env.isDark);
    bar.setAlphaF(0.6);
    paint.layout.paintStep([rect, bar](QPainter &painter) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect, 1, 1);
        painter.fillPath(path, bar);
        painter.restore();
    });
}

double frame(BoardBlockPaint &paint, QPointF origin, double width, const Frame &card, const Content &content)
{
    const double left = origin.x() + kLeadingPadding;
    const double right = origin.x() + width;
    const double top = origin.y() + kVerticalPadding;

    // The title row: chevron, icon, title (two lines at most), details; the buttons at the right end.
    const QFont font = titleFont(paint);
    const QFontMetricsF fm(font);
    const double trailingWidth
        = card.trailing.isEmpty() ? 0 : card.trailing.size() * kButtonSide + (card.trailing.size() - 1) * 4 + 8;
    double x = left;
    const QRectF chevronRect(x, top, kChevronWidth, fm.height());
    x += kChevronWidth + 8;
    QRectF iconRect;
    if (card.command) {
        iconRect = QRectF(x, top + (fm.height() - kIconWidth) / 2, kIconWidth, kIconWidth);
        x += kIconWidth + 8;
    }
    double detailWidth = 0;
    for (const DetailText &detail : card.titleDetail)
        detailWidth += 8 + QFontMetricsF(detail.font).horizontalAdvance(detail.text);
    const double titleRoom = std::max(1.0, right - trailingWidth - x - std::min(detailWidth, (right - x) / 3));
    BoardInlineText title = paint.text(card.title, font, titleRoom, false);
    const double twoLines = std::min(title.height, 2 * fm.lineSpacing());
    const double rowHeight = std::max(card.trailing.isEmpty() ? 0.0 : kButtonSide, twoLines);
    const double rowTop = top;
    // The toggle lies behind the row; the buttons keep their own clicks.
    if (card.isExpanded) {
        const bool enabled = !isStoreReadOnly(paint);
        const QRectF toggleRect(origin.x(), rowTop, width - trailingWidth, rowHeight);
        const QString toggleLabel = card.toggleAccessibilityLabel.isEmpty() ? card.title : card.toggleAccessibilityLabel;
        if (enabled && card.onToggle) {
            QPointer<AppStore> store(paint.env.store);
            paint.layout.target(
                toggleRect,
                [store, toggle = card.onToggle] {
                    if (store && !store->isReadOnly())
                        toggle();
                },
                ButtonHelpText::help(ButtonHelp::cardFold), toggleLabel);
        } else if (card.onToggle) {
            paint.layout.disabledTarget(toggleRect, toggleLabel);
        }
    }
    const double textTop = rowTop + (rowHeight - twoLines) / 2;
    const QRectF chevronAt = chevronRect.translated(0, textTop - top);
    const bool chevronVisible = card.isExpanded.has_value();
    const bool expanded = card.isExpanded.value_or(false);
    paint.layout.paintStep([chevronAt, expanded, chevronVisible, tint = paint.tertiary](QPainter &painter) {
        const double side = std::min(chevronAt.width(), chevronAt.height()) * 0.75;
        DisclosureChevron::paint(painter,
            QRectF(chevronAt.x(), chevronAt.center().y() - side / 2, side, side), expanded, chevronVisible, tint);
    });
    if (card.command) {
        const QRectF icon = iconRect.translated(0, textTop - top);
        paint.layout.paintStep([icon, symbol = commandSymbol(*card.command), ink = paint.secondary](QPainter &painter) {
            Symbols::paint(painter, icon, symbol, ink);
        });
    }
    const QRectF titleClip(x, textTop, titleRoom, twoLines);
    paint.layout.paintStep([layout = title.layout, titleClip, ink = paint.secondary](QPainter &painter) {
        painter.save();
        painter.setClipRect(titleClip.adjusted(0, 0, 0, 1));
        painter.setPen(ink);
        layout->draw(&painter, titleClip.topLeft());
        painter.restore();
    });
    paint.layout.shows(card.title);
    double detailX = x + std::min(title.naturalWidth, titleRoom);
    for (const DetailText &detail : card.titleDetail) {
        const double room = right - trailingWidth - detailX - 8;
        if (room <= 8)
            break;
        const QFontMetricsF dm(detail.font);
        const QString shown = dm.elidedText(detail.text, Qt::ElideRight, room);
        const QPointF at(detailX + 8, textTop + fm.ascent() - dm.ascent());
        paint.layout.paintStep([shown, at, font = detail.font, color = detail.color, ascent = dm.ascent()](QPainter &painter) {
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(QPointF(at.x(), at.y() + ascent), shown);
        });
        paint.layout.shows(detail.text);
        detailX += 8 + dm.horizontalAdvance(shown);
    }
    headerButtons(paint, right, rowTop + rowHeight / 2, card.trailing);
    double y = rowTop + rowHeight;

    // The body, lined up with the title when the card has an icon.
    if (content) {
        const double inset = card.command ? kBodyInset : 0;
        const double bodyX = left + inset;
        const double body = content(QPointF(bodyX, y + 4), std::max(1.0, right - bodyX));
        if (body > 0)
            y += 4 + body;
    }
    y += kVerticalPadding;
    accentBar(paint, QRectF(origin.x(), origin.y(), kAccentBarWidth, y - origin.y()));
    if (!card.frameName.isEmpty())
        paint.layout.namedFrame(card.frameName, QRectF(origin.x(), origin.y(), width, y - origin.y()));
    return y - origin.y();
}

} // namespace halvery::SideCard
