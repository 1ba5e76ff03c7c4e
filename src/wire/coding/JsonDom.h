#pragma once

// A read-only view of one value of a parsed JSON document, the fast path of
// `decodeJson`: the text is parsed once into a compact tape (by simdjson) and
// records are decoded straight from it, with no QJsonValue built on the way.
// A `DomValue` is two words and is valid only while the document that holds
// it is being decoded (inside `withJsonDom`'s callback).
//
// Semantics match Qt's reader where the decoders can tell: an object key given
// twice reads as its last value, integers that fit 64 bits stay exact, and
// `toJson()` builds the QJsonValue Qt would have read for the same text.

#include <QtCore/QJsonValue>
#include <QtCore/QLatin1StringView>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvery::wire {

class DomValue
{
public:
    enum class Kind : std::uint8_t {
        Undefined, // a key that is not there
        Null,
        Bool,
        Integer, // fits qint64
        Unsigned, // above qint64's range, below 2^64
        Double,
        String,
        Array,
        Object,
    };

    DomValue() = default;

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isUndefined() const { return m_kind == Kind::Undefined; }
    [[nodiscard]] bool isNull() const { return m_kind == Kind::Null; }
    [[nodiscard]] bool isBool() const { return m_kind == Kind::Bool; }
    [[nodiscard]] bool isNumber() const
    {
        return m_kind == Kind::Integer || m_kind == Kind::Unsigned || m_kind == Kind::Double;
    }
    [[nodiscard]] bool isString() const { return m_kind == Kind::String; }
    [[nodiscard]] bool isArray() const { return m_kind == Kind::Array; }
    [[nodiscard]] bool isObject() const { return m_kind == Kind::Object; }

    [[nodiscard]] bool toBool() const;
    // Any number as a double, as Qt's toDouble() gives it.
    [[nodiscard]] double toDouble() const;
    // Only for Kind::Integer.
    [[nodiscard]] std::int64_t toInt64() const;
    [[nodiscard]] std::string_view stringView() const;
    [[nodiscard]] QString toString() const;

    // Members of an object: the value of `key`, Undefined when it is absent
    // (or this is not an object). A key given twice reads as its last value.
    [[nodiscard]] DomValue value(QLatin1StringView key) const;
    // The values of `count` keys of an object at once, in one pass over its
    // members: values[i] is the value of keys[i] (its last, when given twice),
    // Undefined when absent. An empty key matches nothing.
    void values(const QLatin1StringView *keys, std::size_t count, DomValue *values) const;
    // Elements of an array, or members of an object; 0 for anything else.
    [[nodiscard]] std::size_t size() const;

    template <class Fn> void forEachElement(Fn &&fn) const
    {
        forEachElementImpl(&fn, [](void *f, const DomValue &v) { (*static_cast<Fn *>(f))(v); });
    }
    template <class Fn> void forEachMember(Fn &&fn) const
    {
        forEachMemberImpl(
            &fn, [](void *f, std::string_view key, const DomValue &v) { (*static_cast<Fn *>(f))(key, v); });
    }

    // The same value as Qt's reader builds it (Undefined stays undefined).
    [[nodiscard]] QJsonValue toJson() const;

private:
    friend struct DomAccess;

    void forEachElementImpl(void *context, void (*fn)(void *, const DomValue &)) const;
    void forEachMemberImpl(void *context, void (*fn)(void *, std::string_view, const DomValue &)) const;

    const void *m_document = nullptr;
    std::size_t m_index = 0;
    Kind m_kind = Kind::Undefined;
};

// Parses `bytes` and calls `fn` with the root while the document lives.
// Returns false, without calling `fn`, when the fast parser refuses the text
// or its root is not an object or array; the caller then reads the text with
// Qt's reader, which reports the error (or accepts what only it accepts).
bool withJsonDom(const QByteArray &bytes, void *context, void (*fn)(void *, const DomValue &));

template <class Fn> bool withJsonDom(const QByteArray &bytes, Fn &&fn)
{
    return withJsonDom(bytes, &fn, [](void *f, const DomValue &root) { (*static_cast<Fn *>(f))(root); });
}

} // namespace halvery::wire
