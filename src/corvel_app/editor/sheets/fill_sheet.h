#pragma once
// The fill sheet: one of five colours at an opacity, or the selected area filled from its
// surroundings, applied to the active layer (its selection, or all of it) on Apply. No preview.
#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor::sheets {

class FillSheet final : public Sheet {
  public:
    static constexpr unsigned content_count = 6;  // main, second, black, white, grey, around

    using Sheet::Sheet;
    SheetKind kind() const override { return SheetKind::fill; }
    std::string title() const override;
    void confirm() override;

    unsigned content() const { return content_; }
    double opacity() const { return opacity_; }
    // The segment labels in order.
    static std::vector<std::string> content_labels();
    // What the chosen content does: the content-aware text for "From around it".
    std::string hint() const;

    // An index past the six, or an opacity that is not finite, changes nothing; the opacity is
    // kept within 1 to 100.
    void set_content(unsigned content);
    void set_opacity(double percent);

  private:
    unsigned content_ = 0;
    double opacity_ = 100;
};

}  // namespace corvel_app::editor::sheets
