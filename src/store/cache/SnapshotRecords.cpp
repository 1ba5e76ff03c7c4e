#include "store/cache/SnapshotRecords.h"

#include <cmath>

namespace halvery::snapshot {

double readSavedAt(const QJsonObject &object)
{
    const QJsonValue value = object.value(QLatin1StringView("savedAt"));
    return wire::atKey(QLatin1StringView("savedAt"), [&] {
        if (value.isUndefined() || value.isNull())
            throw wire::DecodeError(QStringLiteral("required key is missing"));
        return fromStoredDate(wire::decodeValue<double>(value));
    });
}

void writeSavedAt(QJsonObject &object, double msSince1970)
{
    const double stored = toStoredDate(msSince1970);
    if (!std::isfinite(stored)) {
        wire::EncodeError error(QStringLiteral("not a finite number"));
        error.prependKey(u"savedAt");
        throw error;
    }
    object.insert(QLatin1StringView("savedAt"), stored);
}

} // namespace halvery::snapshot
