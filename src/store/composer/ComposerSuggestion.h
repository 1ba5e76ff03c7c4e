#pragma once

// One entry of the composer's suggestion popup: a slash command, a folder for
// the "--folder" value of a "/new-session" draft, or a file, agent or session
// to mention. Entries are values; two are equal when they are the same kind
// with equal payloads (the composer compares whole lists to notice a change).

#include "store/composer/SessionMention.h"
#include "wire/server/AgentEntry.h"
#include "wire/server/FolderEntry.h"
#include "wire/session/CommandInfo.h"

#include <variant>

namespace halvery {

class ComposerSuggestion
{
public:
    // In declaration order.
    enum class Kind { command, folder, file, agent, session };
    using Value = std::variant<CommandInfo, FolderEntry, FolderFile, AgentEntry, SessionMention>;

    ComposerSuggestion(CommandInfo command)
        : m_value(std::move(command))
    {
    }
    ComposerSuggestion(FolderEntry folder)
        : m_value(std::move(folder))
    {
    }
    ComposerSuggestion(FolderFile file)
        : m_value(std::move(file))
    {
    }
    ComposerSuggestion(AgentEntry agent)
        : m_value(std::move(agent))
    {
    }
    ComposerSuggestion(SessionMention session)
        : m_value(std::move(session))
    {
    }

    [[nodiscard]] Kind kind() const { return Kind(m_value.index()); }
    [[nodiscard]] const Value &value() const { return m_value; }
    // "command:<name>", "folder:<path>", "file:<path>", "agent:<name>",
    // "session:<id>": the row's identity in the popup.
    [[nodiscard]] QString id() const;

    [[nodiscard]] const CommandInfo *command() const { return std::get_if<CommandInfo>(&m_value); }
    [[nodiscard]] const FolderEntry *folder() const { return std::get_if<FolderEntry>(&m_value); }
    [[nodiscard]] const FolderFile *file() const { return std::get_if<FolderFile>(&m_value); }
    [[nodiscard]] const AgentEntry *agent() const { return std::get_if<AgentEntry>(&m_value); }
    [[nodiscard]] const SessionMention *session() const { return std::get_if<SessionMention>(&m_value); }

    bool operator==(const ComposerSuggestion &) const = default;

private:
    Value m_value;
};

} // namespace halvery
