// The working colours' chips at the foot of the tool rail: the main colour over the second, each
// opening the colour picker when clicked.
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "l10n/chrome_texts.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace corvel_app::editor::chrome::qt {

namespace {

// Painted and clicked without signals of its own: `clicked` is a plain function the owner sets.
// ColourBlock finds the chips again by object name and casts them back to this type.
class ColourChip : public QWidget {
  public:
    ColourChip(const char* id, bool main, QWidget* parent) : QWidget(parent), main_(main) {
        setObjectName(QLatin1String(id));
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        ui::components::set_tip(this, [main] {
            const auto& t = l10n::chrome();
            return ui::Tip{std::string(main ? t.main_colour : t.second_colour),
                           std::string(t.colours_description),
                           std::string(main ? "d" : "x"),
                           {}};
        });
    }
    // A component that is not a number becomes 0 before the clamp, which can't order it. For
    // example {NaN, -0.2, 1.5} is shown as {0, 0, 1}.
    void set_colour(std::array<float, 3> c) {
        for (float& v : c) v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
        const QColor next = QColor::fromRgbF(c[0], c[1], c[2]);
        if (next == colour_) return;  // every redraw refreshes the chips
        colour_ = next;
        update();
    }
    QColor colour() const { return colour_; }
    std::function<void()> clicked;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The one-pixel outline is centred on its path, so the half-pixel inset keeps it whole
        // inside the 24-pixel chip, from 0.5 to 23.5.
        p.setPen(ui::to_qcolor(ui::current_ui_palette()[ui::pal::strong_border]));
        p.setBrush(colour_);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    // A click counts on release and inside the chip, so dragging off before letting go cancels it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && clicked)
            clicked();
    }

  private:
    bool main_;
    QColor colour_ = Qt::black;
};

}  // namespace

ColourBlock::ColourBlock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("colours"));
    setFixedSize(40, 40);
    // The second colour lies at the bottom right, the main one over it at the top left.
    auto* second = new ColourChip("bg-chip", false, this);
    // The chip is made first because later siblings are drawn over earlier ones. 16 + 24 = 40 puts
    // it flush with the block's corner and leaves 8 by 8 pixels under the main chip.
    second->move(16, 16);
    auto* main = new ColourChip("fg-chip", true, this);
    main->move(0, 0);
    main->set_colour({0, 0, 0});
    second->set_colour({1, 1, 1});
    // The handler gets 0 for the second colour and 1 for the main one, the numbers shown() takes
    // too. on_click_ is looked up at the click, so it may be set after construction.
    second->clicked = [this] {
        if (on_click_) on_click_(0);
    };
    main->clicked = [this] {
        if (on_click_) on_click_(1);
    };
}

// The names must match those given in the constructor, here and in shown(): the lookups and casts
// are not checked.
void ColourBlock::set_colours(std::array<float, 3> main, std::array<float, 3> second) {
    static_cast<ColourChip*>(findChild<QWidget*>(QStringLiteral("fg-chip")))->set_colour(main);
    static_cast<ColourChip*>(findChild<QWidget*>(QStringLiteral("bg-chip")))->set_colour(second);
}

// The tool state is held weakly; once it is gone the chips keep their last colours.
void ColourBlock::refresh() {
    const auto e = tools_.lock();
    if (!e) return;
    const auto triple = [](const RgbColour& c) { return std::array<float, 3>{c.r, c.g, c.b}; };
    set_colours(triple(e->tool_state().main_colour()), triple(e->tool_state().second_colour()));
}

QColor ColourBlock::shown(int which) const {
    const auto* chip = static_cast<const ColourChip*>(
        findChild<QWidget*>(which == 1 ? QStringLiteral("fg-chip") : QStringLiteral("bg-chip")));
    return chip->colour();
}

}  // namespace corvel_app::editor::chrome::qt
