/*
 * Builds the layers panel once and afterwards copies the editor's state into its widgets. The
 * constructor makes the view switcher, the active layer's controls, the toolbar and a scroller
 * with the list, the text and property panels and the picture's size, then connects the list and
 * calls refresh(). Clicks go the other way, through with_parts or the command dispatcher to the
 * handlers, and the next refresh() shows what came of them. refresh() leaves the active layer's id
 * in shown_layer_, which the sliders and the mix mode menu take as their target. The check rows
 * instead queue an operation, which a refresh() finds waiting and applies on a later turn of the
 * event loop.
 */
#include "corvel_app/editor/panels/qt/layers_panel.h"

#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/check_row.h"
#include "corvel_app/editor/panels/qt/properties_panel.h"
#include "corvel_app/editor/panels/qt/sliders.h"
#include "corvel_app/editor/panels/qt/text_label.h"
#include "corvel_app/editor/panels/qt/view_helpers.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "corvel_app/editor/chrome/popup_menus.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/handlers/adjust_handlers.h"
#include "corvel_app/editor/handlers/layer_handlers.h"
#include "corvel_app/editor/handlers/properties_handlers.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/panels/adjust_settings.h"
#include "corvel_app/editor/panels/layer_rows.h"
#include "corvel_app/editor/panels/properties.h"
#include "corvel_app/editor/panels/qt/text_panel.h"
#include "corvel_app/editor/tasks/thumbnails.h"
#include "l10n/home_texts.h"
#include "l10n/layers_panel_texts.h"
#include "l10n/menu_texts.h"
#include "l10n/ui_texts.h"
#include "shell/qt/commands.h"
#include "ui/components/assets.h"
#include "ui/components/layers.h"
#include "ui/components/layout_report.h"
#include "ui/components/menu.h"
#include "ui/components/popover.h"
#include "ui/components/section.h"
#include "ui/components/segmented.h"
#include "ui/components/slider.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/themed_text.h"
#include "ui/components/tooltip.h"
#include "ui/core/menu_model.h"
#include "ui/core/text_format.h"
#include "ui/widgets/icon_button.h"

namespace corvel_app::editor::panels::qt {
namespace {

QString icon_path(LayerIcon icon) {
    // In `LayerIcon` order.
    static constexpr const char* paths[] = {
        "icons/image.svg",        "icons/shapes.svg",
        "icons/folder.svg",       "icons/sliders-horizontal.svg",
        "icons/paint-bucket.svg", "icons/type.svg",
        "icons/image-plus.svg"};
    const std::size_t at = std::size_t(icon);
    // A value beyond the table gives an empty path instead of a read past its end: 2 gives the
    // folder icon, 7 gives nothing. A new LayerIcon needs its path at the same position here.
    if (at >= std::size(paths)) return {};
    return QLatin1String(paths[at]);
}

// A rule under a block of the panel.
class Block : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        // The rule takes the bottom pixel row of the block itself, so a block 40 px high draws it
        // at y = 39. The painter is a temporary and ends with the statement.
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), role(ui::pal::divider));
    }
};

}  // namespace

// The mix mode menu's trigger: the current mode's label and a chevron.
class BlendTrigger : public QWidget {
  public:
    explicit BlendTrigger(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("blend-trigger"));
        setFixedHeight(28);
        setCursor(Qt::PointingHandCursor);
        // Strong focus lets both Tab and a click focus the button; without it keyPressEvent would
        // get no keys and the focus ring would not show.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumWidth(60);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // A plain field: whoever sets it must call update() as well, as LayersPanel::refresh() does,
    // or the old name stays on screen.
    QString text;
    std::function<void()> on_open;
    // Whether the mode's name is cut short ("Blend group into layers bel…"): its tip then
    // names it whole.
    bool cut() const {
        // Measures with the font and the room paintEvent uses, so the tip and the drawn text agree
        // on what is cut. A button 120 px wide leaves 120 - 10 - 28 = 82 px: a name of 90 px is
        // cut, one of 80 is not.
        return QFontMetricsF(ui::ui_font(ui::type_styles::small)).horizontalAdvance(text) >
               text_room().width();
    }

  protected:
    // The 28 px kept free at the right hold the chevron, which paintEvent draws 12 px wide from
    // width() - 22: a gap of 6 px after the text and 10 px to the edge. Change these numbers
    // together.
    QRect text_room() const { return rect().adjusted(10, 0, -28, 0); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The half pixel inset puts the middle of the one pixel outline on pixel centres; on whole
        // coordinates antialiasing would spread it over two rows.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(box, role(underMouse() ? ui::pal::hover_overlay : ui::pal::raised_surface));
        p.setPen(role(hasFocus() ? ui::pal::focus_ring : ui::pal::strong_border));
        p.drawPath(box);
        p.setFont(ui::ui_font(ui::type_styles::small));
        p.setPen(role(ui::pal::primary_text));
        const QRect r = text_room();
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
        // The width noted is that of the whole text, not of the shortened one just drawn, next to
        // the room it had.
        ui::components::note_text_fit(this, {}, text,
                                      QFontMetricsF(p.font()).horizontalAdvance(text), r.width(),
                                      false, true);
        p.drawPixmap(width() - 22, (height() - 12) / 2,
                     ui::icon_pixmap(QStringLiteral("icons/chevron-down.svg"),
                                     role(ui::pal::secondary_text), 12, devicePixelRatioF()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The button opens on release, and only with the pointer still over it, so a press can be
        // taken back by dragging off before letting go.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && on_open)
            on_open();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Other keys, and these two while no on_open is set, go on to QWidget, which leaves them
        // to the parent.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Space) && on_open) return on_open();
        QWidget::keyPressEvent(e);
    }
    // paintEvent picks the fill by underMouse(), so entering and leaving must each ask for a
    // repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

LayersPanel::LayersPanel(PanelParts parts, QWidget* parent)
    : PanelView(std::move(parts), QStringLiteral("layers-panel"), parent) {
    setFixedWidth(304);
    auto* col = column_layout(this, 0, 0);

    auto* header = new QWidget(this);
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(8, 8, 8, 0);
    view_ = new ui::components::SegmentedControl(QStringLiteral("layers-view"), header);
    view_->set_full_width(true);
    const auto& t = l10n::layers_panel();
    // The order of the options is the stored page number: 0 layers, 1 channels, 2 paths. refresh()
    // shows this panel's body for page 0 alone, so a reordering here has to be matched there.
    view_->set_options({
        {[] { return qs(l10n::layers_panel().view_layers); }, std::nullopt, {}},
        {[] { return qs(l10n::layers_panel().view_channels); },
         [] {
             return ui::Tip{std::string(l10n::layers_panel().view_channels),
                            std::string(l10n::layers_panel().channels_hint),
                            {},
                            {}};
         },
         {}},
        {[] { return qs(l10n::layers_panel().view_paths); }, std::nullopt, {}},
    });
    (void)t;
    view_->set_on_change([this](std::size_t i) {
        with_parts([this, i](PanelParts& p) {
            // The Channels and Paths views beside this panel read the same choice, so the whole
            // window follows, not only this panel.
            p.panels.show_layers_view(std::uint8_t(i));
            refresh();
        });
    });
    hl->addWidget(view_);
    col->addWidget(header);

    // What belongs to the Layers view sits in this one widget, apart from the switcher's header,
    // so refresh() can hide it for Channels and Paths and leave the switcher in reach.
    body_ = new QWidget(this);
    auto* bl = column_layout(body_, 0, 0);
    col->addWidget(body_, 1);

    // The controls and the toolbar add themselves to the end of body_'s layout, so that layout
    // must exist by now, and the order of these calls is the order from top to bottom.
    build_controls(body_);

    build_toolbar(body_);

    // The list in a scroller.
    auto* scroll = new QScrollArea(body_);
    scroll->setObjectName(QStringLiteral("layers-scroll"));
    // Tab goes on to the list and the controls, which the scroller brings into view; a stop of
    // its own would show no ring.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroller keeps the inner widget as wide as its viewport, which goes with the horizontal
    // bar being off: rows are fitted to the width, not scrolled sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroller, which then owns
    // it.
    auto* inner = new QWidget;
    auto* il = column_layout(inner, 8, 8);
    list_ = new ui::components::LayerList(QStringLiteral("layers"), inner);
    il->addWidget(list_);

    // An editable text's controls stand where its properties begin, above the mask section.
    text_ = new TextPanel(parts_, inner);
    il->addWidget(text_);
    properties_ = new PropertiesPanel(parts_, inner);
    il->addWidget(properties_);

    // Without an active layer: the picture's size, in a section whose folding the
    // preferences remember.
    picture_ = new ui::components::Section(QStringLiteral("document"), inner);
    picture_->set_title([] { return qs(l10n::layers_panel().picture); });
    // Without a fold mask for this key no handler is set, and a click on the header stores nothing
    // in the preferences.
    if (const auto mask = section_fold_mask("document"))
        // After the header's click: a preference change re-texts every widget of the
        // application, which must not run inside the header's mouse event.
        picture_->set_on_toggle([this, m = *mask](bool open) {
            // With the panel as the timer's context, the call is dropped if the panel is destroyed
            // before the event loop gets to it.
            QTimer::singleShot(0, this, [this, m, open] {
                with_parts(
                    [m, open](PanelParts& p) { p.preferences.toggle_panel_section_fold(m, open); });
            });
        });
    picture_size_ = new QLabel(picture_->body());
    picture_size_->setObjectName(QStringLiteral("picture-size"));
    picture_size_->setFont(ui::ui_font(ui::type_styles::body));
    auto* none =
        new TextLabel([] { return qs(l10n::layers_panel().no_layer_selected); }, picture_->body());
    none->setObjectName(QStringLiteral("no-layer-selected"));
    none->setWordWrap(true);
    none->setFont(ui::ui_font(ui::type_styles::small));
    ui::components::set_text_role(none, ui::pal::secondary_text);
    picture_->add_child(picture_size_);
    picture_->add_child(none);
    il->addWidget(picture_);
    // The stretch takes the spare height, so a short list and its sections stay at the top.
    il->addStretch(1);
    scroll->setWidget(inner);
    bl->addWidget(scroll, 1);

    connect_list();
    // Comes last because refresh() uses the controls, the list, the sub-panels and the picture
    // section without checking that they exist.
    refresh();
}

// The toolbar: commands that report themselves when they cannot act.
void LayersPanel::build_toolbar(QWidget* parent) {
    auto* bar = new Block(parent);
    auto* tl = row_layout(bar, {8, 6, 8, 6}, 2);
    // The tip's text is looked up when it shows, in the language of that moment.
    struct ToolbarButton {
        const char* id;
        const char* icon;
        // A plain function pointer is enough, since the lambdas in the rows below capture nothing.
        std::string_view (*tip)();
        std::string_view command;
    };
    // A helper called twice, so that the hand-made "add-special" button can stand between the two
    // groups.
    const auto buttons = [&](std::initializer_list<ToolbarButton> row) {
        for (const ToolbarButton& c : row) {
            auto* b = new ui::widgets::IconButton(QLatin1String(c.id), QLatin1String(c.icon), bar);
            // The pointer is copied out of the row: the row's array ends with this call, while the
            // tip is asked for later. The command's name is copied into a string for the button in
            // the same way.
            b->set_tip([tip = c.tip] { return ui::Tip{std::string(tip()), {}, {}, {}}; });
            b->set_action(shell::keymap::Command{std::string(c.command), std::nullopt});
            tl->addWidget(b);
        }
    };
    namespace names = commands::names;
    buttons({
        {"new-layer", "icons/plus.svg", [] { return l10n::menu().new_layer; }, names::NewLayer},
        {"new-group", "icons/folder-plus.svg", [] { return l10n::layers_panel().new_group; },
         names::GroupLayers},
        {"add-mask", "icons/scan-face.svg", [] { return l10n::layers_panel().add_mask; },
         names::AddMaskFromSelection},
    });
    // Not part of the rows above, because its click opens a menu instead of sending one command.
    auto* special = new ui::widgets::IconButton(QStringLiteral("add-special"),
                                                QStringLiteral("icons/circle-plus.svg"), bar);
    special->set_tip([] {
        return ui::Tip{std::string(l10n::layers_panel().add_special), {}, {}, {}};
    });
    auto* add_menu = new ui::components::Popover(QStringLiteral("add-layer-menu"), special);
    special->set_on_click([add_menu] {
        // The entries are built anew at every click, and each is wrapped so that choosing it also
        // hides the popover.
        std::vector<ui::MenuEntry> entries = chrome::add_layer_menu(
            [](shell::keymap::Command c) { shell::qt::CommandDispatcher::instance().dispatch(c); });
        for (ui::MenuEntry& entry : entries)
            entry = ui::dismiss_then(std::move(entry), [add_menu] { add_menu->hide(); });
        add_menu->set_content(new ui::components::Menu(std::move(entries)));
        add_menu->request_open();
    });
    tl->addWidget(special);
    // Pushes the duplicate and delete buttons to the right end of the bar.
    tl->addStretch(1);
    buttons({
        {"duplicate-layer", "icons/copy.svg", [] { return l10n::menu().duplicate_layer; },
         names::DuplicateLayer},
        {"delete-layer", "icons/trash.svg", [] { return l10n::menu().delete_layer; },
         names::DeleteLayer},
    });
    parent->layout()->addWidget(bar);
}

// What the list's rows do: select, show and hide, lock, fold, open the style, rename and move.
void LayersPanel::connect_list() {
    // Turns an action on a layer id into the callback the list expects, which gets a row's key as
    // text. Keys are decimal ids, so "12" means layer 12; a key that does not parse does nothing.
    const auto with_id = [this](auto body) {
        return [this, body](const std::string& key) {
            if (const auto id = parse_row_id(key))
                with_parts([&body, id](PanelParts& p) { body(p, *id); });
        };
    };
    list_->set_on_select(with_id([](PanelParts& p, std::uint32_t id) { p.set_active_layer(id); }));
    list_->set_on_toggle_visible(with_id(
        [](PanelParts& p, std::uint32_t id) { handlers::toggle_layer_visible(p.documents, id); }));
    list_->set_on_toggle_lock(with_id(
        [](PanelParts& p, std::uint32_t id) { handlers::toggle_layer_lock(p.documents, id); }));
    // Folding goes to the layer queue part, where refresh() reads the folded groups when it lists
    // the rows.
    list_->set_on_toggle_fold(
        with_id([](PanelParts& p, std::uint32_t id) { p.layer_queue.toggle_group_fold(id); }));
    // The effects badge opens the layer's style sheet, routed by the window's sheet host from
    // this panel: the badge takes no focus, and the focus may sit in another window (a popover).
    list_->set_on_effects(with_id([this](PanelParts& p, std::uint32_t id) {
        // The command sent next names no layer, so the one whose badge was clicked has to be
        // active first.
        p.set_active_layer(id);
        shell::qt::CommandDispatcher::instance().dispatch(
            {std::string(commands::names::LayerStyle), std::nullopt}, this);
    }));
    // This callback carries the new name beside the key, so it cannot go through with_id and
    // parses the key itself.
    list_->set_on_rename([this](const std::string& key, const std::string& name) {
        if (const auto id = parse_row_id(key))
            with_parts([&](PanelParts& p) { handlers::rename_layer(p.documents, *id, name); });
    });
    list_->set_on_move([this](std::size_t from, std::size_t to) {
        with_parts([from, to](PanelParts& p) {
            DocumentTab* tab = p.documents.current_tab();
            if (!tab) return;
            // The list reports row positions, not layers. The rows are listed again with the same
            // folded groups refresh() passes, so that a position means the same layer as on
            // screen.
            const auto rows = layer_list_rows(tab->document(),
                                              p.layer_queue.layer_rows().of(tab->id).folded_groups);
            // The row positions become a dragged layer, a target layer and a side of it; when
            // row_move finds no such move, the document is left alone.
            if (const auto move = row_move(rows, from, to))
                handlers::move_layer(p.documents, move->dragged, move->target, move->upward);
        });
    });
}

// Builds the block for the active layer: mix mode, opacity, fill and the check rows. The widgets
// start without a layer's values; refresh() fills them in and hides the block while no layer is
// active.
void LayersPanel::build_controls(QWidget* parent) {
    controls_ = new Block(parent);
    controls_->setObjectName(QStringLiteral("layer-controls"));
    auto* cl = column_layout(controls_, {12, 10, 12, 10}, 8);
    auto* mode_row = new QWidget(controls_);
    auto* ml = row_layout(mode_row, 0, 8);
    auto* mode_label = new TextLabel([] { return qs(l10n::layers_panel().mix_mode); }, mode_row);
    mode_label->setObjectName(QStringLiteral("mix-mode-label"));
    // At least as wide as the column the other rows keep, wider where a language needs it
    // ("Mode de mélange"): the menu button gives way.
    mode_label->setMinimumWidth(72);
    // A fixed policy holds the label at its own preferred width, and the stretch on the menu
    // button gives that button the rest of the row.
    mode_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    mode_label->setFont(ui::ui_font(ui::type_styles::small));
    ml->addWidget(mode_label);
    blend_ = new BlendTrigger(mode_row);
    ui::components::set_tip(blend_, [trigger = blend_] {
        // A mode name cut short in the button is named whole in its tip.
        return ui::Tip{trigger->cut() ? trigger->text.toStdString()
                                      : std::string(l10n::layers_panel().mix_mode),
                       std::string(l10n::layers_panel().mix_mode_hint),
                       {},
                       {}};
    });
    blend_->on_open = [this] { open_blend_menu(); };
    ml->addWidget(blend_, 1);
    blend_menu_ = new ui::components::Popover(QStringLiteral("blend-menu"), blend_);
    cl->addWidget(mode_row);

    opacity_ = new_slider(
        controls_, QStringLiteral("layer-opacity"), [] { return qs(l10n::layers_panel().opacity); },
        QStringLiteral("%"), 0, 100, 100);
    // The slider's value is passed on in percent. refresh() brings the layer's fraction to the
    // same scale, so an opacity of 0.5 stands at 50 and a drag to 30 sends 30.
    opacity_->set_on_change([this](double v) {
        // The change goes to the layer whose value the slider shows, as the last refresh()
        // recorded it; with none there is nothing to change.
        if (!shown_layer_) return;
        with_parts([this, v](PanelParts& p) {
            handlers::set_layer_opacity_from_panel(p.documents, *shown_layer_, float(v));
        });
    });
    cl->addWidget(opacity_);

    fill_ = new_slider(
        controls_, QStringLiteral("layer-fill"), [] { return qs(l10n::layers_panel().fill); },
        QStringLiteral("%"), 0, 100, 100);
    fill_->set_tip([] {
        return ui::Tip{std::string(l10n::layers_panel().fill),
                       std::string(l10n::layers_panel().fill_hint),
                       {},
                       {}};
    });
    fill_->set_on_change([this](double v) {
        if (!shown_layer_) return;
        with_parts([this, v](PanelParts& p) {
            handlers::set_layer_fill_opacity(p.documents, *shown_layer_, float(v));
        });
    });
    cl->addWidget(fill_);

    // The three check rows share a parent so that refresh() can show or hide them together with
    // the advanced preference.
    checks_ = new QWidget(controls_);
    auto* kl = column_layout(checks_, 0, 6);
    using Text = std::string_view l10n::LayersPanelTexts::*;
    // The label and hint come as pointers to members of the text table, so the words are looked up
    // on each call and follow the language.
    const auto check = [&](const char* id, Text label, Text hint, LayerOp op) {
        auto* c = new CheckRow(QLatin1String(id), checks_);
        c->set_label([label] { return qs(l10n::layers_panel().*label); });
        ui::components::set_tip(c, [label, hint] {
            const auto& texts = l10n::layers_panel();
            return ui::Tip{std::string(texts.*label), std::string(texts.*hint), {}, {}};
        });
        c->on_click = [this, op] {
            // This only puts the operation in the queue. The refresh() after it sees the operation
            // waiting and sets the timer that applies it, so the two calls belong together in this
            // order.
            with_parts([&op](PanelParts& p) { p.layer_queue.queue_layer_op(op); });
            refresh();
        };
        kl->addWidget(c);
        return c;
    };
    using T = l10n::LayersPanelTexts;
    // The operations are toggles and hold no wanted state; refresh() sets the ticks from the
    // layer's own clip and lock flags.
    clip_ = check("clip", &T::clip, &T::clip_hint, layer_op::ToggleClip{});
    lock_pixels_ =
        check("lock-pixels", &T::lock_pixels, &T::lock_pixels_hint, layer_op::TogglePaintLock{});
    lock_position_ = check("lock-position", &T::lock_position, &T::lock_position_hint,
                           layer_op::TogglePositionLock{});
    cl->addWidget(checks_);
    parent->layout()->addWidget(controls_);
}

// Builds the menu afresh at each opening, since its entries depend on the layer and on whether it
// is a group. The layer is looked up again by id, because the document may have changed since the
// last refresh(); if the editor, the tab or the layer is gone, no menu opens.
void LayersPanel::open_blend_menu() {
    DocumentTab* tab = parts_alive() ? parts_.documents.current_tab() : nullptr;
    const raster::Layer* layer =
        tab && shown_layer_ ? find_layer_by_id(tab->document(), *shown_layer_) : nullptr;
    if (!layer) return;
    std::vector<ui::MenuEntry> entries = chrome::layer_blend_menu(
        layer->id, layer->is_group(), [this](std::uint32_t id, std::uint8_t mode) {
            // Uses the id the menu hands back and not the layer pointer above, which may no longer
            // be valid by the time a mode is picked.
            with_parts([id, mode](PanelParts& p) {
                handlers::set_layer_mix_mode(p.documents, id, raster::BlendMode(mode));
            });
        });
    for (ui::MenuEntry& entry : entries)
        entry = ui::dismiss_then(std::move(entry), [menu = blend_menu_] { menu->hide(); });
    auto* menu = new ui::components::Menu(std::move(entries));
    // The layer's own mode is where the keys start, and in view in a list cut to the window.
    menu->set_current("blend-" + std::to_string(int(layer->blend)));
    blend_menu_->set_content(menu);
    blend_menu_->request_open();
}

// Gives the picture for a thumbnail, converting it on first use and then finding it by the
// thumbnail's address. `t` must not be null. The reference points into images_, which refresh()
// replaces at the end of its row loop, so callers keep a copy.
const QImage& LayersPanel::thumbnail_image(const std::shared_ptr<const LayerThumbnail>& t) {
    auto it = images_.find(t.get());
    if (it != images_.end()) return it->second;
    // This image only borrows the thumbnail's bytes. The line length is given as four bytes a
    // pixel, so a width of 64 has lines of 256 bytes.
    QImage img(t->bgra.data(), int(t->width), int(t->height), int(t->width) * 4,
               QImage::Format_ARGB32);
    // copy() gives the cached image pixels of its own; without it the image would point into a
    // buffer that goes away with the thumbnail.
    return images_.emplace(t.get(), img.copy()).first->second;
}

// Brings the whole panel in line with the current tab: first the switcher and what is visible,
// then the active layer's controls, the rows, the sub-panels, and last the queued layer
// operations. It can run at any time, even after the editor has gone.
void LayersPanel::refresh() {
    // Held until the function returns, not just tested, so the token cannot expire halfway
    // through.
    const auto keep = parts_.alive.lock();
    if (!keep) return;
    PanelParts& p = parts_;
    // The Text tool's options changed since the last render: restyle the active text layer.
    schedule_text_style_update(p, this);
    DocumentTab* tab = p.documents.current_tab();
    view_->set_selected(p.panels.layers_page());
    const bool layers_view = p.panels.layers_page() == 0;
    // With no picture open the Layers view shows nothing at all, not even the switcher.
    view_->parentWidget()->setVisible(tab || !layers_view);
    body_->setVisible(tab && layers_view);
    // From here on the work is for a visible Layers view. Otherwise the rows, the controls and
    // shown_layer_ keep their last values until the view is shown again.
    if (!tab || !layers_view) return;

    // Needs both the thumbnails part and an executor; without them the rows make do with the
    // pictures already there.
    if (auto thumbnails = p.thumbnails.lock(); thumbnails && p.executor)
        tasks::start_layer_thumbnails(*thumbnails, *p.executor);

    const raster::Document& doc = tab->document();
    const raster::Layer* active =
        tab->active_layer ? find_layer_by_id(doc, *tab->active_layer) : nullptr;
    // An id is kept, not the pointer, since the layer object may be replaced between refreshes. An
    // active id that is not found in the document counts as no active layer.
    shown_layer_ = active ? std::optional(active->id) : std::nullopt;
    controls_->setVisible(active != nullptr);
    const bool advanced = p.preferences.current_preferences().shell_fields.advanced;
    if (active) {
        blend_->text = qs(chrome::blend_mode_label(std::uint8_t(active->blend)));
        blend_->update();
        // While the user drags, the slider is left alone, or the rounded value from the document
        // could pull it from under the pointer. Otherwise 0.336 shows as 34.
        if (!opacity_->track()->dragging()) opacity_->set_value(std::round(active->opacity * 100));
        fill_->setVisible(advanced);
        if (!fill_->track()->dragging()) fill_->set_value(std::round(active->fill_opacity * 100));
        checks_->setVisible(advanced);
        clip_->on = active->clipped;
        lock_pixels_->on = active->locks.pixels;
        lock_position_->on = active->locks.position;
        for (CheckRow* c : {clip_, lock_pixels_, lock_position_}) c->update();
    }

    // Pictures whose layers went with an older map are forgotten.
    std::map<const LayerThumbnail*, QImage> kept;
    std::vector<LayerPanelRow> panel_rows = layer_list_rows(
        doc, p.layer_queue.layer_rows().of(tab->id).folded_groups, &properties_->extras());
    std::vector<ui::components::LayerRow> rows;
    rows.reserve(panel_rows.size());
    // The key and name are moved out of the row, so panel_rows must not be read for them
    // afterwards; the numeric id is still good for the thumbnail lookup.
    for (LayerPanelRow& r : panel_rows) {
        ui::components::LayerRow row;
        row.key = std::move(r.key);
        row.name = std::move(r.name);
        row.depth = r.depth;
        row.icon = icon_path(r.icon);
        row.mask_box = r.has_mask;
        row.visible = r.visible;
        row.locked = r.locked;
        row.has_effects = r.has_effects;
        row.folded = r.folded;
        if (auto t = p.row_pictures.of(tab->id).layer_thumbnails.find(r.id);
            t != p.row_pictures.of(tab->id).layer_thumbnails.end()) {
            row.thumbnail = thumbnail_image(t->second);
            // Notes the picture as still in use. Copying a QImage shares its pixels, so this costs
            // little.
            kept.emplace(t->second.get(), row.thumbnail);
        }
        rows.push_back(std::move(row));
    }
    // Must wait until the loop is over, because thumbnail_image() looks in the old map. With 20
    // pictures cached and 12 used by rows, 12 remain.
    images_ = std::move(kept);
    // The selected row is named by the id in decimal, the form in which with_id reads keys back.
    list_->set_rows(std::move(rows), tab->active_layer
                                         ? std::optional(std::to_string(*tab->active_layer))
                                         : std::nullopt);

    properties_->refresh(*tab, p.layer_queue.layer_rows().of(tab->id).mask_editing, active);
    // Runs after both uses of the extras in this pass, the listing of the rows and the refresh of
    // the properties.
    properties_->extras().sweep();
    text_->refresh(active);
    picture_->setVisible(!active);
    picture_->set_open(section_open(p.preferences.current_preferences().folded, "document"));
    // While there is a preview document its size is the one shown: with a picture of 4000 by 3000
    // and a preview of 2000 by 1500, the label gives 2000 and 1500.
    const raster::Document& shown = p.preview.document() ? *p.preview.document() : doc;
    picture_size_->setText(qs(l10n::fill_placeholders(
        l10n::home().sample_size,
        {{"width", std::to_string(shown.width)}, {"height", std::to_string(shown.height)}})));

    // Queued layer changes are applied after this frame, in one pass.
    if (p.layer_queue.layer_ops_waiting() > 0 && !ops_queued_) {
        // Lets one timer serve many refreshes: three clicks before the event loop runs queue three
        // operations but set a single timer.
        ops_queued_ = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the operations are applied, so that a refresh() set off by applying
            // them can queue another pass.
            ops_queued_ = false;
            with_parts([](PanelParts& later) { later.layer_queue.apply_layer_ops(); });
        });
    }
}

}  // namespace corvel_app::editor::panels::qt
