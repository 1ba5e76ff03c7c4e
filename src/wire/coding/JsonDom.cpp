/*
 * Reads JSON text with simdjson and offers the parsed document as DomValue handles, each a
 * document pointer, a tape index and a kind. withJsonDom parses the text and passes the root to a
 * callback; lookups and iteration from there walk the tape and make further handles on demand. The
 * handles own nothing and refer to the parser's buffers, so neither they nor the string views
 * taken from them may be kept after the callback returns. toJson makes a Qt copy that can be kept.
 */
#include "wire/coding/JsonDom.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <simdjson.h>

#include <cstring>
#include <memory>

namespace halvery::wire {

using simdjson::internal::tape_ref;
using simdjson::internal::tape_type;

struct DomAccess
{
    static tape_ref tape(const DomValue &v)
    {
        return tape_ref(static_cast<const simdjson::dom::document *>(v.m_document), v.m_index);
    }

    // Fixes the kind from the type of the tape word once, so that later reads can check m_kind
    // before they touch the tape.
    static DomValue make(const simdjson::dom::document *document, std::size_t index)
    {
        DomValue v;
        v.m_document = document;
        v.m_index = index;
        switch (tape_ref(document, index).tape_ref_type()) {
        case tape_type::NULL_VALUE:
            v.m_kind = DomValue::Kind::Null;
            break;
        case tape_type::TRUE_VALUE:
        case tape_type::FALSE_VALUE:
            v.m_kind = DomValue::Kind::Bool;
            break;
        case tape_type::INT64:
            v.m_kind = DomValue::Kind::Integer;
            break;
        case tape_type::UINT64: {
            // simdjson keeps 2^63 and above as unsigned; below stays signed
            v.m_kind = DomValue::Kind::Unsigned;
            break;
        }
        case tape_type::DOUBLE:
            v.m_kind = DomValue::Kind::Double;
            break;
        case tape_type::STRING:
            v.m_kind = DomValue::Kind::String;
            break;
        case tape_type::START_ARRAY:
            v.m_kind = DomValue::Kind::Array;
            break;
        case tape_type::START_OBJECT:
            v.m_kind = DomValue::Kind::Object;
            break;
        default:
            v.m_kind = DomValue::Kind::Undefined;
            break;
        }
        return v;
    }

    // Calls fn(key, value) for each member of the object at `v`; stops when fn returns true.
    template <class Fn> static void members(const DomValue &v, Fn &&fn)
    {
        if (v.m_kind != DomValue::Kind::Object)
            return;
        const auto *document = static_cast<const simdjson::dom::document *>(v.m_document);
        const tape_ref object = tape(v);
        // The stored index is one past the closing brace, so minus one gives the brace itself. For
        // {"a":1} the object is at 1, the key at 2, the number at 3 and 4 and the brace at 5: the
        // stored index is 6 and end is 5.
        const std::size_t end = object.matching_brace_index() - 1;
        std::size_t index = v.m_index + 1;
        while (index < end) {
            const std::string_view key = tape_ref(document, index).get_string_view();
            const std::size_t valueIndex = index + 1;
            // after_element steps over a nested container as a whole and over both words of a
            // number, so index lands on the next key or on the closing brace.
            index = tape_ref(document, valueIndex).after_element();
            if (fn(key, valueIndex))
                return;
        }
    }

    template <class Fn> static void elements(const DomValue &v, Fn &&fn)
    {
        if (v.m_kind != DomValue::Kind::Array)
            return;
        const auto *document = static_cast<const simdjson::dom::document *>(v.m_document);
        const std::size_t end = tape(v).matching_brace_index() - 1;
        std::size_t index = v.m_index + 1;
        while (index < end) {
            const std::size_t element = index;
            index = tape_ref(document, element).after_element();
            fn(element);
        }
    }
};

bool DomValue::toBool() const
{
    return m_kind == Kind::Bool && DomAccess::tape(*this).is_true();
}

double DomValue::toDouble() const
{
    // A number's bits sit in the word after its type word and carry no type of their own, so the
    // kind must choose how they are read. Whole numbers beyond 2^53 may be rounded.
    const tape_ref t = DomAccess::tape(*this);
    switch (m_kind) {
    case Kind::Integer:
        return double(t.next_tape_value<std::int64_t>());
    case Kind::Unsigned:
        return double(t.next_tape_value<std::uint64_t>());
    case Kind::Double:
        return t.next_tape_value<double>();
    default:
        return 0;
    }
}

std::int64_t DomValue::toInt64() const
{
    // Nothing is converted here: 1.0 is a Double and 2^63 is Unsigned, and both give 0.
    return m_kind == Kind::Integer ? DomAccess::tape(*this).next_tape_value<std::int64_t>() : 0;
}

std::string_view DomValue::stringView() const
{
    // The view points into the document's string buffer and is not a copy; use toString for text
    // that must last.
    return m_kind == Kind::String ? DomAccess::tape(*this).get_string_view() : std::string_view();
}

QString DomValue::toString() const
{
    const std::string_view s = stringView();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

DomValue DomValue::value(QLatin1StringView key) const
{
    const std::string_view wanted(key.data(), std::size_t(key.size()));
    // 0 can stand for not found because the root word has tape index 0, so no member's value is
    // ever there.
    std::size_t found = 0;
    DomAccess::members(*this, [&](std::string_view k, std::size_t valueIndex) {
        if (k == wanted)
            found = valueIndex; // a later duplicate wins, as in Qt's reader
        return false;
    });
    if (found == 0)
        return {};
    return DomAccess::make(static_cast<const simdjson::dom::document *>(m_document), found);
}

void DomValue::values(const QLatin1StringView *keys, std::size_t count, DomValue *values) const
{
    // Clears the slots first, so a key the object lacks, or a value that is no object, leaves
    // Undefined rather than an old value.
    for (std::size_t i = 0; i < count; ++i)
        values[i] = DomValue();
    const auto *document = static_cast<const simdjson::dom::document *>(m_document);
    // Looks up all the keys in one pass over the members, where value() would need a pass for
    // each. The size and first character are compared first to reject most keys cheaply; the empty
    // check must come before front().
    DomAccess::members(*this, [&](std::string_view k, std::size_t valueIndex) {
        for (std::size_t i = 0; i < count; ++i) {
            const QLatin1StringView key = keys[i];
            if (std::size_t(key.size()) == k.size() && !key.isEmpty() && key.front() == k.front()
                && std::memcmp(key.data(), k.data(), k.size()) == 0) {
                values[i] = DomAccess::make(document, valueIndex); // a later duplicate wins
                // A member fills one slot at most, so of two equal entries in `keys` just the
                // first gets the value.
                break;
            }
        }
        return false;
    });
}

std::size_t DomValue::size() const
{
    // simdjson keeps this count in 24 bits and stops at 16777215 for larger containers. Duplicate
    // keys are counted separately.
    if (m_kind == Kind::Array || m_kind == Kind::Object)
        return DomAccess::tape(*this).scope_count();
    return 0;
}

void DomValue::forEachElementImpl(void *context, void (*fn)(void *, const DomValue &)) const
{
    const auto *document = static_cast<const simdjson::dom::document *>(m_document);
    DomAccess::elements(*this, [&](std::size_t index) { fn(context, DomAccess::make(document, index)); });
}

void DomValue::forEachMemberImpl(void *context, void (*fn)(void *, std::string_view, const DomValue &)) const
{
    const auto *document = static_cast<const simdjson::dom::document *>(m_document);
    DomAccess::members(*this, [&](std::string_view key, std::size_t index) {
        fn(context, key, DomAccess::make(document, index));
        return false;
    });
}

QJsonValue DomValue::toJson() const
{
    switch (m_kind) {
    case Kind::Undefined:
        return QJsonValue(QJsonValue::Undefined);
    case Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case Kind::Bool:
        return toBool();
    case Kind::Integer:
        return qint64(toInt64());
    case Kind::Unsigned:
    // QJsonValue has no unsigned integer, so values from 2^63 up become doubles and may lose their
    // low digits.
    case Kind::Double:
        return toDouble();
    case Kind::String:
        return toString();
    case Kind::Array: {
        QJsonArray array;
        forEachElement([&](const DomValue &e) { array.append(e.toJson()); });
        return array;
    }
    case Kind::Object: {
        QJsonObject object;
        // insert replaces an earlier entry, so a later duplicate key wins here just as in value().
        forEachMember([&](std::string_view key, const DomValue &e) {
            object.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), e.toJson());
        });
        return object;
    }
    }
    return {};
}

namespace {

// Texts up to this size reuse one parser per thread; a larger one gets a
// parser of its own that is freed with it, so a rare big frame does not keep
// its buffers (several times its size) for the life of the thread.
constexpr qsizetype kKeptParserCapacity = 256 * 1024;

} // namespace

// Returns false without calling fn when the text does not parse or its root is neither an object
// nor an array; a bare 5 is refused. An exception thrown by fn passes through to the caller.
bool withJsonDom(const QByteArray &bytes, void *context, void (*fn)(void *, const DomValue &))
{
    thread_local simdjson::dom::parser kept;
    thread_local bool keptBusy = false;
    std::unique_ptr<simdjson::dom::parser> own;
    simdjson::dom::parser *parser = &kept;
    // a decoder that reads another text on the way gets a parser of its own
    if (bytes.size() > kKeptParserCapacity || keptBusy) {
        own = std::make_unique<simdjson::dom::parser>();
        parser = own.get();
    }
    // The parser reads up to SIMDJSON_PADDING bytes past the end; spare
    // capacity of the array serves, otherwise it copies the text.
    const bool copy = bytes.capacity() - bytes.size() < qsizetype(simdjson::SIMDJSON_PADDING);
    simdjson::dom::element root;
    if (parser->parse(bytes.constData(), std::size_t(bytes.size()), copy).get(root) != simdjson::SUCCESS)
        return false;
    const simdjson::dom::element_type type = root.type();
    if (type != simdjson::dom::element_type::OBJECT && type != simdjson::dom::element_type::ARRAY)
        return false;
    // The flag is set after the early returns above, so a failed parse cannot leave the kept
    // parser marked busy.
    const bool usesKept = parser == &kept;
    if (usesKept)
        keptBusy = true;
    // Clears the flag in a destructor so that it is also reset when fn throws, as decoders do with
    // DecodeError. Otherwise each later text on this thread would need a new parser.
    struct Release
    {
        bool active;
        ~Release()
        {
            if (active)
                keptBusy = false;
        }
    } release { usesKept };
    // the root element sits at tape index 1 (index 0 is the root word)
    fn(context, DomAccess::make(&parser->doc, 1));
    return true;
}

} // namespace halvery::wire
