#pragma once

// The wire coding core. Every wire record declares its JSON form once, as a
// table of fields (`wireFields()`); decoding, encoding and hashing follow from
// that table through the templates below, and equality is the record's
// defaulted operator==.
//
// Decode rules per field: required, optional, default D, lenient optional
// (a value that fails gives absent) and lenient array (a bad element drops
// only itself). Encode rules: always, omitted when absent, omitted when empty,
// explicit null, written only when true, written only when non-zero.
//
// Every codec reads from two sources: a QJsonValue (Qt's reader) and a
// `DomValue` of a parsed document (the fast path of `decodeJson`). Both give
// the same records and the same errors.
//
// Absent and null are never told apart on reading. Decoding reports one
// failure for the whole value (`DecodeError`, naming the key path); encoding
// fails only for a non-finite number (`EncodeError`).
//
// Where things are: a record in a header declares `static auto wireFields();`
// and is followed by `HALVERY_WIRE_EXTERN(Record)`; the table itself and
// `HALVERY_WIRE_CODEC(Record)` sit in the header's .cpp, which includes
// WireRecordCodec.h. So each codec is compiled once, and code that only holds,
// decodes or compares records never compiles a field table. A record that lives
// in one .cpp keeps its table inline and includes WireRecordCodec.h.

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QLatin1StringView>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include "wire/coding/JsonDom.h"
#include "wire/coding/JsonWriter.h"
#include "wire/coding/SharedOptional.h"

#include <array>
#include <cmath>
#include <concepts>
#include <exception>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace halvery::wire {

// ---------------------------------------------------------------- errors

// A value failed to decode. `path` names where, e.g. "sessions[3].status".
class DecodeError : public std::exception
{
public:
    explicit DecodeError(QString reason);
    DecodeError(QString path, QString reason);

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const QString &reason() const { return m_reason; }
    // "<path>: <reason>", or the reason alone at the top level.
    [[nodiscard]] QString description() const;
    const char *what() const noexcept override;

    void prependKey(QStringView key);
    void prependIndex(qsizetype index);

private:
    QString m_path;
    QString m_reason;
    mutable QByteArray m_what;
};

// A value could not be encoded (a floating value that is not finite).
class EncodeError : public std::exception
{
public:
    explicit EncodeError(QString reason);
    [[nodiscard]] const QString &reason() const { return m_reason; }
    const char *what() const noexcept override;

    void prependKey(QStringView key);

private:
    QString m_reason;
    mutable QByteArray m_what;
};

// Runs `fn`, adding `key` to the path of any decode error that escapes.
template<class K, class Fn>
decltype(auto) atKey(const K &key, Fn &&fn)
{
    try {
        return fn();
    } catch (DecodeError &e) {
        e.prependKey(QString(key));
        throw;
    }
}

[[nodiscard]] QString jsonTypeName(const QJsonValue &value);
[[nodiscard]] QString jsonTypeName(const DomValue &value);
[[noreturn]] void failType(const char *expected, const QJsonValue &value);
[[noreturn]] void failType(const char *expected, const DomValue &value);

// ---------------------------------------------------------------- enums

enum class EnumKind {
    Tolerant, // unknown strings read as the last case `unknown`
    Strict,   // unknown strings fail the field
};

template<class E>
struct EnumEntry
{
    E value;
    std::string_view raw;
};

// Specialise for every wire enum:
//   template<> struct EnumInfo<SessionStatus> {
//       static constexpr EnumKind kind = EnumKind::Tolerant;
//       static constexpr std::array entries = { EnumEntry<SessionStatus>{...}, ... };
//   };
// Entries are in declaration order; a tolerant enum's last entry is `unknown`.
template<class E>
struct EnumInfo;

template<class E>
concept WireEnumType = std::is_enum_v<E> && requires {
    EnumInfo<E>::kind;
    EnumInfo<E>::entries;
};

template<WireEnumType E>
[[nodiscard]] constexpr std::string_view rawValue(E value)
{
    for (const auto &entry : EnumInfo<E>::entries) {
        if (entry.value == value)
            return entry.raw;
    }
    return {};
}

template<WireEnumType E>
[[nodiscard]] QString rawString(E value)
{
    const auto raw = rawValue(value);
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

// Case-sensitive lookup of a raw string; no value when it is not listed.
template<WireEnumType E>
[[nodiscard]] std::optional<E> enumFromRaw(QStringView raw)
{
    for (const auto &entry : EnumInfo<E>::entries) {
        if (QLatin1StringView(entry.raw.data(), qsizetype(entry.raw.size())) == raw)
            return entry.value;
    }
    return std::nullopt;
}

// Every case in declaration order (the list pickers iterate).
template<WireEnumType E>
[[nodiscard]] QList<E> allCases()
{
    QList<E> out;
    for (const auto &entry : EnumInfo<E>::entries)
        out.append(entry.value);
    return out;
}

// ---------------------------------------------------------------- records

enum class Dec {
    Required,
    Optional,
    Default,
    LenientOptional, // any value that fails to decode gives absent
    LenientArray,    // a bad element drops only itself
    Flat,            // a nested record whose keys sit beside ours
};

enum class Enc {
    Always,
    OmitAbsent,
    OmitEmpty,
    ExplicitNull,
    OnlyTrue,
    OnlyNonZero,
    Never, // read-only field
};

template<class R, class M>
struct Field
{
    QLatin1StringView key;
    M R::*member;
    Dec dec;
    Enc enc;
    M fallback{};
};

// A record declared in a header marks itself with `HALVERY_WIRE_EXTERN`; its
// field table is then defined only in its .cpp. A record local to one .cpp
// is known by its table.
template<class R>
struct WireRecordMark : std::false_type {};

template<class W>
concept TaggedWire = requires { typename W::Variant; W::kTagKey; };

template<class R>
concept WireRecord = !TaggedWire<R> && (WireRecordMark<R>::value || requires { R::wireFields(); });

template<class T>
struct IsOptional : std::false_type {};
template<class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template<class T>
struct IsOptional<SharedOptional<T>> : std::true_type {};

// Field builders, used inside `wireFields()`.
template<class R, class M>
Field<R, M> req(const char *key, M R::*member, Enc enc = Enc::Always)
{
    return {QLatin1StringView(key), member, Dec::Required, enc, {}};
}

template<class R, class M>
Field<R, M> opt(const char *key, M R::*member, Enc enc = Enc::OmitAbsent)
{
    static_assert(IsOptional<M>::value, "opt() needs an optional member");
    return {QLatin1StringView(key), member, Dec::Optional, enc, {}};
}

template<class R, class M>
Field<R, M> lenientOpt(const char *key, M R::*member, Enc enc = Enc::OmitAbsent)
{
    static_assert(IsOptional<M>::value, "lenientOpt() needs an optional member");
    return {QLatin1StringView(key), member, Dec::LenientOptional, enc, {}};
}

template<class R, class M, class D>
Field<R, M> def(const char *key, M R::*member, D &&fallback, Enc enc = Enc::Always)
{
    return {QLatin1StringView(key), member, Dec::Default, enc, M(std::forward<D>(fallback))};
}

template<class R, class M>
Field<R, M> lenientArray(const char *key, M R::*member, Enc enc = Enc::Always)
{
    return {QLatin1StringView(key), member, Dec::LenientArray, enc, {}};
}

template<class R, class M>
Field<R, M> flat(M R::*member)
{
    return {QLatin1StringView(), member, Dec::Flat, Enc::Always, {}};
}

// ---------------------------------------------------------------- codecs

template<class T>
struct Codec;

template<class T>
[[nodiscard]] T decodeValue(const QJsonValue &value)
{
    return Codec<T>::decode(value);
}

template<class T>
[[nodiscard]] QJsonValue encodeValue(const T &value)
{
    return Codec<T>::encode(value);
}

// The bodies of a record's decoder from a parsed document, in
// WireRecordCodec.h; instantiated once per record by `HALVERY_WIRE_CODEC`.
template<class R>
R decodeRecordDom(const DomValue &object);

// Decodes a T from a value of a parsed document: a codec's own `decodeDom`,
// a record's field table, or else the codec's QJsonValue reader.
template<class T>
[[nodiscard]] T decodeDom(const DomValue &v)
{
    if constexpr (requires { Codec<T>::decodeDom(v); }) {
        return Codec<T>::decodeDom(v);
    } else if constexpr (requires { Codec<T>::kFromTable; }) {
        if (!v.isObject())
            failType("an object", v);
        return decodeRecordDom<T>(v);
    } else {
        return Codec<T>::decode(v.toJson());
    }
}

// The same for a value known to be an object (a case beside its tag).
template<class T>
[[nodiscard]] T decodeDomObject(const DomValue &object)
{
    if constexpr (requires { Codec<T>::kFromTable; })
        return decodeRecordDom<T>(object);
    else if constexpr (requires { Codec<T>::decodeDom(object); })
        return Codec<T>::decodeDom(object);
    else
        return Codec<T>::decodeObject(object.toJson().toObject());
}

// One name for either source, for hand-written readers.
template<class T>
[[nodiscard]] T decodeValue(const DomValue &value)
{
    return decodeDom<T>(value);
}

template<>
struct Codec<QString>
{
    static QString decode(const QJsonValue &v)
    {
        if (!v.isString())
            failType("a string", v);
        return v.toString();
    }
    static QString decodeDom(const DomValue &v)
    {
        if (!v.isString())
            failType("a string", v);
        return v.toString();
    }
    static QJsonValue encode(const QString &s)
    {
        return s.size() < kLargeJsonString ? QJsonValue(s) : LargeStrings::stash(s);
    }
};

template<>
struct Codec<bool>
{
    static bool decode(const QJsonValue &v)
    {
        if (!v.isBool())
            failType("a boolean", v);
        return v.toBool();
    }
    static bool decodeDom(const DomValue &v)
    {
        if (!v.isBool())
            failType("a boolean", v);
        return v.toBool();
    }
    static QJsonValue encode(bool b) { return b; }
};

template<>
struct Codec<qint64>
{
    static qint64 decode(const QJsonValue &v);
    static qint64 decodeDom(const DomValue &v);
    static QJsonValue encode(qint64 n) { return n; }
};

template<>
struct Codec<double>
{
    static double decode(const QJsonValue &v)
    {
        if (!v.isDouble())
            failType("a number", v);
        return v.toDouble();
    }
    static double decodeDom(const DomValue &v)
    {
        if (!v.isNumber())
            failType("a number", v);
        return v.toDouble();
    }
    static QJsonValue encode(double d);
};

// Any JSON value, carried as it is (tool inputs and the like).
template<>
struct Codec<QJsonValue>
{
    static QJsonValue decode(const QJsonValue &v) { return v; }
    static QJsonValue decodeDom(const DomValue &v) { return v.toJson(); }
    static QJsonValue encode(const QJsonValue &v);
};

template<>
struct Codec<QJsonObject>
{
    static QJsonObject decode(const QJsonValue &v)
    {
        if (!v.isObject())
            failType("an object", v);
        return v.toObject();
    }
    static QJsonObject decodeDom(const DomValue &v)
    {
        if (!v.isObject())
            failType("an object", v);
        return v.toJson().toObject();
    }
    static QJsonValue encode(const QJsonObject &o);
};

template<WireEnumType E>
struct Codec<E>
{
    static E decode(const QJsonValue &v)
    {
        if (!v.isString())
            failType("a string", v);
        const QString raw = v.toString();
        if (auto value = enumFromRaw<E>(raw))
            return *value;
        if constexpr (EnumInfo<E>::kind == EnumKind::Tolerant) {
            return EnumInfo<E>::entries.back().value;
        } else {
            throw DecodeError(QStringLiteral("unknown value \"%1\"").arg(raw));
        }
    }
    static E decodeDom(const DomValue &v)
    {
        if (!v.isString())
            failType("a string", v);
        const std::string_view raw = v.stringView();
        for (const auto &entry : EnumInfo<E>::entries) {
            if (entry.raw == raw)
                return entry.value;
        }
        if constexpr (EnumInfo<E>::kind == EnumKind::Tolerant) {
            return EnumInfo<E>::entries.back().value;
        } else {
            throw DecodeError(QStringLiteral("unknown value \"%1\"").arg(v.toString()));
        }
    }
    static QJsonValue encode(E value) { return rawString(value); }
};

template<class T>
struct Codec<QList<T>>
{
    static QList<T> decode(const QJsonValue &v)
    {
        if (!v.isArray())
            failType("an array", v);
        const QJsonArray array = v.toArray();
        QList<T> out;
        out.reserve(array.size());
        qsizetype index = 0;
        for (const QJsonValue &element : array) {
            try {
                out.append(Codec<T>::decode(element));
            } catch (DecodeError &e) {
                e.prependIndex(index);
                throw;
            }
            ++index;
        }
        return out;
    }
    // Reads an array, leaving out the elements that fail to decode.
    static QList<T> decodeLenient(const QJsonValue &v)
    {
        if (!v.isArray())
            failType("an array", v);
        const QJsonArray array = v.toArray();
        QList<T> out;
        out.reserve(array.size());
        for (const QJsonValue &element : array) {
            try {
                out.append(Codec<T>::decode(element));
            } catch (const DecodeError &) {
                // dropped on purpose: a lenient array forgets bad elements
            }
        }
        return out;
    }
    static QList<T> decodeDom(const DomValue &v)
    {
        if (!v.isArray())
            failType("an array", v);
        QList<T> out;
        out.reserve(qsizetype(v.size()));
        qsizetype index = 0;
        v.forEachElement([&](const DomValue &element) {
            try {
                out.append(wire::decodeDom<T>(element));
            } catch (DecodeError &e) {
                e.prependIndex(index);
                throw;
            }
            ++index;
        });
        return out;
    }
    static QList<T> decodeLenientDom(const DomValue &v)
    {
        if (!v.isArray())
            failType("an array", v);
        QList<T> out;
        out.reserve(qsizetype(v.size()));
        v.forEachElement([&](const DomValue &element) {
            try {
                out.append(wire::decodeDom<T>(element));
            } catch (const DecodeError &) {
                // dropped on purpose: a lenient array forgets bad elements
            }
        });
        return out;
    }
    static QJsonValue encode(const QList<T> &list)
    {
        QJsonArray array;
        for (const T &element : list)
            array.append(Codec<T>::encode(element));
        return array;
    }
};

template<class Map>
struct MapCodec
{
    using T = typename Map::mapped_type;
    static Map decode(const QJsonValue &v)
    {
        if (!v.isObject())
            failType("an object", v);
        const QJsonObject object = v.toObject();
        Map out;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = it.key();
            out.insert(key, atKey(key, [&] { return Codec<T>::decode(it.value()); }));
        }
        return out;
    }
    static Map decodeDom(const DomValue &v)
    {
        if (!v.isObject())
            failType("an object", v);
        Map out;
        v.forEachMember([&](std::string_view rawKey, const DomValue &value) {
            const QString key = QString::fromUtf8(rawKey.data(), qsizetype(rawKey.size()));
            out.insert(key, atKey(key, [&] { return wire::decodeDom<T>(value); }));
        });
        return out;
    }
    static QJsonValue encode(const Map &map)
    {
        QJsonObject object;
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), Codec<T>::encode(it.value()));
        return object;
    }
};

template<class T>
struct Codec<QHash<QString, T>> : MapCodec<QHash<QString, T>> {};
template<class T>
struct Codec<QMap<QString, T>> : MapCodec<QMap<QString, T>> {};

// The bodies of a record's codec, in WireRecordCodec.h; instantiated once per
// record by `HALVERY_WIRE_CODEC`.
template<class R>
R decodeRecord(const QJsonObject &object);
template<class R>
QJsonObject encodeRecord(const R &record);
// How many fields a record's table names (cases, for a tagged record).
template<class R>
int fieldCount();

template<WireRecord R>
struct Codec<R>
{
    static constexpr bool kFromTable = true;
    static R decodeObject(const QJsonObject &object) { return decodeRecord<R>(object); }
    static R decode(const QJsonValue &v)
    {
        if (!v.isObject())
            failType("an object", v);
        return decodeRecord<R>(v.toObject());
    }
    static QJsonObject encodeObject(const R &record) { return encodeRecord(record); }
    static QJsonValue encode(const R &record) { return encodeRecord(record); }
};

// ---------------------------------------------------------------- tagged records

// A record with several cases, written as one flat object: a tag key names
// the case and the case's own fields sit beside it. The wrapper declares
//   using Variant = std::variant<CaseA, CaseB, ...>;  Variant value;
//   static constexpr const char *kTagKey = "type";
//   static Self unknownTag(const QString &tag, const QJsonObject &object);  // return or throw
// and each case declares `static constexpr const char *kTag = "...";` and
// `wireFields()` (an empty tuple when it carries nothing).

template<class T>
QString tagOf()
{
    return QString::fromLatin1(T::kTag);
}

template<TaggedWire W>
struct Codec<W>
{
    static constexpr bool kFromTable = true;
    static W decodeObject(const QJsonObject &object) { return decodeRecord<W>(object); }
    static W decode(const QJsonValue &v)
    {
        if (!v.isObject())
            failType("an object", v);
        return decodeRecord<W>(v.toObject());
    }
    static QJsonObject encodeObject(const W &wrapper) { return encodeRecord(wrapper); }
    static QJsonValue encode(const W &wrapper) { return encodeRecord(wrapper); }
};

// ---------------------------------------------------------------- hashing

size_t hashJson(const QJsonValue &value, size_t seed);

template<class T>
size_t hashValue(const T &value, size_t seed);

// The hash of a record from its field table (or of a tagged record from its
// case); defined in WireRecordCodec.h.
template<class T>
size_t hashRecord(const T &value, size_t seed);

namespace detail {
inline size_t combine(size_t seed, size_t h)
{
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
} // namespace detail

template<class T>
size_t hashValue(const T &value, size_t seed)
{
    if constexpr (IsOptional<T>::value) {
        return value ? detail::combine(seed ^ 1, hashValue(*value, seed)) : detail::combine(seed, 0);
    } else if constexpr (std::is_enum_v<T>) {
        return ::qHash(static_cast<std::underlying_type_t<T>>(value), seed);
    } else if constexpr (std::is_same_v<T, QJsonValue>) {
        return hashJson(value, seed);
    } else if constexpr (std::is_same_v<T, QJsonObject>) {
        return hashJson(QJsonValue(value), seed);
    } else if constexpr (WireRecord<T> || TaggedWire<T>) {
        return hashRecord(value, seed);
    } else if constexpr (requires { value.constKeyValueBegin(); }) {
        // maps: independent of iteration order
        size_t h = seed;
        for (auto it = value.constKeyValueBegin(); it != value.constKeyValueEnd(); ++it)
            h += detail::combine(::qHash(it->first, seed), hashValue(it->second, seed));
        return h;
    } else if constexpr (requires { value.constBegin(); typename T::value_type; }
                         && !std::is_same_v<T, QString>) {
        size_t h = seed;
        for (const auto &element : value)
            h = detail::combine(h, hashValue(element, seed));
        return h;
    } else {
        return ::qHash(value, seed);
    }
}

// Any wire record or tagged record can be a QHash/QSet key.
template<class T>
    requires(WireRecord<T> || TaggedWire<T>)
size_t qHash(const T &value, size_t seed = 0)
{
    return hashValue(value, seed);
}

// ---------------------------------------------------------------- whole values

// Decodes a record from JSON text; throws DecodeError (also for malformed JSON).
template<class T>
T decodeJson(const QByteArray &bytes);

QJsonValue parseJson(const QByteArray &bytes); // throws DecodeError
QByteArray compactJson(const QJsonValue &value);

template<class T>
T decodeJson(const QByteArray &bytes)
{
    std::optional<T> out;
    if (withJsonDom(bytes, [&](const DomValue &root) { out.emplace(decodeDom<T>(root)); }))
        return std::move(*out);
    // what the fast parser refuses, Qt's reader reads or explains
    return Codec<T>::decode(parseJson(bytes));
}

// Encodes a record as compact JSON text; throws EncodeError. `frontRoom`
// bytes are left free in front of the text, for a header to go there without
// a copy of the text.
template<class T>
QByteArray encodeJson(const T &value, qsizetype frontRoom = 0)
{
    // long strings go from the record to the text without a copy in between
    LargeStrings large;
    return writeJson(Codec<T>::encode(value), &large, frontRoom);
}

// The same text when the record's long strings hold fewer than `limit` UTF-16
// units in all; nullopt (nothing written) otherwise, so that a caller can
// have a large record written elsewhere. Throws EncodeError.
template<class T>
std::optional<QByteArray> encodeJsonBelow(const T &value, qsizetype limit, qsizetype frontRoom = 0)
{
    LargeStrings large;
    const QJsonValue json = Codec<T>::encode(value);
    if (large.totalSize() >= limit)
        return std::nullopt;
    return writeJson(json, &large, frontRoom);
}

// JSON values compared as values: key order free, numbers compared numerically.
[[nodiscard]] bool jsonEquals(const QJsonValue &a, const QJsonValue &b);

} // namespace halvery::wire

namespace halvery {
using wire::qHash;
} // namespace halvery

// Says that a record's codec and hash are emitted elsewhere (by
// `HALVERY_WIRE_CODEC` in the .cpp of its header), so no includer compiles
// them again. Use at global scope after the record.
#define HALVERY_WIRE_EXTERN(...)                                                                                  \
    template<>                                                                                                      \
    struct halvery::wire::WireRecordMark<__VA_ARGS__> : std::true_type {};                                          \
    extern template __VA_ARGS__ halvery::wire::decodeRecord<__VA_ARGS__>(const QJsonObject &);                      \
    extern template __VA_ARGS__ halvery::wire::decodeRecordDom<__VA_ARGS__>(const halvery::wire::DomValue &);       \
    extern template QJsonObject halvery::wire::encodeRecord<__VA_ARGS__>(const __VA_ARGS__ &);                       \
    extern template size_t halvery::wire::hashRecord<__VA_ARGS__>(const __VA_ARGS__ &, size_t);                    \
    extern template int halvery::wire::fieldCount<__VA_ARGS__>();

// The same for a record whose codec is written by hand: only its hash.
#define HALVERY_WIRE_EXTERN_HASH(...)                                                                             \
    template<>                                                                                                      \
    struct halvery::wire::WireRecordMark<__VA_ARGS__> : std::true_type {};                                          \
    extern template size_t halvery::wire::hashRecord<__VA_ARGS__>(const __VA_ARGS__ &, size_t);
