#include "net/text/HiddenMarks.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <utility>

namespace halvery::HiddenMarks {

bool isHidden(char32_t c)
{
    if (c < 0x80)
        return false;
    const auto point = UChar32(c);
    if (u_hasBinaryProperty(point, UCHAR_BIDI_CONTROL)
        || u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return true;
    const auto type = u_charType(point);
    return type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool hidesInCommand(char32_t c)
{
    if (c == u'\t' || c == u'\n')
        return false;
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || isHidden(c);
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

QString mark(char32_t c)
{
    return QStringLiteral("\u27E8U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0')
        + QStringLiteral("\u27E9");
}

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

bool isTag(char32_t c)
{
    return c >= 0xE0020 && c <= 0xE007F;
}

bool isTagLetter(char32_t c)
{
    return c >= 0xE0061 && c <= 0xE007A; // the tags of "a" to "z"
}

bool isTagDigit(char32_t c)
{
    return c >= 0xE0030 && c <= 0xE0039; // the tags of "0" to "9"
}

constexpr char32_t kJoiner = 0x200D;
constexpr char32_t kTextSelector = 0xFE0E;
constexpr char32_t kEmojiSelector = 0xFE0F;
constexpr char32_t kBlackFlag = 0x1F3F4;
constexpr char32_t kKeycap = 0x20E3;
constexpr char32_t kCancelTag = 0xE007F;

// Whether the selector or joiner at `i` belongs to an emoji sequence: a
// presentation selector after an emoji (a keycap's after its digit, "#" or
// "*" and before the keycap mark), a joiner between two pictographs (the
// first perhaps in its emoji form or with a skin tone).
bool joinsEmoji(const QList<Point> &points, qsizetype i)
{
    const char32_t c = points[i].c;
    const char32_t before = i > 0 ? points[i - 1].c : 0;
    const char32_t after = i + 1 < points.size() ? points[i + 1].c : 0;
    if (c == kTextSelector || c == kEmojiSelector) {
        if (before < 0x80)
            return c == kEmojiSelector && before != 0 && has(before, UCHAR_EMOJI) && after == kKeycap;
        return has(before, UCHAR_EMOJI);
    }
    if (c == kJoiner) {
        const bool joinsFrom = has(before, UCHAR_EXTENDED_PICTOGRAPHIC) || has(before, UCHAR_EMOJI_MODIFIER)
            || (before == kEmojiSelector && i > 1 && has(points[i - 2].c, UCHAR_EXTENDED_PICTOGRAPHIC));
        return joinsFrom && has(after, UCHAR_EXTENDED_PICTOGRAPHIC);
    }
    return false;
}

// The end of the run of tags that starts at `i`: just past its cancel tag,
// else past its last tag.
qsizetype tagRunEnd(const QList<Point> &points, qsizetype i)
{
    qsizetype end = i;
    while (end < points.size() && isTag(points[end].c) && points[end].c != kCancelTag)
        ++end;
    if (end < points.size() && points[end].c == kCancelTag)
        ++end;
    return end;
}

// Whether the tags [from, end) after the black flag spell a subdivision's
// flag: two letters (the region), one to four letters or digits, the cancel
// tag. Any other run of tags carries text no one sees.
bool isSubdivisionFlag(const QList<Point> &points, qsizetype from, qsizetype end)
{
    if (from == 0 || points[from - 1].c != kBlackFlag)
        return false;
    const qsizetype count = end - from;
    if (count < 4 || count > 7 || points[end - 1].c != kCancelTag)
        return false;
    if (!isTagLetter(points[from].c) || !isTagLetter(points[from + 1].c))
        return false;
    for (qsizetype k = from + 2; k < end - 1; ++k) {
        if (!isTagLetter(points[k].c) && !isTagDigit(points[k].c))
            return false;
    }
    return true;
}

enum class Form {
    text, // the selectors, joiners and tags of a well-formed emoji sequence stay
    command, // every hidden character and control shows
};

bool hides(char32_t c, Form form)
{
    return form == Form::command ? hidesInCommand(c) : isHidden(c);
}

std::optional<char32_t> firstHiding(const QString &text, Form form)
{
    for (qsizetype at = 0; at < text.size();) {
        const auto [point, units] = pointAt(text, at);
        if (hides(point, form))
            return point;
        at += units;
    }
    return std::nullopt;
}

// The shown text, and when `starts` is given where each unit of the text
// lands in it.
QString reveal(const QString &text, QList<qsizetype> *starts, Form form)
{
    if (starts) {
        starts->resize(text.size() + 1);
        for (qsizetype i = 0; i <= text.size(); ++i)
            (*starts)[i] = i;
    }
    if (!firstHiding(text, form))
        return text;
    const bool keepEmoji = form == Form::text;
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
    for (qsizetype i = 0; i < points.size();) {
        const Point &p = points[i];
        if (keepEmoji && isTag(p.c)) {
            const qsizetype end = tagRunEnd(points, i);
            const bool flag = isSubdivisionFlag(points, i, end);
            for (; i < end; ++i) {
                if (flag)
                    keep(points[i]);
                else
                    show(points[i]);
            }
            continue;
        }
        if (hides(p.c, form) && !(keepEmoji && joinsEmoji(points, i)))
            show(p);
        else
            keep(p);
        ++i;
    }
    if (starts)
        starts->last() = out.size();
    return out;
}

} // namespace

QString revealed(const QString &text)
{
    return reveal(text, nullptr, Form::text);
}

QString revealedProse(const QString &text)
{
    return reveal(text, nullptr, Form::text);
}

QString revealedCommand(const QString &command)
{
    return reveal(command, nullptr, Form::command);
}

std::optional<char32_t> firstHiddenInCommand(const QString &command)
{
    return firstHiding(command, Form::command);
}

Shown revealedMapped(const QString &text)
{
    Shown out;
    out.text = reveal(text, &out.starts, Form::text);
    return out;
}

Shown revealedProseMapped(const QString &text)
{
    Shown out;
    out.text = reveal(text, &out.starts, Form::text);
    return out;
}

std::pair<qsizetype, qsizetype> Shown::range(qsizetype start, qsizetype length) const
{
    if (starts.isEmpty())
        return { 0, 0 };
    const qsizetype end = starts.size() - 1;
    const qsizetype from = std::clamp<qsizetype>(start, 0, end);
    const qsizetype to = std::clamp<qsizetype>(start + std::max<qsizetype>(0, length), from, end);
    return { starts[from], starts[to] - starts[from] };
}

QString revealedCapped(const QString &text, qsizetype limit)
{
    return revealedThenCapped(text, limit);
}

QString revealedThenCapped(const QString &text, qsizetype limit)
{
    // Each character shows as one unit or more, so only the head of a long
    // text can reach the cap; a few units past it settle how the last ones
    // read (the emoji after a joiner, the end of a flag's tags).
    constexpr qsizetype kLookahead = 32;
    limit = std::max<qsizetype>(0, limit);
    const QString head = text.size() > limit + kLookahead ? text.left(limit + kLookahead) : text;
    QList<qsizetype> starts;
    const QString shown = reveal(head, &starts, Form::text);
    if (shown.size() <= limit)
        return shown;
    // The cut falls between two characters, so never inside a mark or a
    // surrogate pair, and where the head up to it reads as it does in the
    // whole: not after a joiner or amid a flag's tags that stay only for
    // what follows them.
    QList<qsizetype> cuts;
    for (qsizetype at = 0; at < head.size() && starts[at] <= limit;) {
        cuts.append(at);
        at += pointAt(head, at).second;
    }
    while (cuts.size() > 1) {
        const qsizetype at = cuts.last();
        if (reveal(head.left(at), nullptr, Form::text) == QStringView(shown).left(starts[at]))
            break;
        cuts.removeLast();
    }
    const qsizetype at = cuts.isEmpty() ? 0 : cuts.last();
    return shown.left(starts[at]) + QChar(0x2026);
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
    return holdsRightToLeft(shown) ? QChar(0x200E) + shown + QChar(0x200E) : shown;
}

} // namespace halvery::HiddenMarks
