/*
 * Guesses a row's height from its text and state, without laying anything out. estimate() derives
 * a line height and a character width from the body size, picks a formula by the entry's kind and,
 * for ordinary rows, adds room for the footer. Nearly all formulas come down to textLines(), which
 * counts wrapped lines as if every character had the same width. As it walks whole texts, it and
 * newlineCount() read several UTF-16 units at a time.
 */
#include "ui/chat/list/ChatRowHeightEstimator.h"

#include "store/subagents/SubagentRunText.h"
#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/rows/NoticeHeading.h"
#include "ui/tools/ToolRow.h"
#include "ui/tools/ToolRunRow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halvery {

namespace {

constexpr double kBubbleCap = 226;

struct Metrics
{
    double line; // line height
    double character; // character width

    explicit Metrics(double bodySize)
        : line(bodySize * 1.35)
        , character(bodySize * 0.55)
    {
    }

    // At body size 13 a character is 7.15 wide, so a width of 720 gives 100. Callers subtract
    // insets first, which can make a narrow width negative; the two lower bounds keep the result
    // at 1 or more.
    [[nodiscard]] qint64 charactersPerLine(double width) const
    {
        const double characters = std::max(width, 1.0) / character;
        return std::max<qint64>(1, qint64(std::trunc(characters)));
    }
};

// At width 500 and body size 13 the text gets 376 points, or 52 characters a line; 100 characters
// take 2 lines, and the height is 2 * 17.55 + 24 = 59.1.
double bubble(const QString &text, double width, const Metrics &m)
{
    return m.line * double(ChatRowHeightEstimator::textLines(text, m.charactersPerLine(width * 0.8 - 24))) + 24;
}

double resultHeight(const ChatItem &item, const ChatRowContext &context, double line)
{
    if (!item.tool || !item.tool->result || item.tool->result->isEmpty())
        return line;
    // Result lines are counted by their line feeds, without wrapping. A result of 101 lines counts
    // as 40 unless its item is in fullResultIDs.
    qint64 n = ChatRowHeightEstimator::newlineCount(*item.tool->result) + 1;
    if (!context.fullResultIDs.contains(item.id))
        n = std::min<qint64>(n, 40);
    return line * double(n) + 16;
}

// Serves notices and unknown kinds. A closed one is a single heading line; an open one adds the
// wrapped lines of its body.
double noticeHeight(const ChatItem &item, const ChatRowContext &context, double width, const Metrics &m)
{
    const bool expanded = context.expandedIDs.contains(item.id);
    const bool showsFullText = item.showsFullText.value_or(false);
    QString body;
    bool open = false;
    if (item.kind == ChatItemKind::notice && showsFullText) {
        body = NoticeHeading::trimmedEnd(item.text);
        open = true;
    } else if (item.kind == ChatItemKind::notice) {
        const NoticeHeading heading = NoticeHeading::of(item.text, item.isErrorNotice(), HiddenItemLabel::text(item));
        // Being expanded is not enough: without a body or a forced opening there is nothing to
        // unfold, and the row keeps its closed height.
        open = expanded && (heading.forcesOpen || !heading.body.isEmpty());
        body = heading.body;
    } else {
        const NoticeHeading heading = NoticeHeading::of(item.text, false, std::nullopt);
        open = (showsFullText || expanded) && (heading.forcesOpen || !heading.body.isEmpty());
        body = heading.body;
    }
    if (!open)
        return m.line + 12;
    return m.line * double(ChatRowHeightEstimator::textLines(body, m.charactersPerLine(width - 48)) + 1) + 12;
}

double itemHeight(const ChatItem &item, const ChatRowContext &context, double width, const Metrics &m)
{
    const auto expanded = [&] { return context.expandedIDs.contains(item.id); };
    switch (item.kind) {
    case ChatItemKind::person: {
        const double b = bubble(item.text, width, m);
        // The cap holds until the item is expanded; a prompt below it keeps its own height either
        // way.
        return b > kBubbleCap && !expanded() ? kBubbleCap : b;
    }
    case ChatItemKind::claude:
        return m.line * double(ChatRowHeightEstimator::textLines(item.text, m.charactersPerLine(width))) + 12;
    case ChatItemKind::tool: {
        if (!expanded())
            return m.line + 12;
        double height = m.line + 12 + resultHeight(item, context, m.line);
        if (!ToolRow::boardCallHeaders({ item }).isEmpty())
            height += m.line + 8;
        return height;
    }
    case ChatItemKind::notice:
    case ChatItemKind::unknown:
        break;
    }
    return noticeHeight(item, context, width, m);
}

// The run and its items unfold separately through the same expandedIDs set: the run by model.id,
// each item by its own id. A closed run counts just its base height and summary, even when some of
// its items are marked as expanded.
double runHeight(const ChatRowModel &model, const ChatRowContext &context, double width, const Metrics &m)
{
    double height = m.line + 20;
    const qint64 n = m.charactersPerLine(width - 44);
    if (const auto summary = ToolRunRow::summary(model.items))
        height += m.line * double(ChatRowHeightEstimator::textLines(summary->shown(), n));
    if (!context.expandedIDs.contains(model.id))
        return height;
    const bool anyItemExpanded = std::any_of(model.items.cbegin(), model.items.cend(),
        [&](const ChatItem &item) { return context.expandedIDs.contains(item.id); });
    // One expanded item is enough to count the headers of the whole run.
    if (anyItemExpanded) {
        const qsizetype headers = ToolRow::boardCallHeaders(model.items).size();
        height += (m.line + 8) * double(headers);
    }
    for (const ChatItem &item : model.items) {
        height += m.line + 4;
        if (!context.expandedIDs.contains(item.id))
            continue;
        // An expanded hidden item is measured by its own wrapped text, any other by its tool
        // result.
        if (!item.hidden)
            height += resultHeight(item, context, m.line);
        else
            height += m.line * double(ChatRowHeightEstimator::textLines(item.text, n));
    }
    return height;
}

double modelHeight(const ChatRowModel &model, const ChatRowContext &context, double width, const Metrics &m)
{
    switch (model.kind) {
    case ChatRowModel::Kind::item:
        return model.items.isEmpty() ? m.line + 12 : itemHeight(model.items.first(), context, width, m);
    case ChatRowModel::Kind::toolRun:
        return runHeight(model, context, width, m);
    case ChatRowModel::Kind::subagentRun: {
        double height = m.line + 20;
        if (!model.items.isEmpty()) {
            if (const auto summary = SubagentRunText::summary(model.items.first()))
                height += m.line * double(ChatRowHeightEstimator::textLines(*summary, m.charactersPerLine(width - 44)));
        }
        return height;
    }
    }
    return m.line + 12;
}

// With a reply, the footer is one 22-point line or nothing, whatever else is set. Without one,
// footer, caption and turn add 22 each, so a caption with a turn gives 44.
double footerAllowance(const ChatRowCost &cost)
{
    if (cost.reply)
        return !cost.turn && cost.reply->slot == ReplyActionSlot::absent ? 0 : 22;
    return 22.0 * double(int(cost.footer.has_value()) + int(cost.caption.has_value()) + int(cost.turn.has_value()));
}

// Joins the lambdas into one overload set, from which std::visit picks by the entry's type. An
// entry type that no lambda accepts stops the build.
template <class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};

} // namespace

double ChatRowHeightEstimator::estimate(const ChatListEntry &entry, double width, double bodySize)
{
    // The negated comparison also catches NaN, which a plain bodySize <= 0 would let through.
    if (!(bodySize > 0) || !std::isfinite(bodySize))
        bodySize = 13;
    const Metrics m(bodySize);
    return std::visit(Overloaded {
                          [&](const ChatListEntry::Earlier &) { return m.line + 24; },
                          [&](const ChatListEntry::Working &) { return m.line + 16; },
                          [&](const ChatListEntry::Queued &queued) { return bubble(queued.item->text, width, m); },
                          [&](const ChatListEntry::NewDivider &) { return 22.0; },
                          [&](const ChatListEntry::Row &row) {
                              return modelHeight(row.model, row.context, width, m) + footerAllowance(row.cost);
                          },
                      },
        entry.value());
}

namespace {

// Four UTF-16 units at a time: whether any is a line feed or a surrogate. Most text has
// neither in most blocks, so a block usually counts as four scalars in one step.
constexpr quint64 kLanes = 0x0001000100010001ULL;
constexpr quint64 kHighBits = 0x8000800080008000ULL;

// Subtracting 1 from a zero lane sets its top bit, and ~v drops lanes that had that bit already. A
// borrow can also mark the lane above a zero one, so the result tells whether there is a zero
// lane, not which one it is.
constexpr bool anyZeroLane(quint64 v)
{
    return ((v - kLanes) & ~v & kHighBits) != 0;
}

inline bool blockNeedsCare(quint64 v)
{
    // XOR turns the lanes that match into zero. Masking with 0xF800 first maps the whole surrogate
    // range to 0xD800: 0xDC12 becomes 0xD800.
    return anyZeroLane(v ^ (kLanes * u'\n')) || anyZeroLane((v & (kLanes * 0xF800)) ^ (kLanes * 0xD800));
}

} // namespace

// Each piece between line feeds takes its length divided by n, rounded up, and at least one line.
// With n = 10, pieces of 25, 0 and 5 characters give 3 + 1 + 1 = 5.
qint64 ChatRowHeightEstimator::textLines(const QString &text, qint64 charactersPerLine)
{
    const qint64 n = std::max<qint64>(1, charactersPerLine);
    qint64 lines = 0;
    qint64 count = 0; // scalars of the current piece
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    const auto unit = [&](qsizetype i) {
        const char16_t c = units[i];
        if (c == u'\n') {
            // Checks the unit before, also across a block's edge, so a pair split between two
            // blocks still counts once. A low surrogate on its own counts as one.
            lines += std::max<qint64>(1, (count + n - 1) / n);
            count = 0;
        } else if (!QChar::isLowSurrogate(c) || i == 0 || !QChar::isHighSurrogate(units[i - 1])) {
            ++count; // a surrogate pair is one scalar
        }
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight units at a time; a block with line feeds but no surrogate ends its pieces at
    // the feeds' places.
    const __m128i feed = _mm_set1_epi16(short(u'\n'));
    const __m128i surrogateBits = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        // The mask has two bits per unit, hence the division by 2 and the two-bit clearing below.
        // A feed at unit 3 sets bits 6 and 7: 3 units end the piece, and the 4 after it start the
        // next.
        int feeds = _mm_movemask_epi8(_mm_cmpeq_epi16(v, feed));
        const int surrogates = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, surrogateBits), surrogate));
        if (surrogates != 0) {
            for (qsizetype j = i; j < i + 8; ++j)
                unit(j);
            continue;
        }
        int at = 0; // units of the block counted so far
        while (feeds != 0) {
            const int place = std::countr_zero(unsigned(feeds)) / 2;
            count += place - at;
            lines += std::max<qint64>(1, (count + n - 1) / n);
            count = 0;
            at = place + 1;
            feeds &= ~(3 << (2 * place));
        }
        count += 8 - at;
    }
#endif
    // Takes what the eight-unit loop left over, or the whole text where SSE2 is absent.
    for (; i + 4 <= size; i += 4) {
        quint64 block;
        // memcpy reads the four units without needing the text to be aligned for a quint64.
        std::memcpy(&block, units + i, sizeof block);
        if (!blockNeedsCare(block)) {
            count += 4;
            continue;
        }
        for (qsizetype j = i; j < i + 4; ++j)
            unit(j);
    }
    for (; i < size; ++i)
        unit(i);
    // The last piece has no feed to close it, so it is added here. Empty text therefore gives 1
    // line, and text ending in a feed gets one more.
    return lines + std::max<qint64>(1, (count + n - 1) / n);
}

qint64 ChatRowHeightEstimator::newlineCount(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qint64 count = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 block;
        std::memcpy(&block, units + i, sizeof block);
        // Surrogates do not matter here, so a block is looked at unit by unit just when it holds a
        // feed.
        if (!anyZeroLane(block ^ (kLanes * u'\n')))
            continue;
        for (qsizetype j = i; j < i + 4; ++j)
            count += units[j] == u'\n';
    }
    for (; i < size; ++i)
        count += units[i] == u'\n';
    return count;
}

// The full bubble, without the cap that itemHeight() puts on a prompt that is not expanded.
double ChatRowHeightEstimator::bubbleHeight(const QString &text, double width, double bodySize)
{
    if (!(bodySize > 0) || !std::isfinite(bodySize))
        bodySize = 13;
    return bubble(text, width, Metrics(bodySize));
}

} // namespace halvery
