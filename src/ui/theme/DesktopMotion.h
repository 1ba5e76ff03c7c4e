#pragma once

// Whether the desktop asks apps for less motion (its animations switch is
// off), as the current look last read it from the desktop's settings.

namespace halvery {

[[nodiscard]] bool desktopReducesMotion();

} // namespace halvery
