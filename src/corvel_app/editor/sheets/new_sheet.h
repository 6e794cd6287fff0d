#pragma once
// The new-picture sheet without its widgets: the size presets and the seven sample pictures,
// the fields' rules, the name a new picture takes, and the picture "Create" makes.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvel_app/editor/handlers/start_screen.h"
#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor::sheets {

struct NewPictureSize {
    std::string_view key;  // "instagram"; never translated
    std::string label;     // in the current UI language
    std::uint32_t width = 0, height = 0;
    std::string_view icon;  // among the embedded icons
    double ppi = 72;
};
// The eight presets in the order every list shows them.
std::vector<NewPictureSize> new_picture_size_presets();
// "1080 × 1080 px"
using handlers::pixel_size_text;

struct SamplePicture {
    std::string_view key;  // "poster"; guides name their sample by it
    std::string title, description, detail;
    std::string_view file_name;
    std::span<const std::uint8_t> file;
    std::span<const std::uint8_t> thumbnail;
    bool layered = false;
};
// The seven built-in samples in order, texts in the current UI language.
std::vector<SamplePicture> sample_pictures();

// A typed side: rounded (halves away from zero) into 1 .. 30,000; a value that is not finite
// keeps `current`.
inline constexpr std::uint32_t new_side_limit = 30'000;
std::uint32_t new_picture_side(double typed, std::uint32_t current);

// The name a new picture takes (its tab, later its file): Unicode white space trimmed at both
// ends, "/" and control characters dropped; nothing left gives "Untitled".
std::string new_picture_name(std::string_view typed);

// 0 white, 1 black, 2 see-through ("Layer 1"), 3 the second colour; one layer, RGB 8-bit.
raster::Document create_new_picture(std::shared_ptr<raster::TilePool> pool, std::uint32_t width,
                                    std::uint32_t height, double ppi,
                                    std::optional<RgbColour> fill);

class NewSheet final : public Sheet {
  public:
    explicit NewSheet(std::weak_ptr<SheetsHost> host) : Sheet(std::move(host)) {}

    SheetKind kind() const override { return SheetKind::new_picture; }
    std::string title() const override;
    std::string confirm_text() const override;
    // "Create" with the name field's text as it stands.
    void confirm() override;

    // The name field's text; the view writes it as the user types, "Create" reads it.
    std::string name_text;

    std::uint32_t width = 1920, height = 1080;
    double ppi = 72.0;
    std::uint8_t background = 0;

    void choose_preset(std::size_t index);
    void set_width(double typed);
    void set_height(double typed);
    void set_background(std::size_t index);
    // The preset whose size equals the fields; none after a size no preset has.
    std::optional<std::size_t> highlighted_preset() const;
    // The picture as a new active tab "<name>.psd", its history the one step "Opened".
    void create(SheetHosting& editor, std::string_view typed_name) const;
};

}  // namespace corvel_app::editor::sheets
