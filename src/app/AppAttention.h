#pragma once

// The app's one caller of QApplication::alert. Installed once at start-up
// as the attention handler of sheet presentation: a request passes while the
// app is active, or while no sheet presentation is under way; a sheet that
// appears in a background window never flashes the launcher.

class QWidget;

namespace halvery::AppAttention {

// Installs the handler; a second call installs nothing. True when this call
// installed it.
bool install();
[[nodiscard]] bool isInstalled();
// Whether a request passes, for the app's state and the presentation depth.
[[nodiscard]] bool passes(bool appActive, int sheetBeginDepth);
// Asks for attention to `window` (its window) unless the rule holds it back;
// true when the request was passed on. The app's state is read now, or given.
bool request(QWidget *window);
bool request(QWidget *window, bool appActive);
// Requests passed on and held back so far (for tests).
[[nodiscard]] int passedCount();
[[nodiscard]] int heldBackCount();

} // namespace halvery::AppAttention
