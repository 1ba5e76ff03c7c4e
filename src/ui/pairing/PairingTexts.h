#pragma once

// Texts of the pairing views.

#include "net/text/MarkedText.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

struct PairedDeviceRow;
struct PairingOffer;
struct ServerEntry;

namespace PairingTexts {

// "yesterday", "3 hours ago", "in 2 days": a moment relative to now.
[[nodiscard]] QString relativeDate(double atMs, double nowMs);
// "Linux, last seen yesterday" / "macOS, never connected".
[[nodiscard]] MarkedText deviceDetail(const PairedDeviceRow &device, double nowMs);
// The footer hint of the code form.
[[nodiscard]] QString unpairedHint(const std::optional<QString> &platform);
// Whether an unpaired server asks for a new QR code (reached through the
// relay) rather than a code.
[[nodiscard]] bool asksForQRCode(const std::optional<ServerEntry> &entry);
// A short fingerprint of the offer's server key: the first 8 bytes of its
// SHA-256, as four groups of hex digits; empty for a key that does not decode.
[[nodiscard]] QString keyFingerprint(const QString &serverKey);

} // namespace PairingTexts

} // namespace halvery
