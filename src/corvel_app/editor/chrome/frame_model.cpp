/*
 * Turns the state of a tab, its document, the pointer and the tools into the texts, flags and
 * entries shown around the canvas. Results are worked out from the arguments and the current
 * language's texts; just the rail's groups and the selection's bounds are remembered between
 * calls. document_info joins the zoom, size, mode, pointer and selection helpers into the status
 * items, in display order. rail_entries builds the tool rail from the tool table, by way of
 * rail_groups and tool_rail_entry.
 */
#include "corvel_app/editor/chrome/frame_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "corvel_app/ops/colour_convert.h"
#include "l10n/chrome_texts.h"
#include "l10n/l10n.h"
#include "raster/composite.h"
#include "ui/core/text_format.h"

namespace corvel_app::editor::chrome {

// Compares step positions rather than pixels, so undoing back to the saved step makes the tab
// count as saved again. A tab at its saved step but without a path is a new document.
SaveState save_state(const DocumentTab& tab, const TabRecord& record, const JournalBook& journal) {
    if (tab.saved_step && *tab.saved_step == tab.current_step)
        return record.path ? SaveState::saved : SaveState::new_document;
    // Asked after the saved step, so a saved tab never shows as merely kept safe.
    if (journal.kept_safe(tab)) return SaveState::kept_safe;
    return SaveState::edited;
}

SaveState save_state(const Editor::Tab& tab, const JournalBook& journal) {
    return save_state(tab, tab.record, journal);
}

// Stricter than save_state: a new document at its saved step still counts as not saved, having no
// path, and so does an edited tab the journal keeps safe.
bool tab_not_saved(const DocumentTab& tab, const TabRecord& record) {
    return !record.path || !tab.saved_step || *tab.saved_step != tab.current_step;
}

bool tab_not_saved(const Editor::Tab& tab) {
    return tab_not_saved(tab, tab.record);
}

std::string save_state_label(SaveState s) {
    const auto& t = l10n::chrome();
    switch (s) {
        case SaveState::new_document:
            return std::string(t.state_new);
        case SaveState::saved:
            return std::string(t.state_saved);
        case SaveState::kept_safe:
            return std::string(t.state_kept_safe);
        case SaveState::edited:
            break;
    }
    return std::string(t.state_edited);
}

// Fixed words that do not follow the language, unlike save_state_label.
std::string_view save_state_word(SaveState s) {
    switch (s) {
        case SaveState::new_document:
            return "new";
        case SaveState::saved:
            return "saved";
        case SaveState::kept_safe:
            return "autosaved";
        case SaveState::edited:
            break;
    }
    return "edited";
}

HistoryButton undo_button(const DocumentTab& tab) {
    const auto& t = l10n::chrome();
    // Step 0 is the starting state, with nothing before it to go back to. The second test also
    // covers an empty history and keeps the index below in range.
    if (tab.current_step == 0 || tab.current_step >= tab.steps.size())
        return {false, std::string(t.undo)};
    // Undo is named after the current step, redo after the one following it: with three steps and
    // current_step 1, undo names steps[1] and redo steps[2].
    return {true,
            l10n::fill_placeholders(t.undo_step, {{"step", tab.steps[tab.current_step].label}})};
}

HistoryButton redo_button(const DocumentTab& tab) {
    const auto& t = l10n::chrome();
    const std::size_t next = tab.current_step + 1;
    if (next >= tab.steps.size()) return {false, std::string(t.redo)};
    return {true, l10n::fill_placeholders(t.redo_step, {{"step", tab.steps[next].label}})};
}

std::string zoom_text(double zoom) {
    const double pct = zoom * 100.0;
    // Catches a zoom that is not a number, is infinite, or overflows when multiplied by 100.
    if (!std::isfinite(pct)) return "0%";
    // Halves go to the even number, as printf's rounding does.
    char buf[64];
    // A zoom of 0.125 gives 12.5 and shows "12%", while 0.375 gives 37.5 and shows "38%". A number
    // too long for the buffer is cut short.
    std::snprintf(buf, sizeof buf, "%.0f%%", std::nearbyint(pct));
    return buf;
}

ZoomChipAction zoom_chip_action(double zoom) {
    // Anything within one percentage point of 100% counts as actual size, so a click at 0.995 fits
    // the picture, while one at 1.02 goes to actual size.
    return std::fabs(zoom - 1.0) < 0.01 ? ZoomChipAction::fit_on_screen
                                        : ZoomChipAction::actual_size;
}

std::string picture_size_text(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height) + " px";
}

std::string colour_mode_name(raster::ColourMode mode) {
    const auto& t = l10n::chrome();
    switch (mode) {
        case raster::ColourMode::gray:
            return std::string(t.mode_gray);
        case raster::ColourMode::rgb:
            return std::string(t.mode_rgb);
        case raster::ColourMode::cmyk:
            return std::string(t.mode_cmyk);
        case raster::ColourMode::lab:
            return std::string(t.mode_lab);
    }
    return std::string(t.mode_rgb);
}

std::string colour_mode_text(raster::ColourMode mode, raster::SampleDepth depth) {
    int bits = 8;
    switch (depth) {
        case raster::SampleDepth::u8:
            bits = 8;
            break;
        case raster::SampleDepth::u16:
        // Integer and float samples of 16 bits read the same: the text gives the width, not the
        // kind.
        case raster::SampleDepth::f16:
            bits = 16;
            break;
        case raster::SampleDepth::f32:
            bits = 32;
            break;
    }
    const std::string name = colour_mode_name(mode), b = std::to_string(bits);
    return l10n::fill_placeholders(l10n::chrome().mode_bits, {{"mode", name}, {"bits", b}});
}

PointerPixel pointer_pixel(double x, double y) {
    auto whole = [](double v) -> std::int64_t {
        if (!std::isfinite(v)) return 0;
        // Floor rather than truncation, so -0.5 becomes -1 and falls outside the picture instead
        // of on pixel 0. The clamp keeps the value within 64 bits, as converting a larger double
        // is undefined.
        return std::int64_t(std::clamp(std::floor(v), -9.0e18, 9.0e18));
    };
    return {whole(x), whole(y)};
}

std::string pointer_text(PointerPixel p) {
    return "X " + std::to_string(p.x) + "  Y " + std::to_string(p.y);
}

bool pointer_inside(PointerPixel p, std::uint32_t width, std::uint32_t height) {
    // The far edges are outside: at width 100, x 99 is in and 100 is out. The sizes are widened so
    // that the comparison stays signed.
    return p.x >= 0 && p.y >= 0 && p.x < std::int64_t(width) && p.y < std::int64_t(height);
}

Rgb8 rgb8_from_unit(float r, float g, float b) {
    auto byte = [](float v) {
        // Clamping lets a NaN through, and converting one to an integer is undefined. Otherwise
        // 0.5 gives 127.5, which rounds to 128.
        if (std::isnan(v)) v = 0;
        return std::uint8_t(
            std::clamp(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f), 0.0f, 255.0f));
    };
    return {byte(r), byte(g), byte(b)};
}

std::string pointer_colour_text(Rgb8 c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", c.r, c.g, c.b);
    return "R " + std::to_string(c.r) + " G " + std::to_string(c.g) + " B " + std::to_string(c.b) +
           "  #" + hex;
}

std::string selection_size_text(std::int64_t left, std::int64_t top, std::int64_t right,
                                std::int64_t bottom) {
    // Edges that are equal or the wrong way round give 0, never a negative size.
    const std::int64_t w = std::max<std::int64_t>(0, right - left);
    const std::int64_t h = std::max<std::int64_t>(0, bottom - top);
    const std::string size = std::to_string(w) + " \u00d7 " + std::to_string(h);
    return l10n::fill_placeholders(l10n::chrome().selection_size, {{"size", size}});
}

// The zoom comes first even without a document. Mode, pointer and colour need the advanced
// setting; the selection's size does not.
std::vector<StatusItem> document_info(const DocumentInfoInput& in) {
    std::vector<StatusItem> out;
    out.push_back({"zoom-chip", zoom_text(in.zoom), std::nullopt});
    if (!in.document) return out;
    const raster::Document& doc = *in.document;
    out.push_back({"status-size", picture_size_text(doc.width, doc.height), std::nullopt});
    if (in.advanced) {
        out.push_back({"status-mode", colour_mode_text(doc.mode, doc.depth), std::nullopt});
        if (in.pointer) {
            const PointerPixel p = pointer_pixel(in.pointer->first, in.pointer->second);
            out.push_back({"status-pointer", pointer_text(p), std::nullopt});
            // Tested before the casts to 32 bits below, since pointer_pixel can return values far
            // beyond that range.
            if (pointer_inside(p, doc.width, doc.height)) {
                const raster::Rect one{std::int32_t(p.x), std::int32_t(p.y), std::int32_t(p.x + 1),
                                       std::int32_t(p.y + 1)};
                const raster::FloatBuffer px = raster::composite_rect(doc, one);
                // Composites just the pixel under the pointer. The last channel is read as alpha
                // and the ones before it as colour.
                const std::size_t colour = px.channels > 0 ? px.channels - 1 : 0;
                std::vector<float> values(colour, 0.0f);
                const float a = px.channels ? px.data[colour] : 0.0f;
                // The colours come multiplied by alpha, so they are divided back: 0.25 at alpha
                // 0.5 gives 0.5. A fully transparent pixel keeps zeros, which avoids dividing by
                // zero.
                for (std::size_t c = 0; c < colour; ++c) values[c] = a > 0 ? px.data[c] / a : 0.0f;
                const auto rgb = ops::mode_colour_to_rgb(doc.profile, doc.mode, values);
                const Rgb8 c8 = rgb8_from_unit(rgb[0], rgb[1], rgb[2]);
                out.push_back({"status-colour", pointer_colour_text(c8), c8});
            }
        }
    }
    if (in.selection) {
        // Bounds passed in are used unchecked, so they must belong to this selection.
        const raster::Rect b =
            in.selection_bounds ? *in.selection_bounds : in.selection->content_bounds();
        out.push_back(
            {"status-selection", selection_size_text(b.x0, b.y0, b.x1, b.y1), std::nullopt});
    }
    return out;
}

raster::Rect SelectionBoundsCache::bounds_of(const raster::TiledImage& selection) {
    // Measures again on the first call, or when the tiles or the default value differ. Shared
    // tiles alone are not enough, because two images can share them and still differ in their
    // default value.
    if (!of_ || !of_->shares_tiles_with(selection) ||
        of_->default_value() != selection.default_value()) {
        bounds_ = selection.content_bounds();
        of_ = selection;
    }
    return bounds_;
}

// Repeated names collapse into one entry, and clients without a name count together as one. The
// first entry alone supplies the name in the label.
AiChip ai_chip(const std::vector<std::optional<std::string>>& clients, bool call_in_progress) {
    const auto& t = l10n::chrome();
    std::vector<std::optional<std::string>> names;
    for (const auto& c : clients)
        if (std::find(names.begin(), names.end(), c) == names.end()) names.push_back(c);
    AiChip chip;
    if (names.empty()) {
        chip.label = std::string(t.ai_on);
    } else {
        chip.state = AiChipState::connected;
        if (!names.front())
            chip.label = std::string(t.ai_on);
        else
            chip.label = l10n::fill_placeholders(call_in_progress ? t.ai_working : t.ai_connected,
                                                 {{"client", *names.front()}});
    }
    // Set last, so a call in progress shows as working even with no client listed or an unnamed
    // one first; the label then stays the plain "on" text.
    if (call_in_progress) chip.state = AiChipState::working;
    return chip;
}

std::vector<std::string> channel_names(raster::ColourMode mode) {
    const auto& t = l10n::chrome();
    auto s = [](l10n::Text x) { return std::string(x); };
    switch (mode) {
        case raster::ColourMode::rgb:
            return {s(t.channel_red), s(t.channel_green), s(t.channel_blue)};
        case raster::ColourMode::cmyk:
            return {s(t.channel_cyan), s(t.channel_magenta), s(t.channel_yellow),
                    s(t.channel_black)};
        case raster::ColourMode::lab:
            return {s(t.channel_lightness), "a", "b"};
        case raster::ColourMode::gray:
            break;
    }
    return {s(t.channel_grey)};
}

MeshSize liquify_mesh_size(std::uint32_t width, std::uint32_t height) {
    // Divides by 6 rounding up, then adds 2: a width of 100 gives 105 / 6 = 17, so 19. The sum is
    // done in 64 bits so that a width near the 32-bit limit does not wrap.
    return {std::uint32_t((std::uint64_t(width) + 5) / 6 + 2),
            std::uint32_t((std::uint64_t(height) + 5) / 6 + 2)};
}

namespace {

// The rail's groups in rail order, each in tool order; the first tool of each is its button.
const std::vector<std::vector<Tool>>& rail_groups() {
    // Built on the first call and kept for the rest of the run. Each rail_group must be below
    // rail_group_count, as the index is not checked.
    static const std::vector<std::vector<Tool>> g = [] {
        std::vector<std::vector<Tool>> groups(tools::rail_group_count);
        for (const tools::ToolTraits& t : tools::tool_table())
            groups[t.rail_group].push_back(t.tool);
        return groups;
    }();
    return g;
}

// Selection and crop, retouching and painting, text shapes and paths, the rest.
int group_category(std::size_t group) {
    // These limits are group indices, so adding or reordering rail groups means moving them too.
    return group <= 4 ? 0 : group <= 10 ? 1 : group <= 13 ? 2 : 3;
}

}  // namespace

RailEntry tool_rail_entry(Tool tool) {
    const ToolInfo info = tool_info(tool);
    RailEntry e;
    e.tool = tool;
    e.key = std::string(tool_key(tool));
    e.label = std::string(info.short_label);
    e.description = std::string(info.tooltip);
    e.shortcut = info.shortcut;
    if (info.alias) e.alias = std::string(*info.alias);
    e.icon = std::string(info.icon);
    return e;
}

// An empty entry marks a divider between two categories. Without the advanced setting a group's
// button is its first basic tool, which need not be its first tool, and no alternates are listed.
std::vector<std::optional<RailEntry>> rail_entries(bool advanced) {
    std::vector<std::optional<RailEntry>> out;
    std::optional<int> last_category;
    const auto& groups = rail_groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<Tool> taken;
        for (Tool t : groups[g])
            if (advanced || is_basic_tool(t)) taken.push_back(t);
        // Skipped before the category is looked at, so a group with nothing to show never causes a
        // leading or doubled divider.
        if (taken.empty()) continue;
        const int category = group_category(g);
        if (last_category && *last_category != category) out.push_back(std::nullopt);
        last_category = category;
        RailEntry e = tool_rail_entry(taken.front());
        if (advanced)
            for (std::size_t i = 1; i < taken.size(); ++i)
                e.alternates.push_back(tool_rail_entry(taken[i]));
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<std::string> context_hint(bool hints_on, bool liquify_running, bool transform_running,
                                        Tool tool) {
    if (!hints_on) return std::nullopt;
    const auto& t = l10n::chrome();
    // A running liquify wins over a transform, and both win over the active tool's own hint.
    if (liquify_running) return std::string(t.hint_liquify);
    if (transform_running) return std::string(t.hint_transform);
    // The trait names a member of the text table, so the hint is read from the current table at
    // each call.
    return std::string(t.*tools::traits(tool).hint);
}

}  // namespace corvel_app::editor::chrome
