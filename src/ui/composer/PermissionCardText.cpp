/*
 * Turns a tool name and its raw input into the short texts a permission card shows. The functions
 * keep no state: PermissionPresentations reads the request, ToolDisplayName puts names into words,
 * and an empty optional means there is nothing to show.
 */
#include "ui/composer/PermissionCardText.h"

#include "store/newsession/FolderPathDisplay.h"
#include "ui/tools/ToolDisplayName.h"
#include "ui/tools/ToolText.h"

namespace halvery {

QString PermissionCardText::cardTitle(const QString &toolName, const QString &title)
{
    const QString tool = toolName.trimmed();
    if (tool.isEmpty())
        return title;
    if (tool == QLatin1String("ExitPlanMode"))
        return QStringLiteral("Approve the plan?");
    const ToolDisplayName name(tool);
    // Only a name that splits into server and tool takes this form; others appear trimmed but
    // otherwise as sent.
    if (name.server)
        return *name.server + QStringLiteral(": ") + name.tool + u'?';
    return QStringLiteral("Allow ") + tool + u'?';
}

QString PermissionCardText::actionTitle(const QString &verb, const QString &toolName)
{
    const QString tool = toolName.trimmed();
    if (tool.isEmpty() || ToolDisplayName(tool).server)
        return verb;
    return verb + u' ' + tool;
}

std::optional<QString> PermissionCardText::compactDetail(
    const PermissionRequest &request, const std::optional<QString> &sessionFolder)
{
    std::optional<QString> path = PermissionPresentations::rawPath(request, sessionFolder);
    // Only the path is shortened; a pattern is shown exactly as the request gives it.
    if (path)
        path = FolderPathDisplay::tilde(*path);
    const std::optional<QString> pattern = PermissionPresentations::pattern(request.toolName, request.input);
    if (pattern && path)
        return *pattern + QStringLiteral(" in ") + *path;
    if (pattern)
        return pattern;
    return path;
}

std::optional<QList<PermissionCardText::InputField>> PermissionCardText::inputFields(
    const QString &toolName, const QString &input)
{
    const auto members = PermissionPresentations::inputMembers(toolName, input);
    // No result means the input gave no members to list, which differs from an empty list of
    // fields.
    if (!members)
        return std::nullopt;
    QList<InputField> fields;
    fields.reserve(members->size());
    for (const PermissionPresentations::InputMember &member : *members) {
        QString label = ToolDisplayName::words(member.key);
        // Indexing the first character of an empty label would be out of range.
        if (!label.isEmpty())
            label[0] = label[0].toUpper();
        fields.append({ label, member.value });
    }
    return fields;
}

QString PermissionCardText::shorteningHome(const QString &text)
{
    if (!text.contains(QLatin1String("/Users/")) && !text.contains(QLatin1String("/home/")))
        return text;
    return ToolText::abbreviatingHome(text);
}

} // namespace halvery
