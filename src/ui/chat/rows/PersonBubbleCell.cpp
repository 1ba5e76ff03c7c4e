/*
 * Turns a prompt entry into bubble geometry, then paints, hit-tests and answers clicks from that
 * geometry. entryChanged copies the item's data into members, layOutContent turns them into
 * rectangles, and the const methods read those rectangles, so a changed entry needs a new layout
 * before they describe it. An empty rectangle means that the part is absent. buttons, activate and
 * paint share one numbering: the fold toggle, when there is one, is button 0 and the thumbnails
 * follow it. Opened images and the menu's extra entries go through the app store, which may be
 * null.
 */
#include "ui/chat/rows/PersonBubbleCell.h"

#include "store/app/AppStore.h"
#include "store/composer/FileAttachment.h"
#include "store/images/ChatImageCache.h"
#include "store/session/SessionState.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/BranchEntries.h"
#include "ui/chat/rows/ChatImageSheet.h"
#include "ui/chat/rows/ChatRowParts.h"
#include "ui/chat/rows/FoldToggleButton.h"
#include "ui/composer/FileChip.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/Symbols.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

namespace {
// The vertical room above the bubble and below the cell's last part; the insets that follow lie
// between the bubble's edge and its contents.
constexpr double kBubblePadding = 6;
constexpr double kInsetX = 12;
constexpr double kInsetY = 8;
constexpr double kPartSpacing = 8;
constexpr double kColumnSpacing = 4;
constexpr double kImageSide = 220;
constexpr double kChipInset = 10;
constexpr double kChipGap = 8;
constexpr double kChipGlyph = 13;
const QString kSentNote = QStringLiteral("Sent by the server after a restart");
} // namespace

// Builds subject, text, image count and server note in that order. A queued "go" with two images
// gives "You, queued: go, 2 images".
QString personBubbleAccessibilityLabel(const QString &text, int imageCount, bool isQueued, bool isSentByServer)
{
    const QString subject = isQueued ? QStringLiteral("You, queued") : QStringLiteral("You");
    QString label;
    if (imageCount < 1) {
        label = subject + QStringLiteral(": ") + text;
    } else {
        const QString count
            = QString::number(imageCount) + (imageCount == 1 ? QStringLiteral(" image") : QStringLiteral(" images"));
        // Without text the count follows the colon directly, "You: 1 image", so no stray comma is
        // spoken.
        label = text.isEmpty() ? QString(subject + QStringLiteral(": ") + count)
                               : QString(subject + QStringLiteral(": ") + text + QStringLiteral(", ") + count);
    }
    if (isSentByServer)
        label += QStringLiteral(", sent by the server after a restart");
    return label;
}

PersonBubbleCell::PersonBubbleCell(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
{
}

// Null when the environment has no store, so callers must cope with a missing cache.
ChatImageCache *PersonBubbleCell::imageCache() const
{
    AppStore *store = environment().store;
    return store ? &store->imageCache() : nullptr;
}

// Rounded to whole points: at a text scale of 1.25 the 176 points become 220.
double PersonBubbleCell::foldedHeight() const
{
    return std::round(kFoldedHeight * ChatRowParts::textScale(environment()));
}

// An entry without an item leaves the id, text, images and files empty and both flags false, so
// nothing of the previous entry stays in a reused cell.
void PersonBubbleCell::entryChanged()
{
    const ChatItem *shown = ChatRowParts::item(entry());
    m_itemID = shown ? shown->id : QString();
    m_text = shown ? shown->text : QString();
    m_isQueued = shown && shown->queued.value_or(false);
    m_isSentByServer = shown && shown->sentBy && *shown->sentBy == QLatin1String("server");
    m_images.images = shown && shown->images ? *shown->images : QList<ChatImage> {};
    m_images.maximumSide = kImageSide;
    m_files = shown && shown->files ? *shown->files : QList<ChatFile> {};
    // The files' names as the server gives them, marked.
    m_fileTitles.clear();
    for (const ChatFile &file : std::as_const(m_files))
        m_fileTitles << MarkedText::name(file.name);
    // Text is also shown when it is empty and there are no images or files, so the bubble holds at
    // least one part.
    m_showsText = !m_text.isEmpty() || (m_images.images.isEmpty() && m_files.isEmpty());
    ChatRowParts::setMarkdown(m_markdown, m_text, m_itemID, environment());
    // Cleared first because an entry that is not a row sets no caption and would otherwise keep
    // the last one.
    m_caption.reset();
    if (const auto *row = entry().asRow())
        m_caption = ChatRowParts::caption(row->cost, sessionID());
}

// Hands the laid-out markdown to the caller as an untyped owner, so the caller decides when it is
// destroyed. Null means there was nothing to give away.
std::shared_ptr<void> PersonBubbleCell::shedLayouts()
{
    if (m_markdown.isEmpty())
        return nullptr;
    auto shed = std::make_shared<ChatMarkdownElement>(std::move(m_markdown));
    // A moved-from element has no state to rely on, so a fresh one takes its place; it stays empty
    // until entryChanged fills it again.
    m_markdown = ChatMarkdownElement();
    return shed;
}

// Forgets what belonged to the old row's interaction; the item's own data is replaced in
// entryChanged.
void PersonBubbleCell::reused()
{
    m_pointer.reset();
    m_markdown.resetTransientState();
}

// Works in two passes: each part is measured at the largest width the bubble may have, then the
// bubble shrinks to the widest part and the parts are placed in it. The toggle, the server note
// and the cost caption are stacked under the bubble, aligned to the band's right edge. Returns the
// height of the whole cell.
double PersonBubbleCell::layOutContent(double width)
{
    const ChatCellEnvironment &env = environment();
    const QRectF band = columnBand(width);
    const double scale = ChatRowParts::textScale(env);
    const double margin = std::round(kLeadingMargin * scale);
    // A band of 600 at scale 1 leaves 600 - 48 - 24 = 528. The floor of 24 keeps the measuring
    // width positive in a very narrow list.
    const double inner = std::max(24.0, band.width() - margin - 2 * kInsetX);
    double y = kBubblePadding;

    // The parts, measured at the bubble's largest inner width.
    QList<double> heights;
    double contentWidth = 0;
    QSizeF imagesSize;
    if (!m_images.images.isEmpty()) {
        imagesSize = m_images.layOut(inner, imageCache());
        contentWidth = std::max(contentWidth, imagesSize.width());
        heights << imagesSize.height();
    }
    const QFont caption = ChatCellStyle::font(env, TextStyle::caption);
    const QFontMetricsF captionMetrics(caption);
    QList<QSizeF> chipSizes;
    m_fileNames.clear();
    ThumbnailFlow chips { kChipGap, ThumbnailFlow::Alignment::leading };
    if (!m_files.isEmpty()) {
        const double chipHeight = std::ceil(std::max(kChipGlyph, captionMetrics.height()) + 2 * kChipInset);
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            const ChatFile &file = m_files.at(i);
            const double sizeWidth = std::ceil(captionMetrics.horizontalAdvance(FileChip::sizeText(file.size)));
            // Everything in a chip but the name: two insets, the glyph, two gaps and the size
            // text. A size text 40 wide makes 20 + 13 + 16 + 40 = 89.
            const double fixed = 2 * kChipInset + kChipGlyph + 2 * kChipGap + sizeWidth;
            // The name gets what is left of the chip's largest width or the bubble's, whichever is
            // smaller, but at least 20 points so that it never reaches zero.
            const double room = std::max(20.0, std::min<double>(FileChip::kMaxWidth, inner) - fixed);
            // Cutting the middle keeps the start of the name and its extension readable. The
            // result is stored because paintFiles draws it without measuring again.
            const QString name = captionMetrics.elidedText(m_fileTitles.value(i).shown(), Qt::ElideMiddle, room);
            m_fileNames << name;
            chipSizes << QSizeF(std::ceil(fixed + captionMetrics.horizontalAdvance(name)), chipHeight);
        }
        const QSizeF size = chips.size(chipSizes, inner);
        contentWidth = std::max(contentWidth, size.width());
        heights << size.height();
    }
    // Must be settled before the text is measured below, since isFolded combines it with m_isLong.
    m_isOpen
        = ChatRowExpansion::isExpanded(m_itemID, sessionID(), ChatRowParts::context(entry()), env.store, m_localOpen);
    m_isLong = false;
    double shownTextHeight = 0;
    if (m_showsText) {
        m_fullHeight = m_markdown.layOut(inner);
        const double folded = foldedHeight();
        // At the standard size the limit is 176 * 1.25 = 220: a text 200 high is shown whole,
        // while one 230 high folds to 176. The margin avoids a toggle that would reveal only a
        // line or so.
        m_isLong = isLongText(m_fullHeight, folded, m_isQueued);
        shownTextHeight = isFolded() ? folded : m_fullHeight;
        contentWidth = std::max(contentWidth, m_markdown.usedWidth());
        heights << shownTextHeight;
    }
    // Rounded up so that the widest part still fits, and at least 1 so that an empty prompt has a
    // bubble with a real width.
    contentWidth = std::ceil(std::max(contentWidth, 1.0));
    double contentHeight = 0;
    for (double h : heights)
        contentHeight += h;
    // Gaps lie only between parts: heights of 100 and 40 give 148, and the insets then make a
    // bubble 164 high.
    contentHeight += kPartSpacing * std::max<qsizetype>(0, heights.size() - 1);
    const double bubbleWidth = contentWidth + 2 * kInsetX;
    m_bubble = QRectF(band.right() - bubbleWidth, y, bubbleWidth, std::ceil(contentHeight + 2 * kInsetY));

    // Place the parts inside the bubble.
    const double left = m_bubble.left() + kInsetX;
    double py = m_bubble.top() + kInsetY;
    if (!m_images.images.isEmpty()) {
        m_images.place(QRectF(left, py, contentWidth, imagesSize.height()));
        py += imagesSize.height() + kPartSpacing;
    }
    m_fileFrames.clear();
    if (!m_files.isEmpty()) {
        // The chips are wrapped again at the final width, so the height that advances py belongs
        // to the same wrapping that place uses.
        const QSizeF size = chips.size(chipSizes, contentWidth);
        m_fileFrames = chips.place(QRectF(left, py, contentWidth, size.height()), chipSizes);
        py += size.height() + kPartSpacing;
    }
    m_textClip = {};
    if (m_showsText) {
        m_markdown.moveTo(QPointF(left, py));
        // The text was measured at the larger inner width and now gets the width the bubble
        // settled on.
        m_markdown.fitTo(contentWidth);
        // The clip has the visible height, not the full one; hitTest and paint both rely on it to
        // cut off the folded part.
        m_textClip = QRectF(left, py, contentWidth, shownTextHeight);
    }
    y = m_bubble.bottom();

    // Cleared on each layout, because buttons, activate and paint take a non-empty rectangle as
    // the sign that the toggle exists and holds index 0.
    m_foldToggle = {};
    if (m_isLong) {
        y += kColumnSpacing;
        const QString title = FoldToggleButton::title(m_isOpen);
        const double w = std::ceil(captionMetrics.horizontalAdvance(title));
        m_foldToggle = QRectF(band.right() - w, y, w, std::ceil(captionMetrics.height()));
        y = m_foldToggle.bottom();
    }
    m_sentNote = {};
    if (m_isSentByServer) {
        y += kColumnSpacing;
        const double w = std::ceil(captionMetrics.horizontalAdvance(kSentNote));
        m_sentNote = QRectF(band.right() - w, y, w, std::ceil(captionMetrics.height()));
        y = m_sentNote.bottom();
    }
    // Without a caption the old layout and origin are left as they were, so readers must check
    // m_caption before using them.
    if (m_caption) {
        y += kColumnSpacing;
        m_captionLayout = m_caption->layout(band.width(), caption, nowMs() / 1000.0);
        m_captionOrigin = QPointF(band.right() - m_captionLayout.width, y);
        y += m_captionLayout.height;
    }
    return y + kBubblePadding;
}

// Offers no text elements when only images or files are shown, so an empty text cannot be
// selected.
QList<const ChatTextElement *> PersonBubbleCell::texts() const
{
    return m_showsText ? m_markdown.texts() : QList<const ChatTextElement *> {};
}

// The order here fixes the indices that activate and paint decode: change all three together.
QList<ChatRowCell::Button> PersonBubbleCell::buttons() const
{
    QList<Button> out;
    // The target is 2 points larger than the drawn title on each side, which makes the small link
    // easier to hit.
    if (!m_foldToggle.isEmpty())
        out << Button { m_foldToggle.adjusted(-2, -2, 2, 2), FoldToggleButton::title(m_isOpen), {}, true };
    const QList<QRectF> &frames = m_images.frames();
    for (int i = 0; i < frames.size(); ++i)
        out << Button { frames[i], m_images.accessibleName(i, imageCache()),
            ButtonHelpText::text(ButtonHelp::showImage), true, {}, ChatImagesRow::accessibleID(i) };
    return out;
}

// Starts from the base class's hit and narrows it: the markdown keeps its full height while
// folded, so the base may report text that is not visible.
ChatRowCell::Hit PersonBubbleCell::hitTest(QPointF point) const
{
    Hit hit = ChatRowCell::hitTest(point);
    // The folded part of the text takes no clicks.
    if (hit.element >= 0 && !m_textClip.contains(point))
        hit = Hit {};
    // The caption's help is looked up only where no button or text was hit, with the point made
    // relative to the caption's origin.
    if (hit.button < 0 && hit.element < 0 && m_caption && !m_captionLayout.isEmpty())
        hit.help = TurnCostCaption::helpAt(m_captionLayout, point - m_captionOrigin);
    return hit;
}

// Takes an index into the list buttons returns; a negative one does nothing.
void PersonBubbleCell::activate(int button)
{
    if (button < 0)
        return;
    int index = button;
    if (!m_foldToggle.isEmpty()) {
        if (index == 0) {
            // The flag is kept for the session when there is one, otherwise in m_localOpen. The
            // same arguments go to isExpanded in layOutContent, so both must name the item alike.
            AppStore *store = environment().store;
            ChatRowExpansion::toggle(m_itemID, sessionID(), ChatRowParts::context(entry()), store, m_localOpen);
            if (sessionID().isEmpty() || !store)
                invalidateLayout(); // a flag of the cell's own: lay out again now
            return;
        }
        // Takes the toggle out of the count: with a toggle, button 1 is image 0.
        --index;
    }
    openImage(index);
}

void PersonBubbleCell::openImage(int index)
{
    // Also catches an index from a button list that is older than the current images.
    if (index < 0 || index >= m_images.images.size())
        return;
    const ChatImage &image = m_images.images[index];
    AppStore *store = environment().store;
    if (!sessionID().isEmpty() && store) {
        // The session's opened image: the chat pane presents the sheet for it.
        store->state(sessionID()).setOpenedChatImage(OpenedChatImage { m_itemID, image });
        return;
    }
    // With no session or no store there is nowhere to record the opened image, so the sheet is
    // presented directly.
    ChatImageSheet::present(image, imageCache(), nullptr, {});
}

// Empty without a store, since both kinds of entry need one.
QList<CopyMenuExtra> PersonBubbleCell::personExtras() const
{
    AppStore *store = environment().store;
    if (!store)
        return {};
    QList<CopyMenuExtra> extras { BranchEntries::rewindEntry(m_itemID, sessionID(), store) };
    // The closure below may run after the store has gone, so it holds a guarded pointer. It also
    // copies the ids instead of capturing the cell, which may show another prompt by then.
    QPointer<AppStore> guard(store);
    const QString itemID = m_itemID;
    const QString session = sessionID();
    extras << BranchEntries::branchEntries(m_itemID, session, store, [guard, itemID, session] {
        // Evaluated when called, so it sees the chat and the read-only state of that moment rather
        // than those at the time the menu was built.
        return guard && !guard->isReadOnly() && RewindPicker::canRewind(itemID, guard->state(session).chat());
    });
    return extras;
}

// Copies m_text, the prompt as it was written, not its rendered form.
CopyMenuContent PersonBubbleCell::menuContent() const
{
    return CopyMenuContent { QStringLiteral("Copy Message"), m_text,
        m_isQueued ? QList<CopyMenuExtra> {} : personExtras() };
}

// A thumbnail under the point gets the image entries with the message's own entries passed along;
// elsewhere the message's entries stand alone.
QList<CopyMenuItem> PersonBubbleCell::contextMenu(QPointF point, const QString &selectedText) const
{
    const int thumbnail = m_images.thumbnailAt(point);
    if (thumbnail >= 0) {
        ChatImageCache *cache = imageCache();
        const QString id = m_images.images[thumbnail].id;
        // Decided while the menu is built; the copy action reads the cache again and does nothing
        // if the image is no longer there.
        const bool hasImage = cache && !cache->image(id).isNull();
        QPointer<ChatImageCache> guard(cache);
        return CopyMenus::imageEntries(
            hasImage, std::nullopt,
            [guard, id] {
                if (!guard)
                    return;
                const QImage image = guard->image(id);
                if (!image.isNull())
                    Clipboard::copyImage(image);
            },
            menuContent(), selectedText);
    }
    return CopyMenus::blockEntries(menuContent(), selectedText);
}

// Only remembers the position; the next paint hands it to the markdown.
bool PersonBubbleCell::setPointer(std::optional<QPointF> point)
{
    m_pointer = point;
    return false;
}

// Reports false when no scrollable part of the markdown lies under the point.
bool PersonBubbleCell::scrollSideways(QPointF point, double dx)
{
    const std::optional<ChatMarkdownElement::Scroller> scroller = m_markdown.scrollerAt(point);
    return scroller && m_markdown.scrollSideways(scroller->part, dx);
}

void PersonBubbleCell::paintFiles(QPainter &painter) const
{
    const ChatCellEnvironment &env = environment();
    const QFont caption = ChatCellStyle::font(env, TextStyle::caption);
    const QFontMetricsF metrics(caption);
    const QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    painter.setFont(caption);
    // The frames date from the last layout and the files from the last entryChanged, so the loop
    // stops at the shorter list.
    for (int i = 0; i < m_fileFrames.size() && i < m_files.size(); ++i) {
        const QRectF frame = m_fileFrames[i];
        QPainterPath path;
        path.addRoundedRect(frame, 6, 6);
        painter.fillPath(path, ChatCellStyle::color(env, PaletteColor::codeFill));
        const QRectF glyph(frame.left() + kChipInset, frame.center().y() - kChipGlyph / 2, kChipGlyph, kChipGlyph);
        Symbols::paint(painter, glyph, FileAttachment::symbolName(m_files[i].name), secondary);
        // Centres the line box, then goes down by the ascent: with a centre at 20, a height of 16
        // and an ascent of 12, the baseline is at 24.
        const double baseline = frame.center().y() - metrics.height() / 2 + metrics.ascent();
        painter.setPen(ChatCellStyle::color(env, SystemColor::label));
        painter.drawText(QPointF(glyph.right() + kChipGap, baseline), m_fileNames.value(i));
        const QString size = FileChip::sizeText(m_files[i].size);
        painter.setPen(secondary);
        // Aligned to the right inset; the room kept for it in layOutContent stops the name from
        // running into it.
        painter.drawText(QPointF(frame.right() - kChipInset - metrics.horizontalAdvance(size), baseline), size);
    }
}

QList<ChatTextTable> PersonBubbleCell::textTables() const
{
    return m_showsText ? m_markdown.textTables() : QList<ChatTextTable> {};
}

// Draws from back to front: bubble, dashed outline, images, files and text, then the lines under
// the bubble. The outer save and restore contain the changes to opacity, font and pen.
void PersonBubbleCell::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    Q_UNUSED(nowMs);
    const ChatCellEnvironment &env = environment();
    const MarkdownColors colors = ChatCellStyle::markdownColors(env);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isQueued)
        painter.setOpacity(kOpacityQueued);
    QPainterPath bubble;
    bubble.addRoundedRect(m_bubble, kRadius, kRadius);
    // The accent at 20% over the list's background, composed into one opaque colour: it
    // looks the same (with the queued opacity too) and an opaque fill paints several times
    // faster than a translucent one.
    const QColor accent = ChatRowParts::accent(env);
    const QColor background = ChatCellStyle::color(env, SystemColor::windowBackground);
    // Mixes one channel: an accent of 0 over a background of 1 gives 0.8.
    const auto over = [](float top, float bottom) { return 0.2f * top + 0.8f * bottom; };
    painter.fillPath(bubble,
        QColor::fromRgbF(over(accent.redF(), background.redF()), over(accent.greenF(), background.greenF()),
            over(accent.blueF(), background.blueF())));
    if (m_isQueued) {
        QPen dashed(ChatCellStyle::color(env, SystemColor::tertiaryLabel), 1);
        dashed.setDashPattern({ 4, 3 });
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide straddles its path, so the path is moved in by half a point to keep the
        // stroke inside the bubble; the radius shrinks with it so the corners stay parallel.
        painter.drawRoundedRect(m_bubble.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    }
    // Turns the button index into an image index. With a toggle, hovering button 0 gives -1, which
    // matches no thumbnail.
    const int hoveredThumbnail = hoveredButton - (m_foldToggle.isEmpty() ? 0 : 1);
    m_images.paint(painter, imageCache(), env.isDark, hoveredThumbnail);
    paintFiles(painter);

    if (m_showsText) {
        ChatMarkdownElement::PaintState state;
        state.selectedText = selection.element;
        state.selectionStart = selection.start;
        state.selectionLength = selection.length;
        state.selections = selection.ranges;
        state.pointer = m_pointer;
        state.nowMs = nowMs;
        if (isFolded()) {
            // The folded text fades out over its last 32 points: drawn into a layer whose
            // bottom is masked by a gradient.
            const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            // Sized in device pixels so the text stays sharp: a clip of 300 by 176 at a ratio of 2
            // needs 600 by 352.
            QImage layer((m_textClip.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(dpr);
            layer.fill(Qt::transparent);
            {
                // This painter lives in its own block because it must finish before the layer is
                // drawn.
                QPainter lp(&layer);
                lp.setRenderHints(painter.renderHints());
                // Moves the clip's corner to the layer's origin, since the markdown paints at its
                // place in the cell.
                lp.translate(-m_textClip.topLeft());
                m_markdown.paint(lp, colors, state);
                // The mask is given in the layer's own coordinates, so the shift has to go first.
                lp.resetTransform();
                // Keeps what is already drawn in proportion to the gradient's alpha. Only the
                // filled band changes: at a height of 176 the text is untouched down to 144 and
                // gone at 176.
                lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                const double fadeTop = m_textClip.height() - kFadeHeight;
                QLinearGradient fade(0, fadeTop, 0, m_textClip.height());
                fade.setColorAt(0, Qt::black);
                fade.setColorAt(1, Qt::transparent);
                lp.fillRect(QRectF(0, fadeTop, m_textClip.width(), kFadeHeight), fade);
            }
            painter.drawImage(m_textClip.topLeft(), layer);
        } else {
            painter.save();
            // The 2 extra points leave room for glyphs and highlights that reach slightly past the
            // text's frame; intersecting respects a clip the painter already has.
            painter.setClipRect(m_textClip.adjusted(-2, -2, 2, 2), Qt::IntersectClip);
            m_markdown.paint(painter, colors, state);
            painter.restore();
        }
    }
    // Ends the dimming of a queued bubble, so the note and caption under it are drawn at full
    // strength.
    painter.setOpacity(1);
    const QFont caption = ChatCellStyle::font(env, TextStyle::caption);
    const QFontMetricsF metrics(caption);
    if (!m_foldToggle.isEmpty()) {
        QFont font = caption;
        // Index 0 means the toggle only because this branch has checked that it exists.
        font.setUnderline(hoveredButton == 0 || focusedButton == 0);
        painter.setFont(font);
        painter.setPen(ChatRowParts::accent(env));
        painter.drawText(
            QPointF(m_foldToggle.left(), m_foldToggle.top() + metrics.ascent()), FoldToggleButton::title(m_isOpen));
    }
    if (!m_sentNote.isEmpty()) {
        painter.setFont(caption);
        painter.setPen(ChatCellStyle::color(env, SystemColor::secondaryLabel));
        painter.drawText(QPointF(m_sentNote.left(), m_sentNote.top() + metrics.ascent()), kSentNote);
    }
    if (m_caption && !m_captionLayout.isEmpty()) {
        painter.setFont(caption);
        TurnCostCaption::paint(painter, m_captionOrigin, m_captionLayout, env.isDark);
    }
    painter.restore();
}

// Find scrolls to the top of the bubble; an entry without an item has no anchor.
ChatInnerOffsets PersonBubbleCell::findAnchors() const
{
    if (m_itemID.isEmpty())
        return {};
    return { { ChatRowParts::findAnchor(m_itemID), m_bubble.top() } };
}

QString PersonBubbleCell::accessibleText() const
{
    // Speaks the markdown's text form rather than m_text, so markup is not read out.
    return personBubbleAccessibilityLabel(
        m_markdown.spokenText(), int(m_images.images.size()), m_isQueued, m_isSentByServer);
}

} // namespace halvery
