#pragma once

// An agent (a named sub-agent definition) available to sessions in a folder.

#include "wire/coding/WireCoding.h"

namespace halvery {

enum class AgentSource { project, user, privatePlugin, plugin, builtIn };

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::AgentSource>
{
    using E = halvery::AgentSource;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries = { EnumEntry<E> { E::project, "project" }, EnumEntry<E> { E::user, "user" },
        EnumEntry<E> { E::privatePlugin, "privatePlugin" }, EnumEntry<E> { E::plugin, "plugin" },
        EnumEntry<E> { E::builtIn, "builtIn" } };
};

namespace halvery {

struct AgentEntry
{
    QString name;
    QString description;
    // An unknown source string reads as no source; a value that is not a
    // string fails the entry.
    std::optional<AgentSource> source;
    std::optional<QString> plugin;

    bool operator==(const AgentEntry &) const = default;

    // The plug-in that provides the agent: `plugin`, else the part of `name`
    // before its first colon, if it has one.
    [[nodiscard]] std::optional<QString> pluginName() const
    {
        if (plugin)
            return plugin;
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return std::nullopt;
        return name.left(colon);
    }

    static auto wireFields();
    void afterDecode(const QJsonObject &object)
    {
        const QJsonValue v = object.value(QLatin1String("source"));
        if (!v.isUndefined() && !v.isNull() && !v.isString())
            wire::atKey(QLatin1String("source"), [&] { wire::failType("a string", v); });
    }
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::AgentEntry)
