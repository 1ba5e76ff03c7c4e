#include "store/composer/ModelEffortChoices.h"

#include <QtCore/QRegularExpression>

namespace halvery::ModelEffortChoices {

const QStringList &modelAliases()
{
    static const QStringList aliases { QStringLiteral("opus"), QStringLiteral("sonnet"), QStringLiteral("haiku"),
        QStringLiteral("fable") };
    return aliases;
}

const QList<EffortLevel> &effortChoices()
{
    static const QList<EffortLevel> levels { EffortLevel::low, EffortLevel::medium, EffortLevel::high,
        EffortLevel::xhigh, EffortLevel::max };
    return levels;
}

QString pickerModel(const QString &modelID)
{
    if (modelAliases().contains(modelID))
        return modelID;
    QStringList pieces;
    QString piece;
    for (const QChar c : modelID.toLower()) {
        if (c.isLetterOrNumber()) {
            piece.append(c);
        } else if (!piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    for (const QString &alias : modelAliases()) {
        if (pieces.contains(alias))
            return alias;
    }
    return modelID;
}

QString modelTitle(const QString &value)
{
    if (!modelAliases().contains(value))
        return value;
    return value.left(1).toUpper() + value.mid(1);
}

std::optional<QString> effortText(std::optional<EffortLevel> effort)
{
    if (!effort || *effort == EffortLevel::unknown)
        return std::nullopt;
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
    if (!choices.contains(currentPickerValue))
        choices.prepend(currentPickerValue);
    return choices;
}

QString confirmationTitle(const ModelEffortChange &change)
{
    if (const auto *effort = std::get_if<EffortLevel>(&change.value))
        return QStringLiteral("Set effort to ") + effortTitle(*effort) + u'?';
    return QStringLiteral("Switch to ") + modelTitle(std::get<QString>(change.value)) + u'?';
}

QList<PermissionMode> permissionModeChoices(const SessionInfo &session)
{
    QList<PermissionMode> modes { PermissionMode::default_, PermissionMode::acceptEdits,
        PermissionMode::bypassPermissions, PermissionMode::plan, PermissionMode::dontAsk, PermissionMode::auto_ };
    if (session.permissionMode == PermissionMode::unknown)
        modes.append(PermissionMode::unknown);
    return modes;
}

QString permissionModeTitle(PermissionMode mode)
{
    switch (mode) {
    case PermissionMode::default_:
        return QStringLiteral("Default");
    case PermissionMode::acceptEdits:
        return QStringLiteral("Accept edits");
    case PermissionMode::bypassPermissions:
        return QStringLiteral("Bypass permissions");
    case PermissionMode::plan:
        return QStringLiteral("Plan");
    case PermissionMode::dontAsk:
        return QStringLiteral("Don't ask");
    case PermissionMode::auto_:
        return QStringLiteral("Auto");
    case PermissionMode::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

} // namespace halvery::ModelEffortChoices
