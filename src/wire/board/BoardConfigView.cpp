#include "wire/board/BoardConfigView.h"

namespace halvery {

using namespace wire;

static bool isAbsent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

void BoardConfigSetting::afterDecode(const QJsonObject &object)
{
    if (isAbsent(object.value(QLatin1String("inherited"))))
        inherited = defaultValue;
    if (isAbsent(object.value(QLatin1String("isSet"))))
        isSet = !(value == defaultValue);
}

QList<BoardConfigGroup> BoardConfigView::groups() const
{
    QList<BoardConfigGroup> out;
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
    return BoardConfigValue::fromText(Codec<QString>::decode(v));
}

QJsonValue Codec<BoardConfigValue>::encode(const BoardConfigValue &value)
{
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
