#pragma once
// The card that follows a running guide: its title, a close button ("close") and one row per
// step marked done, current or to come; once every step is done a Done button ("<id>-done")
// closes the guide too. The caller sets the items on every change; the card keeps nothing else.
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
    const std::vector<ChecklistItem>& items() const { return items_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void rebuild();

    std::vector<ChecklistItem> items_;
    std::function<void()> on_close_;
    QLabel* title_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

}  // namespace ui::components
