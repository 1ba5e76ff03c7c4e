#pragma once

// A device paired with a server as the pairing settings list it: the
// server's name for it and its platform's name, each with its hidden
// characters as marks.

#include "net/text/MarkedText.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

struct PairedDevice;

struct PairedDeviceRow
{
    QString id;
    MarkedText name;
    MarkedText platform; // "Mac", "Command line", …; an unknown word as the server sends it, marked
    std::optional<double> lastSeenAt;
    bool isCurrent = false;

    bool operator==(const PairedDeviceRow &) const = default;

    [[nodiscard]] static PairedDeviceRow of(const PairedDevice &device);
};

} // namespace halvery
