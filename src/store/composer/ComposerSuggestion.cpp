/*
 * Derives a popup row's texts and its identity from the one payload the entry holds. shownOf runs
 * once in each constructor, after the payload is stored, and its server texts pass through
 * MarkedText::name there; id builds its string at each call.
 */
#include "store/composer/ComposerSuggestion.h"

#include "net/text/GraphemeCut.h"
#include "store/composer/SlashCompletion.h"
#include "store/newsession/FolderPathDisplay.h"

namespace halvery {

QString ComposerSuggestion::id() const
{
    // The kind goes in front because payloads of two kinds can share a text: a folder and a file
    // at "/a" become "folder:/a" and "file:/a".
    switch (kind()) {
    case Kind::command:
        return QStringLiteral("command:") + command()->name;
    case Kind::folder:
        return QStringLiteral("folder:") + folder()->path;
    case Kind::file:
        return QStringLiteral("file:") + file()->path;
    case Kind::agent:
        return QStringLiteral("agent:") + agent()->name;
    case Kind::session:
        return QStringLiteral("session:") + session()->id;
    }
    return {};
}

ComposerSuggestion::Shown ComposerSuggestion::shownOf(const Value &value)
{
    Shown shown;
    if (const auto *command = std::get_if<CommandInfo>(&value)) {
        // With the namespace "git" and the short name "commit", the prefix is "/git:" and the name
        // "commit"; without a namespace the slash goes on the name.
        const CommandNameParts parts = splitCommandName(command->name);
        if (parts.nameSpace) {
            shown.prefix = u"/" + MarkedText::name(*parts.nameSpace) + u":";
            shown.name = MarkedText::name(parts.shortName);
        } else {
            shown.name = u"/" + MarkedText::name(command->name);
        }
        // Cut before marking, so the limit counts the hint's own characters and not the marks.
        shown.hint = MarkedText::name(GraphemeCut::capped(command->argumentHint, kMaxHintLength));
        shown.detail = MarkedText::name(command->description);
    } else if (const auto *folder = std::get_if<FolderEntry>(&value)) {
        shown.name = MarkedText::name(folder->name);
        shown.detail = MarkedText::name(FolderPathDisplay::tilde(folder->path));
    } else if (const auto *file = std::get_if<FolderFile>(&value)) {
        shown.name = MarkedText::name(file->isDirectory ? file->name + QLatin1Char('/') : file->name);
        shown.detail = MarkedText::name(file->path);
    } else if (const auto *agent = std::get_if<AgentEntry>(&value)) {
        shown.name = MarkedText::name(agent->name);
    } else if (const auto *session = std::get_if<SessionMention>(&value)) {
        shown.name = MarkedText::name(session->title);
        shown.detail = MarkedText::name(FolderPathDisplay::tilde(session->folder));
    }
    return shown;
}

} // namespace halvery
