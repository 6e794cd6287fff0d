#pragma once
// The full-width bar above the canvas: the active tool's controls in one row
// ("context-controls", an OverflowRow packed at its start) and a short hint at its right end
// ("context-hint"). The hint takes only what the shown controls leave: it shortens, then hides
// below 80 px, before the last controls move into the More panel, where copies built by the
// rebuild callback stand in for them; while any control is there, no hint shows.
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace ui::components {

class OverflowRow;
class FitLabel;

class ContextBar : public QWidget {
  public:
    explicit ContextBar(QWidget* parent = nullptr);

    // The bar takes the controls; those given before and not given again are deleted.
    void set_controls(std::vector<QWidget*> controls);
    // Fresh copies of all controls in the same order, for the More panel.
    void set_rebuild(std::function<std::vector<QWidget*>()> f);
    // None: no hint (hints off, or none for the tool).
    void set_hint(std::optional<QString> hint);

    OverflowRow* row() const { return row_; }
    FitLabel* hint_label() const { return hint_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    OverflowRow* row_ = nullptr;
    FitLabel* hint_ = nullptr;
};

}  // namespace ui::components
