/*
 * Splits a notice's text into a title and a body, and finds the labels for hidden items and
 * attachments. NoticeHeading::of tries its cases in a fixed order and the first match wins: hidden
 * label, error, single line, skill prefix, short line ending in a colon, plain notice. Trailing
 * white space goes before any of these tests, so one line followed by empty lines still counts as
 * a single line.
 */
#include "ui/chat/rows/NoticeHeading.h"

#include "store/app/SessionRowTitle.h"
#include "ui/stats/SessionStats.h"
#include "ui/tools/ToolText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace halvery {

namespace {

const QString kSkillPrefix = QStringLiteral("Base directory for this skill:");
constexpr int kHeadingLimit = 80;

// An empty line counts as blank too, since all_of is true for an empty range.
bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

QString droppingLeadingBlankLines(const QString &text)
{
    // "\n  \n  Step 1\n\nStep 2" becomes "  Step 1\n\nStep 2": the indent of the first kept line
    // and later blank lines stay. A text of blank lines alone gives an empty string.
    const QStringList lines = text.split(u'\n');
    qsizetype first = 0;
    while (first < lines.size() && isBlank(lines[first]))
        ++first;
    return lines.mid(first).join(u'\n');
}

QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto spaceOrTab = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && spaceOrTab(text[start]))
        ++start;
    // Stopping at start keeps the length at zero, not below, when the text is all spaces and tabs.
    while (end > start && spaceOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

} // namespace

QString NoticeHeading::trimmedEnd(const QString &text)
{
    // Leading white space is kept, because an indent can carry meaning in Markdown.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

MarkedText NoticeHeading::summary() const
{
    const qsizetype lineBreak = body.indexOf(u'\n');
    return MarkedText::prose(lineBreak < 0 ? body : body.left(lineBreak));
}

NoticeHeading NoticeHeading::fullText(const QString &text)
{
    NoticeHeading heading;
    heading.body = trimmedEnd(text);
    heading.forcesOpen = true;
    return heading;
}

NoticeHeading NoticeHeading::of(const QString &text, bool isError, const std::optional<MarkedText> &hiddenLabel)
{
    const QString t = trimmedEnd(text);
    NoticeHeading heading;
    // Tested before the error flag, so a hidden item that is also an error is titled with its
    // label.
    if (hiddenLabel) {
        heading.title = *hiddenLabel;
        heading.body = t;
        heading.forcesOpen = true;
        // Text of white space alone gets no size hint, as there is nothing to estimate.
        if (!t.trimmed().isEmpty())
            heading.estimatedTokensText = TokenEstimate::label(t);
        return heading;
    }
    if (isError) {
        heading.title = u"Turn failed";
        heading.body = t;
        return heading;
    }
    const qsizetype lineBreak = t.indexOf(u'\n');
    if (lineBreak < 0) {
        heading.title = MarkedText::prose(t);
        // The body stays empty here; the flag lets the row look for find matches in the title
        // instead.
        heading.titleIsText = true;
        return heading;
    }
    const QString firstLine = t.left(lineBreak);
    const QString rest = t.mid(lineBreak + 1);
    if (firstLine.startsWith(kSkillPrefix)) {
        // A rest of " /srv/skills/notes/" splits into "srv", "skills" and "notes", and the last
        // piece names the skill. Skipping empty parts makes the trailing slash harmless; a prefix
        // with no path after it leaves no pieces and gives plain "Skill".
        const QStringList pieces
            = trimmedSpacesAndTabs(QStringView(firstLine).mid(kSkillPrefix.size())).split(u'/', Qt::SkipEmptyParts);
        heading.title = pieces.isEmpty() ? MarkedText(u"Skill")
                                         : u"Skill " + MarkedText::name(SessionRowTitle::cleanTitle(pieces.last()));
        heading.body = droppingLeadingBlankLines(rest);
        return heading;
    }
    // The colon is part of the count: a line of 80 characters with its colon is a title, one of 81
    // falls through to "Notice".
    if (firstLine.endsWith(u':') && ToolText::characterCount(firstLine) <= kHeadingLimit) {
        heading.title
            = MarkedText::name(SessionRowTitle::cleanTitle(trimmedSpacesAndTabs(QStringView(firstLine).chopped(1))));
        heading.body = droppingLeadingBlankLines(rest);
        return heading;
    }
    // The first line is not used as a title here, so it stays in the body and nothing of the text
    // is lost.
    heading.title = u"Notice";
    heading.body = t;
    return heading;
}

std::optional<MarkedText> HiddenItemLabel::text(const ChatItem &item)
{
    if (!item.hidden)
        return std::nullopt;
    switch (*item.hidden) {
    case ChatHiddenKind::reminder:
        return MarkedText(u"System reminder");
    case ChatHiddenKind::promptNote:
        return MarkedText(u"Prompt note");
    case ChatHiddenKind::compactionSummary:
        return MarkedText(u"Compaction summary");
    case ChatHiddenKind::localCommand:
        return MarkedText(u"Command output");
    case ChatHiddenKind::rename:
        return MarkedText(u"Rename prompt");
    case ChatHiddenKind::thinking:
        return MarkedText(u"Thinking");
    case ChatHiddenKind::endTurn:
        return MarkedText(u"End turn call");
    case ChatHiddenKind::attachment:
        // The one kind whose label depends on a second field of the item.
        return attachmentLabel(item.attachmentType);
    case ChatHiddenKind::systemPrompt:
        return MarkedText(u"System prompt and tools");
    case ChatHiddenKind::endTurnRefusal:
        return MarkedText(u"End turn refused");
    case ChatHiddenKind::taskNotification:
        return MarkedText(u"Task notification");
    case ChatHiddenKind::compactionContinuation:
        return MarkedText(u"Compaction continuation");
    case ChatHiddenKind::stopHookFeedback:
        return MarkedText(u"Stop hook feedback");
    // Leaves the switch for the general label below it.
    case ChatHiddenKind::unknown:
        break;
    }
    return MarkedText(u"Hidden message");
}

MarkedText HiddenItemLabel::attachmentLabel(const std::optional<QString> &attachmentType)
{
    if (!attachmentType || attachmentType->isEmpty())
        return u"Attachment";
    static const QHash<QString, QString> known {
        { QStringLiteral("hook_additional_context"), QStringLiteral("Hook context") },
        { QStringLiteral("deferred_tools_delta"), QStringLiteral("Deferred tools") },
        { QStringLiteral("skill_listing"), QStringLiteral("Skills") },
        { QStringLiteral("instructions"), QStringLiteral("Instructions") },
        { QStringLiteral("mcp_instructions_delta"), QStringLiteral("MCP instructions") },
        { QStringLiteral("agent_listing_delta"), QStringLiteral("Agent types") },
    };
    if (const auto found = known.constFind(*attachmentType); found != known.cend())
        return MarkedText::name(*found);
    // A type this app does not know, as the server words it.
    QString label = *attachmentType;
    // "queued_command" becomes "queued command" here and "Queued command" below. The check for an
    // empty type at the top is what makes reading the first character valid.
    label.replace(u'_', u' ');
    // Upper-case the first character (a surrogate pair is one character).
    const qsizetype firstLength = label.at(0).isHighSurrogate() && label.size() > 1 ? 2 : 1;
    return MarkedText::name(label.left(firstLength).toUpper() + label.mid(firstLength));
}

QString TokenEstimate::label(const QString &text)
{
    // Adding 3 before the division rounds up: 8 characters give 2 tokens, 9 give 3.
    const qint64 characters = ToolText::characterCount(text.trimmed());
    return u'~' + SessionStats::tokenText((characters + 3) / 4) + QStringLiteral(" tokens");
}

} // namespace halvery
