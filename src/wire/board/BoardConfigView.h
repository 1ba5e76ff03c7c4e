#pragma once

// The server's board options of one scope, with the values they hold and
// fall back to. A setting's value travels as a bare JSON boolean, number or
// string (`BoardConfigValue`).

#include "wire/coding/WireCoding.h"

namespace halvery {

enum class BoardConfigScope { project, global };

// The bare value of a board option: a text, a number or a flag.
struct BoardConfigValue
{
    enum class Kind { text, number, flag };

    Kind kind = Kind::text;
    QString text;
    double number = 0;
    bool flag = false;

    static BoardConfigValue fromText(const QString &value) { return { Kind::text, value, 0, false }; }
    static BoardConfigValue fromNumber(double value) { return { Kind::number, {}, value, false }; }
    static BoardConfigValue fromFlag(bool value) { return { Kind::flag, {}, 0, value }; }

    // Same kind and equal payload; numbers compare as doubles.
    bool operator==(const BoardConfigValue &) const = default;

    // The table serves hashing only: the JSON form is the bare value (see the
    // codec below).
    static auto wireFields();
};

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::BoardConfigScope>
{
    using E = halvery::BoardConfigScope;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries
        = { EnumEntry<E> { E::project, "project" }, EnumEntry<E> { E::global, "global" } };
};

template <> struct halvery::wire::EnumInfo<halvery::BoardConfigValue::Kind>
{
    using E = halvery::BoardConfigValue::Kind;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries
        = { EnumEntry<E> { E::text, "text" }, EnumEntry<E> { E::number, "number" }, EnumEntry<E> { E::flag, "flag" } };
};

// Read as a boolean, else a number, else a string; anything else fails.
template <> struct halvery::wire::Codec<halvery::BoardConfigValue>
{
    static halvery::BoardConfigValue decode(const QJsonValue &v);
    static QJsonValue encode(const halvery::BoardConfigValue &value);
    // A bare value never sits flat in an object; these only satisfy the
    // record templates.
    static halvery::BoardConfigValue decodeObject(const QJsonObject &object) { return decode(object); }
    static QJsonObject encodeObject(const halvery::BoardConfigValue &) { return {}; }
};

namespace halvery {

enum class BoardConfigSettingKind { choice, boolean, number, text, unknown };

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::BoardConfigSettingKind>
{
    using E = halvery::BoardConfigSettingKind;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries = { EnumEntry<E> { E::choice, "choice" },
        EnumEntry<E> { E::boolean, "boolean" }, EnumEntry<E> { E::number, "number" }, EnumEntry<E> { E::text, "text" },
        EnumEntry<E> { E::unknown, "unknown" } };
};

namespace halvery {

// One board option or prompt. `inherited` and `isSet` have fallbacks of their
// own when absent: a copy of `defaultValue`, and whether `value` differs from
// `defaultValue`.
struct BoardConfigSetting
{
    using Kind = BoardConfigSettingKind;

    QString key;
    QString group;
    QString name;
    QString label;
    QString description;
    Kind kind = Kind::unknown;
    QStringList choices;
    std::optional<double> min;
    std::optional<double> max;
    QStringList placeholders;
    BoardConfigValue value;
    BoardConfigValue defaultValue;
    BoardConfigValue inherited;
    bool isSet = false;
    std::optional<QString> disabledReason;

    bool operator==(const BoardConfigSetting &) const = default;

    static auto wireFields();
    void afterDecode(const QJsonObject &object);
};

// A titled group of settings, in the order of the settings list.
struct BoardConfigGroup
{
    QString title;
    QList<BoardConfigSetting> settings;

    bool operator==(const BoardConfigGroup &) const = default;
};

// The board options of one scope.
struct BoardConfigView
{
    BoardConfigScope scope = BoardConfigScope::global;
    QString path;
    QStringList problems;
    std::optional<QString> projectRoot;
    std::optional<QString> projectName;
    qint64 projectOverrides = 0;
    QList<BoardConfigSetting> settings;
    QList<BoardConfigSetting> prompts;

    bool operator==(const BoardConfigView &) const = default;

    // The settings grouped by `group`, groups in order of first appearance.
    [[nodiscard]] QList<BoardConfigGroup> groups() const;
    // How many prompts are set.
    [[nodiscard]] qint64 editedPromptCount() const;

    static auto wireFields();
    // `scope` is left out when it is global.
    void beforeEncode(QJsonObject &object) const
    {
        if (scope == BoardConfigScope::global)
            object.remove(QLatin1String("scope"));
    }
};

} // namespace halvery

HALVERY_WIRE_EXTERN_HASH(halvery::BoardConfigValue)
HALVERY_WIRE_EXTERN(halvery::BoardConfigSetting)
HALVERY_WIRE_EXTERN(halvery::BoardConfigView)
