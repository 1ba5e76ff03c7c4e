#pragma once

// The key of a measured board row height: the entry's content hash, the
// table width in whole points, the typography and the layout mode. Any change
// of these addresses another record.

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <cmath>

namespace halvery {

struct BoardRowHeightKey
{
    size_t entryHash = 0;
    qint64 width = 0; // rounded to the nearest point
    QString typographyKey;
    QString layoutKey;

    bool operator==(const BoardRowHeightKey &) const = default;

    [[nodiscard]] static qint64 keyWidth(double width) { return std::isfinite(width) ? qint64(std::lround(width)) : 0; }
};

inline size_t qHash(const BoardRowHeightKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.entryHash, key.width, key.typographyKey, key.layoutKey);
}

} // namespace halvery
