#pragma once
// The numeric entry sheet: the numbers of one of eleven commands (picture and canvas size,
// turning by an angle, the selection changes, outline, a new guide, moving and turning by
// numbers), applied by `apply_num_command` on Apply. No preview. Every number is kept
// within the range its command can use, so no value reaches an operation as a radius of a
// billion pixels or a size that does not fit its integer.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor::sheets {

enum class NumCommand : std::uint8_t {
    image_size,
    canvas_size,
    rotate_arbitrary,
    feather_selection,
    expand_selection,
    contract_selection,
    border_selection,
    smooth_selection,
    stroke,
    new_guide,
    numeric_transform
};
inline constexpr std::uint8_t num_command_count = 11;

// What the sheet hands the editor on Apply.
struct NumCommandArgs {
    std::vector<double> values;
    unsigned choice = 0;
    NumCommand command = NumCommand::image_size;
    std::uint8_t anchor_col = 1, anchor_row = 1;
    // Picture size with proportions kept: the field the user gave (0 width, 1 height), the other
    // having followed the picture. A recording keeps that side and lets the other follow each
    // picture it is played on.
    std::optional<std::size_t> kept_field = std::nullopt;
};

// Value `index` of `command` brought into the range the command uses (a missing one takes its
// default: a scale 100 %, everything else 0).
double clamp_num_value(NumCommand command, std::size_t index, std::optional<double> value);

// The history label of the command ("Picture size", "Change selection" …).
std::string num_command_label(NumCommand command);

class NumSheet final : public Sheet {
  public:
    NumSheet(std::weak_ptr<SheetsHost> host, NumCommand command, std::uint32_t doc_width,
             std::uint32_t doc_height);

    SheetKind kind() const override { return SheetKind::numeric; }
    std::string title() const override;
    void confirm() override;

    NumCommand command() const { return command_; }
    const std::vector<double>& values() const { return values_; }
    unsigned choice() const { return choice_; }
    bool linked() const { return linked_; }
    std::uint8_t anchor_col() const { return anchor_col_; }
    std::uint8_t anchor_row() const { return anchor_row_; }
    // "Now: 1920 × 1080 px" (picture and canvas size).
    std::string size_note() const;
    // "Proportions kept" or "Proportions free".
    std::string keep_tip() const;
    NumCommandArgs args() const;
    // With proportions kept, the size field typed last (the width when none was), as long as
    // the other one holds what the picture's proportions make of it: a size typed while they
    // were free and kept afterwards is not a kept one.
    std::optional<std::size_t> kept_field() const;

    // A value that is not finite, or an index past the values, changes nothing. With
    // proportions kept, a picture or canvas size keeps the picture's ratio at opening; the
    // transform's width and height percentages follow each other.
    void set_value(std::size_t index, double value);
    void set_choice(unsigned choice);
    void set_anchor(std::uint8_t col, std::uint8_t row);
    void toggle_linked();

  private:
    NumCommand command_;
    std::vector<double> values_;
    unsigned choice_ = 0;
    bool linked_ = false;
    std::size_t typed_field_ = 0;
    std::uint32_t doc_width_, doc_height_;
    std::uint8_t anchor_col_ = 1, anchor_row_ = 1;
};

}  // namespace corvel_app::editor::sheets
