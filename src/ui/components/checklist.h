#pragma once
// The card that follows a running guide: its title, a close button ("close") and one row per
// step marked done, current or to come; once every step is done a Done button ("<id>-done")
// closes the guide too. A row whose item names a road takes a click (or Enter or Space) and
// hands its index to the step handler. The caller sets the items on every change; the card
// keeps nothing else.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/core/checklist_rules.h"

class QLabel;
class QVBoxLayout;

namespace ui::components {

class Checklist : public QWidget {
  public:
    Checklist(const QString& id, QWidget* parent = nullptr);

    void set_title(const QString& title);
    void set_items(std::vector<ChecklistItem> items);
    void set_on_close(std::function<void()> f) { on_close_ = std::move(f); }
    void set_on_step(std::function<void(std::size_t)> f) { on_step_ = std::move(f); }
    const std::vector<ChecklistItem>& items() const { return items_; }

    // Stands over `area` (becoming a child of the area's parent) where checklist_place puts it,
    // and follows the area as it moves, resizes, shows and hides. While `wanted` is off, or the
    // area is too small for a readable card, the card hides.
    void follow(QWidget* area);
    void set_wanted(bool wanted);

  protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void rebuild();
    void place();

    std::vector<ChecklistItem> items_;
    std::function<void()> on_close_;
    std::function<void(std::size_t)> on_step_;
    QLabel* title_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> area_;
    bool wanted_ = true;
};

}  // namespace ui::components
