#pragma once
// The select-by-colour and load selection sheets without their widgets. Select by colour
// previews on the worker pool: every change raises the generation and only the answer of the
// newest generation is kept; Apply computes the selection from the sheet's values (reusing the
// kept preview when it answers those values on the same picture) as the one step "Select".
// Load selection lists the saved selections and the colour channels and reads the chosen one
// off the UI thread, committed as "Load selection".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/sheet_hosting.h"
#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor::sheets {

// 0 the main colour, 1 reds .. 13 skin tones.
inline constexpr std::uint8_t colour_range_count = 14;
std::string colour_range_label(std::uint8_t code);
// tolerance / 100 held to 0.05 .. 2.
float colour_range_softness(double tolerance);

struct ColourRangeValues {
    std::uint8_t range = 0;
    double tolerance = 40.0;
    bool invert = false;
    friend bool operator==(const ColourRangeValues&, const ColourRangeValues&) = default;
};

// The selection of `values` over the composite of `doc`; `main_colour` is the main colour in
// the picture's colour mode (used by range 0). Inverted inside the picture when asked.
Selection colour_range_of(const raster::Document& doc, const ColourRangeValues& values,
                          const std::vector<float>& main_colour);

class RangeSheet final : public Sheet {
  public:
    RangeSheet(std::weak_ptr<SheetsHost> host, ExecutorPort* executor);
    ~RangeSheet() override;

    SheetKind kind() const override { return SheetKind::colour_range; }
    std::string title() const override;
    void start() override { request_preview(); }
    void confirm() override { apply(); }
    void cancel() override;

    ColourRangeValues values;

    void choose_range(std::size_t code);
    void set_tolerance(double value);
    void toggle_invert();

    // Starts the preview of the current values on a copy of the shown picture.
    void request_preview();
    std::uint64_t generation() const { return generation_; }
    // The newest generation's selection, once computed; also the editor's preview selection.
    const std::optional<Selection>& preview() const { return preview_; }
    // Apply: the selection of the values as they stand, one step "Select"; with no picture
    // nothing changes.
    void apply();

  private:
    struct Alive;
    struct Kept {
        ColourRangeValues values;
        std::uint32_t tab_id = 0;
        std::uint64_t change_count = 0;
    };
    void value_changed();

    ExecutorPort* executor_;
    std::uint64_t generation_ = 0;
    std::optional<Selection> preview_;
    std::optional<Kept> kept_;
    std::shared_ptr<Alive> alive_;
};

// One entry of the load selection list: kind 0 a colour channel (index: its number), 1 a saved
// selection (index: its place among them).
struct LoadSource {
    std::string label;
    std::uint8_t kind = 0;
    std::uint32_t index = 0;
    friend bool operator==(const LoadSource&, const LoadSource&) = default;
};
// The saved selections in stored order, then the channels of the picture's colour mode.
std::vector<LoadSource> load_sources(const raster::Document& doc);

// The mask of a source over `doc`: a saved selection decoded (none when it cannot be read, is
// empty or larger than 536,870,912 pixels, or the index is past the list), or a colour
// channel of the composite times its alpha (CMYK: the ink, 1 minus the value).
std::optional<Selection> read_load_source(const raster::Document& doc, std::uint8_t kind,
                                          std::uint32_t index);

// Reads the source off the UI thread on a copy of the shown picture and commits it to that
// tab (dropped when another tab shows by then); `mode` 0 replace, 1 add, 2 take away, 3 overlap.
void load_selection_source(SheetsHost& host, std::uint8_t kind, std::uint32_t index,
                           std::uint8_t mode);

class LoadSelectionSheet final : public Sheet {
  public:
    // None when no tab is shown.
    static std::shared_ptr<LoadSelectionSheet> make(SheetsHost& host);
    explicit LoadSelectionSheet(std::weak_ptr<SheetsHost> host) : Sheet(std::move(host)) {}

    SheetKind kind() const override { return SheetKind::load_selection; }
    std::string title() const override;
    std::string confirm_text() const override;
    void confirm() override { load(); }

    std::vector<LoadSource> sources;
    std::size_t selected = 0;
    std::size_t how = 0;

    void choose_source(std::size_t index);
    void choose_how(std::size_t index);
    // "Load": the chosen source with the mode (past 3: 3).
    void load() const;
};

}  // namespace corvel_app::editor::sheets
