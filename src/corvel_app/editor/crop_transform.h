#pragma once
// The crop frame and the free transform: hit tests in 8 view pixels, the drag of a handle, the
// transform's preview and the commits "Transform" and "Crop". Qt-free; UI thread only.
#include <array>
#include <optional>

#include "corvel_app/editor/gesture.h"

namespace corvel_app::editor {

class Editor;

std::optional<Handle> hit_transform_handle(const Editor& editor, PicturePoint p);
void drag_transform_handle(Editor& editor, Handle handle,
                           const std::array<PicturePoint, 4>& quad_at_press, PicturePoint press,
                           PicturePoint current, bool corner_key, bool shift);
// Starts a free transform of the active layer's content; false when it has none.
bool begin_free_transform(Editor& editor);
void preview_transform(Editor& editor);
// The quad set from typed values (the options bar's box fields): the content is previewed at
// once, as after a drag; the same quad again renders nothing.
void set_transform_quad(Editor& editor, const std::array<PicturePoint, 4>& quad, bool perspective);
void apply_transform(Editor& editor);
std::optional<Handle> hit_crop_handle(const Editor& editor, PicturePoint p);
CropBox box_after_drag(const Editor& editor, Handle handle, const CropBox& at_press,
                       PicturePoint press, PicturePoint current, bool shift);
void crop_box_to_picture_size(Editor& editor);
// The crop of the frame (turned when its angle is over 0.01 degrees) as the step "Crop".
void commit_crop(Editor& editor);

}  // namespace corvel_app::editor
