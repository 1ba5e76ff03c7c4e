/*
 * Replaces invisible and direction-changing characters with visible code point marks, so a reader
 * sees that they are there. reveal marks each hidden character, while revealProse spares the
 * selectors, joiners and tags that form emoji sequences. Both can fill a map from text positions
 * to shown positions, which Shown::range uses to carry a range across. The name and title
 * functions reveal first and add direction characters afterwards; in the other order their own
 * additions would be marked as hidden.
 */
#include "store/text/HiddenMarks.h"

#include "net/NetLog.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <utility>

namespace halvery::HiddenMarks {

bool isHidden(char32_t c)
{
    // ASCII is settled before the lookups, so tabs and line feeds are never marked.
    if (c < 0x80)
        return false;
    const auto point = UChar32(c);
    if (u_hasBinaryProperty(point, UCHAR_BIDI_CONTROL)
        || u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return true;
    // The line and paragraph separators have neither property above and need this check by
    // category.
    const auto type = u_charType(point);
    return type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

namespace {

// The code point at `at` and the number of UTF-16 units it takes (a lone
// surrogate stands for itself).
std::pair<char32_t, qsizetype> pointAt(const QString &text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return { QChar::surrogateToUcs4(c, text.at(at + 1)), 2 };
    return { c.unicode(), 1 };
}

bool holdsHidden(const QString &text)
{
    for (qsizetype at = 0; at < text.size();) {
        const auto [point, units] = pointAt(text, at);
        if (isHidden(point))
            return true;
        at += units;
    }
    return false;
}

QString mark(char32_t c)
{
    // Pads to four digits: U+00AD gives "AD", shown as "00AD"; longer values such as U+E0001 keep
    // their five.
    return QStringLiteral("\u27E8U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0')
        + QStringLiteral("\u27E9");
}

// The shown text, and when `starts` is given where each unit of the text
// lands in it.
QString reveal(const QString &text, QList<qsizetype> *starts)
{
    // Starts as the identity, which is already the right map when the early return below hands the
    // text back unchanged. The extra last entry stands for the end of the text.
    if (starts) {
        starts->resize(text.size() + 1);
        for (qsizetype i = 0; i <= text.size(); ++i)
            (*starts)[i] = i;
    }
    if (!holdsHidden(text))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype at = 0; at < text.size();) {
        const auto [point, units] = pointAt(text, at);
        if (starts) {
            // Both halves of a surrogate pair map to the same place. For "a", U+200B, "b" the mark
            // takes 8 units, so the map reads 0, 1, 9, 10.
            for (qsizetype u = 0; u < units; ++u)
                (*starts)[at + u] = out.size();
        }
        if (isHidden(point))
            out += mark(point);
        else
            out.append(text.constData() + at, units);
        at += units;
    }
    if (starts)
        starts->last() = out.size();
    return out;
}

} // namespace

QString revealed(const QString &text)
{
    return reveal(text, nullptr);
}

Shown revealedMapped(const QString &text)
{
    Shown out;
    out.text = reveal(text, &out.starts);
    return out;
}

namespace {

struct Point
{
    char32_t c = 0;
    qsizetype at = 0;
    qsizetype units = 1;
};

bool has(char32_t c, UProperty property)
{
    return u_hasBinaryProperty(UChar32(c), property);
}

bool isVariationSelector(char32_t c)
{
    return c >= 0xFE00 && c <= 0xFE0F;
}

bool isTag(char32_t c)
{
    return c >= 0xE0020 && c <= 0xE007F;
}

constexpr char32_t kJoiner = 0x200D;
constexpr char32_t kBlackFlag = 0x1F3F4;
constexpr char32_t kKeycap = 0x20E3;
constexpr char32_t kCancelTag = 0xE007F;

// Whether the selector or joiner at `i` belongs to an emoji sequence.
bool joinsEmoji(const QList<Point> &points, qsizetype i)
{
    const char32_t c = points[i].c;
    // 0 stands for a missing neighbour, which is why the keycap test below rules it out
    // explicitly.
    const char32_t before = i > 0 ? points[i - 1].c : 0;
    const char32_t after = i + 1 < points.size() ? points[i + 1].c : 0;
    if (isVariationSelector(c)) {
        if (before < 0x80) // a keycap: a digit, "#" or "*", the selector, the keycap mark
            return before != 0 && has(before, UCHAR_EMOJI) && after == kKeycap;
        return has(before, UCHAR_EMOJI);
    }
    if (c == kJoiner) {
        // The joiner needs a pictograph after it and, before it, a pictograph, a skin tone
        // modifier, or a selector that itself follows a pictograph. Between two letters it is
        // shown.
        const bool joinsFrom = has(before, UCHAR_EXTENDED_PICTOGRAPHIC) || has(before, UCHAR_EMOJI_MODIFIER)
            || (isVariationSelector(before) && i > 1 && has(points[i - 2].c, UCHAR_EXTENDED_PICTOGRAPHIC));
        return joinsFrom && has(after, UCHAR_EXTENDED_PICTOGRAPHIC);
    }
    return false;
}

QString revealProse(const QString &text, QList<qsizetype> *starts)
{
    if (starts) {
        starts->resize(text.size() + 1);
        for (qsizetype i = 0; i <= text.size(); ++i)
            (*starts)[i] = i;
    }
    if (!holdsHidden(text))
        return text;
    // Decoded up front because joinsEmoji and the tag check look at neighbouring points.
    QList<Point> points;
    points.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const auto [point, units] = pointAt(text, at);
        points.append({ point, at, units });
        at += units;
    }
    QString out;
    out.reserve(text.size() + 16);
    const auto landed = [&](const Point &p) {
        // Must run before the append, while out.size() is still where the point begins.
        if (starts) {
            for (qsizetype u = 0; u < p.units; ++u)
                (*starts)[p.at + u] = out.size();
        }
    };
    const auto keep = [&](const Point &p) {
        landed(p);
        out.append(text.constData() + p.at, p.units);
    };
    const auto show = [&](const Point &p) {
        landed(p);
        out += mark(p.c);
    };
    for (qsizetype i = 0; i < points.size(); ++i) {
        const Point &p = points[i];
        if (isTag(p.c)) {
            // A run of tags stays whole when it follows the black flag and
            // the cancel tag ends it (a flag's sequence); else each shows.
            qsizetype end = i;
            while (end < points.size() && isTag(points[end].c) && points[end].c != kCancelTag)
                ++end;
            if (end < points.size() && points[end].c == kCancelTag)
                ++end;
            // The scan above takes in at least the point at i, so end - 1 is valid.
            const bool flag = i > 0 && points[i - 1].c == kBlackFlag && points[end - 1].c == kCancelTag;
            for (; i < end; ++i) {
                if (flag)
                    keep(points[i]);
                else
                    show(points[i]);
            }
            // The inner loop stopped at end; stepping back lets the outer increment land on it
            // rather than skip it.
            --i;
        } else if (isHidden(p.c) && !joinsEmoji(points, i)) {
            show(p);
        } else {
            keep(p);
        }
    }
    if (starts)
        starts->last() = out.size();
    return out;
}

} // namespace

QString revealedProse(const QString &text)
{
    return revealProse(text, nullptr);
}

Shown revealedProseMapped(const QString &text)
{
    Shown out;
    out.text = revealProse(text, &out.starts);
    return out;
}

std::pair<qsizetype, qsizetype> Shown::range(qsizetype start, qsizetype length) const
{
    if (starts.isEmpty())
        return { 0, 0 };
    const qsizetype end = starts.size() - 1;
    const qsizetype from = std::clamp<qsizetype>(start, 0, end);
    // Held to at least from, so the length is never negative. With starts 0, 1, 9, 10, range(1, 1)
    // gives 1 and 8, and range(5, 2) gives 10 and 0.
    const qsizetype to = std::clamp<qsizetype>(start + std::max<qsizetype>(0, length), from, end);
    return { starts[from], starts[to] - starts[from] };
}

QString revealedCapped(const QString &text, qsizetype limit)
{
    // The limit applies before marks are added, so the result can be longer than it.
    return revealed(cappedText(text, limit));
}

QString isolated(const QString &shown)
{
    return QChar(0x2068) + shown + QChar(0x2069);
}

bool holdsRightToLeft(const QString &text)
{
    for (qsizetype at = 0; at < text.size();) {
        const auto [point, units] = pointAt(text, at);
        switch (u_charDirection(UChar32(point))) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_ARABIC_NUMBER:
            return true;
        default:
            break;
        }
        at += units;
    }
    return false;
}

QString isolatedName(const QString &name)
{
    const QString shown = revealed(name);
    return holdsRightToLeft(shown) ? isolated(shown) : shown;
}

QString guardedTitle(const QString &name)
{
    const QString shown = revealed(name);
    // Left-to-right marks at both ends, in place of the isolate isolatedName uses.
    return holdsRightToLeft(shown) ? QChar(0x200E) + shown + QChar(0x200E) : shown;
}

} // namespace halvery::HiddenMarks
