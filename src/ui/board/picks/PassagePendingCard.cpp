/*
 * Draws the card for a passage request by recording it: layOut() adds paint steps, click targets
 * and named frames to the board's layout and returns the height used, without making a widget. A
 * cursor y runs down through the header and the one body that the request's phase selects. The
 * steps and click handlers run later, so they capture values, and the store through a QPointer.
 * Clicks on the close and retry targets lead to close() and retry(), which work on the request
 * held in the store.
 */
#include "ui/board/picks/PassagePendingCard.h"

#include "store/app/AppStore.h"
#include "store/board/PassageCardTitle.h"
#include "store/session/SessionState.h"
#include "net/socket/MessageSource.h"
#include "ui/board/blocks/BoardBlockPaint.h"
#include "ui/board/cards/SideCardPaint.h"
#include "ui/board/cards/SideQuestionField.h"
#include "ui/board/picks/PassageQuestionHost.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

constexpr double kInset = 45; // the body's inset beside the command symbol
constexpr double kPadding = 10;
constexpr double kRadius = 8;

// The caller sets antialiasing and saves the painter, since the pen set here stays on it. The pen
// is 0.5 wide and centred on the path, so a quarter point falls outside the rectangle.
void strokeRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &fill, const QColor &stroke)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, 0.5));
    painter.drawPath(path);
}

} // namespace

namespace PassagePendingCard {

// Waking wins over the kind of request. A request that neither wakes nor expands and has no
// question gives an empty label, which leaves the spinner alone on its line.
QString runningLabel(const PassageRequest &request)
{
    if (request.isWaking)
        return QStringLiteral("Waking the session\u2026");
    if (request.kind == PassageRequest::Kind::expand)
        return QStringLiteral("Expanding\u2026");
    return request.question ? QStringLiteral("Answering\u2026") : QString();
}

// The local request is dropped in any case, so the card can go in read-only mode too; the cleared
// selection is sent to the server only when writing is allowed.
void close(AppStore &store, const QString &sessionID)
{
    store.setPassageRequest(std::nullopt, sessionID);
    if (!store.isReadOnly())
        store.source().send(AppToServer { AppToServer::BoardSelection { sessionID, std::nullopt } });
}

// Works on its own copy of the request, so the arguments do not depend on what the store does with
// the old one while the new one starts. The phase and the failure text are not carried over.
void retry(AppStore &store, const QString &sessionID)
{
    const std::optional<PassageRequest> request = store.state(sessionID).passageRequest();
    if (!request)
        return;
    store.startPassageRequest(sessionID, request->kind, request->text, request->sourceText, request->question);
}

double layOut(BoardBlockPaint &paint, QPointF origin, double width, const PassageRequest &request)
{
    const BoardCellEnvironment &env = paint.env;
    BoardPaintedLayout &layout = paint.layout;
    const bool dark = env.isDark;
    AppStore *store = env.store;
    // Without a store the card counts as read-only: it is still drawn, but gets no click targets.
    const bool readOnly = !store || store->isReadOnly();
    const QString id = env.draw.id;
    // A click handler may outlive the store; the QPointer then reads as null and the click does
    // nothing.
    const QPointer<AppStore> storeRef(store);
    const double x = origin.x();
    double y = origin.y() + kPadding;

    // Header: the side-question symbol, the title, the close button.
    const QFont titleFont = env.typography.font(TextStyle::callout, FontWeight::semibold);
    const double titleLeft = x + kInset;
    const double closeSide = 20;
    const QRectF closeRect(x + width - kPadding - closeSide, y, closeSide, closeSide);
    // The title ends 8 points before the close button. In a card 400 wide at x = 0 the button
    // starts at 370, which leaves 370 - 8 - 45 = 317 for the title. The width is kept at 1 or more
    // for very narrow cards.
    const BoardInlineText title
        = paint.text(passageCardTitle(request.text), titleFont, std::max(1.0, closeRect.left() - 8 - titleLeft), false);
    const double headerHeight = std::max(title.height, closeSide);
    const QRectF symbolRect(x + 14, y + (headerHeight - 18) / 2, 18, 18);
    // Taken before the first step is recorded. The card's background needs the final height, so it
    // is made last and inserted at this mark, under everything else; a later mark would let it
    // cover the symbol.
    const std::size_t cardMark = layout.mark();
    layout.paintStep([symbolRect, tint = paint.tint](QPainter &painter) {
        Symbols::paint(painter, symbolRect, QStringLiteral("bubble.left.and.text.bubble.right"), tint);
    });
    layout.text(title, QPointF(titleLeft, y + (headerHeight - title.height) / 2), paint.ink);
    layout.shows(title.plain);
    layout.paintStep([closeRect, readOnly, secondary = paint.secondary](QPainter &painter) {
        QColor ink = secondary;
        if (readOnly)
            ink.setAlphaF(0.45f);
        Symbols::paint(painter, closeRect.adjusted(4, 4, -4, -4), QStringLiteral("xmark"), ink);
    });
    // In read-only mode the cross is drawn faded and has no target, so a click on it does not
    // reach close().
    if (!readOnly) {
        layout.target(closeRect, [storeRef, id] {
            if (storeRef)
                close(*storeRef, id);
        }, ButtonHelpText::help(ButtonHelp::sideCardDismiss), QStringLiteral("board.passage.close"));
    }
    y += headerHeight + 6;

    // Body, by phase.
    const double bodyLeft = x + kInset;
    const double bodyWidth = std::max(1.0, x + width - kPadding - bodyLeft);
    const QFont captionFont = env.typography.font(TextStyle::callout);
    const QFontMetricsF captionMetrics(captionFont);
    // Each phase moves y down by the height it drew, and the lower padding is added once after the
    // switch.
    switch (request.phase) {
    case PassageRequest::Phase::starting:
    case PassageRequest::Phase::waiting: {
        // At least 16 points, so the 12-point spinner keeps 2 points above and below even with a
        // small font.
        const double lineHeight = std::max(captionMetrics.height(), 16.0);
        const QRectF spinner(bodyLeft, y + (lineHeight - 12) / 2, 12, 12);
        const QString label = runningLabel(request);
        layout.paintStep([spinner, label, captionFont, lineHeight, bodyLeft, y, bodyWidth,
                             secondary = paint.secondary](QPainter &painter) {
            // Steps share one painter, so the pen and font set here are put back for the steps
            // after this one.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(secondary, 1.6, Qt::SolidLine, Qt::RoundCap));
            // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock.
            // The arc starts at the top and covers 270 degrees, leaving the upper right quarter
            // open.
            painter.drawArc(spinner, 90 * 16, 270 * 16);
            painter.setFont(captionFont);
            painter.drawText(QRectF(bodyLeft + 18, y, bodyWidth - 18, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                label);
            painter.restore();
        });
        layout.shows(label);
        y += lineHeight;
        break;
    }
    case PassageRequest::Phase::typing: {
        // The drawn field; the board list lays the live field over it (PassageQuestionHost).
        const QFontMetricsF fm(captionFont);
        const SideCard::Chip ask { QStringLiteral("Ask"), true, false, QStringLiteral("return"),
            ButtonHelpText::help(ButtonHelp::askThread), {}, false };
        const QSizeF chipSize = SideCard::chipSize(paint, ask);
        // The taller of the text and the chip sets the height, with 4 points above and below: a
        // 17-point text and a 20-point chip give 28.
        const QRectF field(bodyLeft, y, bodyWidth, std::max(fm.height(), chipSize.height()) + 8);
        const QString placeholder = QStringLiteral("Ask about this passage");
        const QRectF chipRect(field.right() - 8 - chipSize.width(), field.center().y() - chipSize.height() / 2,
            chipSize.width(), chipSize.height());
        layout.paintStep([field, chipRect, placeholder, captionFont, dark](QPainter &painter) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            QColor line = AppPalette::system(SystemColor::secondaryLabel, dark);
            line.setAlphaF(0.3f);
            QPainterPath path;
            // The half-point inset keeps the whole 1-point outline inside the field's rectangle.
            path.addRoundedRect(field.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            painter.fillPath(path, AppPalette::system(SystemColor::controlBackground, dark));
            painter.setPen(QPen(line, 1));
            painter.drawPath(path);
            painter.setFont(captionFont);
            painter.setPen(AppPalette::system(SystemColor::tertiaryLabel, dark));
            // The placeholder stops 8 points before the chip; in a very narrow card its width
            // becomes 0 and not negative.
            painter.drawText(QRectF(field.left() + 8, field.top(), std::max(0.0, chipRect.left() - 8 - field.left() - 8),
                                 field.height()),
                Qt::AlignLeft | Qt::AlignVCenter, placeholder);
            painter.restore();
        });
        SideCard::chip(paint, chipRect, ask);
        layout.shows(placeholder);
        layout.namedFrame(PassageQuestionHost::kFrameName, field);
        if (!readOnly) {
            // A click that reaches the drawn field gives the keyboard to the live one.
            layout.pressTarget(field, [](QRectF, QWidget *viewport) {
                // The live field is looked up at the click by its object name among the viewport's
                // direct children. If it is renamed, nested deeper or not there yet, the click
                // does nothing.
                if (auto *live = viewport ? viewport->findChild<SideQuestionField *>(
                                                QStringLiteral("board.passage.question"), Qt::FindDirectChildrenOnly)
                                          : nullptr)
                    live->lineEdit()->setFocus(Qt::MouseFocusReason);
            }, placeholder, QStringLiteral("board.passage.field"));
        }
        y += field.height();
        break;
    }
    case PassageRequest::Phase::failed: {
        const BoardInlineText failure
            = BoardInlineText::make(request.failureText, captionFont, bodyWidth, paint.red, false);
        layout.text(failure, QPointF(bodyLeft, y), paint.red);
        layout.shows(request.failureText);
        y += failure.height + 8;
        const QFont chipFont = env.typography.font(TextStyle::caption, FontWeight::medium);
        const QString chipTitle = QStringLiteral("Try again");
        const QFontMetricsF chipMetrics(chipFont);
        // Sized from the text with 8 points at each side and 4 above and below, rounded up so the
        // title is not cut: a text 52.3 wide gives 68.3, so 69. Half the height as the radius
        // makes the ends round.
        const QRectF chip(bodyLeft, y, std::ceil(chipMetrics.horizontalAdvance(chipTitle) + 16),
            std::ceil(chipMetrics.height() + 8));
        layout.paintStep([chip, chipTitle, chipFont, readOnly, dark, secondary = paint.secondary](QPainter &painter) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setOpacity(readOnly ? 0.45 : 1.0);
            strokeRounded(painter, chip, chip.height() / 2, AppPalette::color(PaletteColor::cardFill, dark),
                AppPalette::color(PaletteColor::chipBorder, dark));
            painter.setFont(chipFont);
            painter.setPen(secondary);
            painter.drawText(chip, Qt::AlignCenter, chipTitle);
            painter.restore();
        });
        layout.shows(chipTitle);
        if (!readOnly) {
            layout.target(chip, [storeRef, id] {
                if (storeRef)
                    retry(*storeRef, id);
            }, ButtonHelpText::help(ButtonHelp::passageTryAgain), QStringLiteral("board.passage.tryAgain"));
        }
        y += chip.height();
        break;
    }
    }
    y += kPadding;
    // The card closes around what was drawn. With a 20-point header and a 16-point waiting line
    // the height is 10 + 20 + 6 + 16 + 10 = 62, which is also what the caller gets back.
    const QRectF card(x, origin.y(), width, y - origin.y());
    layout.namedFrame(QStringLiteral("boardPassageCard"), card);
    layout.insertStep(cardMark, [card, dark](QPainter &painter) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn a quarter point inside the card, so the 0.5-point border does not reach past the
        // frame reported above.
        strokeRounded(painter, card.adjusted(0.25, 0.25, -0.25, -0.25), kRadius,
            AppPalette::color(PaletteColor::cardFill, dark), AppPalette::color(PaletteColor::chipBorder, dark));
        painter.restore();
    });
    return card.height();
}

} // namespace PassagePendingCard

} // namespace halvery
