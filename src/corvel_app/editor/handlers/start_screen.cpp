#include "corvel_app/editor/handlers/start_screen.h"

#include <algorithm>
#include "corvel_app/editor/editor.h"

#include "l10n/edit_texts.h"
#include "l10n/home_texts.h"
#include "l10n/start_task_texts.h"
#include "raster/tiled_image.h"

namespace corvel_app::editor::handlers {

const std::array<SizePreset, 8>& size_presets() {
    static constexpr std::array<SizePreset, 8> presets{{
        {"instagram", 1080, 1080, 72, "icons/image.svg"},
        {"story", 1080, 1920, 72, "icons/smartphone.svg"},
        {"youtube", 1280, 720, 72, "icons/monitor.svg"},
        {"banner", 1200, 628, 72, "icons/panel-top.svg"},
        {"full-hd", 1920, 1080, 72, "icons/monitor.svg"},
        {"4k", 3840, 2160, 72, "icons/tv.svg"},
        {"a4", 2480, 3508, 300, "icons/file-image.svg"},
        {"square", 2000, 2000, 72, "icons/square.svg"},
    }};
    return presets;
}

std::string preset_name(const SizePreset& preset) {
    const auto& t = l10n::home();
    const std::string_view k = preset.key;
    if (k == "instagram") return std::string(t.preset_instagram);
    if (k == "story") return std::string(t.preset_story);
    if (k == "youtube") return std::string(t.preset_youtube);
    if (k == "banner") return std::string(t.preset_banner);
    if (k == "full-hd") return std::string(t.preset_full_hd);
    if (k == "4k") return std::string(t.preset_4k);
    if (k == "a4") return std::string(t.preset_a4);
    return std::string(t.preset_square);
}

std::string preset_size_text(const SizePreset& preset) {
    return std::to_string(preset.width) + " \u00d7 " + std::to_string(preset.height) + " px";
}

shell::RunningGuide lesson_guide(std::uint8_t lesson) {
    const auto& h = l10n::home();
    const auto& t = l10n::start_tasks();
    auto step = [](const char* name, l10n::Text label) {
        return shell::GuideStep{name, std::string(label)};
    };
    shell::RunningGuide g;
    switch (lesson) {
        case 0:
            g = {{step("open", h.step_open_photo), step("select", h.step_select_subject),
                  step("refine", h.step_check_edge), step("mask", h.step_hide_background),
                  step("export", h.step_export_png)},
                 "cut-out",
                 std::string(t.task_cut_out_title),
                 {}};
            break;
        case 1:
            g = {{step("open", h.step_open_photo), step("spots", h.step_remove_spots),
                  step("smooth", h.step_soften_skin), step("tone", h.step_brighten),
                  step("export", h.step_export_copy)},
                 "retouch",
                 std::string(t.task_retouch_title),
                 {}};
            break;
        case 2:
            g = {{step("place", h.step_place_photo), step("text", h.step_add_text),
                  step("shape", h.step_add_shape), step("export", h.step_export_copy)},
                 "social-post",
                 std::string(t.task_social_post_title),
                 {}};
            break;
        case 3:
            g = {{step("open", h.step_open_photo), step("size", h.step_picture_size),
                  step("export", h.step_export_web)},
                 "resize-web",
                 std::string(t.task_resize_web_title),
                 {}};
            break;
        case 4:
            g = {{step("open", h.step_open_photo), step("place", h.step_place_second),
                  step("mask", h.step_blend_edge), step("export", h.step_export_copy)},
                 "combine",
                 std::string(t.task_combine_title),
                 {}};
            break;
        case 5:
            g = {{step("open", h.step_open_photo), step("text", h.step_add_text),
                  step("style", h.step_pick_font), step("export", h.step_export_copy)},
                 "add-text",
                 std::string(t.task_add_text_title),
                 {}};
            break;
        case 6:
            g = {{step("open", h.step_open_photo), step("spots", h.step_remove_scratches),
                  step("tone", h.step_fix_tones), step("noise", h.step_reduce_grain),
                  step("export", h.step_export_copy)},
                 "fix-old",
                 std::string(t.task_fix_old_title),
                 {}};
            break;
        default:
            g = {{step("place", h.step_place_photos), step("arrange", h.step_arrange),
                  step("export", h.step_export_copy)},
                 "collage",
                 std::string(t.task_collage_title),
                 {}};
            break;
    }
    return g;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> lesson_picture_size(std::uint8_t lesson) {
    if (lesson == 2) return std::pair<std::uint32_t, std::uint32_t>{1080, 1080};
    if (lesson == 7) return std::pair<std::uint32_t, std::uint32_t>{1600, 1200};
    return std::nullopt;
}

Tool lesson_tool(std::uint8_t lesson) {
    switch (lesson) {
        case 0:
            return Tool::paint_select;
        case 1:
        case 6:
            return Tool::remove_spots;
        case 5:
            return Tool::text;
        default:
            return Tool::move;
    }
}

raster::Document white_picture(std::shared_ptr<raster::TilePool> pool, std::uint32_t width,
                               std::uint32_t height, double ppi) {
    raster::FlatPicture white;
    white.width = width;
    white.height = height;
    white.mode = raster::ColourMode::rgb;
    white.extra_channels = 1;
    white.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(width) * height * 4);
    std::fill(white.samples.u8().begin(), white.samples.u8().end(), std::uint8_t(255));
    raster::Document doc;
    doc.pool = pool;
    doc.width = width;
    doc.height = height;
    doc.resolution = ppi;
    doc.mode = raster::ColourMode::rgb;
    doc.depth = raster::SampleDepth::u8;
    raster::TiledImage img = raster::TiledImage::from_samples(
        pool, std::move(white),
        raster::PlaneLayout{1, raster::ColourMode::rgb, raster::SampleDepth::u8});
    doc.layers.push_back(raster::Layer::make(1, std::string(l10n::edit().background),
                                             raster::PixelContent{std::move(img)}));
    doc.next_layer_id = 2;
    return doc;
}

void new_picture_from_preset(Editor& editor, const SizePreset& preset) {
    editor.add_document_tab(
        white_picture(editor.tile_pool, preset.width, preset.height, preset.ppi),
        preset_name(preset) + ".psd", std::nullopt);
}

void start_lesson_picture(Editor& editor, std::uint8_t lesson) {
    auto size = lesson_picture_size(lesson);
    if (!size) return;
    editor.add_document_tab(white_picture(editor.tile_pool, size->first, size->second, 72),
                            lesson_guide(lesson).title + ".psd", lesson);
    editor.tool_state().set_tool(lesson_tool(lesson));
}

}  // namespace corvel_app::editor::handlers
