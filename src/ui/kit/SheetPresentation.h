#pragma once

// Presenting sheets without stealing attention. open() shows a sheet (a
// window-modal dialog) with the presentation depth raised for the duration
// of the call; a sheet of an app in the background is shown without
// activating it. Requests for the user's attention go through the one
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

// Opens `sheet` within a Scope; without an active app it does not activate.
void open(QDialog *sheet);

// Asks for the user's attention to `window` through the installed handler;
// without one, nothing happens.
void requestAttention(QWidget *window);
// Installs the attention handler once; false (and nothing replaced) when
// one is installed already.
bool installAttentionHandler(std::function<void(QWidget *)> handler);
[[nodiscard]] bool hasAttentionHandler();

} // namespace halvery::SheetPresentation
