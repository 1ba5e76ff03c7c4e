/*
 * Derives a family and a version from free-form model ids and holds the fixed lists and labels of
 * the launch pickers. Everything about ids rests on modelParts(): pickerModel() looks for an alias
 * among the parts, version() reads the numbers behind it, and modelDisplayName() joins the two.
 * The functions keep no state beyond constant lists built on first use.
 */
#include "store/newsession/LaunchChoices.h"

namespace halvery::LaunchChoices {

namespace {

QString capitalised(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}

bool isShortNumber(const QString &part)
{
    // The limit of two digits keeps a date such as 20250101 out of the version.
    if (part.isEmpty() || part.size() > 2)
        return false;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

const QStringList &knownModels()
{
    // The order decides which alias wins when an id contains two. Entries must be lower case,
    // because modelParts() lower-cases the id before they are compared.
    static const QStringList aliases { QStringLiteral("opus"), QStringLiteral("sonnet"), QStringLiteral("haiku"),
        QStringLiteral("fable") };
    return aliases;
}

QStringList modelParts(const QString &modelID)
{
    QStringList parts;
    QString part;
    // By code points, so a letter outside the basic plane stays one letter.
    for (const char32_t c : modelID.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            part += QString::fromUcs4(&c, 1);
        } else if (!part.isEmpty()) {
            parts.append(part);
            part.clear();
        }
    }
    // The last part has no separator behind it; without this, "opus-4" would lose its 4.
    if (!part.isEmpty())
        parts.append(part);
    return parts;
}

QString pickerModel(const QString &modelID)
{
    // Only an exact alias returns here. "Opus" goes on to the parts and comes back as "opus".
    if (knownModels().contains(modelID))
        return modelID;
    const QStringList parts = modelParts(modelID);
    for (const QString &alias : knownModels()) {
        // Whole parts are compared, so "opusx-4" does not count as opus.
        if (parts.contains(alias))
            return alias;
    }
    return modelID;
}

const QList<PermissionMode> &permissionModes()
{
    static const QList<PermissionMode> modes { PermissionMode::default_, PermissionMode::acceptEdits,
        PermissionMode::bypassPermissions, PermissionMode::plan, PermissionMode::dontAsk, PermissionMode::auto_ };
    return modes;
}

QString permissionLabel(PermissionMode mode)
{
    // Having no default label lets compilers warn about a mode added to the enum but not handled
    // here.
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

QString defaultPermissionLabel(std::optional<PermissionMode> applies)
{
    if (!applies)
        return QStringLiteral("Default");
    // A name of its own avoids the label "Default (Default)".
    const QString name
        = *applies == PermissionMode::default_ ? QStringLiteral("Ask before edits") : permissionLabel(*applies);
    return QStringLiteral("Default (") + name + u')';
}

std::optional<QString> version(const QString &modelID, const QString &family)
{
    const QStringList parts = modelParts(modelID);
    const qsizetype at = parts.indexOf(family);
    if (at < 0)
        return std::nullopt;
    QStringList taken;
    // Stops at the first part that is no short number, so digits before the family are not seen:
    // "3-5-sonnet-20250101" has no version.
    for (qsizetype i = at + 1; i < parts.size() && isShortNumber(parts[i]); ++i)
        taken.append(parts[i]);
    if (taken.isEmpty())
        return std::nullopt;
    // Further short numbers are dropped: "opus-4-5-1" gives "4.5".
    return taken.mid(0, 2).join(u'.');
}

QString modelDisplayName(const QString &modelID, const QStringList &sessionModels)
{
    const QString family = pickerModel(modelID);
    if (!knownModels().contains(family))
        return modelID;
    std::optional<QString> found = version(modelID, family);
    // The id's own version wins. For "opus" with the session models "sonnet-4-5", "opus" and
    // "opus-4-1", the first is another family and the second has no version, so the third gives
    // "Opus 4.1".
    for (qsizetype i = 0; !found && i < sessionModels.size(); ++i) {
        if (pickerModel(sessionModels[i]) == family)
            found = version(sessionModels[i], family);
    }
    return found ? capitalised(family) + u' ' + *found : capitalised(family);
}

QString modelText(const QString &model)
{
    return knownModels().contains(model) ? capitalised(model) : model;
}

} // namespace halvery::LaunchChoices
