#pragma once

// Presenting sheets without stealing attention. open() shows a sheet (a
// dialog over its parent's window) with the presentation depth raised for
// the duration of the call; a sheet of an app in the background is shown
// without activating it. A sheet with a parent is shown without the
// platform's modality, which would drop the clicks on the window underneath
// before anything sees them: the outside-click closer holds that window's
// input instead and closes the sheet by those clicks. Requests for the user's attention go through the one
// handler the app installs, which reads the depth: a sheet that appears in
// a background window never flashes the launcher.

#include <functional>

class QDialog;
class QWidget;

namespace halvery::SheetPresentation {

// How many sheet presentations are under way now.
[[nodiscard]] int depth();

// Raises the depth while it lives.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

// Opens `sheet` within a Scope; without an active app it does not activate,
// and asks for attention: a sheet over a window within the Scope (so the
// handler holds it back), a dialog of its own after it.
void open(QDialog *sheet);

// A window shown as a sheet: by open(), or modal the platform's way.
[[nodiscard]] bool isSheet(const QWidget *window);
// Whether a sheet is shown over `window`.
[[nodiscard]] bool hasSheet(const QWidget *window);
// The active window when it is a sheet, else the platform's active modal window.
[[nodiscard]] QWidget *activeSheet();

// Asks for the user's attention to `window` through the installed handler;
// without one, nothing happens.
void requestAttention(QWidget *window);
// Installs the attention handler once; false (and nothing replaced) when
// one is installed already.
bool installAttentionHandler(std::function<void(QWidget *)> handler);
[[nodiscard]] bool hasAttentionHandler();

} // namespace halvery::SheetPresentation
