/*
 * Holds what the start screen offers and starts pictures from it: blank sizes, sample texts and
 * lessons with their guides. The lesson number ties lesson_guide, lesson_picture_size and
 * lesson_tool together, so a change in the order of the lessons must be made in all three. Step
 * names tie a guide to guide_step_road, which says what tool or command carries a step out.
 * start_lesson_picture opens the tab first and then lets select_tool_for_guide set the tool.
 */
#include "corvel_app/editor/handlers/start_screen.h"

#include <algorithm>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/ops/filters/catalogue.h"

#include "l10n/home_texts.h"
#include "l10n/start_task_texts.h"

namespace corvel_app::editor::handlers {

const std::array<SizePreset, 8>& size_presets() {
    // Each row is key, width, height, pixels per inch and icon. The "a4" row is the paper size at
    // 300 pixels per inch: 2480 / 300 is 8.27 inches, or 210 mm.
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

// The key picks the name, not the place in the array. "square" has no test of its own, so a preset
// added without a branch here would be shown under the square's name.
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
    return pixel_size_text(preset.width, preset.height);
}

// The escape is the multiplication sign: 1080 and 1920 give "1080 × 1920 px".
std::string pixel_size_text(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height) + " px";
}

// The pairs are views, not copies, of the texts that home() gives at the time of the call.
std::array<std::pair<std::string_view, std::string_view>, 7> sample_picture_texts() {
    const auto& t = l10n::home();
    return {{
        {t.sample_portrait_title, t.sample_portrait_description},
        {t.sample_fruit_title, t.sample_fruit_description},
        {t.sample_valley_title, t.sample_valley_description},
        {t.sample_breakfast_title, t.sample_breakfast_description},
        {t.sample_old_portrait_title, t.sample_old_portrait_description},
        {t.sample_oysters_title, t.sample_oysters_description},
        {t.sample_poster_title, t.sample_poster_description},
    }};
}

// Builds the guide afresh on each call from a constant table, so its title and labels are in the
// language in use at that moment, while the key and the step names stay the same in every
// language.
shell::RunningGuide lesson_guide(std::uint8_t lesson) {
    using H = l10n::HomeTexts;
    using T = l10n::StartTaskTexts;
    // The label is a pointer to a member, not a string: the table is fixed at compile time, and
    // the text is only known once a language's texts are at hand.
    struct Step {
        const char* name = nullptr;  // none: the lesson has no more steps
        l10n::Text H::*label = nullptr;
    };
    struct Lesson {
        const char* key;
        l10n::Text T::*title;
        std::array<Step, 5> steps;
    };
    // In the task cards' order; a number past the last is the last.
    static constexpr Lesson lessons[lesson_count] = {
        {"cut-out",
         &T::task_cut_out_title,
         {{{"open", &H::step_open_photo},
           {"select", &H::step_select_subject},
           {"refine", &H::step_check_edge},
           {"mask", &H::step_hide_background},
           {"export", &H::step_export_png}}}},
        {"retouch",
         &T::task_retouch_title,
         {{{"open", &H::step_open_photo},
           {"spots", &H::step_remove_spots},
           {"smooth", &H::step_soften_skin},
           {"tone", &H::step_brighten},
           {"export", &H::step_export_copy}}}},
        {"social-post",
         &T::task_social_post_title,
         {{{"place", &H::step_place_photo},
           {"text", &H::step_add_text},
           {"shape", &H::step_add_shape},
           {"export", &H::step_export_copy}}}},
        {"resize-web",
         &T::task_resize_web_title,
         {{{"open", &H::step_open_photo},
           {"size", &H::step_picture_size},
           {"export", &H::step_export_web}}}},
        {"combine",
         &T::task_combine_title,
         {{{"open", &H::step_open_photo},
           {"place", &H::step_place_second},
           {"mask", &H::step_blend_edge},
           {"export", &H::step_export_copy}}}},
        {"add-text",
         &T::task_add_text_title,
         {{{"open", &H::step_open_photo},
           {"text", &H::step_add_text},
           {"style", &H::step_pick_font},
           {"export", &H::step_export_copy}}}},
        {"fix-old",
         &T::task_fix_old_title,
         {{{"open", &H::step_open_photo},
           {"spots", &H::step_remove_scratches},
           // Grain before the tones: the one-click fix adds adjustment layers and selects them,
           // which no filter can work on, and it would only strengthen the grain anyway.
           {"noise", &H::step_reduce_grain},
           {"tone", &H::step_fix_tones},
           {"export", &H::step_export_copy}}}},
        {"collage",
         &T::task_collage_title,
         {{{"place", &H::step_place_photos},
           {"arrange", &H::step_arrange},
           {"export", &H::step_export_copy}}}},
    };
    // Lesson 200 reads the entry at lesson_count - 1 instead of memory past the table.
    const Lesson& chosen = lessons[std::min<std::size_t>(lesson, lesson_count - 1)];
    const auto& h = l10n::home();
    shell::RunningGuide g{{}, chosen.key, std::string(l10n::start_tasks().*chosen.title), {}};
    // Shorter lessons leave the end of their five places empty, and those are skipped:
    // "resize-web" gives three steps.
    for (const Step& s : chosen.steps)
        if (s.name) g.steps.push_back({s.name, std::string(h.*s.label)});
    return g;
}

// Answers with either a tool or a command, never both. A name without a row gives none; "open" is
// one of these, and select_tool_for_guide reports that step itself.
std::optional<GuideStepRoad> guide_step_road(std::string_view step) {
    namespace n = commands::names;
    // Sent along with OpenFilter as its data, since the command alone does not say which filter is
    // meant.
    constexpr std::uint64_t reduce_grain_filter =
        ops::filters::kind_of(ops::filters::Filter::reduce_noise);
    // A row sets either `tool` or `command`; `data` is for a command that needs a value with it.
    struct Road {
        std::string_view step;
        std::optional<Tool> tool;
        std::string_view command{};
        std::optional<std::uint64_t> data{};
    };
    // Every step name a lesson uses; the tools are those whose finished stroke or gesture
    // reports the step, the commands those whose work does.
    static constexpr Road roads[] = {
        {"select", Tool::paint_select},
        {"refine", std::nullopt, n::RefineEdge},
        {"mask", std::nullopt, n::AddMaskFromSelection},
        {"export", std::nullopt, n::Export},
        {"place", std::nullopt, n::Place},
        {"photo", std::nullopt, n::Place},
        {"text", Tool::text},
        {"style", Tool::text},
        {"shape", Tool::shapes},
        {"arrange", Tool::move},
        {"smooth", Tool::soften},
        {"spots", Tool::remove_spots},
        {"tone", std::nullopt, n::AutoImprove},
        {"noise", std::nullopt, n::OpenFilter, reduce_grain_filter},
        {"size", std::nullopt, n::ImageSize},
    };
    for (const Road& r : roads) {
        if (r.step != step) continue;
        // The tool is looked at first, so a row that had both would lose its command.
        if (r.tool) return GuideStepRoad{r.tool, std::nullopt};
        return GuideStepRoad{std::nullopt, shell::keymap::Command{std::string(r.command), r.data}};
    }
    return std::nullopt;
}

// Only lessons 2 ("social-post") and 7 ("collage") start on a blank picture: their guides begin
// with "place", while the others begin with "open" and so need a photo instead.
std::optional<std::pair<std::uint32_t, std::uint32_t>> lesson_picture_size(std::uint8_t lesson) {
    if (lesson == 2) return std::pair<std::uint32_t, std::uint32_t>{1080, 1080};
    if (lesson == 7) return std::pair<std::uint32_t, std::uint32_t>{1600, 1200};
    return std::nullopt;
}

// Where a tool is named here, it is the one guide_step_road gives for the step after "open":
// lesson 0 goes on to "select", 1 and 6 to "spots", 5 to "text". The rest, and numbers past the
// last lesson, get the move tool.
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

// The three values of 1.0 are full red, green and blue. The resolution is set afterwards and
// leaves the pixel count alone, so `width` and `height` are pixels whatever `ppi` says.
raster::Document white_picture(std::shared_ptr<raster::TilePool> pool, std::uint32_t width,
                               std::uint32_t height, double ppi) {
    raster::Document doc =
        create_new_picture(std::move(pool), width, height, std::array<float, 3>{1.0f, 1.0f, 1.0f});
    doc.resolution = ppi;
    return doc;
}

// The last argument is empty because this tab belongs to no lesson; start_lesson_picture passes
// its lesson number there.
void new_picture_from_preset(FilesPart& files, const SizePreset& preset) {
    files.new_document_tab(
        white_picture(files.document_tiles(), preset.width, preset.height, preset.ppi),
        preset_name(preset) + ".psd", std::nullopt);
}

void start_lesson_picture(FilesPart& files, CanvasTools& tools, const EditorHooks& hooks,
                          std::uint8_t lesson) {
    auto size = lesson_picture_size(lesson);
    // A lesson that begins with a photo has no size of its own, so nothing is opened and the tool
    // stays as it was.
    if (!size) return;
    files.new_document_tab(white_picture(files.document_tiles(), size->first, size->second, 72),
                           lesson_guide(lesson).title + ".psd", lesson);
    select_tool_for_guide(tools, hooks, lesson);
}

void select_tool_for_guide(CanvasTools& tools, const EditorHooks& hooks, std::uint8_t lesson) {
    // The new tab told the views about everything while the old tool was still on: the rail
    // and the options bar learn of this one only through its own change.
    tools.select_tool(lesson_tool(lesson));
    // The guide is built again only to see whether it has an "open" step. Lessons 2 and 7 have
    // none, so a call from start_lesson_picture reports nothing; for the other lessons the step is
    // marked done here. The hook is tested first because it may be unset.
    const shell::RunningGuide guide = lesson_guide(lesson);
    if (hooks.guide_step_done &&
        std::any_of(guide.steps.begin(), guide.steps.end(),
                    [](const shell::GuideStep& s) { return s.name == "open"; }))
        hooks.guide_step_done("open");
}

}  // namespace corvel_app::editor::handlers
