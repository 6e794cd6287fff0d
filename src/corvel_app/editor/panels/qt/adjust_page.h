#pragma once
// The inspector's Adjust tab: "auto-improve" (with "auto-tone", "auto-contrast" and
// "auto-color" in Advanced mode), the histogram, and the adjustment buttons "adj-<name>" in
// the sections "adj-<group title>". A button dispatches "corvel::OpenAdjustment" with its
// entry; when nothing takes the command (no adjustment sheet), it adds the layer directly.
#include <QWidget>
#include <memory>
#include <optional>

#include "corvel_app/editor/panels/qt/panel_view.h"

class QVBoxLayout;

namespace corvel_app::editor::panels::qt {

class HistogramView;

class AdjustPage : public PanelView {
  public:
    explicit AdjustPage(PanelParts parts, QWidget* parent = nullptr);
    void refresh();
    HistogramView* histogram() const { return histogram_; }

  private:
    void rebuild();
    bool advanced_mode() const;
    QWidget* corrections_ = nullptr;
    QWidget* groups_ = nullptr;
    QVBoxLayout* groups_column_ = nullptr;
    QWidget* histogram_slot_ = nullptr;  // the histogram block's place
    HistogramView* histogram_ = nullptr;
    std::optional<std::pair<bool, int>> built_for_;  // advanced mode, language
};

}  // namespace corvel_app::editor::panels::qt
