#pragma once

// Installs the chat list's work into the session state (grouping, carrying
// open rows, opening arrived items). Called once at start-up; idempotent.

namespace halvery::ChatListModel {

void install();

} // namespace halvery::ChatListModel
