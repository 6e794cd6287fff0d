#pragma once
// One of a few options side by side in a sunken track. The control keeps no selection: the
// caller sets `selected` and hears of a choice through `on_change`, on the press (not the
// release) or on an arrow, Home or End key.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/core/tip.h"

namespace ui::components {

class FitLabel;

struct SegmentOption {
    std::function<QString()> label;  // empty: no label
    std::optional<std::function<Tip()>> tip;
    QString icon;  // SVG path, empty: none
};

class SegmentedControl : public QWidget {
  public:
    SegmentedControl(const QString& id, QWidget* parent = nullptr);

    void set_options(std::vector<SegmentOption> options);
    void set_selected(std::size_t index);
    void set_compact(bool on);
    void set_full_width(bool on);
    // Segments that do not fit side by side flow onto further lines, each line's segments
    // sharing its width; the track fills its container's width.
    void set_wrap(bool on);
    void set_on_change(std::function<void(std::size_t)> f) { on_change_ = std::move(f); }

    std::size_t selected() const { return selected_; }
    std::size_t count() const { return options_.size(); }
    // The segment widget of option i ("segment-i").
    QWidget* segment(std::size_t i) const;

    void refresh();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

  private:
    friend class Segment;
    void pressed(std::size_t i);
    void layout_segments();
    void apply_size_policy();
    float segment_min(std::size_t i) const;
    // Each segment's width at rest: its padding, icon and whole label, at least its minimum.
    std::vector<qreal> natural_widths() const;
    // The wrapped lines for a track of this inner width: the first segment of each line.
    std::vector<std::size_t> line_starts(qreal inner) const;
    qreal segment_height() const { return compact_ ? 24 : 28; }
    std::vector<SegmentOption> options_;
    std::vector<QWidget*> segments_;
    std::size_t selected_ = 0;
    bool compact_ = false;
    bool full_width_ = false;
    bool wrap_ = false;
    std::function<void(std::size_t)> on_change_;
};

}  // namespace ui::components
