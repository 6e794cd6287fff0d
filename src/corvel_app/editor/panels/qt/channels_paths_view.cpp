/*
 * Shows either the channels or the paths of the current document as rows with a toolbar, and
 * passes clicks on to handlers. The constructor builds both views once; refresh picks the one to
 * show, remakes its rows when a text key of everything they depend on has changed, and then sets
 * which buttons are enabled. Rows and buttons hold no document data beyond labels and string keys
 * such as "c1" or "p0", and the handlers find the item from the key. The view keeps only a weak
 * hold on the part that owns the documents, and each action goes through `later` with it.
 */
#include "corvel_app/editor/panels/qt/channels_paths_view.h"
#include "corvel_app/editor/handlers/channel_handlers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "corvel_app/editor/handlers/path_handlers.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/flow_layout.h"
#include "corvel_app/editor/panels/qt/rename_field.h"
#include "corvel_app/editor/panels/qt/view_helpers.h"
#include "corvel_app/editor/paths.h"
#include "l10n/chrome_texts.h"
#include "l10n/draw_tool_texts.h"
#include "l10n/inspector_texts.h"
#include "l10n/menu_texts.h"
#include "l10n/options_texts.h"
#include "l10n/paths_view_texts.h"
#include "records/doc_extra.h"
#include "records/saved_channels.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/section.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/widgets/icon_button.h"

namespace corvel_app::editor::panels::qt {
namespace {

// A list row: its label, the chosen one on the selected background.
class Row : public QWidget {
  public:
    // Painting uses the members, while the dynamic properties only mirror them, so code that
    // changes a label or the chosen state has to set both. The chosen state is fixed at
    // construction: a new choice means new rows.
    Row(const QString& id, const QString& label, bool chosen, std::function<void()> click,
        QWidget* parent)
        : QWidget(parent), label_(label), chosen_(chosen), click_(std::move(click)) {
        setObjectName(id);
        setFixedHeight(32);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFont(ui::ui_font(ui::type_styles::body));
        setProperty("selected", chosen);
        setProperty("label", label);
    }

  protected:
    // With an icon the text starts at 34 (10 + 16 icon + 8 gap), without one at 10. The offset is
    // added even when the icon does not load, so labels in a list stay in line. In a 200 px row
    // with an icon the label is shortened to 156 px, the width of the text rectangle.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPainterPath path = rounded_box(p, *this);
        if (chosen_) p.fillPath(path, role(ui::pal::accent_tint));
        if (underMouse()) p.fillPath(path, role(ui::pal::hover_overlay));
        int text_left = 10;
        if (!icon_.isEmpty()) {
            const QPixmap pm =
                ui::icon_pixmap(icon_, role(ui::pal::secondary_text), 16, devicePixelRatioF());
            if (!pm.isNull()) p.drawPixmap(QPoint(10, (height() - 16) / 2), pm);
            text_left += 16 + 8;
        }
        p.setPen(role(ui::pal::primary_text));
        p.drawText(rect().adjusted(text_left, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(label_, Qt::ElideRight, width() - text_left - 10));
    }
    // The click counts on release and only inside the row, so pressing and then dragging off the
    // row calls it off.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && click_)
            click_();
    }
    // Only rows given a rename function react; the composite, the colour channels and the work
    // path have none. The field is a child of the row and lies over its label, so it goes when the
    // row goes.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !rename_) return;
        // The name in place: Enter or leaving the field renames, Escape keeps the old name.
        auto* field = new RenameField(QStringLiteral("channels-renaming"), label_, rename_,
                                      {.escape_cancels = true, .close_when_done = true}, this);
        field->setGeometry(rect().adjusted(4, 2, -4, -2));
        field->show();
        field->setFocus(Qt::MouseFocusReason);
    }

  public:
    void set_rename(std::function<void(QString)> f) { rename_ = std::move(f); }
    // The row's kind at a glance: composite, channel, saved selection, work or saved path.
    void set_icon(const QString& svg_path) {
        icon_ = svg_path;
        setProperty("icon", svg_path);
        update();
    }

  private:
    QString label_;
    QString icon_;
    bool chosen_;
    std::function<void()> click_;
    std::function<void(QString)> rename_;
};

// The order is the channel's index, which rebuild_channels puts into the row keys "c0", "c1" and
// so on. A single name, as for grey, also means that no composite row is made. Every mode without
// a case of its own is listed as red, green and blue.
std::vector<std::string_view> channel_names(raster::ColourMode mode) {
    const auto& t = l10n::chrome();
    switch (mode) {
        case raster::ColourMode::gray:
            return {t.channel_grey};
        case raster::ColourMode::cmyk:
            return {t.channel_cyan, t.channel_magenta, t.channel_yellow, t.channel_black};
        case raster::ColourMode::lab:
            return {t.channel_lightness, "a", "b"};
        default:
            return {t.channel_red, t.channel_green, t.channel_blue};
    }
}

// The composite row names the picture's colour model: RGB and CMYK by their colours, any other
// model by its channels.
std::string_view composite_name(raster::ColourMode mode) {
    const auto& t = l10n::inspector();
    switch (mode) {
        case raster::ColourMode::rgb:
            return t.composite_rgb;
        case raster::ColourMode::cmyk:
            return t.composite_cmyk;
        default:
            return t.composite_other;
    }
}

}  // namespace

// Makes every widget of both views up front; only the rows come later. refresh stands at the end
// because it uses the lists, the buttons and the empty state made here.
ChannelsPathsView::ChannelsPathsView(std::weak_ptr<SelectionPathsPart> paths, QWidget* parent)
    : QWidget(parent), paths_part_(std::move(paths)) {
    setObjectName(QStringLiteral("channels-paths"));
    auto* col = column_layout(this, 8, 4);

    channels_ = new QWidget(this);
    channels_->setObjectName(QStringLiteral("channels-view"));
    auto* cc = column_layout(channels_, 0, 2);
    auto* rows = new QWidget(channels_);
    rows->setObjectName(QStringLiteral("channels"));
    channel_rows_ = column_layout(rows, 0, 2);
    // The toolbar stands above the list, as the Paths view's does.
    auto* bar = new QWidget(channels_);
    bar->setObjectName(QStringLiteral("channels-toolbar"));
    auto* bl = row_layout(bar, {0, 0, 0, 4}, 2);
    // The button functions copy this weak pointer, so none of them keeps the part alive after its
    // owner has let go of it.
    const std::weak_ptr<SelectionPathsPart> weak = paths_part_;
    load_ =
        new ui::widgets::IconButton(QStringLiteral("channel-load"),
                                    QStringLiteral("icons/square-dashed-mouse-pointer.svg"), bar);
    load_->set_tooltip_text([] { return qs(l10n::inspector().channel_load_tip); });
    load_->set_on_click([this, weak] {
        // Shift adds to the selection; the choice is the one the buttons were built for.
        const bool add = QApplication::keyboardModifiers() & Qt::ShiftModifier;
        // `add` was read during the click and is copied in, so it reflects the keys held then. The
        // choice is asked for at the moment of loading, and when there is none nothing happens.
        later(this, weak, [add](SelectionPathsPart& p) {
            if (auto choice = p.load_choice())
                handlers::load_saved_selection(p, choice->first, choice->second, add ? 1 : 0);
        });
    });
    save_ = new ui::widgets::IconButton(QStringLiteral("channel-save"),
                                        QStringLiteral("icons/save.svg"), bar);
    // The menu command's own name: the button runs the same command.
    save_->set_tooltip_text([] { return qs(l10n::menu().save_selection); });
    save_->set_on_click([this, weak] {
        later(this, weak, [](SelectionPathsPart& p) { handlers::save_selection(p); });
    });
    delete_ = new ui::widgets::IconButton(QStringLiteral("channel-delete"),
                                          QStringLiteral("icons/trash.svg"), bar);
    delete_->set_tooltip_text([] { return qs(l10n::inspector().delete_saved_selection_step); });
    delete_->set_on_click([this, weak] {
        later(this, weak, [](SelectionPathsPart& p) { handlers::delete_saved_selection(p); });
    });
    bl->addWidget(load_);
    bl->addWidget(save_);
    // The stretch pushes the delete button to the far end, away from load and save.
    bl->addStretch(1);
    bl->addWidget(delete_);
    cc->addWidget(bar);
    cc->addWidget(rows);
    col->addWidget(channels_);

    paths_ = new QWidget(this);
    paths_->setObjectName(QStringLiteral("paths-view"));
    auto* pc = column_layout(paths_, 0, 2);
    // Toolbar over the list; every button runs the path control of the same id.
    path_bar_ = new QWidget(paths_);
    path_bar_->setObjectName(QStringLiteral("paths-toolbar"));
    auto* pbl = row_layout(path_bar_, {0, 0, 0, 4}, 2);
    // The id names the button and also tells run_path_control what to do, so renaming a button
    // here means renaming the control there. It is copied into a string that the click function
    // owns.
    const auto path_button = [this, weak](const char* id, const char* icon,
                                          std::function<QString()> tip) {
        auto* b = new ui::widgets::IconButton(QLatin1String(id), QLatin1String(icon), path_bar_);
        b->set_tooltip_text(std::move(tip));
        b->set_on_click([this, weak, id = std::string(id)] {
            later(this, weak, [id](SelectionPathsPart& p) { handlers::run_path_control(p, id); });
        });
        return b;
    };
    path_new_ = path_button("path-new", "icons/plus.svg",
                            [] { return qs(l10n::draw_tools().step_new_path); });
    path_save_ = path_button("path-save", "icons/save.svg",
                             [] { return qs(l10n::paths_view().keep_work_path_tip); });
    path_delete_ = path_button("path-delete", "icons/trash.svg",
                               [] { return qs(l10n::draw_tools().step_delete_path); });
    pbl->addWidget(path_new_);
    pbl->addWidget(path_save_);
    pbl->addStretch(1);
    pbl->addWidget(path_delete_);
    pc->addWidget(path_bar_);

    path_list_ = new QWidget(paths_);
    path_list_->setObjectName(QStringLiteral("paths"));
    path_rows_ = column_layout(path_list_, 0, 2);
    pc->addWidget(path_list_);

    // What the current path or the selection can become.
    path_actions_ = new QWidget(paths_);
    path_actions_->setObjectName(QStringLiteral("paths-actions"));
    auto* flow = new FlowLayout(path_actions_, 6);
    flow->setContentsMargins(0, 6, 0, 4);
    // Like path_button, but for the labelled buttons that wrap in the flow below the list; the
    // same rule holds for the id.
    const auto action = [this, weak, flow](const char* id, std::function<QString()> label) {
        auto* b =
            new ui::components::Button(QLatin1String(id), ui::components::ButtonVariant::Secondary,
                                       ui::components::ButtonSize::Small, path_actions_);
        b->set_label(std::move(label));
        b->set_on_click([this, weak, id = std::string(id)] {
            later(this, weak, [id](SelectionPathsPart& p) { handlers::run_path_control(p, id); });
        });
        flow->addWidget(b);
        return b;
    };
    // Grouped because all three need an outline of the current path; refresh enables and disables
    // them as one.
    outline_buttons_ = {
        action("paths-select", [] { return qs(l10n::options().make_selection); }),
        action("paths-fill", [] { return qs(l10n::options().fill); }),
        action("paths-stroke", [] { return qs(l10n::options().outline); }),
    };
    // Kept out of the group above, since it depends on a selection and not on a path.
    from_selection_ = action("paths-from-selection",
                             [] { return qs(l10n::draw_tools().step_path_from_selection); });
    from_selection_->set_tip([] {
        const auto& t = l10n::paths_view();
        ui::Tip tip;
        tip.title = std::string(l10n::draw_tools().step_path_from_selection);
        tip.description = std::string(t.path_from_selection_tip);
        tip.also_called = std::string(t.make_work_path);
        return tip;
    });
    pc->addWidget(path_actions_);

    no_paths_ = new ui::components::EmptyState(QStringLiteral("no-paths"),
                                               QStringLiteral("icons/pen-tool.svg"), paths_);
    no_paths_->set_texts([] { return qs(l10n::inspector().no_paths_title); },
                         [] { return qs(l10n::paths_view().no_paths_description); });
    // While there are no paths the toolbar and the actions are hidden, so this action is what the
    // empty view offers for starting one.
    no_paths_->set_action([] { return qs(l10n::inspector().draw_a_path); },
                          [this, weak] {
                              later(this, weak,
                                    [](SelectionPathsPart& p) { handlers::draw_a_path(p); });
                          });
    pc->addWidget(no_paths_);
    col->addWidget(paths_);
    col->addStretch(1);
    refresh();
}

// Lists the composite, the colour channels, then the saved selections, keyed "all", "c" + index
// and "a" + index. An RGB document with two saved selections gives all, c0, c1, c2, a0, a1. The
// keys are positions, so they hold only until the channels or selections change, and the change
// count in refresh's key leads to new rows then.
void ChannelsPathsView::rebuild_channels(const DocumentTab& tab, std::optional<unsigned> viewed,
                                         std::optional<std::size_t> chosen_saved) {
    clear_layout(channel_rows_);
    const raster::Document& doc = tab.document();
    const auto names = channel_names(doc.mode);
    // `key` is copied into the click function, which runs long after this call has returned.
    const auto row = [this](const std::string& key, const QString& label, bool chosen,
                            const char* icon) {
        auto* r = new Row(
            QStringLiteral("channels-") + qs(key), label, chosen,
            [this, key] {
                later(this, paths_part_,
                      [key](SelectionPathsPart& p) { handlers::choose_channel_row(p, key); });
            },
            channel_rows_->parentWidget());
        r->set_icon(QLatin1String(icon));
        channel_rows_->addWidget(r);
    };
    // With one channel the composite would repeat it, so it is left out. The composite is the
    // chosen row when neither a single channel nor a saved selection is.
    if (names.size() > 1)
        row("all", qs(composite_name(doc.mode)), !viewed && !chosen_saved, "icons/palette.svg");
    // An empty optional equals no index, so without a viewed channel none of these rows is marked;
    // with `viewed` at 1 it is "c1".
    for (std::size_t i = 0; i < names.size(); ++i)
        row("c" + std::to_string(i), qs(names[i]), viewed == i, "icons/contrast.svg");
    const auto saved = records::read_saved_channels(doc.kept_resources);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const std::string key = "a" + std::to_string(i);
        row(key, qs(saved[i].name), chosen_saved == i, "icons/square-dashed.svg");
        // The helper returns nothing, so the row just added is fetched as the layout's last item.
        // The cast relies on this layout holding Row widgets and nothing else.
        static_cast<Row*>(channel_rows_->itemAt(channel_rows_->count() - 1)->widget())
            ->set_rename([this, key](QString name) {
                later(this, paths_part_, [key, name = name.toStdString()](SelectionPathsPart& p) {
                    handlers::rename_saved_selection(p.document_editing(), key, name);
                });
            });
    }
}

// Lists the work path, if any, as "work" and the saved paths as "p" + index. `valid` tells whether
// `chosen` points at a saved path: true with 1 marks "p1", while false marks the work path and
// leaves `chosen` unread.
void ChannelsPathsView::rebuild_paths(const DocumentTab& tab, bool valid, std::uint64_t chosen) {
    clear_layout(path_rows_);
    const records::DocExtra extra = records::doc_extra(tab.document());
    const bool none = extra.paths.empty() && !extra.work_path;
    // Without any path the empty state stands alone.
    no_paths_->setVisible(none);
    for (QWidget* w : {path_bar_, path_list_, path_actions_}) w->setVisible(!none);
    // Returns the row, unlike the helper for channels, so that the caller can add the icon and,
    // for saved paths, the renaming.
    const auto row = [this](const std::string& key, const QString& label, bool on) {
        auto* r = new Row(
            QStringLiteral("paths-") + qs(key), label, on,
            [this, key] {
                later(this, paths_part_,
                      [key](SelectionPathsPart& p) { handlers::select_path_row(p, key); });
            },
            path_rows_->parentWidget());
        path_rows_->addWidget(r);
        return r;
    };
    if (extra.work_path)
        row("work", qs(l10n::paths_view().work_path_row), !valid)
            ->set_icon(QStringLiteral("icons/pen-tool.svg"));
    for (std::size_t i = 0; i < extra.paths.size(); ++i) {
        const std::string key = "p" + std::to_string(i);
        Row* r = row(key, qs(extra.paths[i].name), valid && chosen == i);
        r->set_icon(QStringLiteral("icons/spline.svg"));
        r->set_rename([this, key](QString name) {
            later(this, paths_part_,
                  [key, name = name.trimmed().toStdString()](SelectionPathsPart& p) {
                      // An emptied name keeps the old one.
                      if (!name.empty()) handlers::rename_path(p.document_editing(), key, name);
                  });
        });
    }
}

// Has to run after any change to the tab, the language, the view or the choice. The locked pointer
// is held to the end, so the part and its tab cannot vanish midway.
void ChannelsPathsView::refresh() {
    auto p = paths_part_.lock();
    const DocumentTab* tab = p ? p->current_tab() : nullptr;
    const std::uint8_t view = p ? p->layers_view() : 0;
    // View 1 is the channels and 2 the paths; with any other value, or with no tab, the whole
    // widget hides.
    setVisible(tab && (view == 1 || view == 2));
    // `tab` is set only when `p` is, so both can be used from here on. The keys stay as they are:
    // rows built for a tab still fit if it comes back unchanged.
    if (!tab) return;
    channels_->setVisible(view == 1);
    paths_->setVisible(view == 2);
    // The change count stands for the document's content, which spares comparing names and paths
    // one by one. The separators keep neighbouring numbers apart: tab 1 with count 23 must not
    // read like tab 12 with count 3.
    const std::string base = std::to_string(l10n::current_index()) + ':' + std::to_string(tab->id) +
                             ':' + std::to_string(tab->change_count);
    const std::optional<unsigned> viewed = p->viewed_channel(tab->id);
    const std::optional<std::size_t> chosen_saved = p->chosen_saved_channel(tab->id);
    // 99 and 999 stand for "none" here. Language 0, tab 7, count 12 and no choice give
    // "0:7:12:99:999".
    std::string ckey = base + ':' + std::to_string(viewed.value_or(99)) + ':' +
                       std::to_string(chosen_saved.value_or(999));
    // Only the view on show is rebuilt, and its key is stored only then, so the other one catches
    // up when it is next shown. Skipping equal keys also leaves the rows alone during a rename,
    // whose field is a child of its row.
    if (view == 1 && ckey != channels_key_) {
        channels_key_ = std::move(ckey);
        rebuild_channels(*tab, viewed, chosen_saved);
    }
    const auto [valid, chosen] = p->selected_path_index();
    // The choice is part of the key because a row's marking is fixed when it is made. With the
    // first saved path chosen, the example above becomes "0:7:12:1:0".
    std::string pkey = base + ':' + std::to_string(valid) + ':' + std::to_string(chosen);
    if (view == 2 && pkey != paths_key_) {
        paths_key_ = std::move(pkey);
        rebuild_paths(*tab, valid, chosen);
    }
    // Set on every refresh and not with the rows, as what can be loaded is the part's answer and
    // not in the key.
    load_->setEnabled(p->load_choice().has_value());
    if (view == 2) {
        // The pen's path in progress and the selection change without a new step.
        path_save_->setEnabled(records::doc_extra(tab->document()).work_path.has_value());
        // Covers whatever the part counts as the current path, so these buttons can be on without
        // a saved path being chosen.
        const bool outline = p->current_path_outline().has_value();
        for (auto* b : outline_buttons_) b->setEnabled(outline);
        from_selection_->setEnabled(tab->selection.has_value());
        for (auto* b : {path_new_, path_save_, path_delete_}) b->refresh();
        for (auto* b : outline_buttons_) b->refresh();
        from_selection_->refresh();
    }
    // Deleting needs a chosen saved selection; a colour channel or the composite leaves the button
    // off.
    delete_->setEnabled(chosen_saved.has_value());
    no_paths_->refresh();
}

}  // namespace corvel_app::editor::panels::qt
