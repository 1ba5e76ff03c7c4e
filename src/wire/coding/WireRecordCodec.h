/*
 * Turns each record's field table into decoding, encoding and hashing by running a fold over the
 * table's fields. Decoding has two parallel paths, one from a QJsonObject and one from a parsed
 * document, which meet in the same per-member routine so that rules and error texts agree. Tagged
 * records take another route: the tag picks a function from a per-wrapper table, and that function
 * decodes the matching case from the same flat object. Field tables, key lists and tag tables are
 * function-local statics, built on first use and shared from then on. Record hooks run after the
 * table's fields are done.
 */
#pragma once

// The bodies of the record codecs and record hashing declared in
// WireCoding.h. Include this only where a record family instantiates its
// codecs (`HALVERY_WIRE_CODEC(Record)` in the .cpp of the record's header), or
// where a record that lives in one .cpp codes itself.

#include "wire/coding/WireCoding.h"

namespace halvery::wire {

// The field table of a record, built once.
template <WireRecord R> const auto &fieldsOf()
{
    // Initialised once even when several threads arrive together, as C++ guarantees for local
    // statics. Callers may keep the returned reference.
    static const auto fields = R::wireFields();
    return fields;
}

namespace detail {

// Looks through an optional, so both an absent string and a present "" count as empty. A type with
// no isEmpty(), such as a number, is never empty, and OmitEmpty then still writes it.
template <class M> bool isEmptyValue(const M &value)
{
    if constexpr (IsOptional<M>::value)
        return !value.has_value() || isEmptyValue(*value);
    else if constexpr (requires { value.isEmpty(); })
        return value.isEmpty();
    else
        return false;
}

// An optional holding 0 or false counts the same as an absent one. Types that are neither bool nor
// arithmetic are never zero here, so they are still written.
template <class M> bool isZeroOrFalse(const M &value)
{
    if constexpr (IsOptional<M>::value)
        return !value.has_value() || isZeroOrFalse(*value);
    else if constexpr (std::is_same_v<M, bool>)
        return !value;
    else if constexpr (std::is_arithmetic_v<M>)
        return value == M(0);
    else
        return false;
}

// Strips one optional layer, so an optional list of strings is decoded with the plain list codec.
// Absence has been dealt with before any codec is called.
template <class M> struct Inner
{
    using type = M;
};
template <class T> struct Inner<std::optional<T>>
{
    using type = T;
};
template <class T> struct Inner<SharedOptional<T>>
{
    using type = T;
};

template <class M> M decodePlain(const QJsonValue &v, Dec dec)
{
    // Leniency applies where the codec offers a lenient reader, as the list codec does; other
    // types fall through to the strict one. Even the lenient reader fails when the value itself is
    // not an array.
    if (dec == Dec::LenientArray) {
        if constexpr (requires { Codec<M>::decodeLenient(v); })
            return Codec<M>::decodeLenient(v);
    }
    return Codec<M>::decode(v);
}

template <class M> M decodePlain(const DomValue &v, Dec dec)
{
    if (dec == Dec::LenientArray) {
        if constexpr (requires { Codec<M>::decodeLenientDom(v); })
            return Codec<M>::decodeLenientDom(v);
    }
    return decodeDom<M>(v);
}

// One member read from the value of its key (a QJsonValue or a parsed
// document's value). Kept out of line and keyed by the member's type and the
// source alone, so every record with a QString or qint64 member shares one copy.
template <class M, class Value>
[[gnu::noinline]] void decodeMember(const Value &v, QLatin1StringView key, Dec dec, M &target, const M &fallback)
{
    // Null and a missing key follow the same branch under every rule below; they differ just in
    // the wording of the Required error.
    const bool absent = v.isUndefined() || v.isNull();
    switch (dec) {
    case Dec::Required:
        if (absent)
            throw DecodeError(QString(key), v.isNull() ? QStringLiteral("is null") : QStringLiteral("is missing"));
        break;
    case Dec::Default:
        // A null takes the fallback too, but a present value of the wrong type still fails the
        // field.
        if (absent) {
            target = fallback;
            return;
        }
        break;
    case Dec::LenientArray:
    case Dec::Optional:
    case Dec::LenientOptional:
        // Assigning M {} replaces whatever the record's own member initialiser had set. For a
        // lenient array this means that a missing key gives an empty list, not an error.
        if (absent) {
            target = M {};
            return;
        }
        break;
    // Flat fields are handled by the callers, which return before reaching this function.
    case Dec::Flat:
        break;
    }
    using Plain = typename Inner<M>::type;
    if (dec == Dec::LenientOptional) {
        // Swallows DecodeError alone; any other exception still leaves the decoder.
        try {
            target = decodePlain<Plain>(v, dec);
        } catch (const DecodeError &) {
            target = M {};
        }
        return;
    }
    // Each level adds its own part as the error travels outwards: a bad status in the fourth
    // session gains "status", then index 3 from the list codec, then "sessions", giving
    // sessions[3].status.
    atKey(key, [&] { target = decodePlain<Plain>(v, dec); });
}

template <class R, class M> void decodeField(const QJsonObject &object, R &record, const Field<R, M> &field)
{
    M &target = record.*(field.member);
    // The nested record reads from the same object as its parent. No key is added to its errors,
    // since in the JSON its fields sit at the parent's level.
    if (field.dec == Dec::Flat) {
        if constexpr (WireRecord<M>)
            target = Codec<M>::decodeObject(object);
        return;
    }
    decodeMember<M, QJsonValue>(object.value(field.key), field.key, field.dec, target, field.fallback);
}

// `value` is the field's value, found with the others in one pass.
template <class R, class M>
void decodeFieldDom(const DomValue &object, const DomValue &value, R &record, const Field<R, M> &field)
{
    M &target = record.*(field.member);
    if (field.dec == Dec::Flat) {
        if constexpr (WireRecord<M>)
            target = decodeDomObject<M>(object);
        return;
    }
    decodeMember<M, DomValue>(value, field.key, field.dec, target, field.fallback);
}

// The keys of a record's table, in its order (a flat field's is empty).
template <WireRecord R> const auto &keysOf()
{
    // The array keeps a slot for every field, flat ones included, because decodeRecordDom pairs
    // keys and values by position. Dropping the empty keys would shift all later values onto the
    // wrong members.
    static const auto keys = std::apply(
        [](const auto &...field) { return std::array<QLatin1StringView, sizeof...(field)> { field.key... }; },
        fieldsOf<R>());
    return keys;
}

template <class M>
[[gnu::noinline]] void encodeMember(QJsonObject &object, QLatin1StringView key, Enc enc, const M &value)
{
    // This switch decides on omission from the value's content; absent optionals that get past it
    // are settled further down.
    switch (enc) {
    case Enc::Never:
        return;
    case Enc::OmitEmpty:
        if (isEmptyValue(value))
            return;
        break;
    case Enc::OnlyTrue:
    case Enc::OnlyNonZero:
        if (isZeroOrFalse(value))
            return;
        break;
    case Enc::OmitAbsent:
    case Enc::ExplicitNull:
    case Enc::Always:
        break;
    }
    if constexpr (IsOptional<M>::value) {
        // An absent optional writes null under ExplicitNull and no key under the other rules,
        // Always included.
        if (!value.has_value()) {
            if (enc == Enc::ExplicitNull)
                object.insert(key, QJsonValue(QJsonValue::Null));
            return;
        }
        try {
            object.insert(key, Codec<typename M::value_type>::encode(*value));
        } catch (EncodeError &e) {
            e.prependKey(QString(key));
            throw;
        }
    } else {
        // The key is added by hand because atKey catches DecodeError, not EncodeError.
        try {
            object.insert(key, Codec<M>::encode(value));
        } catch (EncodeError &e) {
            e.prependKey(QString(key));
            throw;
        }
    }
}

template <class R, class M> void encodeField(QJsonObject &object, const R &record, const Field<R, M> &field)
{
    const M &value = record.*(field.member);
    if (field.dec == Dec::Flat) {
        if constexpr (WireRecord<M>) {
            // Inner keys are copied up into the parent object. Insert replaces an existing key, so
            // on a clash the field later in the table wins.
            const QJsonObject inner = Codec<M>::encodeObject(value);
            for (auto it = inner.begin(); it != inner.end(); ++it)
                object.insert(it.key(), it.value());
        }
        return;
    }
    encodeMember<M>(object, field.key, field.enc, value);
}

// Gives every case the same function signature, so that pointers to them fit in one tag table. The
// wrapper must be default-constructible.
template <class W, class Alt> W decodeAlternative(const QJsonObject &object)
{
    W out;
    out.value = Codec<Alt>::decodeObject(object);
    return out;
}

template <class W, std::size_t... I>
const QHash<QString, W (*)(const QJsonObject &)> &tagTable(std::index_sequence<I...>)
{
    // Maps each case's kTag to the decoder for that case, in variant order. If two cases shared a
    // tag, the later one would replace the earlier.
    static const QHash<QString, W (*)(const QJsonObject &)> table = [] {
        QHash<QString, W (*)(const QJsonObject &)> t;
        (t.insert(QString::fromLatin1(std::variant_alternative_t<I, typename W::Variant>::kTag),
             &decodeAlternative<W, std::variant_alternative_t<I, typename W::Variant>>),
            ...);
        return t;
    }();
    return table;
}

template <class W, class Alt> W decodeAlternativeDom(const DomValue &object)
{
    W out;
    out.value = decodeDomObject<Alt>(object);
    return out;
}

template <class W, std::size_t... I>
const QHash<QString, W (*)(const DomValue &)> &tagTableDom(std::index_sequence<I...>)
{
    static const QHash<QString, W (*)(const DomValue &)> table = [] {
        QHash<QString, W (*)(const DomValue &)> t;
        (t.insert(QString::fromLatin1(std::variant_alternative_t<I, typename W::Variant>::kTag),
             &decodeAlternativeDom<W, std::variant_alternative_t<I, typename W::Variant>>),
            ...);
        return t;
    }();
    return table;
}

} // namespace detail

// A record from a parsed document's object: the same fields, rules, hooks and
// errors as `decodeRecord`. A hook that reads the object (`afterDecode`,
// `unknownTag`) gets it as a QJsonObject unless it also takes a DomValue.
template <class R> R decodeRecordDom(const DomValue &object)
{
    if constexpr (TaggedWire<R>) {
        const DomValue tagValue = object.value(QLatin1StringView(R::kTagKey));
        // The tag has to be settled before any case field is read. A null tag is reported as a
        // wrong type, not as missing.
        if (!tagValue.isString())
            throw DecodeError(QString::fromLatin1(R::kTagKey),
                tagValue.isUndefined() ? QStringLiteral("is missing")
                                       : QStringLiteral("expected a string, found %1").arg(jsonTypeName(tagValue)));
        const QString tag = tagValue.toString();
        const auto &table
            = detail::tagTableDom<R>(std::make_index_sequence<std::variant_size_v<typename R::Variant>>());
        const auto it = table.constFind(tag);
        // The conversion to QJsonObject is made here just for an unlisted tag; a listed one goes
        // on with the parsed document.
        if (it == table.constEnd())
            return R::unknownTag(tag, object.toJson().toObject());
        return (*it)(object);
    } else {
        // Value-initialised, so members that the table does not name keep their defaults.
        R record {};
        const auto &keys = detail::keysOf<R>();
        std::array<DomValue, std::tuple_size_v<std::decay_t<decltype(keys)>>> values;
        object.values(keys.data(), keys.size(), values.data());
        std::apply(
            [&](const auto &...field) {
                // The comma fold runs left to right, so i stays in step with the key order: the
                // first field takes values[0], the second values[1]. A flat field uses up its slot
                // without reading it.
                std::size_t i = 0;
                (detail::decodeFieldDom(object, values[i++], record, field), ...);
            },
            fieldsOf<R>());
        // The DomValue form of the hook is tried first, as it needs no conversion. Either form
        // runs after all fields are set, so it can rely on them.
        if constexpr (requires { record.afterDecode(object); })
            record.afterDecode(object);
        else if constexpr (requires { record.afterDecode(QJsonObject()); })
            record.afterDecode(object.toJson().toObject());
        return record;
    }
}

template <class R> R decodeRecord(const QJsonObject &object)
{
    if constexpr (TaggedWire<R>) {
        const QJsonValue tagValue = object.value(QLatin1StringView(R::kTagKey));
        if (!tagValue.isString())
            throw DecodeError(QString::fromLatin1(R::kTagKey),
                tagValue.isUndefined() ? QStringLiteral("is missing")
                                       : QStringLiteral("expected a string, found %1").arg(jsonTypeName(tagValue)));
        const QString tag = tagValue.toString();
        const auto &table = detail::tagTable<R>(std::make_index_sequence<std::variant_size_v<typename R::Variant>>());
        const auto it = table.constFind(tag);
        if (it == table.constEnd())
            return R::unknownTag(tag, object);
        return (*it)(object);
    } else {
        R record {};
        std::apply([&](const auto &...field) { (detail::decodeField(object, record, field), ...); }, fieldsOf<R>());
        if constexpr (requires { record.afterDecode(object); })
            record.afterDecode(object);
        return record;
    }
}

template <class R> QJsonObject encodeRecord(const R &record)
{
    if constexpr (TaggedWire<R>) {
        return std::visit(
            [](const auto &alt) {
                using Alt = std::decay_t<decltype(alt)>;
                // The tag goes in after the case's fields, so it overwrites a field that uses the
                // same key. A case with encodedTag() supplies the tag from its own data instead of
                // from kTag.
                QJsonObject object = Codec<Alt>::encodeObject(alt);
                if constexpr (requires { alt.encodedTag(); })
                    object.insert(QLatin1StringView(R::kTagKey), alt.encodedTag());
                else
                    object.insert(QLatin1StringView(R::kTagKey), QString::fromLatin1(Alt::kTag));
                return object;
            },
            record.value);
    } else {
        QJsonObject object;
        std::apply([&](const auto &...field) { (detail::encodeField(object, record, field), ...); }, fieldsOf<R>());
        // Despite its name, the hook runs once the table's keys are already in the object.
        if constexpr (requires { record.beforeEncode(object); })
            record.beforeEncode(object);
        return object;
    }
}

template <class R> int fieldCount()
{
    // A flat record counts as one field, however many keys it contributes.
    if constexpr (TaggedWire<R>)
        return int(std::variant_size_v<typename R::Variant>);
    else
        return int(std::tuple_size_v<std::decay_t<decltype(fieldsOf<R>())>>);
}

template <class T> size_t hashRecord(const T &value, size_t seed)
{
    if constexpr (WireRecord<T>) {
        // Covers the table's members alone, in table order, whatever their encode rule. Records
        // that compare equal member by member therefore hash equal, while members outside the
        // table do not affect the hash.
        size_t h = seed;
        std::apply(
            [&](const auto &...field) { ((h = detail::combine(h, hashValue(value.*(field.member), seed))), ...); },
            fieldsOf<T>());
        return h;
    } else {
        // Mixing in the case index separates cases with equal contents. Two cases without fields
        // both hash to the seed, but index 1 adds 1 << 6 = 64 inside combine where index 0 adds
        // nothing.
        return std::visit(
            [&](const auto &alt) { return detail::combine(value.value.index(), hashValue(alt, seed)); }, value.value);
    }
}

} // namespace halvery::wire

// Emits a record's codec and hash once; use at global scope in the .cpp of the
// record's header.
#define HALVERY_WIRE_CODEC(...)                                                                                        \
    template __VA_ARGS__ halvery::wire::decodeRecord<__VA_ARGS__>(const QJsonObject &);                                \
    template __VA_ARGS__ halvery::wire::decodeRecordDom<__VA_ARGS__>(const halvery::wire::DomValue &);                 \
    template QJsonObject halvery::wire::encodeRecord<__VA_ARGS__>(const __VA_ARGS__ &);                                \
    template size_t halvery::wire::hashRecord<__VA_ARGS__>(const __VA_ARGS__ &, size_t);                               \
    template int halvery::wire::fieldCount<__VA_ARGS__>();

// Emits only the hash, for a record whose codec is written by hand.
#define HALVERY_WIRE_HASH(...) template size_t halvery::wire::hashRecord<__VA_ARGS__>(const __VA_ARGS__ &, size_t);
