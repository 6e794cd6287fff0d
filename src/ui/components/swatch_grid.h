#pragma once
// Colour swatches in a grid of fixed column count. The grid keeps no selection: the caller
// passes it and hears of a choice by click or arrow key. With nothing selected only an arrow
// key selects the first swatch, so Tab and Escape still leave the grid.
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace ui::components {

struct Swatch {
    QColor color;  // alpha below 1 shows a checkerboard under it
    std::function<QString()> name;
};

class SwatchGrid : public QWidget {
  public:
    SwatchGrid(const QString& id, int columns, QWidget* parent = nullptr);

    void set_swatches(std::vector<Swatch> swatches);
    void set_selected(std::optional<std::size_t> index);
    void set_on_select(std::function<void(std::size_t)> f) { on_select_ = std::move(f); }
    const std::optional<std::size_t>& selected() const { return selected_; }
    void refresh();

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

  private:
    friend class SwatchCell;
    void clicked(std::size_t i);
    int columns_;
    std::vector<Swatch> swatches_;
    std::vector<QWidget*> cells_;
    std::optional<std::size_t> selected_;
    std::function<void(std::size_t)> on_select_;
};

}  // namespace ui::components
