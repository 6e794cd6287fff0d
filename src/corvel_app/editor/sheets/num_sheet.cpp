/*
 * Keeps the numbers of one numeric command valid from the moment the sheet opens until Apply. The
 * constructor sets the starting numbers and with them how many fields there are; the setters
 * change them and then call `changed()`. `confirm` packs the state into `NumCommandArgs` and hands
 * it to `apply_num_command`. `clamp_num_value` is the one table of ranges, used while typing and
 * again when the command reads its numbers. Linked sizes follow the picture's size at opening,
 * which stays fixed while the sheet is open.
 */
#include "corvel_app/editor/sheets/num_sheet.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/sheets/num_command.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/l10n.h"
#include "l10n/sheet_body_texts.h"
#include "l10n/sheet_texts.h"

namespace corvel_app::editor::sheets {

namespace {

// The largest 32-bit unsigned number, so a clamped side still fits after rounding. Whether a
// picture that large is allowed is decided on Apply.
constexpr double max_side = 4'294'967'295.0;

}  // namespace

double clamp_num_value(NumCommand command, std::size_t index, std::optional<double> value) {
    const bool scale = command == NumCommand::numeric_transform && (index == 2 || index == 3);
    // Has to come before the clamping: NaN compares false with both limits, so `std::clamp` would
    // hand it back unchanged.
    if (!value || !std::isfinite(*value)) return scale ? 100.0 : 0.0;
    const double v = *value;
    switch (command) {
        case NumCommand::image_size:
        case NumCommand::canvas_size:
            return std::clamp(v, 1.0, max_side);
        case NumCommand::rotate_arbitrary:
            return std::clamp(v, -360.0, 360.0);
        case NumCommand::stroke:
            return std::clamp(v, 1.0, 1000.0);
        case NumCommand::new_guide:
            return std::clamp(v, -300'000.0, 300'000.0);
        case NumCommand::numeric_transform:
            if (index <= 1) return std::clamp(v, -300'000.0, 300'000.0);
            // A typed 0 becomes 0.1, so a layer cannot be scaled to nothing.
            if (scale) return std::clamp(v, 0.1, 10'000.0);
            return std::clamp(v, -360.0, 360.0);
        default:
            return std::clamp(v, 0.0, 1000.0);  // the selection changes' amounts
    }
}

std::string num_command_label(NumCommand command) {
    const auto& t = l10n::sheets();
    switch (command) {
        case NumCommand::image_size:
            return std::string(t.num_image_size);
        case NumCommand::canvas_size:
            return std::string(t.num_canvas_size);
        case NumCommand::rotate_arbitrary:
            return std::string(t.num_turn_step);
        case NumCommand::stroke:
            return std::string(l10n::sheet_bodies().outline_step);
        case NumCommand::numeric_transform:
            return std::string(l10n::canvas_tools().step_transform);
        default:
            return std::string(t.num_change_selection);
    }
}

// The length of `values_` set here is final: `set_value` ignores an index past it.
NumSheet::NumSheet(std::weak_ptr<SheetsHost> host, NumCommand command, std::uint32_t doc_width,
                   std::uint32_t doc_height)
    : Sheet(std::move(host)), command_(command), doc_width_(doc_width), doc_height_(doc_height) {
    switch (command) {
        case NumCommand::image_size:
            values_ = {double(doc_width), double(doc_height)};
            // A picture size starts with its proportions kept, a canvas size with them free.
            linked_ = true;
            break;
        case NumCommand::canvas_size:
            values_ = {double(doc_width), double(doc_height)};
            break;
        case NumCommand::rotate_arbitrary:
            values_ = {15};
            break;
        case NumCommand::feather_selection:
        case NumCommand::smooth_selection:
            values_ = {4};
            break;
        case NumCommand::stroke:
            values_ = {4};
            choice_ = 1;
            break;
        case NumCommand::new_guide:
            // Whole-number division: a width of 1921 starts the guide at 960.
            values_ = {double(doc_width / 2)};
            break;
        case NumCommand::numeric_transform:
            values_ = {0, 0, 100, 100, 0};
            linked_ = true;
            break;
        default:
            values_ = {8};
            break;
    }
}

std::string NumSheet::title() const {
    const auto& t = l10n::sheets();
    // Indexed by the enum's number, so the order must be that of `NumCommand`; a new command needs
    // its title at the same place.
    const std::string_view titles[num_command_count] = {
        t.num_image_size, t.num_canvas_size, t.num_rotate,   t.num_feather,
        t.num_expand,     t.num_contract,    t.num_border,   t.num_smooth,
        t.num_stroke,     t.num_guide,       t.num_transform};
    return std::string(titles[std::size_t(command_)]);
}

std::string NumSheet::size_note() const {
    const std::string size =
        std::to_string(doc_width_) + " × " + std::to_string(doc_height_) + " px";
    return l10n::fill_placeholders(l10n::sheets().num_now, {{"size", size}});
}

std::string NumSheet::keep_tip() const {
    const auto& t = l10n::sheets();
    return std::string(linked_ ? t.num_kept : t.num_free);
}

NumCommandArgs NumSheet::args() const {
    // Filled by position. The two anchor bytes have the same type, so swapping them would still
    // compile.
    return {values_, choice_, command_, anchor_col_, anchor_row_, kept_field()};
}

namespace {
actions::KeptSide side_of(std::size_t field) {
    return field == 0 ? actions::KeptSide::width : actions::KeptSide::height;
}
}  // namespace

std::optional<std::size_t> NumSheet::kept_field() const {
    if (command_ != NumCommand::image_size || !linked_ || values_.size() < 2) return std::nullopt;
    // `typed_field_` is only ever 0 or 1, so this is the opposite side.
    const std::size_t other = 1 - typed_field_;
    const double follows =
        clamp_num_value(command_, other,
                        actions::proportional_side(values_[typed_field_], side_of(typed_field_),
                                                   doc_width_, doc_height_));
    // An exact comparison works because `set_value` stored the other side by this same
    // calculation. Opened at 1920 × 1080, a typed width of 960 gives 540 and counts as kept. If
    // 600 is then typed as the height with proportions free, and they are kept again, 960 no
    // longer fits and there is no kept side.
    if (values_[other] != follows) return std::nullopt;
    return typed_field_;
}

void NumSheet::set_value(std::size_t index, double value) {
    if (index >= values_.size() || !std::isfinite(value)) return;
    values_[index] = clamp_num_value(command_, index, value);
    // Noted even while proportions are free, so that keeping them later still knows which side
    // came last.
    if (index <= 1) typed_field_ = index;
    if (linked_ && (command_ == NumCommand::image_size || command_ == NumCommand::canvas_size) &&
        index <= 1) {
        // The ratio of the picture at opening, not of the fields.
        const std::size_t other = 1 - index;
        // The following side is clamped too: a 4000 × 10 picture set to a width of 100 would be a
        // quarter of a pixel high, and gets 1.
        values_[other] = clamp_num_value(
            command_, other,
            actions::proportional_side(values_[index], side_of(index), doc_width_, doc_height_));
    }
    if (linked_ && command_ == NumCommand::numeric_transform && (index == 2 || index == 3))
        values_[index == 2 ? 3 : 2] = values_[index];
    // Told once, after both linked fields hold their new numbers, so a half-updated pair is not
    // shown.
    changed();
}

void NumSheet::set_choice(unsigned choice) {
    // Stored unchecked; `apply_num_command` gives a meaning to any number it receives.
    choice_ = choice;
    changed();
}

void NumSheet::set_anchor(std::uint8_t col, std::uint8_t row) {
    anchor_col_ = std::min<std::uint8_t>(col, 2);
    anchor_row_ = std::min<std::uint8_t>(row, 2);
    changed();
}

void NumSheet::toggle_linked() {
    // The numbers stay as they are; the other field follows only from the next typed value on.
    linked_ = !linked_;
    changed();
}

void NumSheet::confirm() {
    if (auto h = host()) apply_num_command(*h, args());
}

}  // namespace corvel_app::editor::sheets
