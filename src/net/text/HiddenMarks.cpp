#include "net/text/HiddenMarks.h"

#include "net/text/GraphemeCut.h"

#include <QtCore/QHash>

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace halvery::HiddenMarks {

bool isHidden(char32_t c)
{
    if (c < 0xA0)
        return (c < 0x20 && c != u'\t' && c != u'\n') || c >= 0x7F;
    const auto point = UChar32(c);
    if (u_hasBinaryProperty(point, UCHAR_BIDI_CONTROL)
        || u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return true;
    const auto type = u_charType(point);
    return type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool hidesInCommand(char32_t c)
{
    return isHidden(c);
}

namespace {

// The code point at `at` and the number of UTF-16 units it takes (a lone
// surrogate stands for itself); 0 past the end.
std::pair<char32_t, qsizetype> markedPointAt(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return { 0, 0 };
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return { QChar::surrogateToUcs4(c, text.at(at + 1)), 2 };
    return { c.unicode(), 1 };
}

// "1,000,000": the count of a run, grouped the same in every locale.
QString groupedCount(qsizetype count)
{
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

QString markOf(char32_t c, qsizetype count)
{
    QString out = QStringLiteral("\u27E8U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    if (count > 1)
        out += QStringLiteral(" \u00D7 ") + groupedCount(count);
    return out + QChar(0x27E9);
}

bool hasProperty(char32_t c, UProperty property)
{
    return u_hasBinaryProperty(UChar32(c), property);
}

constexpr char32_t kNonJoiner = 0x200C;
constexpr char32_t kJoiner = 0x200D;
constexpr char32_t kSoftHyphen = 0x00AD;
constexpr char32_t kTextSelector = 0xFE0E;
constexpr char32_t kEmojiSelector = 0xFE0F;
constexpr char32_t kKeycap = 0x20E3;
constexpr char32_t kVowelSeparator = 0x180E;
constexpr char32_t kMongolianA = 0x1820;
constexpr char32_t kMongolianE = 0x1821;

bool isTag(char32_t c)
{
    return c >= 0xE0020 && c <= 0xE007F;
}

bool isLetter(char32_t c)
{
    return c != 0 && (U_GET_GC_MASK(UChar32(c)) & U_GC_L_MASK) != 0;
}

bool isMark(char32_t c)
{
    return c != 0 && (U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK) != 0;
}

bool isLetterOrMark(char32_t c)
{
    return isLetter(c) || isMark(c);
}

bool inScript(char32_t c, UScriptCode script)
{
    return uscript_hasScript(UChar32(c), script);
}

// The scripts whose words hold joiners as part of their spelling: the
// Arabic script (Persian's non-joiner between a word's parts), Syriac, and
// the Indic scripts and Sinhala (half forms, chillus, the eyelash ra, the
// ya-phala, touching letters).
struct JoiningScript
{
    UScriptCode script;
    bool indic;
};
constexpr std::array<JoiningScript, 12> kJoiningScripts { {
    { USCRIPT_ARABIC, false },
    { USCRIPT_SYRIAC, false },
    { USCRIPT_DEVANAGARI, true },
    { USCRIPT_BENGALI, true },
    { USCRIPT_GURMUKHI, true },
    { USCRIPT_GUJARATI, true },
    { USCRIPT_ORIYA, true },
    { USCRIPT_TAMIL, true },
    { USCRIPT_TELUGU, true },
    { USCRIPT_KANNADA, true },
    { USCRIPT_MALAYALAM, true },
    { USCRIPT_SINHALA, true },
} };

constexpr uint8_t kViramaClass = 9;

// A joiner or non-joiner between `before` and `after` that is part of how a
// word is spelled: inside a word of a script that uses it (a letter or mark
// of it on each side), or closing a word after an Indic virama (the old
// chillu, a dead consonant). Between letters of other scripts, at a word's
// start, repeated or before a letter of another script it is no spelling.
bool joinerSpells(char32_t before, char32_t after)
{
    if (!isLetterOrMark(before))
        return false;
    for (const JoiningScript &joining : kJoiningScripts) {
        if (!inScript(before, joining.script))
            continue;
        if (isLetterOrMark(after) && inScript(after, joining.script))
            return true;
        const bool wordEnds = after == 0 || (!isLetterOrMark(after) && !isHidden(after));
        if (joining.indic && wordEnds && u_getCombiningClass(UChar32(before)) == kViramaClass)
            return true;
    }
    return false;
}

// A soft hyphen inside a word: a letter (or a letter's mark) before it and
// a letter of the same script after it.
bool softHyphenSpells(char32_t before, char32_t after)
{
    if (!isLetter(after))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(after), &status);
    if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN)
        return false;
    if (isLetter(before))
        return inScript(before, script);
    if (!isMark(before))
        return false;
    const UScriptCode markScript = uscript_getScript(UChar32(before), &status);
    return U_SUCCESS(status) && (markScript == USCRIPT_INHERITED || inScript(before, script));
}

bool isMongolianLetter(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    return isLetter(c) && uscript_getScript(UChar32(c), &status) == USCRIPT_MONGOLIAN && U_SUCCESS(status);
}

bool isMongolianFreeSelector(char32_t c)
{
    return (c >= 0x180B && c <= 0x180D) || c == 0x180F;
}

bool isIdeographicSelector(char32_t c)
{
    return (c >= 0xFE00 && c <= 0xFE0D) || (c >= 0xE0100 && c <= 0xE01EF);
}

// Whether the hidden character `c` between `before` and `after` is part of
// how the text is spelled, so prose and names show it as it is: a joiner in
// a word of a script that uses it, a soft hyphen inside a word, a variation
// selector after the character it selects (an emoji's presentation, an
// ideograph's variant, a Mongolian letter's form), the Mongolian vowel
// separator before a final a or e, and the carriage return of a CR LF line
// end. Each is a mark anywhere else.
bool spells(char32_t c, char32_t before, char32_t after)
{
    switch (c) {
    case kNonJoiner:
    case kJoiner:
        return joinerSpells(before, after);
    case kSoftHyphen:
        return softHyphenSpells(before, after);
    case kTextSelector:
    case kEmojiSelector:
        // A keycap's selector stands between its digit, "#" or "*" and the
        // keycap mark; other letters of ASCII have no emoji form.
        if (before < 0x80)
            return c == kEmojiSelector && before != 0 && hasProperty(before, UCHAR_EMOJI) && after == kKeycap;
        return hasProperty(before, UCHAR_EMOJI);
    case kVowelSeparator:
        return (isMongolianLetter(before) || isMongolianFreeSelector(before))
            && (after == kMongolianA || after == kMongolianE);
    case u'\r':
        return after == u'\n';
    default:
        break;
    }
    if (isMongolianFreeSelector(c))
        return isMongolianLetter(before);
    if (isIdeographicSelector(c))
        return hasProperty(before, UCHAR_UNIFIED_IDEOGRAPH);
    return false;
}

enum class Form {
    text, // spelling and emoji sequences stay as they are
    command, // every hidden character shows but those of an RGI emoji sequence
};

// Unicode's recommended emoji sequences, as ICU knows them: the ones that
// hold a hidden character (an emoji presentation selector, a joiner, tags),
// and for prose the same sequences with some of their presentation
// selectors left out (the minimally qualified and unqualified forms many
// keyboards still send).
struct EmojiSequences
{
    qsizetype longest = 0;
    // Each sequence that holds an emoji presentation selector, by its text
    // without any.
    QHash<QString, QString> bySelectorless;

    static const EmojiSequences &instance()
    {
        static const EmojiSequences sequences;
        return sequences;
    }

    [[nodiscard]] static QString withoutSelectors(QStringView text)
    {
        QString out;
        out.reserve(text.size());
        for (const QChar c : text) {
            if (c.unicode() != kEmojiSelector)
                out.append(c);
        }
        return out;
    }

private:
    EmojiSequences()
    {
        UErrorCode status = U_ZERO_ERROR;
        const USet *set = u_getBinaryPropertySet(UCHAR_RGI_EMOJI, &status);
        if (U_FAILURE(status) || !set)
            return;
        std::array<UChar, 64> buffer {};
        const int32_t items = uset_getItemCount(set);
        for (int32_t i = 0; i < items; ++i) {
            UChar32 start = 0;
            UChar32 end = 0;
            status = U_ZERO_ERROR;
            const int32_t length = uset_getItem(set, i, &start, &end, buffer.data(), int32_t(buffer.size()), &status);
            if (U_FAILURE(status) || length <= 0)
                continue; // a range of single code points, none of them hidden
            const QString sequence = QString::fromUtf16(buffer.data(), length);
            longest = std::max(longest, sequence.size());
            if (sequence.contains(QChar(char16_t(kEmojiSelector))))
                bySelectorless.insert(withoutSelectors(sequence), sequence);
        }
    }
};

bool isRgiEmoji(QStringView text)
{
    return u_stringHasBinaryProperty(text.utf16(), int32_t(text.size()), UCHAR_RGI_EMOJI);
}

// Whether `text` is an RGI emoji sequence with none, some or all of its
// presentation selectors left out.
bool isLooseRgiEmoji(QStringView text)
{
    if (isRgiEmoji(text))
        return true;
    const EmojiSequences &sequences = EmojiSequences::instance();
    const auto found = sequences.bySelectorless.constFind(EmojiSequences::withoutSelectors(text));
    if (found == sequences.bySelectorless.cend())
        return false;
    // The selectors present stand where the whole sequence has them.
    const QString &whole = *found;
    qsizetype w = 0;
    for (const QChar c : text) {
        while (w < whole.size() && whole.at(w) != c && whole.at(w).unicode() == kEmojiSelector)
            ++w;
        if (w >= whole.size() || whole.at(w) != c)
            return false;
        ++w;
    }
    return true;
}

// Whether an emoji sequence holding a hidden character may start with `c`,
// followed by `after`: an emoji (a keycap's digit, "#" or "*" among them)
// with a selector, joiner, tag or skin tone after it.
bool mayStartSequence(char32_t c, char32_t after)
{
    if (!(after == kEmojiSelector || after == kJoiner || isTag(after) || (after >= 0x1F3FB && after <= 0x1F3FF)))
        return false;
    return hasProperty(c, UCHAR_EMOJI) || hasProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC);
}

// The length of the longest emoji sequence at `at` that holds a hidden
// character, or 0.
qsizetype emojiSequenceAt(QStringView text, qsizetype at, Form form)
{
    const EmojiSequences &sequences = EmojiSequences::instance();
    std::array<qsizetype, 32> ends {};
    qsizetype count = 0;
    for (qsizetype end = at; end < text.size() && end - at < sequences.longest && count < qsizetype(ends.size());) {
        end += markedPointAt(text, end).second;
        ends[count++] = end;
    }
    for (qsizetype k = count - 1; k >= 1; --k) {
        const QStringView candidate = text.mid(at, ends[k] - at);
        if (form == Form::command ? isRgiEmoji(candidate) : isLooseRgiEmoji(candidate))
            return candidate.size();
    }
    return 0;
}

// What the walk over a text hands on: each character kept as it is and each
// shown as a mark, in order.
struct Reveal
{
    Reveal(QStringView text, Form form, QList<qsizetype> *starts = nullptr,
        qsizetype stopAfter = std::numeric_limits<qsizetype>::max())
        : text(text)
        , form(form)
        , starts(starts)
        , stopAfter(stopAfter)
    {
    }

    QStringView text;
    Form form;
    // Where each unit of the text lands in what is shown, when asked for.
    QList<qsizetype> *starts = nullptr;
    // Stop once this much is shown (and no run is open): the head of a long
    // text is all a cap needs.
    qsizetype stopAfter = std::numeric_limits<qsizetype>::max();
    // Stop at the first mark (the check a command's run makes).
    bool firstOnly = false;

    QString out;
    bool copying = false; // out holds the text up to here, marks in
    qsizetype stoppedAt = -1; // where the walk stopped past stopAfter
    std::optional<char32_t> firstMarked;

    char32_t runPoint = 0;
    qsizetype runCount = 0;

    void closeRun()
    {
        if (runCount > 0)
            out += markOf(runPoint, runCount);
        runCount = 0;
    }
    // Where each unit of a character lands: the shown text's end so far
    // (an open run's mark goes where the run started).
    void land(qsizetype at, qsizetype units)
    {
        if (starts) {
            for (qsizetype u = 0; u < units; ++u)
                starts->append(copying ? out.size() : at + u);
        }
    }
    void keep(qsizetype at, qsizetype units)
    {
        if (copying)
            closeRun();
        land(at, units);
        if (copying)
            out.append(text.mid(at, units));
    }
    void show(char32_t c, qsizetype at, qsizetype units)
    {
        if (!firstMarked)
            firstMarked = c;
        if (!copying) {
            copying = true;
            out.reserve(text.size() + 16);
            out.append(text.left(at));
        }
        if (runCount > 0 && runPoint == c) {
            ++runCount;
        } else {
            closeRun();
            runPoint = c;
            runCount = 1;
        }
        land(at, units);
    }
    [[nodiscard]] qsizetype shownSize(qsizetype at) const { return copying ? out.size() : at; }

    // Walks the text; `starts`, when given, holds an entry for each unit
    // walked and, when the walk reached the end, one for the end.
    void walk()
    {
        if (starts) {
            starts->clear();
            starts->reserve(std::min(text.size(), stopAfter) + 1);
        }
        qsizetype keptUntil = 0; // the end of an emoji sequence kept whole
        char32_t before = 0;
        auto [c, units] = markedPointAt(text, 0);
        for (qsizetype at = 0; at < text.size();) {
            if (runCount == 0 && shownSize(at) > stopAfter) {
                stoppedAt = at;
                return;
            }
            const auto [after, afterUnits] = markedPointAt(text, at + units);
            if (at < keptUntil) {
                keep(at, units);
            } else if (c >= 0x80 || c == u'#' || c == u'*' || (c >= u'0' && c <= u'9')) {
                const qsizetype sequence = mayStartSequence(c, after) ? emojiSequenceAt(text, at, form) : 0;
                if (sequence > 0) {
                    keptUntil = at + sequence;
                    keep(at, units);
                } else if (!isHidden(c) || (form == Form::text && spells(c, before, after))) {
                    keep(at, units);
                } else {
                    show(c, at, units);
                }
            } else if (isHidden(c) && !(form == Form::text && spells(c, before, after))) {
                show(c, at, units);
            } else {
                keep(at, units);
            }
            if (firstOnly && firstMarked)
                return;
            before = c;
            at += units;
            c = after;
            units = afterUnits;
        }
        closeRun();
        if (starts)
            starts->append(shownSize(text.size()));
    }

    [[nodiscard]] bool stopped() const { return stoppedAt >= 0; }
    // What is shown of the text (its head up to where the walk stopped).
    [[nodiscard]] QString shown(const QString &whole) const
    {
        if (copying)
            return out;
        return stopped() ? whole.left(stoppedAt) : whole;
    }
};

// Whether the text holds any hidden character at all (most do not).
bool holdsHidden(QStringView text)
{
    for (qsizetype at = 0; at < text.size();) {
        const auto [point, units] = markedPointAt(text, at);
        if (isHidden(point))
            return true;
        at += units;
    }
    return false;
}

QString reveal(const QString &text, QList<qsizetype> *starts, Form form)
{
    if (!holdsHidden(text)) {
        if (starts) {
            starts->resize(text.size() + 1);
            for (qsizetype i = 0; i <= text.size(); ++i)
                (*starts)[i] = i;
        }
        return text;
    }
    Reveal walk(text, form, starts);
    walk.walk();
    return walk.copying ? walk.out : text;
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
    if (!holdsHidden(command))
        return std::nullopt;
    Reveal walk(command, Form::command);
    walk.firstOnly = true;
    walk.walk();
    return walk.firstMarked;
}

Shown revealedMapped(const QString &text)
{
    Shown out;
    out.text = reveal(text, &out.starts, Form::text);
    return out;
}

QString withoutHidden(const QString &text)
{
    const Shown shown = revealedMapped(text);
    if (shown.text == text)
        return text;
    // A character is kept where what shows of it is itself.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype from = shown.starts.at(i);
        const qsizetype to = shown.starts.at(i + units);
        if (QStringView(shown.text).mid(from, to - from) == QStringView(text).mid(i, units))
            out += QStringView(text).mid(i, units);
        i += units;
    }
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
    qsizetype to = std::clamp<qsizetype>(start + std::max<qsizetype>(0, length), from, end);
    // An end inside a character (a surrogate pair, a run shown as one mark)
    // moves past it, so a range that covers part of a mark covers all of it.
    if (to > from && to < end && starts[to] == starts[to - 1])
        to = std::upper_bound(starts.cbegin() + to, starts.cend(), starts[to - 1]) - starts.cbegin();
    return { starts[from], starts[to] - starts[from] };
}

QString revealedCapped(const QString &text, qsizetype limit)
{
    return revealedThenCapped(text, limit);
}

QString revealedThenCapped(const QString &text, qsizetype limit)
{
    limit = std::max<qsizetype>(0, limit);
    if (text.size() <= limit && !holdsHidden(text))
        return text;
    // Only the head of a long text can reach the cap: the walk stops a
    // little past it (never inside a run, whose count is whole).
    constexpr qsizetype kLookahead = 32;
    QList<qsizetype> starts;
    Reveal walk(text, Form::text, &starts, limit + kLookahead);
    walk.walk();
    const QString shown = walk.shown(text);
    if (!walk.stopped() && shown.size() <= limit)
        return shown;
    // The cut falls between two grapheme clusters of what is shown, and
    // where a character of the text starts (so never inside a mark). A
    // cluster's end before where the walk stopped is one in the whole.
    const qsizetype walked = walk.stopped() ? walk.stoppedAt : text.size();
    QList<bool> starting(shown.size() + 1, false);
    for (qsizetype at = 0; at < walked; ++at)
        starting[starts[at]] = true;
    qsizetype cut = GraphemeCut::headEnd(shown, limit);
    while (cut > 0 && !starting[cut])
        cut = GraphemeCut::headEnd(shown, cut - 1);
    return shown.left(cut) + QChar(0x2026);
}

QString isolated(const QString &shown)
{
    return QChar(0x2068) + shown + QChar(0x2069);
}

bool holdsRightToLeft(const QString &text)
{
    for (qsizetype at = 0; at < text.size();) {
        const auto [point, units] = markedPointAt(text, at);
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
