/*
 * Holds the constant list of tools offered to assistants and gives access to it in two ways: the
 * whole list in its fixed order, or one entry looked up by name. Each entry ties a name and the
 * wording shown to assistants to a schema function and a kind. The schema functions are stored
 * here, not called, so a caller builds a schema only when it needs one. Nothing changes the
 * entries after start-up.
 */
#include "ai_connect/tools/tool_table.h"

#include <array>

#include "ai_connect/tools/tool_args.h"

namespace ai_connect::tools {
namespace {

// The array length is fixed by ai_tool_count, so change that with the list: an extra entry fails
// to compile, but a missing one leaves a blank entry with an empty name, a null schema pointer and
// kind ReadOnly. The kind decides whether the user is asked, so select_layer may be ReadOnly only
// because it leaves the picture itself unchanged. Both resize tools share SizeArgs, so a field
// added there appears in both schemas.
const std::array<AiToolSpec, ai_tool_count> table = {{
    {"app_status", "App status",
     "The open pictures, the one the user is looking at, its size, layer count and active layer.",
     tool_args_schema<NoArgs>, AiToolKind::ReadOnly},
    {"list_layers", "List layers",
     "Every layer of the current picture, top first: id, name, kind, visible, opacity, mix mode, "
     "locked, mask, "
     "group depth.",
     tool_args_schema<NoArgs>, AiToolKind::ReadOnly},
    {"get_image_size", "Get picture size",
     "The current picture's width and height in pixels, resolution, colour mode and bit depth.",
     tool_args_schema<NoArgs>, AiToolKind::ReadOnly},
    {"select_layer", "Select layer",
     "Makes a layer the active one, as clicking it in the Layers panel would. Changes nothing in "
     "the picture.",
     tool_args_schema<SelectLayerArgs>, AiToolKind::ReadOnly},
    // This program finds subjects with its downloadable subject model, not with a system service.
    {"select_subject", "Select subject",
     "Selects the main subject with the downloaded subject model when it is installed; otherwise "
     "with a simpler "
     "method that finds what stands out from the colours along the picture's edges and works best "
     "on plain "
     "backgrounds. The answer says which method was used. One undo step.",
     tool_args_schema<NoArgs>, AiToolKind::ChangesPicture},
    {"apply_adjustment", "Apply adjustment",
     "Adds levels, curves, hue and saturation or brightness and contrast, as an adjustment layer "
     "by default. One "
     "undo step.",
     tool_args_schema<AdjustArgs>, AiToolKind::ChangesPicture},
    {"apply_filter", "Apply filter",
     "Runs a filter on the active layer (inside the selection when there is one). One undo step.",
     tool_args_schema<FilterArgs>, AiToolKind::ChangesPicture},
    {"resize_image", "Resize picture",
     "Scales the whole picture to a new size in pixels. One undo step.", tool_args_schema<SizeArgs>,
     AiToolKind::ChangesPicture},
    {"resize_canvas", "Resize canvas",
     "Changes the canvas size without scaling, adding or cutting space around the picture. One "
     "undo step.",
     tool_args_schema<SizeArgs>, AiToolKind::ChangesPicture},
    {"crop", "Crop", "Crops the picture to a rectangle in pixels. One undo step.",
     tool_args_schema<CropArgs>, AiToolKind::ChangesPicture},
    {"add_text_layer", "Add text", "Adds a text layer that stays editable. One undo step.",
     tool_args_schema<TextArgs>, AiToolKind::ChangesPicture},
    {"flip_rotate", "Flip or rotate",
     "Turns the whole picture by 90 or 180 degrees or mirrors it. One undo step.",
     tool_args_schema<TurnArgs>, AiToolKind::ChangesPicture},
    {"export", "Export",
     "Exports the picture as PNG, JPEG, WebP, TIFF, PSD, GIF or BMP. The user chooses where to "
     "save it.",
     tool_args_schema<ExportArgs>, AiToolKind::ExportsFile},
}};

}  // namespace

std::span<const AiToolSpec> ai_tool_table() {
    return table;
}

// The pointer refers into the static table, so callers may keep it and must not free it. Matching
// is on the name, not the title: "crop" finds its entry, "Crop" gives nullptr. If two entries
// shared a name, the later one could never be found.
const AiToolSpec* find_ai_tool(std::string_view name) {
    for (const auto& t : table)
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace ai_connect::tools
