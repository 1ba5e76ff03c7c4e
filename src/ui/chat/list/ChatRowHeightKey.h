#pragma once

// The key of a cached row height: session, row, whole-point width and the
// typography the height was made with.

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

namespace halvery {

struct AppTypography;

struct ChatRowHeightKey
{
    QString sessionID;
    QString rowID;
    qint64 width = 0; // whole points, truncated toward zero
    QString typographyKey;

    bool operator==(const ChatRowHeightKey &) const = default;

    // "family|baseSize|dynamicScale|codeFamily": a new code font changes
    // heights too.
    [[nodiscard]] static QString typographyKeyOf(const AppTypography &typography);
    // The key width of a list width.
    [[nodiscard]] static qint64 keyWidth(double width);
};

inline size_t qHash(const ChatRowHeightKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.sessionID, key.rowID, key.width, key.typographyKey);
}

} // namespace halvery
