#pragma once

// Round trips for the `wire` case runner. Each test file registers the wire
// types that case files may name:
//   static const WireCaseTypes turncostTypes{{"TurnCost", &roundTrip<TurnCost>}, ...};
// (a name of its own per file: a folder's test files compile in batches)

#include "wire/coding/WireCoding.h"

#include <QtCore/QHash>
#include <QtCore/QJsonValue>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace halvery::test {

using RoundTrip = QJsonValue (*)(const QJsonValue &input, QString *problem);

inline QHash<QString, RoundTrip> &wireCaseTypes()
{
    static QHash<QString, RoundTrip> types;
    return types;
}

struct WireCaseTypes
{
    WireCaseTypes(std::initializer_list<std::pair<const char *, RoundTrip>> list)
    {
        for (const auto &[name, fn] : list)
            wireCaseTypes().insert(QString::fromLatin1(name), fn);
    }
};

// Decodes `input`, encodes the result, and checks that the encoded form reads
// back to an equal value with an equal hash. Throws DecodeError/EncodeError;
// returns the encoded form. `problem` is set when the second read differs, or
// when the input's text read through the parsed-document path (an object or
// array) gives another value or another error than the QJsonValue reader.
template<class T>
QJsonValue roundTrip(const QJsonValue &input, QString *problem)
{
    using namespace halvery::wire;
    std::optional<T> fromText;
    QString textError;
    const bool viaText = input.isObject() || input.isArray();
    if (viaText) {
        try {
            fromText = decodeJson<T>(compactJson(input));
        } catch (const DecodeError &e) {
            textError = e.description();
        }
    }
    std::optional<T> first;
    try {
        first = Codec<T>::decode(input);
    } catch (const DecodeError &e) {
        if (viaText && textError != e.description())
            *problem = QStringLiteral("read from text: \"%1\", as a value: \"%2\"").arg(textError, e.description());
        throw;
    }
    if (viaText && !(fromText && *fromText == *first))
        *problem = fromText ? QStringLiteral("read from text gives a different value")
                            : QStringLiteral("read from text fails: ") + textError;
    const QJsonValue encoded = Codec<T>::encode(*first);
    const T second = Codec<T>::decode(encoded);
    if (!problem->isEmpty())
        return encoded;
    if (!(*first == second))
        *problem = QStringLiteral("the encoded form reads back to a different value");
    else if (hashValue(*first, 0) != hashValue(second, 0))
        *problem = QStringLiteral("equal values have different hashes");
    return encoded;
}

} // namespace halvery::test
