#pragma once
// The row of open documents: one tab per document with its name, a close button and a dot for
// unsaved changes; the active tab stands out as a raised card. Built once and refreshed in
// place (one tab widget per key); selecting and closing go to the owner's callbacks.
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ui::components {

struct StripTab {
    std::string key;  // stable across refreshes ("doc-3"); part of the tab's object name
    std::string label;
    bool dirty = false;
};

class StripTabWidget;

class TabStrip : public QWidget {
  public:
    explicit TabStrip(const QString& id, QWidget* parent = nullptr);
    void set_tabs(std::vector<StripTab> tabs, std::size_t active);
    void set_on_select(std::function<void(std::size_t)> f) { on_select_ = std::move(f); }
    void set_on_close(std::function<void(std::size_t)> f) { on_close_ = std::move(f); }
    std::size_t active() const { return active_; }
    const std::vector<StripTab>& tabs() const { return tabs_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    friend class StripTabWidget;
    std::vector<StripTab> tabs_;
    std::size_t active_ = 0;
    std::map<std::string, StripTabWidget*> widgets_;
    std::function<void(std::size_t)> on_select_, on_close_;
};

}  // namespace ui::components
