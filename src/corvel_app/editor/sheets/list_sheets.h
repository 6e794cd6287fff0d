#pragma once
// The command palette, keyboard shortcuts and font sheets without their widgets: the palette's
// rows for a query and what Enter runs, the reference card's rows, and the font list (built
// once per editor, the font context lease held only while its names are copied) with its
// filter and the font choice.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvel_app/editor/commands/palette.h"
#include "corvel_app/editor/sheet_hosting.h"
#include "corvel_app/editor/sheets/export_sheet.h"
#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor::sheets {

// At most twelve entries for the typed text, in catalogue order.
std::vector<commands::PaletteEntry> palette_rows(std::string_view query);
// The entry Enter runs: the first row; none when nothing matches (the sheet stays open).
std::optional<commands::Command> palette_enter(std::string_view query);

struct ShortcutRow {
    std::string label;
    std::string key;  // as shown: "Ctrl+O" in a key cap, or plain "X", "TAB", "[ ]"
    bool key_cap = false;
};
// The 22 editor shortcuts, then each tool letter once with the first tool that has it.
std::vector<ShortcutRow> shortcut_rows();
inline constexpr std::size_t fixed_shortcut_count = 22;

// Names distinct without regard to case (as the collection gives them), sorted by their full
// Unicode lower-case form byte by byte, stably, exact duplicates removed.
std::vector<std::string> sorted_font_families(std::vector<std::string> names);
// The installed families through the thread's font context, leased only for the copy.
std::vector<std::string> installed_font_families();

inline constexpr std::size_t font_row_limit = 200;
// Rows for the typed text: every family whose lower-case name holds the lower-case query, in
// list order, at most 200.
std::vector<std::string> font_rows(const std::vector<std::string>& families,
                                   std::string_view query);

// The font row's click: the editor's text font becomes `family`, the text style waits to be
// applied (an active text layer restyles), the view redraws.
void choose_font(SheetHosting& editor, std::string family);

// The command palette: a search field and at most twelve rows; no title, no button row.
class PaletteSheet final : public Sheet {
  public:
    using Sheet::Sheet;
    SheetKind kind() const override { return SheetKind::palette; }
    std::string title() const override { return {}; }
    std::string confirm_text() const override { return {}; }
    // The search field's text; the view writes it as the user types.
    void set_query(std::string text);
    const std::string& query() const { return query_; }
    std::vector<commands::PaletteEntry> rows() const { return palette_rows(query_); }
    // Enter: the first row's command, the sheet closed first; none (the sheet stays open)
    // when nothing matches.
    std::optional<commands::Command> enter();
    // A row's click: the sheet closes, then the row's command runs.
    std::optional<commands::Command> run_row(std::size_t index);

  private:
    std::string query_;
};

// The keyboard shortcut card: read-only, closed by "Done".
class ShortcutSheet final : public Sheet {
  public:
    using Sheet::Sheet;
    SheetKind kind() const override { return SheetKind::shortcuts; }
    std::string title() const override;
    std::string confirm_text() const override { return {}; }
};

// The font sheet: a search field over the editor's family list; a row's click chooses the
// family and closes the sheet.
class FontSheet final : public Sheet {
  public:
    FontSheet(std::weak_ptr<SheetsHost> host, std::shared_ptr<const std::vector<std::string>> list)
        : Sheet(std::move(host)), families_(std::move(list)) {}
    SheetKind kind() const override { return SheetKind::font; }
    std::string title() const override;
    std::string confirm_text() const override { return {}; }
    void set_query(std::string text);
    const std::string& query() const { return query_; }
    std::vector<std::string> rows() const { return font_rows(*families_, query_); }
    const std::vector<std::string>& families() const { return *families_; }
    // The row's family becomes the text font, then the sheet closes (also when the editor is
    // gone: nothing is touched then).
    void choose(const std::string& family);

  private:
    std::shared_ptr<const std::vector<std::string>> families_;
    std::string query_;
};

// Whether HEIC files can be written here: asked once in the background at the first call;
// false until the answer is in.
bool heic_export_available();

// The estimate's encoder: the export's own encoding, counted in bytes.
EstimateEncoder export_estimate_encoder();

}  // namespace corvel_app::editor::sheets
