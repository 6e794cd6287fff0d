#pragma once
// The filter sheet: the values of one filter, always its defaults at opening, previewed in the
// background after every change and applied to the active layer inside the selection. Apply
// makes it the filter Repeat Last Filter runs; Cancel leaves that one alone.
#include <span>
#include <stop_token>
#include <vector>

#include "corvel_app/editor/sheets/sheet.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "corvel_app/ops/filters/preview_level.h"

namespace corvel_app::editor::sheets {

class FilterSheet final : public Sheet {
  public:
    FilterSheet(std::weak_ptr<SheetsHost> host, ops::filters::FilterKind kind);
    ~FilterSheet() override;

    SheetKind kind() const override { return SheetKind::filter; }
    std::string title() const override;
    void start() override { refresh_preview(); }
    void confirm() override;

    ops::filters::FilterKind filter_kind() const { return kind_; }
    std::span<const ops::filters::FilterSetting> settings() const;
    // Value i, or setting i's default when there is none.
    float value(unsigned index) const;
    const std::vector<float>& values() const { return values_; }
    // "Working out the preview…" while a preview works, else "The preview shows in the picture."
    std::string note() const;
    bool working() const { return preview_.working(); }
    const LivePreview& preview() const { return preview_; }
    // The picture reduced for the first looks, made once for all of them.
    ops::filters::ReducedPlanes& reduced_planes() { return *reduced_; }

    // A check setting turns off above 0.5, else on; a slider value is held to its setting's
    // range, and one that is not finite changes nothing. An index past the settings changes
    // nothing.
    void toggle(unsigned index);
    void set_value(unsigned index, double value);

  private:
    void refresh_preview();

    ops::filters::FilterKind kind_;
    std::vector<float> values_;
    LivePreview preview_;
    // The picture reduced to the shown level once for all the first looks of this sheet.
    std::shared_ptr<ops::filters::ReducedPlanes> reduced_ =
        std::make_shared<ops::filters::ReducedPlanes>();
    // Asked to stop when the sheet's latest first look, or its full preview, is superseded,
    // applied or closed.
    std::stop_source first_look_, full_;
};

}  // namespace corvel_app::editor::sheets
