#pragma once
// The colour sheet: sets the editor's main or second colour at once from a swatch or the colour
// picker; no preview, no history step. It holds no colour of its own and reads the editor's
// at every drawing.
#include <optional>
#include <vector>

#include "corvel_app/editor/sheets/sheet.h"
#include "ui/core/color_value.h"

namespace corvel_app::editor::sheets {

// A channel from 0 to 1 as the nearest byte (halves away from zero), out-of-range values held
// at the ends.
std::uint8_t colour_byte(float channel);

class ColorSheet final : public Sheet {
  public:
    static constexpr std::size_t fixed_swatch_count = 16;

    ColorSheet(std::weak_ptr<SheetsHost> host, bool main) : Sheet(std::move(host)), main_(main) {}
    SheetKind kind() const override { return SheetKind::colour; }
    // "Main colour" or "Second colour".
    std::string title() const override;
    // The sheet closes with its own "Done" ("colour-done").
    std::string confirm_text() const override { return {}; }

    bool edits_main() const { return main_; }
    // The edited colour of the editor; black when the editor is gone.
    ui::Rgb current() const;
    std::string hex_text() const;  // "#FF8000"
    std::string rgb_text() const;  // "R 255  G 128  B 0"
    // The sixteen fixed swatches, then each recent colour not yet among them.
    std::vector<ui::Rgb> swatches() const;
    // The swatch equal to the current colour, if any: the grid marks it and no other.
    std::optional<std::size_t> selected_swatch() const;

    void set_edits_main(bool main);
    // Sets the edited colour to swatch i of the list drawn and makes it the newest recent
    // colour; an index past the list changes nothing.
    void choose_swatch(std::size_t index);
    // The picker's colour (the picker records it as recent itself).
    void set_colour(ui::Rgb colour);

  private:
    bool main_;
};

}  // namespace corvel_app::editor::sheets
