/*
 * Decides how prominently a permission request is shown and extracts the readable parts of its
 * tool input. The input arrives as raw JSON text, and each helper parses it afresh through
 * inputObject(), so no state is shared and calls may come in any order. Input that is not a JSON
 * object yields none from the helpers that look for a member, while displayInput() falls back to
 * the raw text. of() builds on planText() and rawPath(), and inputMembers() on fieldValue().
 */
#include "store/permissions/PermissionPresentation.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QVariant>

#include <algorithm>
#include <limits>

namespace halvery {

namespace {

// The input as a JSON object; none for text that is not one.
std::optional<QJsonObject> inputObject(const QString &input)
{
    if (input.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input.toUtf8(), &error);
    // Valid JSON with an array at the top is refused too, since the callers look members up by
    // key.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> text(const QJsonObject &object, const QString &key)
{
    // A missing key gives an undefined value, which is not a string, so absent and wrongly typed
    // members both yield none.
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A text member, trimmed, when it is not blank.
std::optional<QString> trimmedText(const QString &input, const QString &key)
{
    const std::optional<QJsonObject> object = inputObject(input);
    if (!object)
        return std::nullopt;
    const std::optional<QString> value = text(*object, key);
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return value->trimmed();
}

bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&name](const char *n) { return name == QLatin1String(n); });
}

// Whether `path` lies in `folder` or is the folder itself, after both are
// cleaned: "..", "." and doubled slashes cannot lead a path out of the
// folder while it still begins with the folder's name. A relative path is
// taken from the folder.
bool isInside(const QString &path, const QString &folder)
{
    const QString base = QDir::cleanPath(folder);
    // With folder "/w/app", the path "../x" becomes "/w/x" and is outside, while "src/../a"
    // becomes "/w/app/a" and is inside.
    const QString cleaned = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : base + u'/' + path);
    if (cleaned == base)
        return true;
    // The closing slash keeps "/w/app2" from passing as part of "/w/app". The root folder already
    // ends in one, and a second would match no cleaned path.
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    return cleaned.startsWith(prefix);
}

} // namespace

PermissionPresentation PermissionPresentations::of(
    const PermissionRequest &request, const std::optional<QString> &sessionFolder)
{
    const QString tool = request.toolName.trimmed();
    // Without a readable plan the request falls through to full, as neither tool list below
    // contains this name.
    if (tool == QLatin1String("ExitPlanMode") && planText(request.input))
        return PermissionPresentation::plan;
    if (isOneOf(tool, { "Read", "Glob", "Grep" }))
        return PermissionPresentation::compact;
    if (isOneOf(tool, { "Edit", "Write", "MultiEdit", "NotebookEdit" })) {
        // Compact is granted to a writing tool only when its target is shown to lie in the session
        // folder. An unknown folder or path therefore means full.
        if (!sessionFolder)
            return PermissionPresentation::full;
        // For these four tools rawPath() never falls back to the session folder, so an edit that
        // names no path cannot count as inside it.
        const std::optional<QString> path = rawPath(request, sessionFolder);
        if (!path)
            return PermissionPresentation::full;
        return isInside(*path, *sessionFolder) ? PermissionPresentation::compact : PermissionPresentation::full;
    }
    return PermissionPresentation::full;
}

QString PermissionPresentations::identifier(PermissionPresentation presentation)
{
    switch (presentation) {
    case PermissionPresentation::compact:
        return QStringLiteral("permission-compact");
    case PermissionPresentation::full:
        return QStringLiteral("permission-full");
    case PermissionPresentation::plan:
        return QStringLiteral("permission-plan");
    }
    return {};
}

std::optional<QString> PermissionPresentations::inputPath(const QString &input)
{
    const std::optional<QJsonObject> object = inputObject(input);
    if (!object)
        return std::nullopt;
    // The order is the precedence, and a blank or non-text member does not stop the search:
    // {"file_path": " ", "path": "src"} gives "src".
    for (const char *key : { "file_path", "notebook_path", "path" }) {
        const std::optional<QString> value = text(*object, QLatin1String(key));
        if (value && !value->trimmed().isEmpty())
            return value->trimmed();
    }
    return std::nullopt;
}

std::optional<QString> PermissionPresentations::rawPath(
    const PermissionRequest &request, const std::optional<QString> &sessionFolder)
{
    if (std::optional<QString> path = inputPath(request.input))
        return path;
    // These tools may omit a path, and the session folder then stands in for it. The result is
    // still none when the folder is unknown.
    if (isOneOf(request.toolName.trimmed(), { "Glob", "Grep", "Bash" }))
        return sessionFolder;
    return std::nullopt;
}

std::optional<QString> PermissionPresentations::pattern(const QString &toolName, const QString &input)
{
    if (!isOneOf(toolName.trimmed(), { "Glob", "Grep" }))
        return std::nullopt;
    return trimmedText(input, QStringLiteral("pattern"));
}

std::optional<QString> PermissionPresentations::bashDescription(const QString &toolName, const QString &input)
{
    if (toolName != QLatin1String("Bash"))
        return std::nullopt;
    return trimmedText(input, QStringLiteral("description"));
}

QString PermissionPresentations::displayInput(const QString &toolName, const QString &input)
{
    if (toolName == QLatin1String("Bash")) {
        if (const std::optional<QJsonObject> object = inputObject(input)) {
            const std::optional<QString> command = text(*object, QStringLiteral("command"));
            // A missing or empty command falls through to the raw input, so the user still sees
            // what was asked. A command that is found is returned untrimmed.
            if (command && !command->isEmpty())
                return *command;
        }
    }
    return input;
}

std::optional<QString> PermissionPresentations::planText(const QString &input)
{
    const std::optional<QJsonObject> object = inputObject(input);
    if (!object)
        return std::nullopt;
    const std::optional<QString> plan = text(*object, QStringLiteral("plan"));
    if (!plan || plan->trimmed().isEmpty())
        return std::nullopt;
    // Trimming above only tests for blankness; the plan itself keeps its leading and trailing
    // whitespace.
    return plan;
}

std::optional<QList<PermissionPresentations::InputMember>> PermissionPresentations::inputMembers(
    const QString &toolName, const QString &input)
{
    if (toolName == QLatin1String("Bash"))
        return std::nullopt;
    const std::optional<QJsonObject> object = inputObject(input);
    if (!object || object->isEmpty())
        return std::nullopt;
    // QJsonObject iterates in key order, not in the order of the text. Each key is therefore
    // paired with its place in the raw input and sorted by it: {"b":1,"a":2} iterates as a, b,
    // gets positions 7 and 1, and comes out as b, a.
    struct Placed
    {
        qsizetype position;
        QString key;
    };
    QList<Placed> placed;
    placed.reserve(object->size());
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        const QString quoted = u'"' + it.key() + u'"';
        // In input indented by two spaces, this matches a top-level key and not the same key
        // nested deeper. It cannot match inside a string value either, because JSON escapes line
        // breaks there.
        qsizetype position = input.indexOf(QStringLiteral("\n  ") + quoted + u':');
        // Input laid out differently, such as compact JSON, is searched for the first occurrence
        // of the quoted key.
        if (position < 0)
            position = input.indexOf(quoted);
        // A key written with escapes in the text does not occur there in its decoded form. It goes
        // to the end instead of being dropped.
        if (position < 0)
            position = std::numeric_limits<qsizetype>::max();
        placed.append({ position, it.key() });
    }
    // Keys that were not found share one position, and the stable sort keeps them in the object's
    // order.
    std::stable_sort(
        placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.position < b.position; });
    QList<InputMember> members;
    members.reserve(placed.size());
    for (const Placed &p : placed)
        members.append({ p.key, fieldValue(object->value(p.key)) });
    return members;
}

QString PermissionPresentations::fieldValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Double: {
        // Integers the parser kept as integers print exactly; other numbers
        // in their shortest JSON form.
        const QVariant variant = value.toVariant();
        // Going through double would round large values: 9007199254740993 has no exact double, but
        // prints unchanged here.
        if (variant.typeId() == QMetaType::LongLong)
            return QString::number(variant.toLongLong());
        // QJsonDocument takes only an array or object at the top, so the number is wrapped and the
        // brackets are cut off again: "[0.5]" becomes "0.5".
        const QByteArray json = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2));
    }
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        const bool allText
            = std::all_of(array.begin(), array.end(), [](const QJsonValue &element) { return element.isString(); });
        // ["a","b"] prints as two lines, while ["a",1] stays compact JSON. An empty array also
        // passes the test and gives an empty text.
        if (allText) {
            QStringList lines;
            lines.reserve(array.size());
            for (const QJsonValue &element : array)
                lines.append(element.toString());
            return lines.join(u'\n');
        }
        return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

} // namespace halvery
