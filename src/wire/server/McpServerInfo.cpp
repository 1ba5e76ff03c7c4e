/*
 * Builds the display texts for an MCP server, a caption from its tool count and scope and a label
 * from its state, and pairs the JSON keys of both records with their members.
 */
#include "wire/server/McpServerInfo.h"

#include "wire/coding/WireRecordCodec.h"
#include "wire/server/HooksListing.h"

namespace halvery {

QString McpServerInfo::caption() const
{
    QString text;
    if (toolCount == 0)
        text = QStringLiteral("No tools");
    else if (toolCount == 1)
        text = QStringLiteral("1 tool");
    else
        text = QString::number(toolCount) + QStringLiteral(" tools");
    // An absent and an empty scope are treated alike, so the caption never ends in a bare
    // separator. With toolCount 3 and scope "user" the text is "3 tools · user".
    if (scope && !scope->isEmpty())
        text += captionSeparator() + *scope;
    return text;
}

QString mcpServerStateLabel(McpServerState state)
{
    switch (state) {
    case McpServerState::connected:
        return QStringLiteral("Connected");
    case McpServerState::failed:
        return QStringLiteral("Failed");
    case McpServerState::needsAuth:
        return QStringLiteral("Needs authentication");
    case McpServerState::pending:
        return QStringLiteral("Connecting");
    case McpServerState::disabled:
        return QStringLiteral("Disabled");
    case McpServerState::unknown:
        // Leaves the switch for the shared return below, which also catches a value outside the
        // enumerators.
        break;
    }
    return QStringLiteral("Unknown");
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::McpServerInfo::wireFields()
{
    using namespace wire;
    using T = McpServerInfo;
    return std::make_tuple(req("name", &T::name), req("status", &T::status), opt("error", &T::error),
        req("toolCount", &T::toolCount), opt("scope", &T::scope));
}

auto halvery::McpReconnectResult::wireFields()
{
    using namespace wire;
    using T = McpReconnectResult;
    return std::make_tuple(req("name", &T::name), opt("error", &T::error));
}

HALVERY_WIRE_CODEC(halvery::McpServerInfo)
HALVERY_WIRE_CODEC(halvery::McpReconnectResult)
