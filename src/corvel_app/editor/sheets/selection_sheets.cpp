/*
 * Computes selections for two sheets, from a colour range or from a saved selection or channel,
 * keeping the slow reading of pixels mostly on the background executor. Both take a shallow clone
 * of the shown picture, work on it in the background and return to the foreground to touch the
 * editor. The colour range sheet goes from a changed value to a preview request, and a generation
 * number decides whether the answer still counts. Applying or cancelling drops the kept preview
 * and raises that number, so late answers are ignored. The load sheet lists its sources when made
 * and hands the chosen kind and index to a background read.
 */
#include "corvel_app/editor/sheets/selection_sheets.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/editor/chrome/frame_model.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/sheets/confirm_bodies.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/tasks/canvas_tool_tasks.h"
#include "corvel_app/ops/masks.h"
#include "corvel_app/ops/tile_ops.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/menu_texts.h"
#include "l10n/picture_sheet_texts.h"
#include "raster/composite.h"
#include "raster/flood_fill.h"
#include "raster/selection_shapes.h"
#include "records/saved_channels.h"

namespace corvel_app::editor::sheets {

std::string colour_range_label(std::uint8_t code) {
    const auto& t = l10n::picture_sheets();
    // The order here is the meaning of the range codes, so it must stay in step with the codes
    // used for selecting. Code 1 gives reds, 13 skin, and 14 or more an empty string.
    const l10n::Text labels[colour_range_count] = {
        t.range_main,       t.range_reds,     t.range_yellows, t.range_greens, t.range_cyans,
        t.range_blues,      t.range_magentas, t.range_whites,  t.range_greys,  t.range_blacks,
        t.range_highlights, t.range_midtones, t.range_shadows, t.range_skin};
    return code < colour_range_count ? std::string(labels[code]) : std::string();
}

float colour_range_softness(double tolerance) {
    return ops::colour_range_width(float(tolerance));
}

Selection colour_range_of(const raster::Document& doc, const ColourRangeValues& values,
                          const std::vector<float>& main_colour) {
    const raster::TiledImage composite = raster::composite_all(doc);
    const raster::Rect rect = ops::picture_rect(doc);
    // Range 0 matches against the main colour, with the tolerance turned from steps of 255 into a
    // fraction: 40 becomes about 0.157. The channel count is held to the length of the main
    // colour, so a short colour is not read past its end.
    if (values.range == 0) {
        Selection s = raster::select_by_colour(
            composite, main_colour,
            std::min<std::size_t>(main_colour.size(), raster::colour_channels(doc.mode)),
            float(values.tolerance) / 255.0f, rect);
        return values.invert ? raster::invert_mask_in_rect(s, rect) : s;
    }
    ops::ColourRangeParams p;
    // A code past the last range is treated as the last one, so 20 selects as 13 does.
    p.kind = std::min<std::uint8_t>(values.range, colour_range_count - 1);
    p.k = colour_range_softness(values.tolerance);
    p.invert = values.invert;
    return ops::colour_range_selection(doc, composite, p);
}

// Lets a preview answer find out whether its sheet still exists. Jobs hold it weakly, and the
// destructor clears the pointer, so an answer arriving after the sheet is gone does nothing.
struct RangeSheet::Alive {
    RangeSheet* sheet = nullptr;
};

RangeSheet::RangeSheet(std::weak_ptr<Editor> editor, ExecutorPort* executor)
    : Sheet(std::move(editor)), executor_(executor), alive_(std::make_shared<Alive>()) {
    alive_->sheet = this;
}

RangeSheet::~RangeSheet() {
    alive_->sheet = nullptr;
}

std::string RangeSheet::title() const {
    return std::string(l10n::picture_sheets().range_title);
}

void RangeSheet::value_changed() {
    request_preview();
    changed();
}

void RangeSheet::choose_range(std::size_t code) {
    if (code >= colour_range_count) return;
    values.range = std::uint8_t(code);
    value_changed();
}

void RangeSheet::set_tolerance(double value) {
    // Clamping lets a NaN through, and a NaN would also make the values unequal to themselves, so
    // the kept preview could not match. Finite values are held to the range: 0 becomes 1 and 500
    // becomes 200.
    if (!std::isfinite(value)) return;
    values.tolerance = std::clamp(value, 1.0, 200.0);
    value_changed();
}

void RangeSheet::toggle_invert() {
    values.invert = !values.invert;
    value_changed();
}

void RangeSheet::request_preview() {
    // Raised before the early return, so that an answer still under way is outdated even when
    // there is no picture to preview now.
    const std::uint64_t generation = ++generation_;
    std::shared_ptr<Editor> editor = this->editor();
    Editor::Tab* tab = editor ? editor->current_tab() : nullptr;
    if (!tab || !executor_) {
        preview_.reset();
        kept_.reset();
        return;
    }
    struct Job {
        raster::Document doc;
        ColourRangeValues values;
        std::vector<float> main;
        Kept kept;
        std::optional<Selection> result;
    };
    // All the job needs is copied here, before the background starts, so it reads neither the
    // sheet nor the tab. The tab id and change count record which state of the picture the answer
    // belongs to.
    auto job = std::make_shared<Job>(Job{tab->document().shallow_clone(), values,
                                         editor->canvas_tools().mode_colours().first,
                                         Kept{values, tab->id, tab->change_count}, std::nullopt});
    std::weak_ptr<Alive> weak = alive_;
    ExecutorPort* executor = executor_;
    executor->background([job, weak, executor, generation] {
        job->result = colour_range_of(job->doc, job->values, job->main);
        // Lets go of the picture copy once the selection exists, so the job waiting for the
        // foreground carries only the result.
        job->doc = raster::Document{};
        executor->foreground([job, weak, generation] {
            auto alive = weak.lock();
            if (!alive || !alive->sheet) return;
            RangeSheet& s = *alive->sheet;
            if (generation != s.generation_) return;  // a newer request is under way
            s.preview_ = std::move(job->result);
            // Set together with the preview, since applying trusts a preview only by comparing
            // this record.
            s.kept_ = job->kept;
            if (auto e = s.editor(); e && s.is_open()) set_preview_selection(*e, s.preview_);
            s.changed();
        });
    });
}

void RangeSheet::apply() {
    std::shared_ptr<Editor> e = editor();
    if (!e) return;
    Editor& editor = *e;
    Editor::Tab* tab = editor.current_tab();
    std::optional<Selection> selection;
    if (tab) {
        // While a newer request runs, the older preview is still held, so its values, tab and
        // change count must all match. A picture edited from change count 7 to 8 since the preview
        // has its selection computed afresh here.
        if (preview_ && kept_ && kept_->values == values && kept_->tab_id == tab->id &&
            kept_->change_count == tab->change_count)
            selection = std::move(preview_);
        else
            selection = colour_range_of(tab->document(), values,
                                        editor.canvas_tools().mode_colours().first);
    }
    preview_.reset();
    kept_.reset();
    // Outdates a preview still being computed, which would otherwise come back and be shown over
    // the applied selection.
    ++generation_;
    apply_colour_range_selection(editor, std::move(selection));
}

void RangeSheet::cancel() {
    preview_.reset();
    kept_.reset();
    ++generation_;
    if (auto e = editor(); e && e->preview_selection_shown())
        set_preview_selection(*e, std::nullopt);
}

std::vector<LoadSource> load_sources(const raster::Document& doc) {
    std::vector<LoadSource> out;
    const auto saved = records::read_saved_channels(doc.kept_resources);
    for (std::size_t i = 0; i < saved.size(); ++i)
        out.push_back({saved[i].name, 1, std::uint32_t(i)});
    const auto names = chrome::channel_names(doc.mode);
    // Indexes restart at 0 for the channels. With two saved selections, the third entry is kind 0,
    // index 0.
    for (std::size_t i = 0; i < names.size(); ++i) out.push_back({names[i], 0, std::uint32_t(i)});
    return out;
}

inline constexpr std::uint64_t saved_selection_pixel_limit = 536'870'912;

std::optional<Selection> read_load_source(const raster::Document& doc, std::uint8_t kind,
                                          std::uint32_t index) {
    const std::uint32_t w = doc.width, h = doc.height;
    if (w == 0 || h == 0) return std::nullopt;
    if (kind == 1) {
        const auto saved = records::read_saved_channels(doc.kept_resources);
        if (index >= saved.size()) return std::nullopt;
        const records::SavedChannel& c = saved[index];
        // Multiplied in 64 bits, because 65,536 by 65,536 would wrap to 0 in 32. The size is
        // checked before decoding, so an oversized channel is refused without being unpacked.
        const std::uint64_t pixels = std::uint64_t(c.width) * c.height;
        if (pixels == 0 || pixels > saved_selection_pixel_limit) return std::nullopt;
        auto bytes = records::load_saved_channel(c, w, h);
        if (!bytes) return std::nullopt;
        raster::FloatBuffer buf = raster::FloatBuffer::filled(w, h, 1, 0.0f);
        // Bytes map to 0 to 1, so 128 becomes about 0.502. If there are fewer bytes than pixels
        // the rest stay unselected, and surplus bytes are ignored.
        for (std::size_t i = 0; i < buf.data.size() && i < bytes->size(); ++i)
            buf.data[i] = float((*bytes)[i]) / 255.0f;
        return raster::TiledImage::mask_from_buffer(doc.pool, 0, 0, buf);
    }
    const unsigned cc = raster::colour_channels(doc.mode);
    if (index >= cc) return std::nullopt;
    const raster::TiledImage composite = raster::composite_all(doc);
    raster::FloatBuffer whole = raster::FloatBuffer::filled(w, h, 1, 0.0f);
    const bool ink = doc.mode == raster::ColourMode::cmyk;
    // Walks the picture in tile-sized windows, so all samples are held for one window at a time
    // and only one value per pixel for the whole. Windows at the right and bottom edges are cut to
    // the picture.
    for (std::int32_t ty = 0; ty < std::int32_t(h); ty += std::int32_t(raster::tile_size)) {
        for (std::int32_t tx = 0; tx < std::int32_t(w); tx += std::int32_t(raster::tile_size)) {
            const raster::Rect r{tx, ty, std::min<std::int32_t>(tx + raster::tile_size, w),
                                 std::min<std::int32_t>(ty + raster::tile_size, h)};
            raster::FloatBuffer px =
                raster::FloatBuffer::filled(std::size_t(r.x1 - r.x0), std::size_t(r.y1 - r.y0),
                                            composite.samples_per_pixel(), 0.0f);
            raster::read_tiles_into_buffer(px, composite, r);
            const bool has_alpha = composite.samples_per_pixel() > cc;
            for (std::size_t y = 0; y < px.height; ++y)
                for (std::size_t x = 0; x < px.width; ++x) {
                    const float* p = px.pixel(x, y);
                    const float v = ink ? 1.0f - p[index] : p[index];
                    // Alpha sits right after the colour channels. A CMYK sample of 0.25 under
                    // alpha 0.5 gives ink 0.75 and a mask value of 0.375.
                    const float a = has_alpha ? p[cc] : 1.0f;
                    whole.pixel(std::size_t(r.x0) + x, std::size_t(r.y0) + y)[0] =
                        std::clamp(v * a, 0.0f, 1.0f);
                }
        }
    }
    return raster::TiledImage::mask_from_buffer(doc.pool, 0, 0, whole);
}

void load_selection_source(SheetHosting& editor, std::uint8_t kind, std::uint32_t index,
                           std::uint8_t mode) {
    DocumentTab* tab = editor.current_tab();
    ExecutorPort* executor = editor.executor();
    if (!tab || !executor) return;
    auto doc = std::make_shared<raster::Document>(tab->document().shallow_clone());
    // The tab is remembered by id, not by pointer, because it may be closed before the read ends.
    const std::uint32_t tab_id = tab->id;
    std::weak_ptr<Editor> weak = editor.sheet_editor();
    executor->background([doc, kind, index, mode, tab_id, weak, executor] {
        auto mask = std::make_shared<std::optional<Selection>>(read_load_source(*doc, kind, index));
        *doc = raster::Document{};
        executor->foreground([weak, mask, mode, tab_id] {
            if (auto e = weak.lock())
                tasks::finish_load_saved_selection(*e, tab_id, std::min<std::uint8_t>(mode, 3),
                                                   std::move(*mask));
        });
    });
}

std::shared_ptr<LoadSelectionSheet> LoadSelectionSheet::make(SheetHosting& editor) {
    DocumentTab* tab = editor.current_tab();
    if (!tab) return nullptr;
    auto sheet = std::make_shared<LoadSelectionSheet>(editor.sheet_editor());
    sheet->sources = load_sources(tab->document());
    return sheet;
}

std::string LoadSelectionSheet::title() const {
    return std::string(l10n::menu().load_selection);
}

std::string LoadSelectionSheet::confirm_text() const {
    return std::string(l10n::picture_sheets().load);
}

void LoadSelectionSheet::choose_source(std::size_t index) {
    if (index >= sources.size()) return;
    selected = index;
    changed();
}

void LoadSelectionSheet::choose_how(std::size_t index) {
    if (index > 3) return;
    how = index;
    changed();
}

void LoadSelectionSheet::load() const {
    std::shared_ptr<Editor> e = editor();
    if (!e || selected >= sources.size()) return;
    const LoadSource& s = sources[selected];
    // Capped before narrowing to a byte: 256 would otherwise wrap to 0 and replace the selection.
    load_selection_source(*e, s.kind, s.index, std::uint8_t(std::min<std::size_t>(how, 3)));
}

}  // namespace corvel_app::editor::sheets
