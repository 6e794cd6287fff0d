#pragma once
// The editor's answers to the start screen: the guided lessons behind the task cards, the
// new-picture size presets, and the blank pictures both make.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "raster/document.h"
#include "shell/guide_progress.h"
#include "shell/keymap/command.h"
#include "tools/tool_table.h"

namespace corvel_app::editor {
class CanvasTools;
class FilesPart;
struct EditorHooks;
}  // namespace corvel_app::editor

namespace corvel_app::editor::handlers {

struct SizePreset {
    std::string_view key;  // "instagram"
    std::uint32_t width, height;
    double ppi;
    std::string_view icon;
};

// The eight presets in the order the New row shows them.
const std::array<SizePreset, 8>& size_presets();
std::string preset_name(const SizePreset& preset);  // in the current UI language
// "1080 × 1080 px"
std::string preset_size_text(const SizePreset& preset);
std::string pixel_size_text(std::uint32_t width, std::uint32_t height);

// The built-in samples' titles and descriptions in the samples' order, in the current UI
// language.
std::array<std::pair<std::string_view, std::string_view>, 7> sample_picture_texts();

inline constexpr std::uint8_t lesson_count = 8;
// The checklist a lesson starts: its steps in order, none done.
shell::RunningGuide lesson_guide(std::uint8_t lesson);
// The blank picture lessons 2 (1080 × 1080) and 7 (1600 × 1200) start from; none: the lesson
// asks for a photo.
std::optional<std::pair<std::uint32_t, std::uint32_t>> lesson_picture_size(std::uint8_t lesson);
Tool lesson_tool(std::uint8_t lesson);

// Where a guide's step is done, for a click on its row of the checklist: the tool its work is
// done with, else the command that opens its work. Every tool is reachable this way, also one
// the simple mode's rail leaves out (the Soften of "Soften skin gently"). None: a step done by
// starting the task ("open").
struct GuideStepRoad {
    std::optional<Tool> tool;
    std::optional<shell::keymap::Command> command;
};
std::optional<GuideStepRoad> guide_step_road(std::string_view step);

// One white "Background" layer at `ppi`.
raster::Document white_picture(std::shared_ptr<raster::TilePool> pool, std::uint32_t width,
                               std::uint32_t height, double ppi);

// A new tab "<preset name>.psd" of the preset's size and resolution, with no lesson.
void new_picture_from_preset(FilesPart& files, const SizePreset& preset);
// A new tab "<lesson title>.psd" remembering the lesson, with the lesson's tool selected.
void start_lesson_picture(FilesPart& files, CanvasTools& tools, const EditorHooks& hooks,
                          std::uint8_t lesson);
// The lesson's picture is open: its tool becomes the active one as a click on the rail makes it,
// told to every view, and a lesson that begins by opening a photo has that step done (reported
// through the hooks' `guide_step_done`).
void select_tool_for_guide(CanvasTools& tools, const EditorHooks& hooks, std::uint8_t lesson);

}  // namespace corvel_app::editor::handlers
