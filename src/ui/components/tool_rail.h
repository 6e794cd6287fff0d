#pragma once
// The vertical strip of tool buttons ("<id>-<primary id>", one per group) along the window's
// left edge. A group shows its active alternate in the primary's place; a right click on a
// group with alternates opens its menu ("<id>-<primary id>-flyout"). The rail never changes the
// active tool itself: clicks, menu choices and the arrow keys ask `on_select`, and the caller
// sets the new active id. A click does not take keyboard focus; Tab does. Where the rail is too
// short for every button, the buttons scroll ("<id>-scroll") and the footer stays in sight.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/rail_rules.h"

class QScrollArea;
class QVBoxLayout;

namespace ui::components {

class Popover;

struct ToolRailEntry {
    std::string id;  // "rect-select"
    std::function<QString()> label, tooltip;
    std::optional<char> shortcut;
    std::function<std::optional<std::string>()> alias;  // bare name or whole line
    QString icon;                                       // "icons/x.svg"
    std::vector<ToolRailEntry> alternates;
};
// None stands for a separator.
using ToolRailItem = std::optional<ToolRailEntry>;

class ToolRail : public QWidget {
  public:
    explicit ToolRail(const QString& id, QWidget* parent = nullptr);

    // Builds the buttons anew only when the groups' ids differ from those shown; otherwise the
    // entries' texts are taken over and the buttons refreshed.
    void set_items(std::vector<ToolRailItem> items);
    void set_active(std::string id);
    const std::string& active() const { return active_; }
    void set_on_select(std::function<void(const std::string&)> f) { on_select_ = std::move(f); }
    // None: compact exactly while the advanced mode is on.
    void set_compact(std::optional<bool> compact);
    bool compact() const;
    // Placed at the bottom, below the buttons (the colour chips); the rail takes it.
    void set_footer(QWidget* w);

    // The button of the group whose primary is `primary_id`, or null.
    QWidget* button(const std::string& primary_id) const;
    // Opens the menu of that group (as a right click does); null when it has no alternates.
    Popover* open_flyout(const std::string& primary_id);
    // Brings the buttons in line with the active id and the texts.
    void refresh();
    // How often the buttons were built; a value change alone builds none.
    int builds() const { return builds_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

  private:
    friend class RailButton;
    void rebuild();
    void select(const std::string& id);
    // Scrolls the active tool's button into sight.
    void show_active();
    std::vector<RailGroupIds> group_ids() const;
    std::vector<ToolRailItem> items_;
    std::vector<QWidget*> children_;  // buttons and separators in item order
    std::string active_;
    std::optional<bool> compact_;
    std::function<void(const std::string&)> on_select_;
    QWidget* footer_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;  // the buttons, inside `scroll_`
    int builds_ = 0;
};

}  // namespace ui::components
