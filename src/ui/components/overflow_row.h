#pragma once
// A row of controls that, when too narrow, moves some of them behind a "More" button
// ("<id>-more-button"): either as entries of a menu (items that bring a menu entry), or, with a
// rebuild callback, as fresh copies of the hidden controls in a panel. Which ones go is
// ui::overflow_layout's decision; the row measures its items' preferred widths at every layout.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/components/popover.h"
#include "ui/core/menu_model.h"

namespace ui::components {

struct OverflowItem {
    QWidget* element = nullptr;
    std::optional<MenuEntry> menu_item;  // what stands for the element in the More menu
};

class OverflowRow : public QWidget {
  public:
    OverflowRow(const QString& id, QWidget* parent = nullptr);

    // The row takes the elements; items given before and not given again are deleted (a
    // caller may keep a control across a change of its row).
    void set_items(std::vector<OverflowItem> items);
    void set_gap(int px);
    // Packed at the start, items leave from the last; else packed at the end, from the first.
    void set_pack_start(bool on);
    // The group of items takes the presses that land on it (the title bar's drag area lies
    // behind it).
    void set_occlude(bool on);
    // A limit on the room the row may use, asked at every layout (the window less the caption).
    void set_max_width(std::function<float()> f) { max_width_ = std::move(f); }
    // Fresh copies of all items in row order; the More panel keeps those hidden.
    void set_rebuild(std::function<std::vector<QWidget*>()> f) { rebuild_ = std::move(f); }
    // Placed after the items, taking the room left.
    void set_trailing(QWidget* w);
    // The trailing element gets no room while any item is hidden (the context bar's hint goes
    // before a control steps back, not beside the More button).
    void set_trailing_yields(bool on);

    const std::vector<bool>& hidden() const { return hidden_; }
    QWidget* more_button() const { return more_; }
    Popover* popover() const { return popover_; }
    // Opens the More popover with its content built now.
    void open_more();
    void close_more();
    void relayout();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* e) override;

  private:
    QWidget* build_more_content();
    std::vector<OverflowItem> items_;
    QWidget* group_ = nullptr;
    QWidget* more_ = nullptr;
    QPointer<Popover> popover_;
    QWidget* trailing_ = nullptr;
    std::function<float()> max_width_;
    std::function<std::vector<QWidget*>()> rebuild_;
    std::vector<bool> hidden_;
    int gap_ = 4;
    bool pack_start_ = false;
    bool trailing_yields_ = false;
    bool in_layout_ = false;
};

}  // namespace ui::components
