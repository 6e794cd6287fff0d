#pragma once
// The Adjust tab's histogram block ("histogram"): a 96 px box with one filled curve per colour
// channel of the shown picture, and under it the average level and the pixels counted. The
// histogram is computed in the background once per picture change, only while the Adjust tab
// shows; another tab's histogram never shows (the box stays empty until the new one arrives).
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

#include "corvel_app/editor/panels/qt/panel_view.h"
#include "corvel_app/editor/tasks/canvas_tool_tasks.h"

class QLabel;

namespace corvel_app::editor::panels::qt {

class HistogramView : public PanelView {
  public:
    explicit HistogramView(PanelParts parts, QWidget* parent = nullptr);
    // `visible`: the Adjust tab shows, so a histogram that is due starts.
    void refresh(bool visible);
    const tasks::HistogramState& state() const { return *state_; }
    // Runs once a histogram has landed and shows: no change of the editor announces it, so
    // whoever traces the controls' places learns of the row it brings from here.
    void on_landed(std::function<void()> landed) { landed_ = std::move(landed); }

  private:
    class Box;
    void show_current();
    std::shared_ptr<tasks::HistogramState> state_ = std::make_shared<tasks::HistogramState>();
    Box* box_ = nullptr;
    QWidget* stats_ = nullptr;
    QLabel* average_ = nullptr;
    QLabel* pixels_ = nullptr;
    bool visible_ = false;
    std::function<void()> landed_;
};

}  // namespace corvel_app::editor::panels::qt
