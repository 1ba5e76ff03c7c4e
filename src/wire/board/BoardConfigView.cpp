/*
 * Maps the board options to and from JSON and derives the groups and the prompt count from them.
 * The wireFields() tables name each record's keys and say which may be missing; afterDecode() then
 * fills in the two fallbacks that depend on other fields. A single option value has its own codec,
 * because it travels bare and its JSON type alone decides its kind.
 */
#include "wire/board/BoardConfigView.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

using namespace wire;

static bool isAbsent(const QJsonValue &v)
{
    // A missing key reads as undefined and an explicit null as null; both count as absent.
    return v.isUndefined() || v.isNull();
}

void BoardConfigSetting::afterDecode(const QJsonObject &object)
{
    // Looks at the JSON rather than the field, since a decoded field cannot tell an absent key
    // from a sent value equal to the placeholder.
    if (isAbsent(object.value(QLatin1String("inherited"))))
        inherited = defaultValue;
    if (isAbsent(object.value(QLatin1String("isSet"))))
        isSet = !(value == defaultValue);
}

QList<BoardConfigGroup> BoardConfigView::groups() const
{
    QList<BoardConfigGroup> out;
    // Holds positions in `out` rather than pointers, because append() may move the groups.
    // Settings grouped A, B, A give A with two settings and B with one, each in list order.
    QHash<QString, qsizetype> indexOf;
    for (const BoardConfigSetting &setting : settings) {
        auto it = indexOf.constFind(setting.group);
        if (it == indexOf.constEnd()) {
            it = indexOf.insert(setting.group, out.size());
            out.append(BoardConfigGroup { setting.group, {} });
        }
        out[*it].settings.append(setting);
    }
    return out;
}

qint64 BoardConfigView::editedPromptCount() const
{
    return std::count_if(prompts.begin(), prompts.end(), [](const BoardConfigSetting &p) { return p.isSet; });
}

} // namespace halvery

namespace halvery::wire {

BoardConfigValue Codec<BoardConfigValue>::decode(const QJsonValue &v)
{
    if (v.isBool())
        return BoardConfigValue::fromFlag(v.toBool());
    if (v.isDouble())
        return BoardConfigValue::fromNumber(v.toDouble());
    // Everything that is neither a boolean nor a number goes to the string codec, null included.
    return BoardConfigValue::fromText(Codec<QString>::decode(v));
}

QJsonValue Codec<BoardConfigValue>::encode(const BoardConfigValue &value)
{
    // The kind picks the one field that is written; the other two are ignored.
    switch (value.kind) {
    case BoardConfigValue::Kind::text:
        return value.text;
    case BoardConfigValue::Kind::number:
        return Codec<double>::encode(value.number);
    case BoardConfigValue::Kind::flag:
        return value.flag;
    }
    return QJsonValue();
}

} // namespace halvery::wire

// The JSON forms of the records of this header.

auto halvery::BoardConfigValue::wireFields()
{
    using namespace wire;
    using T = BoardConfigValue;
    return std::make_tuple(
        req("kind", &T::kind), req("text", &T::text), req("number", &T::number), req("flag", &T::flag));
}

auto halvery::BoardConfigSetting::wireFields()
{
    using namespace wire;
    using T = BoardConfigSetting;
    return std::make_tuple(req("key", &T::key), req("group", &T::group), req("name", &T::name),
        req("label", &T::label), req("description", &T::description), req("kind", &T::kind),
        def("choices", &T::choices, QStringList {}), opt("min", &T::min), opt("max", &T::max),
        def("placeholders", &T::placeholders, QStringList {}), req("value", &T::value),
        req("defaultValue", &T::defaultValue), def("inherited", &T::inherited, BoardConfigValue {}),
        def("isSet", &T::isSet, false), opt("disabledReason", &T::disabledReason));
}

auto halvery::BoardConfigView::wireFields()
{
    using namespace wire;
    using T = BoardConfigView;
    // A missing scope reads as global, which matches beforeEncode() leaving it out in that case.
    return std::make_tuple(def("scope", &T::scope, BoardConfigScope::global), req("path", &T::path),
        def("problems", &T::problems, QStringList {}, Enc::OmitEmpty), opt("projectRoot", &T::projectRoot),
        opt("projectName", &T::projectName), def("projectOverrides", &T::projectOverrides, 0, Enc::OnlyNonZero),
        req("settings", &T::settings), def("prompts", &T::prompts, QList<BoardConfigSetting> {}, Enc::OmitEmpty));
}

// These come last because wireFields() has a deduced return type, so its definition must precede
// any use. BoardConfigValue gets only the hash, as its codec is written by hand above.
HALVERY_WIRE_HASH(halvery::BoardConfigValue)
HALVERY_WIRE_CODEC(halvery::BoardConfigSetting)
HALVERY_WIRE_CODEC(halvery::BoardConfigView)
