#pragma once
// The collapsible block of the docked panels: a header (chevron, title, optional reset) and a
// body shown while open. Without a given open state the section keeps the user's own choice.
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class QLabel;

namespace ui::components {

class FitLabel;
class Button;

class Section : public QWidget {
  public:
    Section(const QString& id, QWidget* parent = nullptr);

    void set_title(std::function<QString()> title);
    void set_description(std::optional<std::function<QString()>> description);
    // When set, the section shows this state alone and `on_toggle` must change it.
    void set_open(std::optional<bool> open);
    void set_on_toggle(std::function<void(bool)> f) { on_toggle_ = std::move(f); }
    void set_on_reset(std::function<void()> f);
    void set_advanced(bool advanced);

    // Body content; the section owns the widgets.
    void add_child(QWidget* w);
    void add_advanced_child(QWidget* w);

    bool is_open() const { return open_.value_or(kept_open_); }
    QWidget* header() const { return header_; }
    QWidget* body() const { return body_; }

    void refresh();

  protected:
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

  private:
    friend class SectionHeader;
    void toggle();
    std::function<QString()> title_;
    std::optional<std::function<QString()>> description_;
    std::optional<bool> open_;
    bool kept_open_ = true;
    bool advanced_ = false;
    std::function<void(bool)> on_toggle_;
    std::function<void()> on_reset_;
    QWidget* header_ = nullptr;
    FitLabel* title_view_ = nullptr;
    QWidget* reset_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* body_layout_ = nullptr;
    std::vector<QWidget*> advanced_children_;
};

// The placeholder of an empty list: an icon badge, a title, a text and an optional button
// ("<id>-action").
class EmptyState : public QWidget {
  public:
    EmptyState(const QString& id, const QString& icon_path, QWidget* parent = nullptr);
    void set_texts(std::function<QString()> title, std::function<QString()> description);
    void set_action(std::function<QString()> label, std::function<void()> on_click);
    void refresh();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    std::function<QString()> title_, description_;
    QWidget* badge_ = nullptr;
    QLabel* title_view_ = nullptr;
    QLabel* description_view_ = nullptr;
    Button* action_ = nullptr;
};

}  // namespace ui::components
