#pragma once
// The element ids (objectName) set by the editor's widgets, for the tests, scripts and guides that
// find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace corvel_app::editor::widgets::qt::ids {

// NumFieldView: the box carries the field's id, its wrapper.
inline constexpr const char* num_field[] = {"<id>-field"};
// The sheets' form rows and their cells.
inline constexpr const char* form_row[] = {"<control id>-row", "label", "control"};

}  // namespace corvel_app::editor::widgets::qt::ids
