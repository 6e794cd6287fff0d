#pragma once
// The tool options bar on Qt: the context bar above the canvas filled from the options bar's
// records. The row is built again only when the set changes (another tool, liquify or a
// transform begun or ended, the mode, the shape kind, a path, the mask); otherwise `refresh`
// brings the values of the controls, and of the copies in the More panel, up to date, and a
// focused number field keeps what is being typed.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/chrome/options_bar.h"
#include "ui/components/context_bar.h"

namespace corvel_app::editor::chrome::qt {

// A pill that shows a check when on; a click asks `on_click`. The label child is "label".
class ToggleChip : public QWidget {
  public:
    ToggleChip(const QString& id, QWidget* parent = nullptr);
    void set_label(const QString& text);
    void set_on(bool on);
    bool is_on() const { return on_; }
    void set_on_click(std::function<void()> f) { on_click_ = std::move(f); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QString text_;
    bool on_ = false;
    bool pressed_ = false;
    std::function<void()> on_click_;
};

class OptionsBarView : public ui::components::ContextBar {
  public:
    // `options`: what the bar shows and writes; once it is gone the bar changes nothing.
    OptionsBarView(std::weak_ptr<CanvasTools> options, QWidget* parent = nullptr);

    void refresh();
    // How often the row was built; a value change builds nothing.
    int builds() const { return builds_; }
    const std::vector<OptionControl>& records() const { return records_; }

  protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    QWidget* build(std::size_t index);
    // `before`: what the control shows now; none for a control just built.
    void update_control(QWidget* w, const OptionControl& c, const OptionControl* before);
    std::vector<QWidget*> build_all();
    // The row for the new set: a control of the old row whose kind, id and binding match a
    // record is kept and brought up to date, the rest are built; the others go.
    void rebuild_row();
    void trace() const;
    // Whether the keyboard is in one of the bar's controls or their copies in the More panel.
    bool holds_focus() const;
    // Hands the keyboard from the bar's fields to the canvas.
    void leave_fields();
    // A button ended the work: the More panel closes and the canvas takes the keys.
    void end_work();

    std::weak_ptr<CanvasTools> editor_;
    // Kept across refreshes and brought up to date in place, with what each refresh changed.
    std::vector<OptionControl> records_;
    OptionsBarChanges changes_;
    std::vector<OptionControl> applied_;  // what each control of the row shows
    std::optional<std::string> hint_;
    std::optional<Tool> tool_;  // the tool the row was built for; none before the first build
    std::vector<QPointer<QWidget>> controls_;
    // The More panel's copies with the record each stands for and what it shows.
    struct Copy {
        QPointer<QWidget> widget;
        std::size_t index = 0;
        OptionControl applied;
    };
    std::vector<Copy> copies_;
    int builds_ = 0;
    bool building_copies_ = false;
};

}  // namespace corvel_app::editor::chrome::qt
