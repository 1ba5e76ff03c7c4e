#pragma once

// The raw values of the focus zones: "sidebar", "chat", "board", "composer".

#include "store/shell/ShellTypes.h"

namespace halvery::FocusZones {

[[nodiscard]] QString raw(FocusZone zone);
// None for any other text; case matters.
[[nodiscard]] std::optional<FocusZone> fromRaw(const QString &raw);

} // namespace halvery::FocusZones
