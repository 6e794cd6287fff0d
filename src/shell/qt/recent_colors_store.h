#pragma once
// The recently used colours live in the preferences: read from the held value and written
// through the one change step, so they are saved with the user's other choices.
namespace shell::qt {

// Installs the application's recent-colours store over the held preferences. Before any value
// is held the list reads empty, and the first change starts a record of the editor's kind.
void install_recent_colors_store();

}  // namespace shell::qt
