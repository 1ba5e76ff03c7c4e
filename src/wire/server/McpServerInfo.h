#pragma once

// The MCP servers of one session and the outcome of a reconnect.

#include "wire/coding/WireCoding.h"

namespace halvery {

enum class McpServerState { connected, failed, needsAuth, pending, disabled, unknown };

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::McpServerState>
{
    using E = halvery::McpServerState;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries
        = { EnumEntry<E> { E::connected, "connected" }, EnumEntry<E> { E::failed, "failed" },
              EnumEntry<E> { E::needsAuth, "needsAuth" }, EnumEntry<E> { E::pending, "pending" },
              EnumEntry<E> { E::disabled, "disabled" }, EnumEntry<E> { E::unknown, "unknown" } };
};

namespace halvery {

struct McpServerInfo
{
    QString name;
    McpServerState status = McpServerState::unknown;
    std::optional<QString> error;
    qint64 toolCount = 0;
    std::optional<QString> scope;

    bool operator==(const McpServerInfo &) const = default;

    // "No tools", "1 tool" or "<n> tools", then " · " and the scope when it
    // is not empty.
    [[nodiscard]] QString caption() const;

    static auto wireFields();
};

// The label of a server state's status dot.
[[nodiscard]] QString mcpServerStateLabel(McpServerState state);

struct McpReconnectResult
{
    QString name;
    std::optional<QString> error;

    bool operator==(const McpReconnectResult &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::McpServerInfo)
HALVERY_WIRE_EXTERN(halvery::McpReconnectResult)
