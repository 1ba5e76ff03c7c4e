/*
 * Supplies the errors, strict number rules and whole-tree helpers that JSON coding rests on. A
 * decode error starts with a bare reason and gains its path one step at a time, each put in front
 * of the last, so steps must be added from the innermost value outwards. The QJsonValue and
 * DomValue readers apply the same tests with the same wording, so a bad value is reported alike on
 * both routes. Encoding refuses numbers that are not finite, however deep they sit, and hashing
 * and comparing both treat numbers as doubles.
 */
#include "wire/coding/WireCoding.h"

#include <QtCore/QJsonDocument>

namespace halvery::wire {

DecodeError::DecodeError(QString reason)
    : m_reason(std::move(reason))
{
}

DecodeError::DecodeError(QString path, QString reason)
    : m_path(std::move(path))
    , m_reason(std::move(reason))
{
}

QString DecodeError::description() const
{
    return m_path.isEmpty() ? m_reason : m_path + QStringLiteral(": ") + m_reason;
}

// The text is kept in m_what because the caller gets a bare pointer. It holds until the next call
// on this object or the end of the object.
const char *DecodeError::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}

// A dot goes between two keys but not before an index. Adding id, then index 2, then items gives
// id, [2].id and items[2].id.
void DecodeError::prependKey(QStringView key)
{
    if (m_path.isEmpty())
        m_path = key.toString();
    else if (m_path.startsWith(u'['))
        m_path = key + m_path;
    else
        m_path = key + u'.' + m_path;
}

// Indexes of nested arrays join without a dot, as in [1][2].
void DecodeError::prependIndex(qsizetype index)
{
    const QString step = u'[' + QString::number(index) + u']';
    if (m_path.isEmpty() || m_path.startsWith(u'['))
        m_path = step + m_path;
    else
        m_path = step + u'.' + m_path;
}

EncodeError::EncodeError(QString reason)
    : m_reason(std::move(reason))
{
}

const char *EncodeError::what() const noexcept
{
    m_what = m_reason.toUtf8();
    return m_what.constData();
}

// There is no separate path here: keys pile up in front of the reason, as in "a: b: number is not
// finite", again innermost first.
void EncodeError::prependKey(QStringView key)
{
    m_reason = key + QStringLiteral(": ") + m_reason;
}

QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// Always throws, and the decoders below count on that: they go on to read the value with no return
// after the call.
void failType(const char *expected, const QJsonValue &value)
{
    throw DecodeError(QStringLiteral("expected %1, found %2").arg(QLatin1StringView(expected), jsonTypeName(value)));
}

QString jsonTypeName(const DomValue &value)
{
    switch (value.kind()) {
    case DomValue::Kind::Null:
        return QStringLiteral("null");
    case DomValue::Kind::Bool:
        return QStringLiteral("a boolean");
    // All three number kinds share one wording, since a QJsonValue reports a single number type.
    case DomValue::Kind::Integer:
    case DomValue::Kind::Unsigned:
    case DomValue::Kind::Double:
        return QStringLiteral("a number");
    case DomValue::Kind::String:
        return QStringLiteral("a string");
    case DomValue::Kind::Array:
        return QStringLiteral("an array");
    case DomValue::Kind::Object:
        return QStringLiteral("an object");
    case DomValue::Kind::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

void failType(const char *expected, const DomValue &value)
{
    throw DecodeError(QStringLiteral("expected %1, found %2").arg(QLatin1StringView(expected), jsonTypeName(value)));
}

qint64 Codec<qint64>::decode(const QJsonValue &v)
{
    if (!v.isDouble())
        failType("an integer", v);
    const double d = v.toDouble();
    // Infinity equals its own floor, so it needs a test of its own. A whole number written as 3.0
    // passes and decodes to 3.
    if (!std::isfinite(d) || std::floor(d) != d)
        throw DecodeError(QStringLiteral("expected an integer, found %1").arg(d));
    // 2^63 is the first double past the range of qint64
    if (d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        throw DecodeError(QStringLiteral("integer out of range"));
    // Reads the value again as an integer rather than casting d, which may have been rounded above
    // 2^53.
    return v.toInteger();
}

// The same rules as the QJsonValue reader, which sees an integer through its
// double first.
qint64 Codec<qint64>::decodeDom(const DomValue &v)
{
    if (!v.isNumber())
        failType("an integer", v);
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d)
        throw DecodeError(QStringLiteral("expected an integer, found %1").arg(d));
    if (d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        throw DecodeError(QStringLiteral("integer out of range"));
    // An Integer is taken exactly. Anything else here is whole and in range, so the cast is well
    // defined: 1e3 gives 1000. Unsigned values start at 2^63 and were refused above.
    return v.kind() == DomValue::Kind::Integer ? qint64(v.toInt64()) : qint64(d);
}

QJsonValue Codec<double>::encode(double d)
{
    if (!std::isfinite(d))
        throw EncodeError(QStringLiteral("number is not finite"));
    return d;
}

// Walks the whole tree and throws at the first bad number.
static void checkFinite(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double:
        if (!std::isfinite(v.toDouble()))
            throw EncodeError(QStringLiteral("number is not finite"));
        break;
    case QJsonValue::Array:
        for (const QJsonValue &e : v.toArray())
            checkFinite(e);
        break;
    case QJsonValue::Object: {
        // Named so that begin() and end() belong to the same object; two calls of toObject() would
        // give iterators of two different ones.
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            checkFinite(it.value());
        break;
    }
    default:
        break;
    }
}

QJsonValue Codec<QJsonValue>::encode(const QJsonValue &v)
{
    checkFinite(v);
    return v;
}

QJsonValue Codec<QJsonObject>::encode(const QJsonObject &o)
{
    checkFinite(o);
    return o;
}

// Values that jsonEquals finds equal must hash alike for the same seed, so a change to one
// function needs a look at the other.
size_t hashJson(const QJsonValue &value, size_t seed)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return ::qHash(value.toBool(), seed);
    case QJsonValue::Double:
        return ::qHash(value.toDouble(), seed);
    case QJsonValue::String:
        return ::qHash(value.toString(), seed);
    case QJsonValue::Array: {
        // The offsets keep empty values apart: null hashes to seed, an empty array to seed + 7, an
        // empty object to seed + 11.
        size_t h = seed + 7;
        for (const QJsonValue &e : value.toArray())
            h = detail::combine(h, hashJson(e, seed));
        return h;
    }
    case QJsonValue::Object: {
        size_t h = seed + 11;
        const QJsonObject o = value.toObject();
        // Members are added up, so their order does not affect the hash. The sum may wrap around,
        // which is well defined for size_t.
        for (auto it = o.begin(); it != o.end(); ++it)
            h += detail::combine(::qHash(it.key(), seed), hashJson(it.value(), seed));
        return h;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return seed;
}

// Either returns an object or array or throws; there is no empty result to check for.
QJsonValue parseJson(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QStringLiteral("malformed JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    throw DecodeError(QStringLiteral("malformed JSON"));
}

// Passes no LargeStrings, so the value must not hold tokens: they would be written out as they
// stand.
QByteArray compactJson(const QJsonValue &value)
{
    return writeJson(value);
}

bool jsonEquals(const QJsonValue &a, const QJsonValue &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    // 1 and 1.0 are equal, while NaN is not equal even to itself.
    case QJsonValue::Double:
        return a.toDouble() == b.toDouble();
    case QJsonValue::Array: {
        const QJsonArray x = a.toArray(), y = b.toArray();
        // Equal sizes also keep y.at(i) in range below.
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!jsonEquals(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject x = a.toObject(), y = b.toObject();
        if (x.size() != y.size())
            return false;
        // Looking up the keys of x alone is enough: keys are unique in an object and the sizes
        // match, so y can have no extra one.
        for (auto it = x.begin(); it != x.end(); ++it) {
            const auto other = y.constFind(it.key());
            if (other == y.constEnd() || !jsonEquals(it.value(), other.value()))
                return false;
        }
        return true;
    }
    // Booleans, strings, null and undefined have nothing nested to walk.
    default:
        return a == b;
    }
}

} // namespace halvery::wire
