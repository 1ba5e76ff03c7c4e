#pragma once

// Compact JSON text of a QJsonValue, byte for byte what QJsonDocument writes
// in its compact form, written straight into one buffer: Qt's writer converts
// every string to UTF-16 and escapes it into a buffer of its own, which for a
// message carrying megabytes of Base64 costs tens of milliseconds.
//
// While a `LargeStrings` scope is open on a thread, `Codec<QString>` leaves a
// long string out of the JSON value it builds (so it is not copied into it)
// and puts a short token in its place; `writeJson` writes the string the token
// stands for.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery::wire {

// Strings from this many UTF-16 units on are kept out of the JSON value.
inline constexpr qsizetype kLargeJsonString = 16 * 1024;

class LargeStrings
{
public:
    LargeStrings();
    ~LargeStrings();
    LargeStrings(const LargeStrings &) = delete;
    LargeStrings &operator=(const LargeStrings &) = delete;

    // The token for `s` when a scope is open on this thread, else `s` itself.
    [[nodiscard]] static QJsonValue stash(const QString &s);
    // The string `token` stands for in this scope, or null.
    [[nodiscard]] const QString *find(const QString &token) const;
    [[nodiscard]] qsizetype totalSize() const { return m_total; }

private:
    LargeStrings *m_outer;
    QList<QString> m_strings;
    qsizetype m_total = 0;
};

// Throws EncodeError for a number that is not finite. `large` resolves tokens.
// `frontRoom` bytes are left free in front of the text (QByteArray::prepend
// fills them without moving the text).
[[nodiscard]] QByteArray writeJson(
    const QJsonValue &value, const LargeStrings *large = nullptr, qsizetype frontRoom = 0);

} // namespace halvery::wire
