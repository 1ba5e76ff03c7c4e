/*
 * Reads the licence list from JSON, all or nothing: load hands the file's bytes to decode, which
 * gives up with an empty list at the first defect. Callers therefore cannot tell a failure from a
 * list without entries.
 */
#include "store/settings/Acknowledgements.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace halvery {

QList<Acknowledgement> Acknowledgements::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    // A missing key yields an undefined value, which is not an array, so the next check covers
    // that case as well.
    const QJsonValue entries = document.object().value(QStringLiteral("entries"));
    if (!entries.isArray())
        return {};
    QList<Acknowledgement> result;
    for (const QJsonValue &value : entries.toArray()) {
        // Returning here also discards the entries already collected.
        if (!value.isObject())
            return {};
        const QJsonObject object = value.toObject();
        QString fields[5];
        // The order must follow Acknowledgement's members: the fields are passed by position and
        // all are strings, so a swap would still compile.
        const char *keys[] = { "name", "version", "source", "part", "licenseText" };
        for (int i = 0; i < 5; ++i) {
            const QJsonValue field = object.value(QLatin1String(keys[i]));
            if (!field.isString())
                return {};
            fields[i] = field.toString();
        }
        result.append({ fields[0], fields[1], fields[2], fields[3], fields[4] });
    }
    return result;
}

QList<Acknowledgement> Acknowledgements::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll());
}

QList<Acknowledgement> Acknowledgements::ofPart(const QList<Acknowledgement> &entries, const QString &part)
{
    QList<Acknowledgement> result;
    for (const Acknowledgement &entry : entries) {
        if (entry.part == part)
            result.append(entry);
    }
    return result;
}

} // namespace halvery
