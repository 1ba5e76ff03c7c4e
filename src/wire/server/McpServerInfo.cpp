#include "wire/server/McpServerInfo.h"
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
        break;
    }
    return QStringLiteral("Unknown");
}

} // namespace halvery
