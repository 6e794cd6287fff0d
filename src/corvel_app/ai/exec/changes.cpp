// The changes assistants ask for once the user allows them: adjustments, filters, the picture's
// and the canvas's size, text layers, turns and mirrors, and exports. Each preparation checks
// the arguments in the order the tool's description gives; each job runs on the picture the
// call was made for and commits one step, or refuses and changes nothing.
#include <array>
#include <cmath>

#include "common/hex.h"
#include "corvel_app/actions/image_operations.h"
#include "corvel_app/actions/replay.h"
#include "corvel_app/ai/exec/edit_frame.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/panels/adjust_settings.h"
#include "corvel_app/editor/picture_geometry.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "corvel_app/ops/filters/engine.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/tile_ops.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/ai_tool_texts.h"
#include "l10n/draw_tool_texts.h"
#include "l10n/l10n.h"
#include "l10n/menu_texts.h"
#include "picture_io/export.h"
#include "picture_io/heic.h"
#include "records/adjust/settings.h"
#include "records/layer_extra.h"
#include "tools/tool_settings.h"
#include "ui/core/text_format.h"

namespace corvel_app::ai::exec::frame {

namespace {

using ops::EditRefusal;

// The preparations here answer bad arguments with this error at once, before any AiEdit exists, so
// the user is never asked about a call that could not run.
ai_connect::tools::ToolError invalid(std::string message) {
    return tool_error(ai_connect::tools::ToolErrorCode::InvalidArguments, std::move(message));
}

// ---- apply_adjustment ----

// The tool's argument `key` checked against the control range of a declared setting.
std::optional<ai_connect::tools::ToolError> check_declared(
    std::string_view key, double v, const records::AdjustmentSettingDecl& d) {
    // The bounds are those of the value as shown, so a value must be checked before it is scaled
    // to what the record stores. A black of 51 is checked as 51 and only later stored as 0.2.
    return check_range(key, v, records::as_typed(d.shown.lo), records::as_typed(d.shown.hi));
}

// The kind picks one branch, which reads only its own arguments and ignores those of the other
// kinds. Each branch checks its arguments one after another and returns at the first failure, so
// the record is built only from values that have passed.
common::Result<records::Adjustment, ai_connect::tools::ToolError> adjustment_from(
    const ai_connect::tools::AdjustArgs& a) {
    // An absent argument becomes the fallback given at the call, such as 0 for hue or 255 for
    // white, and then goes through the same range check as a given one.
    auto value = [](const std::optional<float>& v, float fallback) {
        return double(v.value_or(fallback));
    };
    using records::declared_setting;
    constexpr auto& hue_sat = records::hue_saturation_settings;
    constexpr auto& bright = records::brightness_contrast_settings;
    constexpr auto& levels = records::levels_settings;
    if (a.kind == "hue_saturation") {
        const double hue = value(a.hue, 0), sat = value(a.saturation, 0),
                     light = value(a.lightness, 0);
        if (auto e = check_declared("hue", hue, declared_setting(hue_sat, "hue")))
            return common::err(*e);
        if (auto e = check_declared("saturation", sat, declared_setting(hue_sat, "saturation")))
            return common::err(*e);
        if (auto e = check_declared("lightness", light, declared_setting(hue_sat, "lightness")))
            return common::err(*e);
        records::adjust::HueSaturation h;
        h.hue = float(hue);
        h.saturation = float(sat);
        h.lightness = float(light);
        return records::Adjustment(h);
    }
    if (a.kind == "brightness_contrast") {
        const double b = value(a.brightness, 0), c = value(a.contrast, 0);
        if (auto e = check_declared("brightness", b, declared_setting(bright, "brightness")))
            return common::err(*e);
        if (auto e = check_declared("contrast", c, declared_setting(bright, "contrast")))
            return common::err(*e);
        records::adjust::BrightnessContrast bc;
        bc.brightness = float(b);
        bc.contrast = float(c);
        return records::Adjustment(bc);
    }
    if (a.kind == "levels") {
        const double black = value(a.black, 0), white = value(a.white, 255),
                     gamma = value(a.gamma, 1);
        if (auto e = check_declared("black", black, declared_setting(levels, "in_black")))
            return common::err(*e);
        if (auto e = check_declared("white", white, declared_setting(levels, "in_white")))
            return common::err(*e);
        // Each value can be in range while the pair is not usable: black 128 with white 128 leaves
        // no span between the two points, so equality is refused along with crossing. The test
        // comes before gamma's check, which decides the message when both are wrong.
        if (black / 255 >= white / 255) return common::err(invalid("white must be above black."));
        if (auto e = check_declared("gamma", gamma, declared_setting(levels, "gamma")))
            return common::err(*e);
        // The arguments run on a 0 to 255 scale while the record holds fractions: black 51 becomes
        // 0.2 and white 255 becomes 1. Gamma is stored unscaled. Only the master channel is filled
        // in from the call.
        records::LevelsChannel master;
        master.in_black = float(black / 255);
        master.in_white = float(white / 255);
        master.gamma = float(gamma);
        return records::Adjustment(records::adjust::Levels{{master}});
    }
    if (a.kind == "curves") {
        // The missing list is tested first, because the two size tests dereference it. A curve
        // needs at least two points to span anything.
        if (!a.points || a.points->size() < 2 || a.points->size() > records::max_curve_points)
            return common::err(invalid("curves needs 2 to " +
                                       std::to_string(records::max_curve_points) + " points."));
        std::vector<records::CurvePoint> points;
        for (const auto& p : *a.points) points.push_back(records::CurvePoint{p[0], p[1]});
        return records::Adjustment(
            records::adjust::Curves{{editor::panels::normalize_curve_points(std::move(points))}});
    }
    // Reached when the kind matched no branch above. The message lists the accepted kinds, so a
    // new branch has to be named here too.
    return common::err(invalid("kind is levels, curves, hue_saturation or brightness_contrast."));
}

// ---- resize_image and resize_canvas ----

struct Anchor {
    std::string_view name;
    // Fractions of the way across and down: 0 is the left or top edge, 0.5 the middle, 1 the right
    // or bottom edge. The table's "top_right" is therefore 1, 0.
    float left, top;
};
// The names are matched exactly, case included, and prepare_resize repeats them in its error
// message, so the table and that message have to change together.
constexpr Anchor anchors[] = {
    {"top_left", 0, 0},    {"top", 0.5f, 0},       {"top_right", 1, 0},
    {"left", 0, 0.5f},     {"center", 0.5f, 0.5f}, {"right", 1, 0.5f},
    {"bottom_left", 0, 1}, {"bottom", 0.5f, 1},    {"bottom_right", 1, 1}};

constexpr std::uint32_t max_side = 300'000;
constexpr std::uint64_t max_scaled_pixels = 1'000'000'000;

// ---- flip_rotate ----

struct Turn {
    std::string_view operation;
    // The number handed to editor::turn_picture_document, which must agree with the meaning that
    // function gives it; reordering the rows is harmless, renumbering them is not.
    std::uint8_t kind;
    // A pointer to a member and not the text itself, so that this constant table holds no
    // language; the words are looked up when a call is prepared.
    l10n::Text l10n::MenuTexts::*name;
};
constexpr Turn turns[] = {{"rotate_cw", 0, &l10n::MenuTexts::turn_right},
                          {"rotate_ccw", 1, &l10n::MenuTexts::turn_left},
                          {"rotate_180", 2, &l10n::MenuTexts::turn_180},
                          {"flip_horizontal", 3, &l10n::MenuTexts::mirror_picture_h},
                          {"flip_vertical", 4, &l10n::MenuTexts::mirror_picture_v}};

// ---- export ----

std::string_view format_display_name(picture_io::ExportFormat f) {
    using F = picture_io::ExportFormat;
    // There is no default case, which lets a compiler warn when a format is added without a name
    // here. The return after the switch covers a value outside the enum.
    switch (f) {
        case F::png:
            return "PNG";
        case F::jpeg:
            return "JPEG";
        case F::webp:
            return "WebP";
        case F::tiff:
            return "TIFF";
        case F::psd:
            return "PSD";
        case F::heic:
            return "HEIC";
        case F::gif:
            return "GIF";
        case F::bmp:
            return "BMP";
    }
    return "PNG";
}

// Unicode scalar values of valid UTF-8 (the call's JSON is).
std::size_t scalar_count(std::string_view s) {
    // Every byte counts except UTF-8 continuation bytes, which have the form 10xxxxxx. The two
    // bytes C3 A9 of "é" give one: C3 masked with C0 is C0 and counts, A9 masked is 80 and does
    // not.
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Compares with fixed ASCII characters, so the answer does not depend on the locale and a char
// with a negative value is handled like any other non-space.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Returns a view into the caller's text without copying, so the text must outlive the result. A
// text made only of these spaces comes back empty, which prepare_text relies on to refuse it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

// "#f2711c", "f2711c", "##F2711C": three channels from 0 to 1.
common::Result<std::optional<records::Rgb>, ai_connect::tools::ToolError> read_colour(
    const std::optional<std::string>& text) {
    // Success holding no colour, which differs from an error: prepare_text then keeps the default
    // colour of the text.
    if (!text) return std::optional<records::Rgb>{};
    std::string_view s = trimmed(*text);
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    const auto hex = common::hex_digit;
    records::Rgb rgb{};
    // The length is settled before any indexing. The loop runs only while ok holds, so the highest
    // index read is 5, inside the six digits.
    bool ok = s.size() == 6;
    for (std::size_t i = 0; ok && i < 3; ++i) {
        // For "f2711c" the first pair is 15 * 16 + 2 = 242, stored as about 0.949; 71 gives 113
        // and about 0.443, 1c gives 28 and about 0.110. A negative digit clears ok, which ends the
        // loop, and the channel written in that round is never returned.
        const int hi = hex(s[2 * i]), lo = hex(s[2 * i + 1]);
        ok = hi >= 0 && lo >= 0;
        rgb[i] = float(hi * 16 + lo) / 255.0f;
    }
    if (!ok) return common::err(invalid("Colours are written as #rrggbb, such as #f2711c."));
    return std::optional<records::Rgb>(rgb);
}

// Values are settled now, while the layer, the selection and the document are read when the job
// runs. The job therefore captures copies only, since the arguments may be gone by then.
ai_connect::tools::AiToolResult prepare_adjustment(AiEditing& ed,
                                                   const ai_connect::tools::AdjustArgs& a) {
    auto made = adjustment_from(a);
    if (!made) return made.error();
    const records::Adjustment adjustment = std::move(*made);
    const bool as_layer = a.as_layer.value_or(true);
    // One index gives two names: the display name for the question, the history step and a new
    // layer, and the fixed id for the assistant's answer. The remainder keeps the subscript inside
    // the id table.
    const std::uint8_t index = editor::panels::adjustment_name_index(adjustment);
    const std::string name(editor::adjustment_display_name(index));
    const std::string answer =
        "Applied " + std::string(editor::adjustment_ids[index % editor::adjustment_choice_count]) +
        ".";
    return prepared_edit(
        ed, l10n::fill_placeholders(l10n::ai_tool_texts().add_named, {{"name", name}}),
        [adjustment, as_layer, name, answer](AiEditing& ed, DocumentTab& tab,
                                             ai_connect::tools::ToolReply& reply) {
            // The work is done on a clone, and the tab's document is replaced only by
            // commit_ai_step. Every early return below simply drops the clone, which is how a
            // refusal changes nothing.
            raster::Document doc = tab.document().shallow_clone();
            if (as_layer) {
                // A missing active layer is acceptable here, because the optional is passed on as
                // it is. The direct path below dereferences it and so has to refuse first.
                const std::uint32_t id = ops::insert_layer(
                    doc, tab.active_layer, actions::make_adjustment_layer(adjustment, name));
                // The new layer becomes the active one after the step and the selection stays.
                commit_ai_step(ed, tab, name, std::move(doc), {id, tab.selection}, std::nullopt);
                reply.send(output(answer));
                return;
            }
            if (!tab.active_layer) {
                reply.send(refuse_edit(ed, EditRefusal::choose_layer_first));
                return;
            }
            // Writes into the clone and returns the changed rectangle or a refusal. The selection
            // goes in as a pointer, null when there is none.
            const auto changed = ops::apply_adjustment_to_layer(
                doc, *tab.active_layer, tab.selection ? &*tab.selection : nullptr, adjustment);
            if (!changed) {
                reply.send(refuse_edit(ed, changed.error()));
                return;
            }
            // An empty rectangle is a success without a change: the answer says so and no history
            // step is made, so undo does not gain a step that does nothing.
            if (changed->empty()) {
                reply.send(output("Nothing needed changing."));
                return;
            }
            // The changed rectangle is known only on this path and is passed along with the
            // commit; the layer path passes none.
            commit_ai_step(ed, tab, name, std::move(doc), {tab.active_layer, tab.selection},
                           *changed);
            reply.send(output(answer));
        });
}

ai_connect::tools::AiToolResult prepare_filter(AiEditing& ed,
                                               const ai_connect::tools::FilterArgs& a) {
    namespace filters = ops::filters;
    // The id is resolved before the settings are looked at, because the filter's default values
    // depend on the kind.
    const filters::FilterKind kind = filters::filter_index_from_id(a.filter);
    if (kind == filters::unknown_filter)
        return invalid("Unknown filter; see the list in the tool's description.");
    if (a.settings.size() > 8) return invalid("At most 8 settings.");
    // Starts from the filter's defaults and overwrites from the front, so two given settings
    // replace values 0 and 1 and leave the rest at their defaults. Settings beyond the size of the
    // values array are ignored.
    filters::AnyFilter filter = filters::filter_default_values(kind);
    for (std::size_t i = 0; i < a.settings.size() && i < filter.values.size(); ++i)
        filter.values[i] = a.settings[i];
    // Out-of-range settings are pulled into range here instead of being refused. It happens before
    // the capture, so the job and Repeat Filter both get the clamped values.
    filter = filters::clamp_filter_values(filter);
    // The colours and the mask flag are read while preparing and captured, so switching them while
    // the question is open does not alter this call. The active layer and the selection, by
    // contrast, are those in force when the job runs.
    auto [main, second] = ed.shown_mode_colours();
    const filters::FilterColours colours{std::move(main), std::move(second)};
    const bool edit_mask = ed.shown_mask_edited();
    const std::string name(filters::filter_display_name(kind));
    return prepared_edit(
        ed, l10n::fill_placeholders(l10n::ai_tool_texts().apply_named, {{"name", name}}),
        [filter, colours, edit_mask, name](AiEditing& ed, DocumentTab& tab,
                                           ai_connect::tools::ToolReply& reply) {
            // Repeat Filter repeats what the assistant asked for, applied or refused.
            ed.commands_keeping().set_last_filter(actions::AnyFilter{filter.kind, filter.values});
            if (!tab.active_layer) {
                reply.send(refuse_edit(ed, EditRefusal::choose_layer_first));
                return;
            }
            raster::Document doc = tab.document().shallow_clone();
            const auto applied = filters::apply_filter_to_layer(
                doc, *tab.active_layer, edit_mask, tab.selection ? &*tab.selection : nullptr,
                filter, colours);
            if (!applied.ok()) {
                reply.send(refuse_edit(ed, applied.error()));
                return;
            }
            commit_ai_step(ed, tab, name, std::move(doc), {tab.active_layer, tab.selection},
                           std::nullopt);
            reply.send(output("Applied " + std::string(filters::filter_id(filter.kind)) + "."));
        });
}

ai_connect::tools::AiToolResult prepare_resize(AiEditing& ed, const ai_connect::tools::SizeArgs& a,
                                               bool canvas) {
    // The range is checked on the value as given, before rounding: 0.6 is refused although it
    // would round to 1. Whatever passes lies from 1 to 30000, so the cast to unsigned cannot wrap;
    // 799.5 becomes 800.
    if (auto e = check_range("width", a.width, 1, 30000)) return *e;
    const auto width = std::uint32_t(round_i32(a.width));
    if (auto e = check_range("height", a.height, 1, 30000)) return *e;
    const auto height = std::uint32_t(round_i32(a.height));
    // An absent anchor means center. The name is checked for both uses, although only the canvas
    // branch of the job uses the anchor.
    const Anchor* anchor = nullptr;
    const std::string_view anchor_name = a.anchor ? std::string_view(*a.anchor) : "center";
    for (const Anchor& x : anchors)
        if (x.name == anchor_name) anchor = &x;
    if (!anchor)
        return invalid(
            "anchor is top_left, top, top_right, left, center, right, bottom_left, bottom or "
            "bottom_right.");
    const auto& texts = l10n::ai_tool_texts();
    const std::string size = size_text(width, height);
    const float left = anchor->left, top = anchor->top;
    return prepared_edit(
        ed, l10n::fill_placeholders(canvas ? texts.canvas_to : texts.resize_to, {{"size", size}}),
        [width, height, left, top, canvas](AiEditing& ed, DocumentTab& tab,
                                           ai_connect::tools::ToolReply& reply) {
            if (width > max_side || height > max_side ||
                (!canvas && std::uint64_t(width) * height > max_scaled_pixels)) {
                reply.send(refuse_edit(ed, EditRefusal::too_large));
                return;
            }
            raster::Document doc = tab.document().shallow_clone();
            if (canvas) {
                // Both offsets need the old width and height, so they are taken before
                // resize_canvas changes the document. Vector layers and paths are then moved by
                // the same dx and dy to stay aligned with the picture.
                const std::int32_t dx = raster::anchor_offset(left, width, doc.width);
                const std::int32_t dy = raster::anchor_offset(top, height, doc.height);
                doc.resize_canvas(width, height, left, top);
                ops::transform_vector_layers(doc, dx, dy, 1, 1);
                editor::offset_picture_paths(doc, dx, dy);
            } else if (!actions::ImageOperations()
                            .resize_image(doc, width, height, raster::ResampleFilter::bicubic)
                            .ok()) {
                reply.send(refuse_edit(ed, EditRefusal::too_large));
                return;
            }
            const auto& texts = l10n::ai_tool_texts();
            // The active layer is kept but the selection is dropped, since it was made for the
            // picture's former size.
            commit_ai_step(ed, tab, canvas ? texts.step_canvas_size : texts.step_picture_size,
                           std::move(doc), {tab.active_layer, std::nullopt}, std::nullopt);
            reply.send(output("The picture is now " + std::to_string(width) + " \u00d7 " +
                              std::to_string(height) + " px."));
            // Comes after the commit, because the view has to be fitted to the new size and not to
            // the old one.
            fit_picture(ed);
        });
}

ai_connect::tools::AiToolResult prepare_text(AiEditing& ed, const ai_connect::tools::TextArgs& a) {
    // Trimming serves only the emptiness test; the layer gets the text with its outer spaces and
    // line breaks. The limit counts characters, not bytes, so 5000 two-byte letters are still
    // allowed.
    if (trimmed(a.text).empty() || scalar_count(a.text) > 5000)
        return invalid("The text must have 1 to 5000 characters.");
    records::TextSpec spec = records::default_text_spec();
    spec.text = a.text;
    spec.font = a.font.value_or("");
    // An overlong font name is cut without an error, unlike an overlong text, which is refused
    // above.
    records::truncate_chars(spec.font, 200);
    // The Text tool's size option says the default and the range.
    const ::tools::NumberOption& size_option = ::tools::option::font_size;
    const double size = a.size.value_or(float(size_option.initial));
    if (auto e = check_range("size", size, size_option.min, size_option.max)) return *e;
    auto colour = read_colour(a.color);
    if (!colour) return colour.error();
    if (auto e = check_range("x", a.x, -30000, 30000)) return *e;
    if (auto e = check_range("y", a.y, -30000, 30000)) return *e;
    spec.size = float(size);
    // Two wrappers are opened here: the outer is the result, already known to be a success, and
    // the inner is the colour, which may be absent and then leaves the default.
    if (*colour) spec.color = **colour;
    spec.x = a.x;
    spec.y = a.y;
    // Only this copy is shortened, for the question shown to the user; the job works from spec,
    // which keeps the whole text.
    std::string shown = a.text;
    records::truncate_chars(shown, 60);
    return prepared_edit(
        ed, l10n::fill_placeholders(l10n::ai_tool_texts().add_text, {{"text", shown}}),
        [spec](AiEditing& ed, DocumentTab& tab, ai_connect::tools::ToolReply& reply) {
            raster::Document doc = tab.document().shallow_clone();
            const auto id = ops::add_text_layer(doc, tab.active_layer, spec);
            if (!id) {
                reply.send(refuse_edit(ed, id.error()));
                return;
            }
            // The added layer becomes the active one, so a following edit of the active layer
            // applies to the text.
            commit_ai_step(ed, tab, l10n::draw_tools().step_text, std::move(doc),
                           {*id, tab.selection}, std::nullopt);
            // The id is given as data as well as in the sentence, so the assistant need not pick
            // it out of the words.
            common::Json data = common::Json::object();
            data["id"] = *id;
            reply.send(output("Added text layer " + std::to_string(*id) + ".", std::move(data)));
        });
}

ai_connect::tools::AiToolResult prepare_turn(AiEditing& ed, const ai_connect::tools::TurnArgs& a) {
    const Turn* turn = nullptr;
    for (const Turn& t : turns)
        if (t.operation == a.operation) turn = &t;
    if (!turn)
        return invalid(
            "operation is rotate_cw, rotate_ccw, rotate_180, flip_horizontal or flip_vertical.");
    // Applies the row's member pointer to the menu texts and copies the result. The same wording
    // then serves as the question and as the history step, even if the language changes in
    // between.
    const std::string name(l10n::menu().*(turn->name));
    const std::uint8_t kind = turn->kind;
    return prepared_edit(
        ed, name,
        [kind, name](AiEditing& ed, DocumentTab& tab, ai_connect::tools::ToolReply& reply) {
            raster::Document doc = tab.document().shallow_clone();
            editor::turn_picture_document(doc, kind);
            // The selection is not carried over, as it describes areas of the picture before the
            // turn.
            commit_ai_step(ed, tab, name, std::move(doc), {tab.active_layer, std::nullopt},
                           std::nullopt);
            reply.send(output("Done."));
            fit_picture(ed);
        });
}

ai_connect::tools::AiToolResult prepare_export(AiEditing& ed,
                                               const ai_connect::tools::ExportArgs& a) {
    // HEIC is a known format but needs an encoder at run time; without one it is refused just like
    // a format that does not parse.
    const auto format = picture_io::parse_export_format(a.format);
    if (!format ||
        (*format == picture_io::ExportFormat::heic && !picture_io::heic_encoding_available()))
        return invalid("format is png, jpeg, webp, tiff, psd, gif or bmp.");
    const double scale = a.scale.value_or(1.0f);
    if (auto e = check_range("scale", scale, ai_connect::tools::export_scale_smallest,
                             ai_connect::tools::export_scale_largest))
        return *e;
    editor::ExportOptions options;
    options.scale = float(scale);
    // The quality actually used is worked out now, before the question is asked, so the job
    // captures a settled number and not the raw argument.
    options.quality = ai_connect::tools::export_quality_used(a.quality);
    options.format = *format;
    ai_connect::tools::AiEdit edit = prepared_edit(
        ed,
        l10n::fill_placeholders(l10n::ai_tool_texts().export_as,
                                {{"format", format_display_name(*format)}}),
        [options](AiEditing& ed, DocumentTab&, ai_connect::tools::ToolReply& reply) {
            // The save dialog answers later; a cancelled dialog leaves the reply unanswered,
            // which tells the assistant the user closed it.
            auto answer = std::make_shared<editor::ExportReply>([reply](editor::ExportAnswer a) {
                using K = editor::ExportAnswer::Kind;
                // This runs after the job has returned, so the callback holds its own copy of the
                // reply. The kind matches at most one of the two tests, so the text is moved out
                // only once.
                if (a.kind == K::output) reply.send(output(std::move(a.text)));
                if (a.kind == K::failed)
                    reply.send(
                        tool_error(ai_connect::tools::ToolErrorCode::Failed, std::move(a.text)));
            });
            // The export takes whatever picture is in view, which is why the tab parameter is
            // unused: prepared_edit has just confirmed that this is still the picture of the call.
            ed.export_shown_picture(options, std::move(answer));
        });
    // An export makes no history step, so the request must not promise an undo. That is why the
    // edit is kept in a variable and not returned directly.
    edit.request.undoable = false;
    return edit;
}

}  // namespace corvel_app::ai::exec::frame
