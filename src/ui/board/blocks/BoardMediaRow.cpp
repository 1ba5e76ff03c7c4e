/*
 * Lays out one media line from whatever the media cache holds for its path: a thumbnail, a failure
 * with a retry control, or a loading placeholder. layOutMediaRow requests the load, reads the
 * content back and moves a running y down from the origin, so the caption and the focus ring
 * follow whichever branch ran. Drawing, clicks, menus and accessible parts are all queued on the
 * shared layout and run later, so their closures hold copies or guarded pointers. The height
 * returned is the distance y has moved.
 */
#include "ui/board/blocks/BoardBlockPaint.h"

#include "store/app/AppStore.h"
#include "store/board/BoardMediaCache.h"
#include "store/session/SessionState.h"
#include "ui/board/media/BoardMediaLayout.h"
#include "ui/board/list/BoardSpinner.h"
#include "ui/board/media/BoardThumbnailCache.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/Symbols.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtGui/QTextLayout>
#include <QtGui/QPainterPath>

namespace halvery {

namespace {

using namespace BoardMediaLayout;

QPainterPath rounded(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, kCornerRadius, kCornerRadius);
    return path;
}

void placeholder(BoardPaintedLayout &layout, const QRectF &box, bool isLoading, bool dark)
{
    layout.paintStep([box, isLoading, dark](QPainter &painter) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(rounded(box), dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 18));
        // With a box centred on (60, 40) the ring covers 52 to 68 across and 32 to 48 down.
        if (isLoading) {
            // The list's spinner: an open ring in the middle of the box.
            const QRectF ring(box.center() - QPointF(8, 8), QSizeF(16, 16));
            BoardSpinner::paint(painter, ring, dark ? QColor(255, 255, 255, 150) : QColor(0, 0, 0, 120), 2);
        }
        painter.restore();
    });
}

} // namespace

namespace {

// A right-click copy menu ("board.media.menu") of titled copies; the hit it
// rides on passes clicks to what lies below.
BoardPaintedLayout::HitProvider copyMenu(QList<std::pair<QString, std::function<void()>>> entries)
{
    // The point is ignored and only the menu is set, so the same menu opens anywhere in the area.
    // The inner closure takes its own copy of the entries because the hit can outlive this
    // provider.
    return [entries = std::move(entries)](QPointF) {
        BoardElementHit hit;
        hit.menu = [entries](QPoint global, QWidget *parent) {
            auto *menu = new QMenu(parent);
            menu->setObjectName(QStringLiteral("board.media.menu"));
            // popup() returns at once, so the menu has to live on the heap and delete itself when
            // it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (const auto &[title, copy] : entries)
                QObject::connect(menu->addAction(title), &QAction::triggered, menu, copy);
            menu->popup(global);
        };
        return hit;
    };
}

} // namespace

double layOutMediaRow(
    BoardBlockPaint &paint, QPointF origin, double width, qint64 line, const QString &path, const QString &caption)
{
    BoardPaintedLayout &layout = paint.layout;
    const BoardCellEnvironment &env = paint.env;
    // Without a store there is no cache: nothing is loaded and the content stays
    // default-constructed.
    BoardMediaCache *cache = env.store ? BoardMediaCache::of(*env.store) : nullptr;
    BoardMediaContent content;
    if (cache) {
        cache->load(path);
        content = cache->content(path);
    }
    const bool dark = env.isDark;
    double y = origin.y();
    // Makes a rectangle open the media. The click comes after this function has returned, so the
    // closure copies the line, path and caption, and its QPointer turns the click into nothing if
    // the session state is gone by then.
    const auto openTarget = [&](const QRectF &rect) {
        layout.target(
            rect,
            [state = QPointer<SessionState>(env.state), line, path, caption] {
                if (state)
                    state->setOpenedBoardMedia(OpenedBoardMedia { line, path, caption });
            },
            ButtonHelpText::help(ButtonHelp::mediaOpen), QStringLiteral("board.media.open"),
            caption.isEmpty() ? QStringLiteral("Show the file full screen")
                              : QStringLiteral("Show ") + caption + QStringLiteral(" full screen"));
    };
    // Shared by images and PDFs. An empty `pages` means no page badge; a PDF passes a value even
    // when it has no document (0), so its badge is still laid out.
    const auto thumbnail = [&](const QImage &image, std::optional<int> pages) {
        // The size is taken in logical units: an 800 by 600 image with a pixel ratio of 2 counts
        // as 400 by 300.
        const QSizeF size = image.isNull() ? thumbnailSize({}, width) : thumbnailSize(image.deviceIndependentSize(), width);
        const QRectF rect(QPointF(origin.x(), y), size);
        if (image.isNull()) {
            // A PDF whose first page gave no image: the plain box.
            placeholder(layout, rect, false, dark);
            layout.readPart(rect, AccessibleRowPart::Kind::image, QStringLiteral("board.media.loading"), path);
        } else {
            // The application's ratio is the highest of the screens', so the thumbnail is
            // requested for the sharpest one.
            const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
            const QPixmap pixmap
                = BoardThumbnailCache::shared().thumbnail(path, cache ? cache->revision() : 0, image, size, ratio);
            layout.paintStep([rect, pixmap, dark](QPainter &painter) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setClipPath(rounded(rect));
                // The source rectangle is in the pixmap's own pixels and the target in logical
                // units, so the whole pixmap is scaled into the frame at whatever ratio it was
                // made.
                painter.drawPixmap(rect, pixmap, QRectF(QPointF(0, 0), pixmap.size()));
                painter.setClipping(false);
                // The outline is inset by half its pen width and so stays inside the frame: with a
                // left edge at 10 the stroke covers 10 to 11.
                painter.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30), 1));
                painter.drawPath(rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5)));
                painter.restore();
            });
            layout.readPart(rect, AccessibleRowPart::Kind::image, QStringLiteral("board.media.thumbnail"), path);
            layout.namedFrame(QStringLiteral("boardMediaThumbnail:") + path, rect);
        }
        if (pages) {
            const BoardInlineText badge = paint.text(pageBadge(*pages), paint.smallFont, 200, false);
            // The 12 and 4 are the 6 and 2 of padding on both sides, matching the text offset
            // below. A badge of 40 by 12 makes a pill of 52 by 16; in a frame ending at (300, 200)
            // it starts at (242, 178).
            const QSizeF pill(badge.naturalWidth + 12, badge.height + 4);
            const QRectF pillRect(rect.right() - 6 - pill.width(), rect.bottom() - 6 - pill.height(), pill.width(),
                pill.height());
            layout.paintStep([pillRect, dark](QPainter &painter) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(dark ? QColor(40, 40, 40, 210) : QColor(250, 250, 250, 220));
                painter.drawRoundedRect(pillRect, pillRect.height() / 2, pillRect.height() / 2);
                painter.restore();
            });
            layout.text(badge, pillRect.topLeft() + QPointF(6, 2), paint.secondary);
            layout.readPart(pillRect, AccessibleRowPart::Kind::text, QStringLiteral("board.media.pages"), badge.plain);
        }
        openTarget(rect);
        // A PDF's first page goes as an image: the cache keeps no document bytes.
        const std::function<void()> copyImage = [image] { Clipboard::copyImage(image); };
        // The menu covers the same rectangle as the open target; hitTest joins the two, so a click
        // opens the media and a right-click offers the copies.
        layout.hitArea(rect,
            copyMenu({ { QStringLiteral("Copy Image"), copyImage },
                { QStringLiteral("Copy Path"), [path] { Clipboard::copyText(path); } } }));
        y += size.height();
    };
    if (const auto *image = content.as<BoardMediaContent::Image>()) {
        thumbnail(image->image, std::nullopt);
    } else if (const auto *pdf = content.as<BoardMediaContent::Pdf>()) {
        thumbnail(pdf->firstPage, pdf->document ? pdf->document->pageCount() : 0);
    } else if (const auto *failed = content.as<BoardMediaContent::Failed>()) {
        const double icon = 18;
        // The symbol is a pointer to a string literal, which stays valid for as long as the step
        // may run.
        layout.paintStep([at = QRectF(origin.x(), y + 2, icon, icon), symbol = isPdfPath(path) ? "doc" : "photo",
                             color = paint.tertiary](QPainter &painter) {
            Symbols::paint(painter, at, QString::fromLatin1(symbol), color);
        });
        const double textX = origin.x() + icon + 8;
        const BoardInlineText retry = paint.text(QStringLiteral("Retry"), paint.bodyFont, 100, false);
        // Keeps room for "Retry" and its gap: at origin 0 and width 300 the text starts at 26, and
        // a 34 wide "Retry" leaves 300 - 26 - 34 - 8 = 232. A very narrow row still gets a width
        // of 1.
        const double textWidth = std::max(1.0, origin.x() + width - textX - retry.naturalWidth - 8);
        const QFont messageFont = env.typography.font(paint.body * 0.9, std::nullopt, AppTypography::boardFontDesign);
        const BoardInlineText message = paint.text(failed->message, messageFont, textWidth, false);
        layout.text(message, QPointF(textX, y), paint.ink);
        layout.readPart(QRectF(textX, y, message.naturalWidth, message.height), AccessibleRowPart::Kind::text,
            QStringLiteral("board.media.error"), failed->message);
        const QFont pathFont = env.typography.font(paint.body * 0.8, std::nullopt, FontDesign::monospaced);
        // Eliding to twice the text width lets the path wrap over about two lines, and cutting in
        // the middle keeps both its start and the file name's end.
        const QString shownPath = QFontMetricsF(pathFont).elidedText(path, Qt::ElideMiddle, textWidth * 2);
        const BoardInlineText pathText = paint.text(shownPath, pathFont, textWidth, false);
        layout.text(pathText, QPointF(textX, y + message.height + 2), paint.tertiary);
        const double h = message.height + 2 + pathText.height;
        // "Retry" follows the wider of the two texts and is centred on their joint height. With
        // the widths above and a full 232 wide message it starts at 266 and ends at 300, the row's
        // edge.
        const QPointF retryAt(textX + std::max(message.naturalWidth, pathText.naturalWidth) + 8, y + (h - retry.height) / 2);
        layout.text(retry, retryAt, paint.tint);
        // The cache may be gone by the time of the click, hence the guarded pointer.
        layout.target(
            QRectF(retryAt, QSizeF(retry.naturalWidth, retry.height)),
            [cache = QPointer<BoardMediaCache>(cache), path] {
                if (cache)
                    cache->reload(path);
            },
            ButtonHelpText::help(ButtonHelp::mediaRetry), QStringLiteral("board.media.retry"), QStringLiteral("Retry"));
        // The area spans "Retry" too, but it carries only a menu, so presses there still reach the
        // retry target.
        layout.hitArea(QRectF(origin.x(), y, width, h),
            copyMenu({ { QStringLiteral("Copy Path"), [path] { Clipboard::copyText(path); } } }));
        y += h;
    } else {
        // A row narrower than the usual placeholder shrinks the box to its own width.
        const QRectF box(origin.x(), y, std::min(kPlaceholderWidth, width), kPlaceholderHeight);
        placeholder(layout, box, true, dark);
        layout.readPart(box, AccessibleRowPart::Kind::busy, QStringLiteral("board.media.loading"),
            QStringLiteral("Loading ") + path);
        y += box.height();
    }
    if (!caption.isEmpty()) {
        y += 4;
        const QFont captionFont = env.typography.font(paint.body * 0.85, std::nullopt, AppTypography::boardFontDesign);
        const BoardInlineText text = paint.text(caption, captionFont, width);
        layout.text(text, QPointF(origin.x(), y), paint.secondary);
        layout.readPart(QRectF(origin.x(), y, text.naturalWidth, text.height), AccessibleRowPart::Kind::text,
            QStringLiteral("board.media.caption"), text.plain);
        // The area is as wide as the row, while the accessible part above fits the text. What is
        // copied is the caption as shown, without its markdown marks and with hidden characters
        // revealed.
        layout.hitArea(QRectF(origin.x(), y, width, text.height),
            copyMenu({ { QStringLiteral("Copy Caption"), [plain = text.plain] { Clipboard::copyText(plain); } } }));
        y += text.height;
    }
    // Comes last because the ring encloses thumbnail and caption and needs the final y. Its outset
    // is not part of the returned height.
    paint.focusRing(QRectF(origin.x(), origin.y(), width, y - origin.y()).adjusted(-4, -2, 4, 2), BoardFocusTarget::media(line));
    return y - origin.y();
}

} // namespace halvery
