#include "ui/chat/rows/NoticeHeading.h"

#include "ui/stats/SessionStats.h"
#include "ui/tools/ToolText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace halvery {

namespace {

const QString kSkillPrefix = QStringLiteral("Base directory for this skill:");
constexpr int kHeadingLimit = 80;

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

QString droppingLeadingBlankLines(const QString &text)
{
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
    while (end > start && spaceOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

} // namespace

QString NoticeHeading::trimmedEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

QString NoticeHeading::summary() const
{
    const qsizetype lineBreak = body.indexOf(u'\n');
    return lineBreak < 0 ? body : body.left(lineBreak);
}

NoticeHeading NoticeHeading::of(const QString &text, bool isError, const std::optional<QString> &hiddenLabel)
{
    const QString t = trimmedEnd(text);
    NoticeHeading heading;
    if (hiddenLabel) {
        heading.title = *hiddenLabel;
        heading.body = t;
        heading.forcesOpen = true;
        if (!t.trimmed().isEmpty())
            heading.estimatedTokensText = TokenEstimate::label(t);
        return heading;
    }
    if (isError) {
        heading.title = QStringLiteral("Turn failed");
        heading.body = t;
        return heading;
    }
    const qsizetype lineBreak = t.indexOf(u'\n');
    if (lineBreak < 0) {
        heading.title = t;
        heading.titleIsText = true;
        return heading;
    }
    const QString firstLine = t.left(lineBreak);
    const QString rest = t.mid(lineBreak + 1);
    if (firstLine.startsWith(kSkillPrefix)) {
        const QStringList pieces
            = trimmedSpacesAndTabs(QStringView(firstLine).mid(kSkillPrefix.size())).split(u'/', Qt::SkipEmptyParts);
        heading.title = pieces.isEmpty() ? QStringLiteral("Skill") : QStringLiteral("Skill ") + pieces.last();
        heading.body = droppingLeadingBlankLines(rest);
        return heading;
    }
    if (firstLine.endsWith(u':') && ToolText::characterCount(firstLine) <= kHeadingLimit) {
        heading.title = trimmedSpacesAndTabs(QStringView(firstLine).chopped(1));
        heading.body = droppingLeadingBlankLines(rest);
        return heading;
    }
    heading.title = QStringLiteral("Notice");
    heading.body = t;
    return heading;
}

std::optional<QString> HiddenItemLabel::text(const ChatItem &item)
{
    if (!item.hidden)
        return std::nullopt;
    switch (*item.hidden) {
    case ChatHiddenKind::reminder:
        return QStringLiteral("System reminder");
    case ChatHiddenKind::promptNote:
        return QStringLiteral("Prompt note");
    case ChatHiddenKind::compactionSummary:
        return QStringLiteral("Compaction summary");
    case ChatHiddenKind::localCommand:
        return QStringLiteral("Command output");
    case ChatHiddenKind::rename:
        return QStringLiteral("Rename prompt");
    case ChatHiddenKind::thinking:
        return QStringLiteral("Thinking");
    case ChatHiddenKind::endTurn:
        return QStringLiteral("End turn call");
    case ChatHiddenKind::attachment:
        return attachmentLabel(item.attachmentType);
    case ChatHiddenKind::systemPrompt:
        return QStringLiteral("System prompt and tools");
    case ChatHiddenKind::endTurnRefusal:
        return QStringLiteral("End turn refused");
    case ChatHiddenKind::taskNotification:
        return QStringLiteral("Task notification");
    case ChatHiddenKind::compactionContinuation:
        return QStringLiteral("Compaction continuation");
    case ChatHiddenKind::stopHookFeedback:
        return QStringLiteral("Stop hook feedback");
    case ChatHiddenKind::unknown:
        break;
    }
    return QStringLiteral("Hidden message");
}

QString HiddenItemLabel::attachmentLabel(const std::optional<QString> &attachmentType)
{
    if (!attachmentType || attachmentType->isEmpty())
        return QStringLiteral("Attachment");
    static const QHash<QString, QString> known {
        { QStringLiteral("hook_additional_context"), QStringLiteral("Hook context") },
        { QStringLiteral("deferred_tools_delta"), QStringLiteral("Deferred tools") },
        { QStringLiteral("skill_listing"), QStringLiteral("Skills") },
        { QStringLiteral("instructions"), QStringLiteral("Instructions") },
        { QStringLiteral("mcp_instructions_delta"), QStringLiteral("MCP instructions") },
        { QStringLiteral("agent_listing_delta"), QStringLiteral("Agent types") },
    };
    if (const auto found = known.constFind(*attachmentType); found != known.cend())
        return *found;
    QString label = *attachmentType;
    label.replace(u'_', u' ');
    // Upper-case the first character (a surrogate pair is one character).
    const qsizetype firstLength = label.at(0).isHighSurrogate() && label.size() > 1 ? 2 : 1;
    return label.left(firstLength).toUpper() + label.mid(firstLength);
}

QString TokenEstimate::label(const QString &text)
{
    const qint64 characters = ToolText::characterCount(text.trimmed());
    return u'~' + SessionStats::tokenText((characters + 3) / 4) + QStringLiteral(" tokens");
}

} // namespace halvery
