/*
 * Turns a folder's option record into plain switches for a form and back again. The constructor
 * fills absent values with defaults and keeps the whole record in original. makeOptions() looks at
 * original again to tell a value that was absent from one that was written out, so both directions
 * must agree on the same defaults.
 */
#include "store/newsession/FolderOptionsModel.h"

#include "store/newsession/LaunchChoices.h"
#include "store/newsession/TypedFolderPath.h"

namespace halvery {

FolderOptionsModel::FolderOptionsModel(const FolderOptions &options)
    : model(options.model)
    , permissionMode(options.permissionMode)
    , effort(options.effort)
    , isMCPStrict(options.mcpStrict.value_or(false))
    , isBoardOn(options.board.value_or(true))
    , mcpConfigs(options.mcpConfigs)
    , rawArgs(options.rawArgs)
    , original(options)
{
    // Names other than these three reach no switch; they survive only in original.
    const QSet<QString> sources = enabledSources(options.settingSources);
    isUserSourceOn = sources.contains(QStringLiteral("user"));
    isProjectSourceOn = sources.contains(QStringLiteral("project"));
    isLocalSourceOn = sources.contains(QStringLiteral("local"));
}

const QStringList &FolderOptionsModel::knownModels()
{
    return LaunchChoices::knownModels();
}

const QStringList &FolderOptionsModel::settingSourceOrder()
{
    static const QStringList order { QStringLiteral("user"), QStringLiteral("project"), QStringLiteral("local") };
    return order;
}

QSet<QString> FolderOptionsModel::enabledSources(const std::optional<QString> &settingSources)
{
    // Absent means all sources on, which differs from an empty text, which turns on none.
    if (!settingSources)
        return QSet<QString>(settingSourceOrder().cbegin(), settingSourceOrder().cend());
    QSet<QString> names;
    for (const QStringView piece : QStringView(*settingSources).split(u',', Qt::SkipEmptyParts))
        names.insert(TypedFolderPath::trimmedBlanks(piece.toString()));
    return names;
}

QSet<QString> FolderOptionsModel::currentSources() const
{
    QSet<QString> names;
    if (isUserSourceOn)
        names.insert(QStringLiteral("user"));
    if (isProjectSourceOn)
        names.insert(QStringLiteral("project"));
    if (isLocalSourceOn)
        names.insert(QStringLiteral("local"));
    return names;
}

std::optional<QString> FolderOptionsModel::settingSourcesValue() const
{
    QSet<QString> before = enabledSources(original.settingSources);
    const QSet<QString> known(settingSourceOrder().cbegin(), settingSourceOrder().cend());
    // The switches can only yield known names, so unknown ones must go before the comparison.
    // Without this, "user,x" would never equal the untouched switches and would be rewritten on
    // every save.
    before.intersect(known);
    const QSet<QString> now = currentSources();
    if (now == before)
        return original.settingSources;
    // A real change rewrites the text in the fixed order and drops unknown names: "local,x" with
    // the user switch turned on becomes "user,local".
    QStringList on;
    for (const QString &name : settingSourceOrder()) {
        if (now.contains(name))
            on.append(name);
    }
    // With all switches off this is an empty text, not none, since none would read back as all
    // three on.
    return on.join(u',');
}

FolderOptions FolderOptionsModel::makeOptions() const
{
    FolderOptions options;
    options.model = model;
    options.permissionMode = permissionMode;
    options.effort = effort;
    options.settingSources = settingSourcesValue();
    // original.mcpStrict tests presence, not value: a written false stays written, while an absent
    // flag appears only once strict is on.
    options.mcpStrict = original.mcpStrict || isMCPStrict ? std::optional<bool>(isMCPStrict) : std::nullopt;
    // The mirror case: board defaults to on, so an absent flag appears only once it is off.
    options.board = original.board || !isBoardOn ? std::optional<bool>(isBoardOn) : std::nullopt;
    options.mcpConfigs = mcpConfigs;
    options.rawArgs = rawArgs;
    return options;
}

} // namespace halvery
