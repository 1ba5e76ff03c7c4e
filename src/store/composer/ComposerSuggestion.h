#pragma once

// One entry of the composer's suggestion popup: a slash command, a folder for
// the "--folder" value of a "/new-session" draft, or a file, agent or session
// to mention. Entries are values; two are equal when they are the same kind
// with equal payloads (the composer compares whole lists to notice a change).
// Each carries what its row shows of the server's texts, marked when the
// entry is made.

#include "net/text/MarkedText.h"
#include "store/composer/SessionMention.h"
#include "wire/server/AgentEntry.h"
#include "wire/server/FolderEntry.h"
#include "wire/session/CommandInfo.h"

#include <optional>
#include <variant>

namespace halvery {

class ComposerSuggestion
{
public:
    // In declaration order.
    enum class Kind { command, folder, file, agent, session };
    using Value = std::variant<CommandInfo, FolderEntry, FolderFile, AgentEntry, SessionMention>;
    // An argument hint shows at most this many characters ("…" in the last).
    static constexpr qsizetype kMaxHintLength = 16;

    // What the row shows of the entry, marked.
    struct Shown
    {
        // A command's namespace ("/ns:", dimmed), when it has one.
        std::optional<MarkedText> prefix;
        // "/name" (after the prefix), a folder's or file's name (a folder's
        // with "/" after it), an agent's name, a session's title.
        MarkedText name;
        // A command's argument hint, cut to kMaxHintLength.
        MarkedText hint;
        // A command's description, a folder's or file's path (a folder's
        // from "~"), a session's folder (from "~").
        MarkedText detail;
        bool operator==(const Shown &) const = default;
    };

    ComposerSuggestion(CommandInfo command)
        : m_value(std::move(command))
        , m_shown(shownOf(m_value))
    {
    }
    ComposerSuggestion(FolderEntry folder)
        : m_value(std::move(folder))
        , m_shown(shownOf(m_value))
    {
    }
    ComposerSuggestion(FolderFile file)
        : m_value(std::move(file))
        , m_shown(shownOf(m_value))
    {
    }
    ComposerSuggestion(AgentEntry agent)
        : m_value(std::move(agent))
        , m_shown(shownOf(m_value))
    {
    }
    ComposerSuggestion(SessionMention session)
        : m_value(std::move(session))
        , m_shown(shownOf(m_value))
    {
    }

    [[nodiscard]] Kind kind() const { return Kind(m_value.index()); }
    [[nodiscard]] const Value &value() const { return m_value; }
    [[nodiscard]] const Shown &shown() const { return m_shown; }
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
    [[nodiscard]] static Shown shownOf(const Value &value);

    Value m_value;
    Shown m_shown;
};

} // namespace halvery
