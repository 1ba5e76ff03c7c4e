#pragma once

// The small pages of the settings' About group and the keyboard page: the
// Vim keys switch, the setup checklist button, the privacy switch with its
// policy link, and the acknowledgements link that pushes the licence list
// into the page view's own stack.

class QWidget;

namespace halvery {

class ServerHub;
class SettingsPageView;

namespace SettingsAboutSections {

[[nodiscard]] QWidget *keyboard();
[[nodiscard]] QWidget *setup();
[[nodiscard]] QWidget *privacy(ServerHub &hub);
[[nodiscard]] QWidget *acknowledgements(SettingsPageView &page);

} // namespace SettingsAboutSections

} // namespace halvery
