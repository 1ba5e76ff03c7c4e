/*
 * Turns a QJsonValue tree into compact JSON text in one growing byte buffer, putting long strings
 * back where tokens stand for them. While a LargeStrings scope is open, stash keeps a string in
 * the thread's innermost scope and hands out a token for the tree. Later writeJson walks the tree
 * with a Writer, which asks the scope it was given for the string behind a token. That has to be
 * the scope that made the tokens, still alive: without it a token goes out as ordinary text.
 */
#include "wire/coding/JsonWriter.h"

#include "wire/coding/WireCoding.h"

#include <QtCore/QCborValue>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QRandomGenerator>

#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halvery::wire {

namespace {

// The innermost open scope of this thread. Scopes form a stack through m_outer, and a string
// stashed on one thread never lands in a scope of another.
thread_local LargeStrings *t_open = nullptr;

// A token is U+FFFF (a noncharacter no text carries), a per-process nonce and
// the string's index, so no real string reads as one.
constexpr qsizetype kTokenSize = 6;

// Drawn once, on the first call, and shared by all threads and scopes, so a token says nothing
// about which scope made it.
const std::array<char16_t, 3> &nonce()
{
    static const std::array<char16_t, 3> value = [] {
        std::array<char16_t, 3> n {};
        // bounded gives 0 to 0xcfff, so a unit lies in 0x100 to 0xd0ff, below the surrogates.
        for (char16_t &c : n)
            c = char16_t(0x100 + QRandomGenerator::system()->bounded(0xd000));
        return n;
    }();
    return value;
}

QString token(qsizetype index)
{
    QString t(kTokenSize, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(t.data());
    p[0] = 0xffff;
    std::memcpy(p + 1, nonce().data(), sizeof(char16_t) * 3);
    // The index is split into its low 12 bits and the rest, each raised by 0x100. Index 5000 is
    // 0x1388 and gives the units 0x488 and 0x101.
    p[4] = char16_t(0x100 + (index & 0xfff));
    p[5] = char16_t(0x100 + (index >> 12));
    return t;
}

// Good for one text: finish() moves the buffer out. The size of m_out is the room there is, and
// m_size is how much of it is used.
class Writer
{
public:
    Writer(const LargeStrings *large, qsizetype reserve, qsizetype frontRoom)
        : m_large(large)
        , m_size(frontRoom)
        , m_frontRoom(frontRoom)
    {
        // Resized, not just reserved, because the text is written through data() and must stay
        // within the array's size.
        m_out.resize(frontRoom + reserve);
    }

    QByteArray finish()
    {
        // The spare room behind the text has to go, or it would be returned as part of it.
        m_out.truncate(m_size);
        if (m_frontRoom > 0)
            m_out.remove(0, m_frontRoom); // moves the start: no copy
        return std::move(m_out);
    }

    // Calls itself for nested values, so stack use grows with the depth of the tree.
    void value(const QJsonValue &v)
    {
        switch (v.type()) {
        case QJsonValue::Bool:
            append(v.toBool() ? "true" : "false");
            break;
        case QJsonValue::Double:
            number(v);
            break;
        case QJsonValue::String:
            string(v.toString());
            break;
        case QJsonValue::Array: {
            const QJsonArray array = v.toArray();
            put('[');
            bool first = true;
            for (const QJsonValue &e : array) {
                if (!first)
                    put(',');
                first = false;
                value(e);
            }
            put(']');
            break;
        }
        case QJsonValue::Object: {
            const QJsonObject object = v.toObject();
            put('{');
            bool first = true;
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                if (!first)
                    put(',');
                first = false;
                // Keys skip string(), so a key is never looked up as a token.
                escaped(it.key());
                put(':');
                value(it.value());
            }
            put('}');
            break;
        }
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            append("null");
            break;
        }
    }

private:
    void number(const QJsonValue &v)
    {
        // integers are kept as such and written as Qt writes them
        const QCborValue c = QCborValue::fromJsonValue(v);
        // A double is exact for every integer only up to 2^53: 9007199254740993 would become
        // 9007199254740992 on that path.
        if (c.isInteger()) {
            append(QByteArray::number(c.toInteger()));
            return;
        }
        const double d = v.toDouble();
        // JSON has no notation for infinity or NaN. The throw abandons the half-written text along
        // with the Writer.
        if (!std::isfinite(d))
            throw EncodeError(QStringLiteral("number is not finite"));
        append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
    }

    void string(const QString &s)
    {
        // The length test spares nearly every string the lookup. A real string of six units gets
        // null from find and is written as it is.
        if (m_large && s.size() == kTokenSize) {
            if (const QString *large = m_large->find(s)) {
                escaped(*large);
                return;
            }
        }
        escaped(s);
    }

    static char hex(unsigned d) { return char(d < 10 ? '0' + d : 'a' + d - 10); }

    static bool plain(char16_t c) { return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\'; }

    // A quoted string, escaped as Qt escapes it: '"', '\\' and control
    // characters; other text as UTF-8, a lone surrogate as \uXXXX.
    void escaped(QStringView s)
    {
        const char16_t *p = s.utf16();
        const char16_t *const end = p + s.size();
        // Room for the text as plain ASCII and the quotes: runs of it are
        // copied without checking for room; other characters make their own.
        reserve(s.size() + 2);
        m_out.data()[m_size++] = '"';
        // Plain runs and single other characters take turns. For ab"c the first run copies two
        // bytes, one() writes the escaped quote, and the second run copies the c.
        while (p < end) {
            const qsizetype run = plainRun(p, end, m_out.data() + m_size);
            p += run;
            m_size += run;
            if (p == end)
                break;
            // p is at a character plainRun refused, so each round moves on. It may take up to six
            // bytes where one was counted, hence the new reserve before the next unchecked run.
            one(p, end);
            // The rest of the text as plain ASCII and the closing quote.
            reserve((end - p) + 1);
        }
        put('"');
    }

    // Copies the plain ASCII characters from p on to d, up to the first
    // other one; gives how many.
    static qsizetype plainRun(const char16_t *p, const char16_t *end, char *d)
    {
        const char16_t *const from = p;
#if defined(__SSE2__)
        // Sixteen units at a time: plain when 0x20 <= u <= 0x7f and neither '"' nor '\\'.
        const __m128i space = _mm_set1_epi16(0x20);
        const __m128i del = _mm_set1_epi16(0x7f);
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i backslash = _mm_set1_epi16(u'\\');
        // Gives 0xffff for each plain unit and 0 for others. The saturating subtractions are both
        // 0 only inside the range: 0x1f leaves 1 in the first, 0xe9 leaves 0x6a in the second,
        // 0x41 leaves nothing in either.
        const auto plainMask = [&](__m128i v) {
            const __m128i outside = _mm_or_si128(_mm_subs_epu16(space, v), _mm_subs_epu16(v, del));
            const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash));
            return _mm_andnot_si128(special, _mm_cmpeq_epi16(outside, _mm_setzero_si128()));
        };
        while (end - p >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
            // One unit that is not plain rejects the whole block before anything is stored; the
            // loop below then finds the exact spot.
            if (_mm_movemask_epi8(_mm_and_si128(plainMask(a), plainMask(b))) != 0xffff)
                break;
            // Narrowing to bytes changes no value, as all sixteen units are at most 0x7f.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(a, b));
            p += 16;
            d += 16;
        }
#endif
        // Takes the last units, fewer than sixteen, or the block that was rejected; without SSE2
        // it does all the work.
        while (p < end && plain(*p))
            *d++ = char(*p++);
        return p - from;
    }

    // Writes the character at p (two units for a surrogate pair) and steps past it.
    void one(const char16_t *&p, const char16_t *end)
    {
        reserve(12);
        char *d = m_out.data() + m_size;
        const char16_t u = *p++;
        if (u < 0x80) {
            if (plain(u)) {
                *d++ = char(u);
            } else {
                *d++ = '\\';
                switch (u) {
                case u'"':
                    *d++ = '"';
                    break;
                case u'\\':
                    *d++ = '\\';
                    break;
                case 0x8:
                    *d++ = 'b';
                    break;
                case 0xc:
                    *d++ = 'f';
                    break;
                case 0xa:
                    *d++ = 'n';
                    break;
                case 0xd:
                    *d++ = 'r';
                    break;
                case 0x9:
                    *d++ = 't';
                    break;
                default:
                    *d++ = 'u';
                    *d++ = '0';
                    *d++ = '0';
                    *d++ = hex(u >> 4);
                    *d++ = hex(u & 0xf);
                }
            }
        } else if (u < 0x800) {
            *d++ = char(0xc0 | (u >> 6));
            *d++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xd800 || u > 0xdfff) {
            *d++ = char(0xe0 | (u >> 12));
            *d++ = char(0x80 | ((u >> 6) & 0x3f));
            *d++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xdc00 && p < end && *p >= 0xdc00 && *p <= 0xdfff) {
            // Each half carries ten bits. 0xd83d and 0xde00 give 0x10000 + 0xf400 + 0x200 =
            // 0x1f600, written as f0 9f 98 80.
            const char32_t c = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (char32_t(*p++) - 0xdc00);
            *d++ = char(0xf0 | (c >> 18));
            *d++ = char(0x80 | ((c >> 12) & 0x3f));
            *d++ = char(0x80 | ((c >> 6) & 0x3f));
            *d++ = char(0x80 | (c & 0x3f));
        } else {
            // a lone surrogate
            *d++ = '\\';
            *d++ = 'u';
            *d++ = hex((u >> 12) & 0xf);
            *d++ = hex((u >> 8) & 0xf);
            *d++ = hex((u >> 4) & 0xf);
            *d++ = hex(u & 0xf);
        }
        m_size = d - m_out.data();
    }

    // At least doubles the room when it runs out, so long texts are not copied over and over.
    // Pointers into m_out taken earlier are stale afterwards.
    void reserve(qsizetype more)
    {
        if (m_size + more > m_out.size())
            m_out.resize(std::max(m_size + more, m_out.size() * 2));
    }
    void put(char c)
    {
        reserve(1);
        m_out.data()[m_size++] = c;
    }
    void append(const QByteArray &bytes)
    {
        append(bytes.constData(), bytes.size());
    }
    void append(const char *text)
    {
        append(text, qsizetype(std::strlen(text)));
    }
    void append(const char *text, qsizetype size)
    {
        reserve(size);
        std::memcpy(m_out.data() + m_size, text, size_t(size));
        m_size += size;
    }

    // Not owned; null turns token lookup off.
    const LargeStrings *m_large;
    QByteArray m_out;
    // Counts the front room too, so it is also the offset of the next byte.
    qsizetype m_size;
    qsizetype m_frontRoom;
};

} // namespace

LargeStrings::LargeStrings()
    : m_outer(t_open)
{
    t_open = this;
}

// Scopes must close in the reverse order of opening, on the thread that opened them, or t_open
// would point to a dead scope.
LargeStrings::~LargeStrings()
{
    t_open = m_outer;
}

QJsonValue LargeStrings::stash(const QString &s)
{
    LargeStrings *open = t_open;
    // 0x1000 * 0x1000 is 16777216, the number of indexes that two 12-bit halves can tell apart.
    // Past that, strings stay in the JSON value.
    if (!open || open->m_strings.size() >= 0x1000 * 0x1000)
        return s;
    open->m_strings.append(s);
    // Counted in UTF-16 units; writeJson sizes its buffer by it.
    open->m_total += s.size();
    return token(open->m_strings.size() - 1);
}

const QString *LargeStrings::find(const QString &t) const
{
    const char16_t *p = reinterpret_cast<const char16_t *>(t.constData());
    if (t.size() != kTokenSize || p[0] != 0xffff || std::memcmp(p + 1, nonce().data(), sizeof(char16_t) * 3) != 0)
        return nullptr;
    // Undoes the split in token(): 0x488 and 0x101 give 0x388 | 0x1000, which is 5000 again. A
    // unit below 0x100 makes the result negative, which the next test refuses.
    const qsizetype index = qsizetype(p[4] - 0x100) | (qsizetype(p[5] - 0x100) << 12);
    if (index < 0 || index >= m_strings.size())
        return nullptr;
    // Points into the list, so it holds only until another string is stashed in this scope or the
    // scope ends.
    return &m_strings.at(index);
}

QByteArray writeJson(const QJsonValue &value, const LargeStrings *large, qsizetype frontRoom)
{
    // A first guess: 256 bytes for the rest and a sixteenth on top of the long strings for
    // escapes. A total of 1600000 units asks for 1700256 bytes; if that falls short, the buffer
    // grows.
    Writer writer(large, 256 + (large ? large->totalSize() + large->totalSize() / 16 : 0), frontRoom);
    writer.value(value);
    return writer.finish();
}

} // namespace halvery::wire
