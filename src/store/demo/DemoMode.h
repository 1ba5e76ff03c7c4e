#pragma once

// Demo mode: sample sessions for a user with no computer connected. A process-wide
// switch (off at launch; the app controller turns it on and off) read by the
// demo connection factory, which builds the demo stack in place of the live
// one for the first server entry only. The demo keeps its preferences in a
// file of its own ("quorvane-demo"), emptied at its first use in every launch.

#include "net/Clock.h"
#include "store/hub/ConnectionFactory.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace halvery {

class Preferences;

namespace DemoMode {

[[nodiscard]] bool isActive();
void setActive(bool active);

// The demo's own preferences, opened (and emptied) on first use.
[[nodiscard]] Preferences &defaults();
// Where they live: "quorvane-demo.json" in the app's configuration folder.
[[nodiscard]] QString defaultsFilePath();
// Preferences at `filePath`, starting empty: whatever an earlier launch left
// there is removed first.
[[nodiscard]] std::unique_ptr<Preferences> openEmptyDefaults(const QString &filePath);

// Wraps the live factory: while demo mode is on, the first entry gets a
// demo connection (the fixtures of `directory`, else the bundled ones; the
// preferences `defaults`, else the demo's own), every other call goes to
// `real`. `defaults`, when given, must outlive the connections made.
[[nodiscard]] ConnectionFactory factory(ConnectionFactory real, std::optional<QString> directory = std::nullopt,
    Preferences *defaults = nullptr, Clock &clock = Clock::system());

} // namespace DemoMode

} // namespace halvery
