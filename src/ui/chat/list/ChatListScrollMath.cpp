/*
 * Turns a scroll target into a content offset between zero and the furthest scrollable position,
 * or into no result when the target's row can't be found. Row positions come from the caller's
 * frame lookup and positions inside a row from the offsets passed in. A find anchor is first
 * mapped to the row holding its item. Nothing is kept between calls.
 */
#include "ui/chat/list/ChatListScrollMath.h"

#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/list/ChatRows.h"

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

const QString kScrollFindPrefix = QStringLiteral("find-c:");

// Gathers the lambdas' call operators into one visitor, so a target kind without a matching lambda
// fails to compile.
template <class... Fs> struct ScrollOverloaded : Fs...
{
    using Fs::operator()...;
};

} // namespace

std::optional<ChatListScrollMath::Resolution> ChatListScrollMath::resolve(const ChatListScrollTarget &target,
    const ChatScroll::Geometry &geometry, const QList<ChatListEntry> &entries, const RowFrameLookup &rowFrame,
    const QHash<QString, ChatInnerOffsets> &anchorOffsets)
{
    // Content 1000 high in a container of 400 gives 600; content shorter than the container gives
    // 0, which pins every resolved target to the top.
    const double maxOffset = std::max(geometry.contentHeight - geometry.containerHeight, 0.0);
    const auto clamp = [maxOffset](double y) {
        // NaN compares false with everything, so the max and min below would hand it through
        // unchanged.
        if (std::isnan(y))
            y = 0;
        return std::min(std::max(y, 0.0), maxOffset);
    };
    const auto frameOf
        = [&](const QString &id) -> std::optional<ChatVisibleRow> { return rowFrame ? rowFrame(id) : std::nullopt; };
    using Result = std::optional<Resolution>;
    return std::visit(
        ScrollOverloaded {
            [&](const ChatListScrollTarget::Offset &offset) -> Result {
                return Resolution { clamp(offset.y), {} };
            },
            [&](const ChatListScrollTarget::Row &row) -> Result {
                const auto frame = frameOf(row.id);
                if (!frame)
                    return std::nullopt;
                if (row.position == ChatListScrollTarget::Position::top)
                    return Resolution { clamp(frame->minY), {} };
                // Centres the row: one spanning 500 to 540 in a container of 400 resolves to 520 -
                // 200 = 320.
                return Resolution { clamp((frame->minY + frame->maxY) * 0.5 - geometry.containerHeight * 0.5), {} };
            },
            [&](const ChatListScrollTarget::FindAnchor &find) -> Result {
                const auto id = rowID(find.anchorID, entries);
                if (!id)
                    return std::nullopt;
                const auto frame = frameOf(*id);
                if (!frame)
                    return std::nullopt;
                const auto offsets = anchorOffsets.constFind(*id);
                if (offsets != anchorOffsets.cend()) {
                    const auto offset = offsets->constFind(find.anchorID);
                    if (offset != offsets->cend())
                        return Resolution { clamp(offset.value() + frame->minY - geometry.containerHeight * 0.5), {} };
                }
                // No offset is known for this anchor, so the row's top is centred instead, and the
                // anchor's id in the result marks the position as an estimate.
                return Resolution { clamp(frame->minY - geometry.containerHeight * 0.5), find.anchorID };
            },
            [&](const ChatListScrollTarget::Anchor &held) -> Result {
                const ChatListAnchor &anchor = held.anchor;
                const auto frame = frameOf(anchor.rowID);
                if (!frame)
                    return std::nullopt;
                double y = frame->minY + anchor.gapFromVisibleTop;
                // Follows content that moved within the row: with the row at 1000, a gap of 30 and
                // an inner offset gone from 80 to 120, y becomes 1070. Without a current offset
                // the gap alone decides.
                if (anchor.innerAnchor) {
                    const auto offsets = anchorOffsets.constFind(anchor.rowID);
                    if (offsets != anchorOffsets.cend()) {
                        const auto offset = offsets->constFind(*anchor.innerAnchor);
                        if (offset != offsets->cend())
                            y += offset.value() - anchor.innerOffset;
                    }
                }
                return Resolution { clamp(y), {} };
            },
            [&](const ChatListScrollTarget::Top &) -> Result {
                return Resolution { 0, {} };
            },
            [&](const ChatListScrollTarget::Bottom &) -> Result {
                return Resolution { maxOffset, {} };
            },
        },
        target.value);
}

std::optional<QString> ChatListScrollMath::rowID(const QString &findAnchor, const QList<ChatListEntry> &entries)
{
    if (!findAnchor.startsWith(kScrollFindPrefix))
        return std::nullopt;
    QString candidate = findAnchor.mid(kScrollFindPrefix.size());
    // Tries the longest id first, since an item id may itself contain colons: "a:b:0", then "a:b",
    // then "a". Each pass drops one part, so the loop ends once no colon is left.
    while (true) {
        for (const ChatListEntry &entry : entries) {
            const ChatListEntry::Row *row = entry.asRow();
            if (row && ChatRows::holdsItem(row->model, candidate))
                return row->model.id;
        }
        const qsizetype colon = candidate.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return std::nullopt;
        candidate.truncate(colon);
    }
}

} // namespace halvery
