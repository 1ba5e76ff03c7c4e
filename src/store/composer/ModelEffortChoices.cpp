/*
 * Supplies the lists and labels for choosing a session's model, effort and permission mode. Model
 * names and permission labels are delegated to LaunchChoices, while the effort list and its texts
 * are kept here. The functions hold no session state; callers pass in the current value.
 */
#include "store/composer/ModelEffortChoices.h"

#include "store/newsession/LaunchChoices.h"

namespace halvery::ModelEffortChoices {

const QStringList &modelAliases()
{
    return LaunchChoices::knownModels();
}

const QList<EffortLevel> &effortChoices()
{
    static const QList<EffortLevel> levels { EffortLevel::low, EffortLevel::medium, EffortLevel::high,
        EffortLevel::xhigh, EffortLevel::max };
    return levels;
}

QString pickerModel(const QString &modelID)
{
    return LaunchChoices::pickerModel(modelID);
}

MarkedText modelTitle(const QString &value)
{
    return MarkedText::name(LaunchChoices::modelText(value));
}

std::optional<QString> effortText(std::optional<EffortLevel> effort)
{
    if (!effort || *effort == EffortLevel::unknown)
        return std::nullopt;
    // The enumerator's number is the index, so this list has to follow the order of EffortLevel
    // from 0. The unknown level has no entry and must be turned away before the lookup.
    static const QStringList raw { QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high"),
        QStringLiteral("xhigh"), QStringLiteral("max") };
    return raw.at(qsizetype(*effort));
}

QString effortTitle(EffortLevel effort)
{
    const QString raw = effortText(effort).value_or(QStringLiteral("unknown"));
    return raw.left(1).toUpper() + raw.mid(1);
}

QStringList modelChoices(const QString &currentPickerValue)
{
    QStringList choices = modelAliases();
    // A model outside the aliases still gets a row, so the current value can always be found in
    // the list.
    if (!choices.contains(currentPickerValue))
        choices.prepend(currentPickerValue);
    return choices;
}

MarkedText confirmationTitle(const ModelEffortChange &change)
{
    if (const auto *effort = std::get_if<EffortLevel>(&change.value))
        return MarkedText::name(QStringLiteral("Set effort to ") + effortTitle(*effort) + u'?');
    return u"Switch to " + modelTitle(std::get<QString>(change.value)) + u"?";
}

QList<PermissionMode> permissionModeChoices(const SessionInfo &session)
{
    // Built anew on each call, so an appended unknown never carries over to another session.
    QList<PermissionMode> modes { PermissionMode::default_, PermissionMode::acceptEdits,
        PermissionMode::bypassPermissions, PermissionMode::plan, PermissionMode::dontAsk, PermissionMode::auto_ };
    if (session.permissionMode == PermissionMode::unknown)
        modes.append(PermissionMode::unknown);
    return modes;
}

QString permissionModeTitle(PermissionMode mode)
{
    return LaunchChoices::permissionLabel(mode);
}

} // namespace halvery::ModelEffortChoices
