#pragma once
// The bodies of the sheets this library shows, registered with the sheet host.

namespace corvel_app::editor::sheets::qt {

// Registers the adjustment, filter and other bodies built here (once; later calls do nothing).
void register_editor_sheet_bodies();
// The colour and fill sheets' bodies (small_bodies.cpp).
void register_small_sheet_bodies();
// The numeric entry sheet's body (num_body.cpp).
void register_num_sheet_body();

}  // namespace corvel_app::editor::sheets::qt
