/*
 * Turns the line rectangles of laid-out option text into frames for painting and pointer tests,
 * using pure functions that hold no state. `optionFrames` drives the chain: line rectangles become
 * bands, bands become fills, fills become hits, and the quick send is placed on the first line. A
 * pointer position then goes through `lineAt` to a board line, `hoveredOption` to an option index,
 * and `shownQuickSendLine` to the line whose quick send shows, which `plainClickLine` needs to
 * leave that control's clicks alone.
 */
#include "ui/board/flow/PickRowLayout.h"

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {
constexpr double kFillReach = 4;
constexpr double kQuickSend = 28;
constexpr double kCommandButton = 26;
constexpr double kQuickSendMargin = 8;
constexpr double kMarkerFloor = 32;
constexpr double kMarkerCharacter = 0.62;
constexpr double kMarkerInset = 8;
} // namespace

// Bands must come in top to bottom order, since each gap is measured against the list neighbours.
QList<QRectF> PickRowLayout::fillFrames(const QList<QRectF> &bands, double width)
{
    const double w = width > 0 ? width : 0;
    // Both neighbours reach into the same gap, so halving what exceeds 2 keeps 2 points clear
    // between fills: a gap of 6 gives 2 each, 10 or more gives 4 each. A gap of 2 or less, or an
    // overlap, gives 0.
    auto reach = [](double gap) { return std::max(0.0, std::min((gap - 2) * 0.5, kFillReach)); };
    QList<QRectF> fills;
    fills.reserve(bands.size());
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const QRectF &band = bands.at(i);
        const double up = i == 0 ? kFillReach : reach(band.top() - bands.at(i - 1).bottom());
        const double down = i + 1 == bands.size() ? kFillReach : reach(bands.at(i + 1).top() - band.bottom());
        fills.append(QRectF(0, band.top() - up, w, band.height() + up + down));
    }
    return fills;
}

QList<QRectF> PickRowLayout::hitFrames(const QList<QRectF> &fills, double minHeight)
{
    QList<QRectF> hits;
    hits.reserve(fills.size());
    for (const QRectF &fill : fills) {
        if (fill.height() >= minHeight) {
            hits.append(fill);
            continue;
        }
        // A 20-point fill with a minimum of 28 grows 4 up and 4 down. Grown hits can overlap their
        // neighbours; `plainClickLine` settles that by order.
        const double grow = (minHeight - fill.height()) / 2;
        hits.append(fill.adjusted(0, -grow, 0, grow));
    }
    return hits;
}

std::optional<QRectF> BoardFlowGeometry::band(const QList<QRectF> &rects, double width)
{
    if (rects.isEmpty())
        return std::nullopt;
    double top = rects.first().top();
    double bottom = rects.first().bottom();
    for (const QRectF &rect : rects) {
        top = std::min(top, rect.top());
        bottom = std::max(bottom, rect.bottom());
    }
    if (!(bottom > top))
        return std::nullopt;
    return QRectF(0, top, width, bottom - top);
}

double BoardFlowGeometry::depthIndent(qint64 depth, double bodySize)
{
    // The factor scales with the body size: depth 2 indents 44 at body 15 and 88 at body 30.
    return double(depth) * bodySize * (22.0 / 15.0);
}

QRectF BoardFlowGeometry::deleteGlyphFrame(const QRectF &firstLine, qint64 depth, double bodySize)
{
    return QRectF(depthIndent(depth, bodySize), firstLine.top(), 1.5 * bodySize, firstLine.height());
}

QRectF BoardFlowGeometry::focusRingFrame(const QRectF &firstLine, qint64 depth, double bodySize, double width)
{
    const double x = depthIndent(depth, bodySize);
    return QRectF(x, firstLine.top(), std::max(0.0, width - x), firstLine.height());
}

double BoardFlowGeometry::quickSendWidth(bool hasCommands)
{
    return hasCommands ? PickRowLayout::kRowSpacing + kCommandButton + kQuickSend : kQuickSend;
}

QRectF BoardFlowGeometry::quickSendRect(const QRectF &firstLine, double width, bool hasCommands)
{
    const double w = quickSendWidth(hasCommands);
    // With commands at width 400 this spans x 330 to 392.
    return QRectF(width - w - kQuickSendMargin, firstLine.top(), w, firstLine.height());
}

double BoardFlowGeometry::markerWidth(bool isCheck, double bodySize, qsizetype glyphCharacters)
{
    if (!isCheck)
        return kMarkerFloor;
    // At body 15, three characters need 27.9, rounded up to 28, so the floor of 32 wins; four need
    // 37.2 and get 38.
    return std::max(std::ceil(bodySize * double(glyphCharacters) * kMarkerCharacter), kMarkerFloor);
}

std::optional<PickRowLayout::CheckLeading> BoardFlowGeometry::checkLeading(
    bool isCheck, double bodySize, qsizetype glyphCharacters)
{
    if (!isCheck)
        return std::nullopt;
    return PickRowLayout::CheckLeading { markerWidth(true, bodySize, glyphCharacters), 8, 16, 8 };
}

double BoardFlowGeometry::markerX(qint64 depth, double bodySize)
{
    return depthIndent(depth, bodySize) + kMarkerInset;
}

QList<std::optional<BoardFlowOptionFrame>> BoardFlowGeometry::optionFrames(
    const QList<OptionLines> &options, double width)
{
    // Every slot starts empty and keeps its option's index, so callers can use one index for both
    // lists.
    QList<std::optional<BoardFlowOptionFrame>> frames(options.size());
    if (!(width > 0))
        return frames;
    // Options without a band are left out of `bands`, so their neighbours measure the gap straight
    // across them. `kept` maps each band back to its option: if option 1 of three has no
    // rectangles, `kept` is 0, 2.
    QList<qsizetype> kept;
    QList<QRectF> bands;
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (const std::optional<QRectF> b = band(options.at(i).rects, width)) {
            kept.append(i);
            bands.append(*b);
        }
    }
    const QList<QRectF> fills = PickRowLayout::fillFrames(bands, width);
    // A minimum of 0 leaves the hits equal to the fills.
    const QList<QRectF> hits = PickRowLayout::hitFrames(fills, 0);
    for (qsizetype k = 0; k < kept.size(); ++k) {
        const OptionLines &option = options.at(kept.at(k));
        // Options that are not list items shape their neighbours' fills but get no frame.
        if (!option.isListItem || option.rects.isEmpty())
            continue;
        frames[kept.at(k)] = BoardFlowOptionFrame { option.line, fills.at(k), hits.at(k),
            quickSendRect(option.rects.first(), width, option.hasCommands) };
    }
    return frames;
}

std::optional<qsizetype> BoardFlowGeometry::hoveredOption(
    const std::optional<qint64> &line, const QList<std::optional<BoardFlowOptionFrame>> &frames)
{
    if (!line)
        return std::nullopt;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (frames.at(i) && frames.at(i)->line == *line)
            return i;
    }
    return std::nullopt;
}

std::optional<qint64> BoardFlowGeometry::shownQuickSendLine(const QList<OptionState> &options,
    const std::optional<qsizetype> &hovered, const QList<std::optional<BoardFlowOptionFrame>> &frames)
{
    auto isVisible = [&](qsizetype i) {
        return options.at(i).hasAnswer && (options.at(i).isPicked || (hovered && *hovered == i));
    };
    std::optional<qsizetype> chosen;
    if (hovered && *hovered >= 0 && *hovered < options.size() && isVisible(*hovered)) {
        chosen = hovered;
    } else {
        // A visible hovered option was already taken above, so this finds the first picked one
        // with an answer. With option 0 picked and option 2 hovered, 2 wins if it has an answer,
        // otherwise 0.
        for (qsizetype i = 0; i < options.size(); ++i) {
            if (isVisible(i)) {
                chosen = i;
                break;
            }
        }
    }
    // A chosen option without a frame ends the search; no other option takes its place.
    if (!chosen || *chosen >= frames.size() || !frames.at(*chosen))
        return std::nullopt;
    return frames.at(*chosen)->line;
}

std::optional<qint64> BoardFlowOptionFrame::lineAt(QPointF at, const QList<BoardFlowOptionFrame> &frames)
{
    for (const BoardFlowOptionFrame &frame : frames) {
        if (frame.fill.contains(at))
            return frame.line;
    }
    return std::nullopt;
}

std::optional<qint64> BoardFlowOptionFrame::plainClickLine(
    QPointF at, const QList<BoardFlowOptionFrame> &frames, std::optional<qint64> shownQuickSendLine)
{
    // `contains` includes edges, so a point on an edge shared by two frames goes to the later one
    // here, but to the earlier one in `lineAt`.
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        if (!it->hit.contains(at))
            continue;
        // Returns at once, so the click cannot fall through to an overlapping earlier frame. An
        // empty `shownQuickSendLine` equals no line.
        if (shownQuickSendLine == it->line && it->quickSend.contains(at))
            return std::nullopt;
        return it->line;
    }
    return std::nullopt;
}

} // namespace halvery
