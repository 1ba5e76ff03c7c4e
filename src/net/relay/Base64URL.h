#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace halvery::Base64URL {

// Strict unpadded base64url: only A-Z a-z 0-9 - _ are accepted, and the text
// must be the canonical encoding of the bytes it gives (no stray trailing
// bits). An empty text gives empty bytes.
[[nodiscard]] std::optional<QByteArray> decode(const QString &text);

// Unpadded base64url text of the bytes.
[[nodiscard]] QString encode(const QByteArray &bytes);

} // namespace halvery::Base64URL
