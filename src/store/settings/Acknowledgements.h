#pragma once

// The licences of the open-source software in the app and its server, read
// from the bundled resource ":/acknowledgements.json": one object whose
// "entries" array holds objects with the five required strings "name",
// "version", "source", "part" ("app", "server") and "licenseText". Any
// failure (missing resource, malformed JSON, a missing key, another type)
// gives an empty list.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery {

struct Acknowledgement
{
    QString name;
    QString version;
    QString source;
    QString part;
    QString licenseText;
    bool operator==(const Acknowledgement &) const = default;

    // The part followed directly by the name ("appzlib").
    [[nodiscard]] QString id() const { return part + name; }
};

namespace Acknowledgements {

inline const QString kResource = QStringLiteral(":/acknowledgements.json");

[[nodiscard]] QList<Acknowledgement> decode(const QByteArray &json);
// The bundled list; empty when the resource is missing or does not decode.
[[nodiscard]] QList<Acknowledgement> load(const QString &path = kResource);
// The entries of one part, in file order.
[[nodiscard]] QList<Acknowledgement> ofPart(const QList<Acknowledgement> &entries, const QString &part);

} // namespace Acknowledgements

} // namespace halvery
