/*
 * Shows the active layer's shape, adjustment, fill, text or mask as a column of sections, and
 * turns each control's change into an edit. refresh() is the way in: it boils the layer down to a
 * Shape value that says which controls are needed, and when that differs from the one last built,
 * build() drops the old sections and makes new ones. After that, refresh() writes the layer's
 * current values into whichever controls exist; a null control pointer means that control is not
 * built. Callbacks read layer_ and adjustment_ when they run, so refresh() stores both ahead of
 * any rebuild. Edits leave as a queued layer change, a handler call on the documents, or a
 * dispatched command.
 */
#include "corvel_app/editor/panels/qt/properties_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/handlers/adjust_handlers.h"
#include "corvel_app/editor/handlers/layer_handlers.h"
#include "corvel_app/editor/handlers/properties_handlers.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/panels/adjust_settings.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/check_row.h"
#include "corvel_app/editor/panels/qt/curve_editor.h"
#include "corvel_app/editor/panels/qt/flow_layout.h"
#include "corvel_app/editor/panels/qt/sliders.h"
#include "corvel_app/editor/panels/qt/text_label.h"
#include "corvel_app/editor/panels/qt/view_helpers.h"
#include "l10n/properties_texts.h"
#include "l10n/ui_texts.h"
#include "shell/qt/commands.h"
#include "ui/color/custom_color.h"
#include "ui/components/button.h"
#include "ui/components/section.h"
#include "ui/components/segmented.h"
#include "ui/components/slider.h"
#include "ui/components/theme.h"
#include "ui/components/themed_text.h"
#include "ui/components/tooltip.h"

namespace corvel_app::editor::panels::qt {
namespace {

ui::Rgb rgb(const Rgb8& c) {
    return ui::Rgb{c[0], c[1], c[2]};
}

// Scales bytes to the 0 to 1 range that SetShapeColour is given, so 255 becomes 1.0 and 51 becomes
// 0.2. The fill handlers take the bytes themselves and do not go through here.
std::array<float, 3> unit_rgb(const ui::Rgb& c) {
    return {float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f};
}

// Sends a command by name through the shared dispatcher. It touches none of the panel's parts, so
// its callers need no with_parts() around it.
void dispatch(std::string_view command) {
    shell::qt::CommandDispatcher::instance().dispatch({std::string(command), std::nullopt});
}

// A note in the small text style, wrapped, in the secondary text colour.
QLabel* note(
    QWidget* parent, std::function<QString()> text = [] { return QString(); }) {
    // Without a text function the label starts empty and is filled later through setText(), as
    // refresh() does with the mask note.
    auto* l = new TextLabel(std::move(text), parent);
    l->setWordWrap(true);
    l->setFont(ui::ui_font(ui::type_styles::small));
    ui::components::set_text_role(l, ui::pal::secondary_text);
    return l;
}

// A horizontal row of centred items with the given gap.
QWidget* row(QWidget* parent, int gap, std::initializer_list<QWidget*> items) {
    auto* w = new QWidget(parent);
    auto* l = row_layout(w, 0, gap);
    for (QWidget* i : items) {
        // Taking the item over here lets callers create it with a null parent; from now on the row
        // owns it.
        i->setParent(w);
        l->addWidget(i, 0, Qt::AlignVCenter);
    }
    // The stretch takes up the spare width, so the items stay together at the start of the row.
    l->addStretch(1);
    return w;
}

// A row of buttons that wraps onto a new line where the panel is too narrow for them all (three
// mask buttons do not fit beside each other in most languages).
QWidget* button_row(QWidget* parent, std::initializer_list<QWidget*> buttons) {
    auto* w = new QWidget(parent);
    auto* l = new FlowLayout(w, 6);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* b : buttons) {
        b->setParent(w);
        l->addWidget(b);
    }
    return w;
}

// The button is created without a parent, so the caller must place it through row(), button_row()
// or setParent(), or nothing owns it. The label comes as a function and is called whenever the
// text is needed, which lets it follow a language switch.
ui::components::Button* button(const char* id, std::string_view (*label)(),
                               std::function<void()> click) {
    auto* b =
        new ui::components::Button(QLatin1String(id), ui::components::ButtonVariant::Secondary,
                                   ui::components::ButtonSize::Small);
    b->set_label([label] { return qs(label()); });
    b->set_on_click(std::move(click));
    return b;
}

ui::components::Slider* slider(QWidget* parent, const char* id, std::string_view (*label)(),
                               double min, double max, double def, const char* unit) {
    // A null unit means a plain number. The unit is read as UTF-8 because the degree sign and
    // others outside ASCII would come out wrong as Latin-1.
    return new_slider(
        parent, QLatin1String(id), [label] { return qs(label()); },
        unit ? QString::fromUtf8(unit) : QString(), min, max, def);
}

// Accepts null, so refresh() can pass a slider that the current layer does not have. While the
// user drags, the slider keeps its own value; writing the layer's value then would pull the thumb
// away from the pointer.
void show_value(ui::components::Slider* s, double v) {
    if (s && !s->track()->dragging()) s->set_value(v);
}

// Sets the field directly, so showing a state does not run on_click and cannot start an edit. It
// repaints on a real change and accepts null for a row that is not built.
void show_check(CheckRow* c, bool on) {
    if (c && c->on != on) {
        c->on = on;
        c->update();
    }
}

using P = l10n::PropertiesTexts;
// Turns a text member into a plain function without captures, which is what button() and slider()
// take as a label: text<&P::fill> reads the fill text. The table is looked up on each call, so the
// current language is used.
template <std::string_view P::*M>
std::string_view text() {
    return l10n::properties().*M;
}

}  // namespace

PropertiesPanel::PropertiesPanel(PanelParts parts, QWidget* parent)
    : PanelView(std::move(parts), QStringLiteral("properties"), parent) {
    column_layout(this, 0, 8);  // the sections stand in it, reached through layout()
    // The queued switches of adjustment rows read the rows through the layer queue.
    with_parts([](PanelParts& p) {
        // Filled `values` mean the rows are already installed, so a further panel over the same
        // layer queue leaves them as they are.
        if (p.layer_queue.adjustment_rows().values) return;
        AdjustmentRows rows;
        install_adjustment_rows(rows);
        p.layer_queue.set_adjustment_rows(std::move(rows));
    });
}

// Hands the change to the layer queue instead of applying it here, so the control's own event is
// not interrupted by an edit. Once the editor has gone the change is dropped. Capturing `op` by
// reference is fine because with_parts() runs its body before returning.
void PropertiesPanel::queue(LayerOp op) {
    with_parts([&op](PanelParts& p) { p.layer_queue.queue_layer_op(std::move(op)); });
}

// Adds an empty, titled section at the end of the column and records it in sections_, where
// refresh() finds it to set its fold and build() finds it to remove it. The returned section is
// filled by one of the build_ methods. A section without a fold mask gets no toggle handler, so
// its folding is not written to the preferences.
ui::components::Section* PropertiesPanel::add_section(PropertySection section,
                                                      std::function<QString()> title) {
    const std::string_view key = property_section_key(section);
    auto* s = new ui::components::Section(QStringLiteral("section-") + qs(key), this);
    s->set_title(std::move(title));
    if (const auto mask = section_fold_mask(key))
        // After the click's own handling: a preference change re-texts every widget of the
        // application, which must not run inside the header's mouse event.
        s->set_on_toggle([this, m = *mask](bool open) {
            // The panel is the timer's context object, so the call is dropped if the panel is
            // destroyed first; with_parts() covers the case where the editor has gone but the
            // panel has not.
            QTimer::singleShot(0, this, [this, m, open] {
                with_parts(
                    [&](PanelParts& p) { p.preferences.toggle_panel_section_fold(m, open); });
            });
        });
    layout()->addWidget(s);
    sections_.emplace_back(section, s);
    return s;
}

// Replaces the sections with those listed in `shape`, in that order. It creates controls but
// leaves their values to refresh(), which continues right after it. layer_, adjustment_ and shown_
// must already describe the new layer, since build_shape() reads shown_ to choose its sliders.
void PropertiesPanel::build(const Shape& shape, const raster::Layer& layer) {
    // Out of the tree at once, so no lookup finds the old controls; deleted once the event
    // that may have started this rebuild is done with them.
    for (auto& [kind, s] : sections_) {
        s->hide();
        s->setParent(nullptr);
        // The section has no parent to free it any more, so this call is what ends its life.
        s->deleteLater();
    }
    sections_.clear();
    // These pointers lead into the sections just given up. Each must be cleared, because refresh()
    // takes a non-null pointer as a live control and would write to a deleted widget. A new
    // control member needs its line here too.
    shape_kind_ = nullptr;
    shape_fill_on_ = shape_stroke_on_ = nullptr;
    shape_fill_ = shape_stroke_ = nullptr;
    shape_width_ = shape_extra_ = nullptr;
    adjust_rows_.clear();
    curve_ = nullptr;
    fill_colour_ = grad_a_ = grad_b_ = nullptr;
    grad_angle_ = pattern_scale_ = nullptr;
    grad_kind_ = nullptr;
    mask_note_ = nullptr;
    mask_edit_ = mask_on_ = nullptr;

    for (PropertySection section : shape.sections) {
        switch (section) {
            case PropertySection::shape:
                build_shape(add_section(section, [] { return qs(l10n::properties().shape); }));
                break;
            case PropertySection::adjustment: {
                const auto* c = std::get_if<raster::AdjustmentContent>(&layer.kind);
                // The content and its adjustment are used without a null check, so
                // property_sections() must list this section just for a layer that has an
                // adjustment.
                const AdjustmentChoice name = adjustment_name_index(*c->adjustment);
                build_adjustment(
                    add_section(section, [name] { return qs(adjustment_display_name(name)); }),
                    layer);
                break;
            }
            case PropertySection::fill:
                // For a fill layer refresh() stored the fill's kind in `variant`; the same field
                // holds a shape kind or an adjustment index for other layers, so it is read
                // according to the section.
                build_fill(add_section(section, [] { return qs(l10n::properties().fill); }),
                           FillKind(shape.variant));
                break;
            case PropertySection::text_fixed:
                build_text_fixed(add_section(section, [] { return qs(l10n::properties().text); }));
                break;
            case PropertySection::text:
                // The editable text's controls live in the text panel.
                break;
            case PropertySection::mask:
                build_mask(add_section(section, [] { return qs(l10n::properties().mask); }),
                           shape.has_mask);
                break;
        }
    }
    // Shown now with their controls, not at the layout's next turn: the refresh that follows
    // and anything reading the panel see them at once.
    if (isVisible())
        for (auto& [kind, s] : sections_) s->show();
}

// Makes the shape's controls. The kind and the colours are queued as layer changes, while the
// sliders call their handler directly as they move. The last slider depends on the kind of shape,
// which is why a change of kind leads to a rebuild.
void PropertiesPanel::build_shape(ui::components::Section* s) {
    QWidget* body = s->body();
    shape_kind_ = new ui::components::SegmentedControl(QStringLiteral("shape-kind-layer"), body);
    // Five named shapes do not stand side by side in the panel: they flow onto a second line.
    shape_kind_->set_wrap(true);
    // The order matters: an option's position is sent as the shape kind and is also what refresh()
    // selects. Picking the ellipse, third in the list, queues kind 2.
    shape_kind_->set_options({
        {[] { return qs(l10n::properties().rectangle); }, std::nullopt,
         QStringLiteral("icons/square.svg")},
        {[] { return qs(l10n::properties().rounded_rectangle); }, std::nullopt,
         QStringLiteral("icons/square-round-corner.svg")},
        {[] { return qs(l10n::properties().ellipse); }, std::nullopt,
         QStringLiteral("icons/circle.svg")},
        {[] { return qs(l10n::properties().polygon); }, std::nullopt,
         QStringLiteral("icons/hexagon.svg")},
        {[] { return qs(l10n::properties().line); }, std::nullopt,
         QStringLiteral("icons/minus.svg")},
    });
    shape_kind_->set_on_change([this](std::size_t i) {
        queue(layer_op::SetShapeKind{std::uint8_t(i), layer_});
    });
    s->add_child(shape_kind_);

    // Builds one line of check and colour for a paint slot, 0 for the fill and 1 for the outline.
    // `check` and `colour` are references to the panel's own pointers, so assigning them is what
    // makes the controls known to refresh(). The callbacks copy `slot` because they run long after
    // this method has returned.
    const auto paint_line = [&](const char* check_id, std::string_view (*label)(),
                                const char* colour_id, std::uint64_t slot, CheckRow*& check,
                                ui::color::CustomColor*& colour) {
        check = new CheckRow(QLatin1String(check_id), nullptr);
        check->set_label([label] { return qs(label()); });
        // The check and the colour control send the same change for the same slot; the check
        // leaves the colour empty, the other fills it in.
        check->on_click = [this, slot] {
            queue(layer_op::SetShapeColour{layer_, slot, std::nullopt});
        };
        colour = new ui::color::CustomColor(QLatin1String(colour_id), nullptr);
        colour->set_on_change([this, slot](ui::Rgb c) {
            queue(layer_op::SetShapeColour{layer_, slot, unit_rgb(c)});
        });
        s->add_child(row(body, 8, {check, colour}));
    };
    paint_line("shape-fill-on", &text<&P::fill>, "shape-fill-colour", 0, shape_fill_on_,
               shape_fill_);
    paint_line("shape-stroke-on", &text<&P::outline>, "shape-stroke-colour", 1, shape_stroke_on_,
               shape_stroke_);

    shape_width_ = slider(body, "shape-width", &text<&P::outline_width>, 0, 200, 0, "px");
    // Setting 1 is the outline's width; the sliders below use 3 for the number of sides and 2 for
    // the corner radius.
    shape_width_->set_on_change([this](double v) {
        with_parts(
            [&](PanelParts& p) { handlers::set_shape_setting(p.documents, layer_, 1, float(v)); });
    });
    s->add_child(shape_width_);
    // shown_ was set by refresh() just before the build. A polygon gets a slider for its sides and
    // a rounded rectangle one for its radius, both kept in shape_extra_; for the other kinds it
    // stays null.
    const auto kind = shown_ ? records::ShapeKind(shown_->variant) : records::ShapeKind::rect;
    if (kind == records::ShapeKind::polygon) {
        shape_extra_ = slider(body, "shape-sides", &text<&P::sides>, 3, 24, 6, nullptr);
        shape_extra_->set_on_change([this](double v) {
            with_parts([&](PanelParts& p) {
                handlers::set_shape_setting(p.documents, layer_, 3, float(v));
            });
        });
    } else if (kind == records::ShapeKind::round_rect) {
        shape_extra_ = slider(body, "shape-radius", &text<&P::corner_radius>, 0, 1000, 0, "px");
        shape_extra_->set_on_change([this](double v) {
            with_parts([&](PanelParts& p) {
                handlers::set_shape_setting(p.documents, layer_, 2, float(v));
            });
        });
    }
    if (shape_extra_) s->add_child(shape_extra_);
}

// Makes one control per entry of adjustment_settings(), a check row for a toggle and a slider for
// the rest. Control i must stay at position i of adjust_rows_, since refresh() pairs the two lists
// by position and the callbacks send i as the setting's number. A Curves layer gets its curve
// editor after these, and the reset button comes last.
void PropertiesPanel::build_adjustment(ui::components::Section* s, const raster::Layer& layer) {
    const records::Adjustment& a = *std::get<raster::AdjustmentContent>(layer.kind).adjustment;
    const AdjustmentChoice name = adjustment_name_index(a);
    const std::vector<AdjustmentSetting> rows = adjustment_settings(a);
    QWidget* body = s->body();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Colour balance names its three ranges above their rows.
        if (name == 6 && i % 3 == 0 && i < 9) {
            // The headings fall above rows 0, 3 and 6, for midtones, shadows and highlights; row 9
            // and later get none. They stay out of adjust_rows_, as they would shift the positions
            // there.
            auto* h = new TextLabel(
                [i] {
                    const auto& texts = l10n::properties();
                    return qs(i == 0 ? texts.midtones : i == 3 ? texts.shadows : texts.highlights);
                },
                body);
            h->setFont(ui::ui_font(ui::type_styles::small_heading));
            h->setContentsMargins(0, 4, 0, 0);
            s->add_child(h);
        }
        // Read from the shown adjustment each time, so a language switch re-texts the row.
        const auto row_label = [this, i] {
            // refresh() stores the new adjustment before the old rows are removed, so a row may be
            // asked for its label while adjustment_ already has fewer settings. The size check
            // then gives an empty label instead of reading past the end.
            const std::vector<AdjustmentSetting> now = adjustment_settings(adjustment_);
            return i < now.size() ? qs(now[i].label) : QString();
        };
        if (rows[i].toggle) {
            auto* c = new CheckRow(QStringLiteral("adj-toggle"), body);
            c->set_label(row_label);
            c->on_click = [this, i] {
                queue(layer_op::ToggleAdjustmentSetting{layer_, i, adjustment_, false});
            };
            s->add_child(c);
            adjust_rows_.push_back(c);
        } else {
            // The range, default, unit and decimals come from the setting itself, so this loop
            // holds no limits of its own.
            auto* sl = new_slider(body, QStringLiteral("adj-") + QString::number(i), row_label,
                                  qs(rows[i].unit), rows[i].minimum, rows[i].maximum,
                                  rows[i].default_value, 1, unsigned(rows[i].decimals));
            // The handler gets the adjustment as the last refresh() stored it, along with the
            // number and new value of the one setting that moved.
            sl->set_on_change([this, i](double v) {
                with_parts([&](PanelParts& p) {
                    handlers::adjustment_slider_moved(p.documents, layer_, adjustment_, unsigned(i),
                                                      float(v));
                });
            });
            s->add_child(sl);
            adjust_rows_.push_back(sl);
        }
    }
    // A Curves layer is edited on its curve.
    if (std::holds_alternative<records::adjust::Curves>(a)) {
        curve_ = new CurveEditor(QStringLiteral("layer-curve"), body);
        curve_->set_on_change([this](const CurvePoints& points) {
            with_parts(
                [&](PanelParts& p) { handlers::layer_curve_edited(p.documents, layer_, points); });
        });
        s->add_child(curve_);
    }
    // Goes back to the defaults of the adjustment kind found when the section was built; `name` is
    // copied into the callback for that.
    auto* reset = button(
        "adj-reset", [] { return l10n::ui().reset; },
        [this, name] {
            with_parts([&](PanelParts& p) {
                handlers::reset_adjustment_layer(p.documents, layer_,
                                                 adjustment_default_for_kind(name));
            });
        });
    auto* block = row(body, 0, {reset});
    block->setContentsMargins(0, 4, 0, 0);
    s->add_child(block);
}

// Makes the controls for one kind of fill: a colour, a gradient's two stops with angle and style,
// or, for what remains, the pattern buttons with a scale. The pointers of the other kinds stay
// null from build(), and refresh() passes over them.
void PropertiesPanel::build_fill(ui::components::Section* s, FillKind kind) {
    QWidget* body = s->body();
    // Makes a colour control whose change runs `pick` while the editor lives. It has no parent
    // yet: row() adopts the solid fill's control and `stop` sets the parent of the gradient's two.
    const auto colour = [this](const char* id,
                               std::function<void(DocumentEditing&, ui::Rgb)> pick) {
        auto* c = new ui::color::CustomColor(QLatin1String(id), nullptr);
        c->set_on_change([this, pick = std::move(pick)](ui::Rgb v) {
            with_parts([&pick, v](PanelParts& p) { pick(p.documents, v); });
        });
        return c;
    };
    if (kind == FillKind::solid) {
        fill_colour_ = colour("fill-colour", [this](DocumentEditing& e, ui::Rgb c) {
            handlers::set_solid_fill_colour(e, layer_, c.r, c.g, c.b);
        });
        s->add_child(row(body, 8, {fill_colour_}));
    } else if (kind == FillKind::gradient) {
        // The stops' labels share a column, so the swatches stand one over the other: at least
        // 72 px wide, as wide as the longer label where the panel has room, else cut with "…".
        auto* stops = new QWidget(body);
        auto* grid = new QGridLayout(stops);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        // Column 2 holds nothing and takes the spare width, which keeps the colours right beside
        // their labels.
        grid->setColumnStretch(2, 1);
        // Adds one line to the grid and returns its colour control. `last` tells the handler which
        // end of the gradient to change: false for the first colour, true for the second. The
        // label's function and `last` are copied into the callbacks, which outlive this helper's
        // captured references.
        const auto stop = [&](int line, std::string_view (*label)(), const char* id,
                              const char* label_id, bool last) {
            auto* l = new FitTextLabel(
                QLatin1String(label_id), [label] { return qs(label()); }, stops);
            l->setMinimumWidth(72);
            l->setFont(ui::ui_font(ui::type_styles::small));
            auto* c = colour(id, [this, last](DocumentEditing& e, ui::Rgb v) {
                handlers::set_gradient_colour(e, layer_, last, v.r, v.g, v.b);
            });
            c->setParent(stops);
            grid->addWidget(l, line, 0, Qt::AlignVCenter);
            grid->addWidget(c, line, 1, Qt::AlignVCenter);
            return c;
        };
        grad_a_ = stop(0, &text<&P::first_colour>, "grad-a", "grad-a-label", false);
        grad_b_ = stop(1, &text<&P::second_colour>, "grad-b", "grad-b-label", true);
        s->add_child(stops);
        grad_angle_ = slider(body, "grad-angle", &text<&P::angle>, -180, 180, 90, "\u00b0");
        grad_angle_->set_on_change([this](double v) {
            with_parts([&](PanelParts& p) {
                handlers::set_gradient_angle(p.documents, layer_, float(v));
            });
        });
        s->add_child(grad_angle_);
        grad_kind_ = new ui::components::SegmentedControl(QStringLiteral("grad-kind"), body);
        grad_kind_->set_full_width(true);
        grad_kind_->set_options({
            {[] { return qs(l10n::properties().straight); }, std::nullopt, {}},
            {[] { return qs(l10n::properties().round); }, std::nullopt, {}},
            {[] { return qs(l10n::properties().mirrored); }, std::nullopt, {}},
        });
        // An option's position is not the gradient's kind, so it is converted before being queued.
        // refresh() gets the position ready-made as gradient_option.
        grad_kind_->set_on_change([this](std::size_t i) {
            queue(layer_op::SetGradientStyle{std::uint8_t(gradient_kind_of_option(i)), layer_});
        });
        s->add_child(grad_kind_);
    } else {
        // They wrap where the panel is too narrow for the four names side by side.
        auto* buttons = new QWidget(body);
        auto* bl = new FlowLayout(buttons, 6);
        bl->setContentsMargins(0, 0, 0, 0);
        // The order matters: a button's position is sent as the pattern's number, so the dots
        // button sends 2.
        const std::pair<const char*, std::string_view (*)()> patterns[] = {
            {"pattern-checker", &text<&P::checkerboard>},
            {"pattern-stripes", &text<&P::stripes>},
            {"pattern-dots", &text<&P::dots>},
            {"pattern-grid", &text<&P::grid>},
        };
        for (std::size_t k = 0; k < 4; ++k) {
            const auto label = patterns[k].second;
            // The handler also needs the tool state, because a pattern is drawn in the working
            // colours of the moment.
            auto* b = button(patterns[k].first, label, [this, k] {
                with_parts([&](PanelParts& p) {
                    handlers::set_fill_pattern(p.documents, p.tool_state, layer_, std::uint8_t(k));
                });
            });
            b->set_tip([label] {
                return ui::Tip{
                    std::string(label()), std::string(l10n::properties().pattern_hint), {}, {}};
            });
            // button() gave it no parent, so it is adopted here before the layout places it.
            b->setParent(buttons);
            bl->addWidget(b);
        }
        s->add_child(buttons);
        pattern_scale_ = slider(body, "pattern-scale", &text<&P::scale>, 10, 1000, 100, "%");
        pattern_scale_->set_on_change([this](double v) {
            with_parts(
                [&](PanelParts& p) { handlers::set_pattern_scale(p.documents, layer_, float(v)); });
        });
        s->add_child(pattern_scale_);
    }
}

// Shows a note and one button that turns the text into pixels. Nothing here depends on the layer's
// values, so no pointer is kept and refresh() has nothing to update.
void PropertiesPanel::build_text_fixed(ui::components::Section* s) {
    QWidget* body = s->body();
    s->add_child(note(body, [] { return qs(l10n::properties().text_fixed_note); }));
    s->add_child(button_row(body, {button("rasterize", &text<&P::turn_into_pixels>,
                                          [] { dispatch(commands::names::Rasterize); })}));
}

// Has two forms. Without a mask it offers two commands that add one and returns early, leaving
// mask_note_ null; with a mask it shows the note, the two checks and the mask's actions.
// `has_mask` is part of the Shape, so adding or deleting a mask brings a rebuild that swaps the
// forms.
void PropertiesPanel::build_mask(ui::components::Section* s, bool has_mask) {
    QWidget* body = s->body();
    namespace names = commands::names;
    if (!has_mask) {
        QLabel* no_mask = note(body, [] { return qs(l10n::properties().no_mask_note); });
        no_mask->setObjectName(QStringLiteral("no-mask-note"));
        s->add_child(no_mask);
        s->add_child(button_row(
            body,
            {button("mask-reveal", &text<&P::show_all>, [] { dispatch(names::AddMask); }),
             button("mask-hide", &text<&P::hide_all>, [] { dispatch(names::AddMaskHidden); })}));
        return;
    }
    // Created empty, since its wording depends on whether the mask is on; refresh() sets it on
    // each pass.
    mask_note_ = note(body);
    s->add_child(mask_note_);
    mask_edit_ = new CheckRow(QStringLiteral("mask-edit"), body);
    mask_edit_->set_label([] { return qs(l10n::properties().paint_mask); });
    ui::components::set_tip(mask_edit_, [] {
        return ui::Tip{std::string(l10n::properties().paint_mask),
                       std::string(l10n::properties().paint_mask_hint),
                       {},
                       {}};
    });
    // Unlike the shape changes, the mask changes queued here carry no layer id, so this panel does
    // not name the layer they act on.
    mask_edit_->on_click = [this] { queue(layer_op::ToggleMaskEditing{}); };
    s->add_child(mask_edit_);
    mask_on_ = new CheckRow(QStringLiteral("mask-on"), body);
    mask_on_->set_label([] { return qs(l10n::properties().mask_on); });
    mask_on_->on_click = [this] { queue(layer_op::ToggleMask{}); };
    s->add_child(mask_on_);
    // Selecting from the mask goes through the layer queue, while applying and deleting it are
    // commands.
    s->add_child(button_row(
        body,
        {button("mask-select", &text<&P::select_from_mask>,
                [this] { queue(layer_op::MaskToSelection{}); }),
         button("mask-apply", &text<&P::apply_mask>, [] { dispatch(names::ApplyMask); }),
         button("mask-delete", &text<&P::delete_mask>, [] { dispatch(names::DeleteMask); })}));
}

// Brings the panel in line with `layer`, or hides it when there is none or the editor has gone.
// The order counts: describe the layer, store layer_ and adjustment_, rebuild if the description
// changed, then write folds and values into the controls that now exist.
void PropertiesPanel::refresh(const DocumentTab& tab, bool mask_editing,
                              const raster::Layer* layer) {
    // Held until the method returns, which is why parts_ can be read directly further down without
    // with_parts().
    const auto keep = parts_.alive.lock();
    setVisible(keep && layer);
    // The sections and shown_ are left as they were, so when the same layer comes back with the
    // same Shape, the hidden controls are reused.
    if (!keep || !layer) return;
    const records::LayerExtra* extra = extras_.get(*layer);
    // Holds what decides which controls exist, not their values. Moving a slider changes a value
    // and leaves the Shape equal, so the slider being dragged is not destroyed under the pointer.
    Shape shape;
    shape.layer = layer->id;
    shape.sections = property_sections(*layer, extra);
    shape.has_mask = layer->mask.has_value();
    const raster::Document& doc = tab.document();
    const std::optional<FillView> fill = fill_view(doc, *layer);
    // The first match sets `variant`: an adjustment, then a fill, then a shape. For an adjustment
    // the number of settings counts as well, so a change in it rebuilds the rows.
    if (const auto* a = std::get_if<raster::AdjustmentContent>(&layer->kind); a && a->adjustment) {
        shape.variant = a->adjustment->index();
        shape.rows = adjustment_settings(*a->adjustment).size();
        // Copied on every refresh of an adjustment layer, rebuild or not, so the row labels and
        // callbacks work from the current settings.
        adjustment_ = *a->adjustment;
    } else if (fill) {
        shape.variant = std::size_t(fill->kind);
    } else if (extra && extra->shape) {
        shape.variant = std::size_t(extra->shape->kind);
    }
    layer_ = layer->id;
    // shown_ starts empty, which differs from any Shape, so the first layer gets built. The
    // layer's id is part of the comparison: moving to another layer rebuilds even if it needs the
    // same controls. shown_ is set first because build_shape() reads it.
    if (shown_ != shape) {
        shown_ = shape;
        build(shape, *layer);
    }

    // New sections know nothing of earlier folds, so a fold outlives a rebuild by being read back
    // from the preferences here.
    for (auto& [section, s] : sections_)
        s->set_open(section_open(parts_.preferences.current_preferences().folded,
                                 property_section_key(section)));

    if (shape_kind_ && extra && extra->shape) {
        const ShapeView v = shape_view(*extra->shape);
        shape_kind_->set_selected(v.kind);
        show_check(shape_fill_on_, v.fill_on);
        show_check(shape_stroke_on_, v.stroke_on);
        shape_fill_->set_color(rgb(v.fill));
        shape_stroke_->set_color(rgb(v.stroke));
        show_value(shape_width_, v.stroke_width);
        // Both values go to the one extra slider, so the view must supply just the one that fits
        // the kind built. If that slider does not exist, show_value() ignores the call.
        if (v.sides) show_value(shape_extra_, *v.sides);
        if (v.radius) show_value(shape_extra_, *v.radius);
    }
    if (!adjust_rows_.empty()) {
        const std::vector<AdjustmentSetting> rows = adjustment_settings(adjustment_);
        // Bounded by both lists, so neither is read past its end should their lengths differ.
        for (std::size_t i = 0; i < rows.size() && i < adjust_rows_.size(); ++i) {
            // build_adjustment() puts just check rows and sliders in this list, so whatever is not
            // a check row can be cast to a slider. A toggle's value is a number too, shown as on
            // above 0.5: 1 is on, 0 is off.
            if (auto* c = dynamic_cast<CheckRow*>(adjust_rows_[i]))
                show_check(c, rows[i].value > 0.5f);
            else
                show_value(static_cast<ui::components::Slider*>(adjust_rows_[i]), rows[i].value);
        }
    }
    // The editor shows the first curve of the list; an empty list is shown as an empty set of
    // points.
    if (curve_)
        if (const auto* curves = std::get_if<records::adjust::Curves>(&adjustment_))
            curve_->set_points(curves->curves.empty() ? CurvePoints{} : curves->curves.front());
    // A fill layer has the controls of its own kind, so each is tested before use; for the two
    // sliders show_value() does the test.
    if (fill) {
        if (fill_colour_) fill_colour_->set_color(rgb(fill->colour));
        if (grad_a_) grad_a_->set_color(rgb(fill->first));
        if (grad_b_) grad_b_->set_color(rgb(fill->last));
        show_value(grad_angle_, fill->angle);
        if (grad_kind_) grad_kind_->set_selected(fill->gradient_option);
        show_value(pattern_scale_, fill->scale_percent);
    }
    // A non-null note means the form with a mask was built, so the two checks below it exist as
    // well.
    if (mask_note_) {
        const MaskView m = mask_view(*layer, mask_editing);
        mask_note_->setText(
            qs(m.enabled ? l10n::properties().mask_on_note : l10n::properties().mask_off_note));
        show_check(mask_edit_, m.painting);
        show_check(mask_on_, m.enabled);
    }
}

}  // namespace corvel_app::editor::panels::qt
