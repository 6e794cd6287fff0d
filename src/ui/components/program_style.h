#pragma once
// The program's look for the toolkit widgets it shows as they are: popup menus (rounded card,
// a shadow where the desktop composites, one highlighted row, the key column dimmed), the push
// buttons of prompts, sheets and file dialogs (the program's button variants), and thin
// scrollbars that float over a scroll area marked for them. Everything else is Fusion's.
#include <QProxyStyle>
#include <optional>

#include "ui/components/button.h"

class QAbstractScrollArea;
class QPushButton;
class QScrollArea;

namespace ui::components {

class ProgramStyle final : public QProxyStyle {
  public:
    ProgramStyle();

    void polish(QWidget* w) override;
    void unpolish(QWidget* w) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    int pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const override;
    int styleHint(StyleHint h, const QStyleOption* opt, const QWidget* w,
                  QStyleHintReturn* ret) const override;
    QSize sizeFromContents(ContentsType t, const QStyleOption* opt, const QSize& size,
                           const QWidget* w) const override;
    void drawPrimitive(PrimitiveElement e, const QStyleOption* opt, QPainter* p,
                       const QWidget* w) const override;
    void drawControl(ControlElement e, const QStyleOption* opt, QPainter* p,
                     const QWidget* w) const override;
    void drawComplexControl(ComplexControl c, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override;
    QRect subControlRect(ComplexControl c, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* w) const override;

    QIcon standardIcon(StandardPixmap sp, const QStyleOption* opt, const QWidget* w) const override;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Makes the program's style the application's (once; later calls do nothing).
void install_program_style();

// The room a translucent menu leaves around its card for the shadow.
inline constexpr int menu_shadow_room = 8;
inline constexpr int menu_radius = 8;

// Draws `b` as the program's button of `variant` (Medium size); the property "lumara-variant"
// carries it ("primary", "secondary", "ghost", "danger").
void set_button_variant(QPushButton* b, ButtonVariant variant);
// The variant `b` is drawn as, none when it keeps the toolkit's look.
std::optional<ButtonVariant> button_variant(const QWidget* b);

// Thin scrollbars that float over `area`'s content instead of taking room beside it.
void use_overlay_scrollbars(QAbstractScrollArea* area);
inline constexpr int overlay_scrollbar_width = 10;

// Puts `content` in `area` over the surface the area stands on (a card, a popover): neither the
// content nor the viewport paints the window's colour, which the toolkit gives them.
void set_see_through_content(QScrollArea* area, QWidget* content);

}  // namespace ui::components
