/*
 * Builds the editor's frame, a title bar over a stack of start page and workspace, and keeps it in
 * step with the shown document. The constructor makes the lasting widgets once; after that
 * refresh() sends each kind of change to the parts that show it, and refresh_title() also picks
 * the page and places the help panel. Clicks leave as dispatched commands or as calls into parts_.
 * Callbacks that may outlive the frame hold it through a QPointer and do nothing once it is gone.
 */
#include "corvel_app/editor/chrome/qt/editor_frame.h"

#include "corvel_app/editor/chrome/learn_show_me.h"
#include "corvel_app/editor/chrome/qt/frame_parts.h"
#include "corvel_app/editor/chrome/qt/guide_checklist.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "shell/learn/panel.h"
#include "shell/learn/qt/learn_view.h"
#include "ui/components/tour.h"

#include "corvel_app/editor/panels/qt/inspector.h"
#include "ui/components/tabs.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/log.h"
#include "corvel_app/editor/chrome/frame_model.h"
#include "corvel_app/editor/commands/menus.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/handlers/inspector_handlers.h"
#include "corvel_app/editor/refresh.h"
#include "l10n/chrome_texts.h"
#include "raster/document.h"
#include "shell/app_record.h"
#include "shell/file_helpers.h"
#include "shell/preferences.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"
#include "shell/qt/main_window.h"
#include "shell/qt/preferences_value.h"
#include "ui/chrome/doc_title.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/appearance.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/fit_label.h"
#include "ui/components/overflow_row.h"
#include "ui/components/segmented.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/toast_view.h"
#include "ui/components/tool_rail.h"
#include "ui/components/tooltip.h"
#include "ui/core/text_format.h"
#include "ui/widgets/icon_button.h"

namespace corvel_app::editor::chrome::qt {

bool advanced_mode() {
    return ui::Appearance::instance().advanced().value();
}

namespace {

namespace names = commands::names;
using shell::keymap::Command;

// The fixed name stands in until an application record is set, so the window title and the menus
// have a name in either case.
std::string app_name() {
    return shell::app_is_set() ? std::string(shell::app().display_name) : "Orvane Lumara";
}

// The cast gives null both when nothing is held and when the held value is a record of another
// type; either way the caller gets no preferences.
std::optional<shell::Preferences> held_editor_preferences() {
    auto held = shell::qt::held_preferences();
    if (auto* v = dynamic_cast<const shell::qt::RecordValue<shell::Preferences>*>(held.get()))
        return v->record();
    return std::nullopt;
}

// Writes the preferences, while advanced_mode() reads the appearance. The mode switch is compared
// with the latter at each refresh_title().
void set_advanced(bool on) {
    shell::qt::update_preferences<shell::Preferences>(
        [on](shell::Preferences& p) { p.shell_fields.advanced = on; });
}

// A slot another view fills: it carries its id and paints nothing.
QWidget* slot(const char* id, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(id));
    return w;
}

// A thin box in a palette colour: the title bar's separator, the frame's borders.
class Line : public QWidget {
  public:
    Line(int w, int h, QWidget* parent) : QWidget(parent) { setFixedSize(w, h); }

  protected:
    // The palette is read at every paint and no colour is kept, so after a theme change a repaint
    // is enough.
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), ui::to_qcolor(ui::current_ui_palette()[ui::pal::divider]));
    }
};

// A box filled with a palette entry, with a one-pixel border on one side.
class Panel : public QWidget {
  public:
    enum class Edge { none, top, left };
    // `fill` is an index into the palette and not a colour, so that each paint looks up the
    // current theme's entry.
    Panel(const char* id, int fill, Edge edge, QWidget* parent)
        : QWidget(parent), fill_(fill), edge_(edge) {
        setObjectName(QLatin1String(id));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const auto& pal = ui::current_ui_palette();
        p.fillRect(rect(), ui::to_qcolor(pal[fill_]));
        // The border is drawn over the fill and lies inside the box, so the content needs a margin
        // of at least one pixel on that side to leave it visible.
        const QColor line = ui::to_qcolor(pal[ui::pal::divider]);
        if (edge_ == Edge::top) p.fillRect(QRect(0, 0, width(), 1), line);
        if (edge_ == Edge::left) p.fillRect(QRect(0, 0, 1, height()), line);
    }

  private:
    int fill_;
    Edge edge_;
};

// The AI Connect chip: a pill with the state's dot, the assistant icon and the label; a click
// opens the AI Connect settings, and a press never reaches the drag area behind it.
class AiChipView : public QWidget {
  public:
    // State and label are taken once, and the chip has no setter for them. When either changes,
    // refresh_title() sees a new key and has the title items rebuilt with a new chip.
    explicit AiChipView(const AiChip& chip, QWidget* parent = nullptr)
        : QWidget(parent), state_(chip.state) {
        setObjectName(QStringLiteral("ai-connect-chip"));
        setAttribute(Qt::WA_NoMousePropagation);
        // Hover repaints the chip when the pointer enters or leaves; without it the stronger fill
        // that paintEvent() picks by underMouse() could lag behind.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(24);
        setMinimumWidth(28);
        auto* row = new QHBoxLayout(this);
        // The left margin adds up to 40: 10 before the dot, 6 for the dot, a gap of 6, 12 for the
        // icon and a gap of 6. paintEvent() draws the dot at 10 and the icon at 22, so these
        // numbers must change together.
        row->setContentsMargins(10 + 6 + 6 + 12 + 6, 0, 10, 0);  // dot and icon are painted
        label_ = new ui::components::FitLabel(QStringLiteral("ai-connect-label"), this);
        label_->setFont(ui::ui_font(ui::TypeStyle{12, 16, 400}));
        label_->setMaximumWidth(200);
        label_->setMinimumWidth(0);
        label_->set_text(qs(chip.label));
        // Mouse events over the text go to the chip itself, so that a click on the label is
        // handled by the chip's release handler.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label_);
        ui::components::set_tip(this, [] {
            return ui::Tip{std::string(l10n::chrome().ai_tooltip), {}, {}, {}};
        });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fg = ui::theme_color(QStringLiteral("foreground"));
        QColor fill = fg;
        // The fill is a faint wash of the text colour, 5 percent of its opacity and 9 under the
        // pointer, so it follows light and dark themes without a colour of its own.
        fill.setAlphaF(fg.alphaF() * (underMouse() ? 0.09f : 0.05f));
        p.setPen(ui::theme_color(QStringLiteral("border")));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const char* dot = state_ == AiChipState::idle        ? "muted.foreground"
                          : state_ == AiChipState::connected ? "success.background"
                                                             : "primary.background";
        p.setPen(Qt::NoPen);
        p.setBrush(ui::theme_color(QLatin1String(dot)));
        // Both marks are centred on the height: at 24 pixels the dot's top is at 12 - 3 = 9 and
        // the icon's at (24 - 12) / 2 = 6.
        p.drawEllipse(QRectF(10, height() / 2.0 - 3, 6, 6));
        fg.setAlphaF(fg.alphaF() * 0.82f);
        p.drawPixmap(QPoint(22, (height() - 12) / 2),
                     ui::icon_pixmap(QStringLiteral("icons/bot.svg"), fg, 12, devicePixelRatioF()));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // Only a left release inside the chip opens the settings, so a press can still be taken back
    // by moving off.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            shell::qt::CommandDispatcher::instance().dispatch(
                shell::keymap::command(shell::keymap::shell_commands::AiConnectSettings), this);
    }

  private:
    AiChipState state_;
    ui::components::FitLabel* label_ = nullptr;
};

}  // namespace

QWidget* options_bar_separator(QWidget* parent) {
    auto* w = new Line(1, 20, parent);
    w->setObjectName(QStringLiteral("options-separator"));
    return w;
}

// Unlike Line and Panel, the caption stores its colour in the label's palette when it is made, so
// a new theme reaches it only when the caption is built again.
QWidget* options_bar_caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("options-caption"));
    l->setFont(ui::ui_font(ui::type_styles::small));
    l->setWordWrap(false);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText,
               ui::to_qcolor(ui::current_ui_palette()[ui::pal::secondary_text]));
    l->setPalette(p);
    return l;
}

namespace {
// A static inside a function is built at its first use, so the setter can run at any point of the
// start-up. The returned reference is what set_ai_connect_globals() assigns to.
std::function<std::optional<bool>()>& ai_connect_on_source() {
    static std::function<std::optional<bool>()> f;
    return f;
}
std::function<std::optional<AiConnectState>()>& ai_connect_chip_source() {
    static std::function<std::optional<AiConnectState>()> f;
    return f;
}
}  // namespace

// The two sources are picked up at different times: rebuild_menu_bar() looks up `on` at each call,
// while a frame takes `chip` in its constructor. Set both before the frame is made.
void set_ai_connect_globals(std::function<std::optional<bool>()> on,
                            std::function<std::optional<AiConnectState>()> chip) {
    ai_connect_on_source() = std::move(on);
    ai_connect_chip_source() = std::move(chip);
}

// Collects the present state and publishes the whole menu set anew, so whatever changes a check
// mark, the language or the appearance only has to call this. With no AI Connect source,
// ai_connect_on keeps its default.
void rebuild_menu_bar() {
    commands::MenuInputs in;
    if (const auto& on = ai_connect_on_source()) in.ai_connect_on = on();
    in.preferences = held_editor_preferences();
    // The remainder keeps the cast within 0 to 2, whatever number the appearance holds.
    in.appearance = shell::AppearanceMode(ui::Appearance::instance().mode() % 3);
    in.app_name = app_name();
    ui::publish_app_menus(commands::build_menus(in));
}

// Keeps the order of the drop and leaves out web addresses, so a drop of links alone gives an
// empty list.
std::vector<std::string> local_drop_paths(const QList<QUrl>& urls) {
    std::vector<std::string> out;
    for (const QUrl& u : urls)
        if (u.isLocalFile()) out.push_back(u.toLocalFile().toStdString());
    return out;
}

// The order of the steps matters. The body exists before the pages that are put into it, and all
// widgets that refresh() touches exist before built_ is set and the first refresh() runs at the
// end.
EditorFrame::EditorFrame(FrameParts parts, QWidget* canvas, QWidget* start, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), ai_(ai_connect_chip_source()) {
    setObjectName(QStringLiteral("corvel"));
    setAcceptDrops(true);
    auto* col = panels::qt::column_layout(this, 0, 0);
    title_bar_ = new ui::chrome::TitleBar({.show_menus = true, .compact_menus = true}, this);
    col->addWidget(title_bar_);
    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("editor-body-wrapper"));
    col->addWidget(body_, 1);

    // The panel belongs to no layout yet: refresh_title() puts it into the row of the page being
    // shown. Of its 380 pixels the margins leave 348 for the content, and the left margin also
    // clears the one-pixel border.
    help_panel_ = new Panel("help-panel", ui::pal::panel_background, Panel::Edge::left, this);
    help_panel_->setFixedWidth(380);
    auto* hp = new QVBoxLayout(help_panel_);
    hp->setContentsMargins(16, 16, 16, 16);
    // ---- Learn: the help panel shows the application's one Learn panel (the start screen's
    // Learn tab shows the same), and its "Show me" opens the guide's sample in this editor.
    hp->addWidget(
        new shell::learn::qt::LearnView(shell::learn::app_learn_panel(), false, help_panel_));
    // The coach marks of "Show me" are a one-step tour over the whole window, shown 350 ms
    // after the editor changed, when the anchor is laid out; a later one replaces it.
    tour_layer_ = new ui::components::Tour(this);
    {
        // The handler outlives the frame: it reaches the parts only while the files part, which
        // goes with the editor, lives.
        std::weak_ptr<FilesPart> files = parts_.files.weak_from_this();
        const ShowMeParts show{parts_.files, parts_.panels, *parts_.tools, parts_.changes};
        QPointer<ui::components::Tour> tour = tour_layer_;
        shell::learn::set_show_me_handler(
            [files, show, tour](const shell::learn::LearnGuide& guide) {
                // The locked pointer keeps the files part alive until the guide's action has run.
                // A guide without an action ends here.
                const auto held = files.lock();
                if (!held || !guide.action) return;
                run_show_me(
                    show, *guide.action,
                    [tour](const CoachMark& mark) {
                        // The tour is also the timer's context object, so if the frame goes within
                        // the 350 ms the call is dropped.
                        QTimer::singleShot(350, tour, [tour, mark] {
                            if (tour) tour->start({{mark.anchor, mark.title, mark.body}});
                        });
                    },
                    [](std::string_view follow_up) {
                        // The export sheet is the save guide's place; the sheet host opens it.
                        if (follow_up == "save")
                            shell::qt::CommandDispatcher::instance().dispatch(
                                {std::string(commands::names::Export), std::nullopt});
                    });
            });
    }
    // ---- end Learn

    start_page_ = new QWidget(body_);
    start_page_->setObjectName(QStringLiteral("start-page"));
    auto* sp = panels::qt::row_layout(start_page_, 0, 0);
    start->setParent(start_page_);
    sp->addWidget(start, 1);
    body_->addWidget(start_page_);
    workspace_ = build_workspace(canvas);
    body_->addWidget(workspace_);

    // Contact Support writes to the maker: the address is a setting of the build.
    shell::qt::CommandDispatcher::instance().on_widget(
        this, shell::keymap::shell_commands::ContactSupport, [](const shell::keymap::Command&) {
            // The address must be defined as a string literal, since QStringLiteral takes nothing
            // else.
            QDesktopServices::openUrl(
                QUrl(QStringLiteral("mailto:") + QStringLiteral(LUMARA_SUPPORT_ADDRESS)));
        });

    // Show or Hide Panels is the frame's own state: the rail and the inspector come and go.
    QPointer<EditorFrame> frame(this);
    shell::qt::CommandDispatcher::instance().on_widget(this, commands::names::TogglePanels,
                                                       [frame](const shell::keymap::Command&) {
                                                           if (frame) frame->toggle_panels();
                                                       });

    // The menus follow the preferences (check marks, language) and the appearance.
    QPointer<EditorFrame> self(this);
    // Nothing here takes this handler off again, so it may be called after the frame is gone; the
    // QPointer then turns it into a no-op.
    shell::qt::on_preferences_changed([self] {
        if (self) rebuild_menu_bar();
    });
    rebuild_menu_bar();
    // Until now refresh(), refresh_panel_width() and the language handling return early, because
    // events can arrive while the children are still being made.
    built_ = true;
    refresh();
}

// Builds the document page from top to bottom: the tab strip, then a row of rail, centre column
// and inspector. The centre column holds the options bar, the canvas and the status bar. The
// canvas is made by the caller and moved in here, and the widgets that are refreshed later are
// kept in members along the way.
QWidget* EditorFrame::build_workspace(QWidget* canvas) {
    auto* root = new QWidget(body_);
    root->setObjectName(QStringLiteral("workspace"));
    auto* col = panels::qt::column_layout(root, 0, 0);
    doc_tabs_ = new ui::components::TabStrip(QStringLiteral("doc-tabs"), root);
    // The strip reports a position, but tabs are shown by id. The ids are read at the click, and
    // the bounds test covers a position that no longer has a tab.
    doc_tabs_->set_on_select([this](std::size_t i) {
        const std::vector<std::uint32_t> ids = parts_.files.open_tabs().tab_ids();
        if (i < ids.size()) parts_.files.open_tabs().show_tab(ids[i]);
    });
    // Closing goes through the handler in parts_ by position, and does nothing when that handler
    // is not set.
    doc_tabs_->set_on_close([this](std::size_t i) {
        if (i < parts_.files.open_tabs().tab_ids().size() && parts_.close_tab) parts_.close_tab(i);
    });
    tabs_ = doc_tabs_;
    col->addWidget(tabs_);
    auto* row_box = new QWidget(root);
    row_box->setObjectName(QStringLiteral("workspace-body"));
    auto* row = panels::qt::row_layout(row_box, 0, 0);
    // The rail's holder: the rail (its own view fills the slot) and the colour block below it.
    rail_holder_ = new QWidget(row_box);
    rail_holder_->setObjectName(QStringLiteral("rail-holder"));
    rail_holder_->setProperty("tour-anchor", QStringLiteral("rail"));
    auto* rh = panels::qt::column_layout(rail_holder_, 0, 0);
    rail_ = build_tool_rail(rail_holder_);
    rh->addWidget(rail_, 1);
    colours_ = new ColourBlock(rail_holder_);
    // Given before the first refresh(): without a tool state ColourBlock::refresh() returns early
    // and the chips stay at their starting black and white.
    colours_->set_tool_state(parts_.tools);
    trace_chips_when_moved(colours_);
    // The colour chips stand at the rail's foot, on its background.
    tool_rail_->set_footer(colours_);
    row->addWidget(rail_holder_);
    auto* centre = new QWidget(row_box);
    centre->setObjectName(QStringLiteral("workspace-centre"));
    auto* c = panels::qt::column_layout(centre, 0, 0);
    c->addWidget(build_options_bar(centre));
    canvas->setParent(centre);
    canvas_ = canvas;
    // The canvas holds the editor's keys whenever nothing else in the window holds them.
    shell::qt::set_focus_home(canvas);
    // The filter lets the frame follow the pointer and the repaints of the canvas without the
    // canvas knowing the status bar. eventFilter() compares against canvas_, so that member must
    // be set first.
    canvas->installEventFilter(this);
    canvas->setProperty("tour-anchor", QStringLiteral("canvas"));
    c->addWidget(canvas, 1);
    // ---- Learn: the running guide's checklist stands over the canvas's top-left corner.
    guide_checklist_ = new GuideChecklist(parts_.files.weak_from_this(), parts_.tools, canvas);
    // ---- end Learn

    auto* bar = new Panel("status-bar", ui::pal::window_background, Panel::Edge::top, centre);
    bar->setFixedHeight(28);
    auto* bl = new QHBoxLayout(bar);
    // The top margin of 1 keeps the items off the border that Panel draws inside its own box.
    bl->setContentsMargins(12, 1, 12, 0);
    status_ = new ui::components::OverflowRow(QStringLiteral("status-items"), bar);
    status_->set_gap(14);
    status_->set_pack_start(true);
    QPointer<EditorFrame> self(this);
    // The row asks for its widgets through this function, so status_items() makes a new set each
    // time; once the frame is gone the list is empty.
    status_->set_rebuild([self] { return self ? self->status_items() : std::vector<QWidget*>{}; });
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("status-group"));
    auto* gl = panels::qt::row_layout(group, 0, 14);
    // The stretch stands before the labels, so they sit at the right end of the group.
    gl->addStretch(1);
    status_layer_ = new ui::components::FitLabel(QStringLiteral("status-layer"), group);
    status_layer_->set_hide_below(60);
    status_message_ = new ui::components::FitLabel(QStringLiteral("status-message"), group);
    for (auto* l : {status_layer_, status_message_}) {
        l->setFont(ui::ui_font(ui::type_styles::small));
        l->set_color_role(ui::pal::secondary_text);
        l->setMinimumWidth(0);
        gl->addWidget(l);
    }
    status_->set_trailing(group);
    bl->addWidget(status_);
    c->addWidget(bar);
    row->addWidget(centre, 1);
    inspector_ = slot("inspector", row_box);
    inspector_->setProperty("tour-anchor", QStringLiteral("inspector"));
    {
        auto* il = new QVBoxLayout(inspector_);
        il->setContentsMargins(0, 0, 0, 0);
        // make_inspector must be set and return a view: it is called without a test, and refresh()
        // uses the result directly.
        inspector_view_ = parts_.make_inspector(inspector_);
        il->addWidget(inspector_view_);
    }
    // refresh_title() finds this row through the inspector's parent and adds the help panel to its
    // end, so the inspector must stay a direct child of the row's box.
    row->addWidget(inspector_);
    col->addWidget(row_box, 1);
    return root;
}

void EditorFrame::toggle_help() {
    // The Learn panel's open state is the editor's, which redraws the window.
    parts_.panels.toggle_learn_panel();
    refresh();
}

void EditorFrame::refresh_panel_width() {
    if (built_ && shown_tab()) inspector_view_->refresh_width();
}

// The flag takes effect in refresh_title(), which shows or hides the rail and the inspector; the
// help panel doesn't depend on it.
void EditorFrame::toggle_panels() {
    panels_visible_ = !panels_visible_;
    refresh();
}

void EditorFrame::set_status_message(std::optional<std::string> m) {
    status_message_text_ = std::move(m);
    refresh_status();
}

// Makes new title bar items and hands them over in place of the earlier ones. doc_title_, undo_
// and redo_ are renewed only with a document, so other code may touch them only while one is
// shown. refresh_title() keeps to this by rebuilding before it fills them in.
void EditorFrame::rebuild_title_items() {
    const bool doc = shown_tab() != nullptr;
    QPointer<EditorFrame> self(this);
    // Returns a click handler for a command name. The command is made at once and stored in the
    // handler, so the name's text needn't outlive this call.
    auto dispatch = [self](std::string_view name) {
        return [self, c = shell::keymap::command(name)] {
            if (self) shell::qt::CommandDispatcher::instance().dispatch(c, self);
        };
    };

    std::vector<QWidget*> leading;
    if (doc) {
        auto* home =
            new ui::widgets::IconButton(QStringLiteral("home"), QStringLiteral("icons/house.svg"));
        home->set_tooltip_text([] { return qs(l10n::chrome().start_screen); });
        home->set_on_click(dispatch(names::ShowStart));
        leading.push_back(home);
        doc_title_ = new ui::chrome::DocTitle;
        doc_title_->set_badge(QColor(0x3b, 0x82, 0xf6), QStringLiteral("icons/paintbrush.svg"));
        leading.push_back(doc_title_);
        auto* sep = new QWidget;
        auto* sl = new QHBoxLayout(sep);
        sl->setContentsMargins(6, 0, 6, 0);
        sl->addWidget(new Line(1, 18, sep));
        leading.push_back(sep);
        undo_ =
            new ui::widgets::IconButton(QStringLiteral("undo"), QStringLiteral("icons/undo-2.svg"));
        undo_->set_on_click(dispatch(names::Undo));
        leading.push_back(undo_);
        redo_ =
            new ui::widgets::IconButton(QStringLiteral("redo"), QStringLiteral("icons/redo-2.svg"));
        redo_->set_on_click(dispatch(names::Redo));
        leading.push_back(redo_);
        // The tips are functions because the step they name changes with every edit and tab
        // switch. With no tab shown they fall back to the plain word.
        undo_->set_tooltip_text([self] {
            const auto* t = self ? self->shown_tab() : nullptr;
            return t ? qs(undo_button(*t).tip) : qs(l10n::chrome().undo);
        });
        redo_->set_tooltip_text([self] {
            const auto* t = self ? self->shown_tab() : nullptr;
            return t ? qs(redo_button(*t).tip) : qs(l10n::chrome().redo);
        });
    }
    // Called without a document as well: the empty list then clears the items that the last
    // document left.
    title_bar_->set_leading(std::move(leading));

    std::vector<ui::components::OverflowItem> items;
    // No source, or a source that reports nothing, means no chip. An item's second part is its
    // entry in the overflow menu; the chip and the export button have none.
    if (const auto ai = ai_ ? ai_() : std::nullopt)
        items.push_back({new AiChipView(ai_chip(ai->clients, ai->call_in_progress)), std::nullopt});
    // The mode switch; in the menu it offers the other mode.
    mode_ = new ui::components::SegmentedControl(QStringLiteral("mode-switch"));
    mode_->set_compact(true);
    mode_->setProperty("tour-anchor", QStringLiteral("mode"));
    auto mode_tip = [] {
        const auto& t = l10n::chrome();
        return ui::Tip{std::string(t.simple) + " / " + std::string(t.advanced),
                       std::string(t.mode_description),
                       {},
                       {}};
    };
    mode_->set_options({{[] { return qs(l10n::chrome().simple); }, mode_tip, {}},
                        {[] { return qs(l10n::chrome().advanced); }, mode_tip, {}}});
    // Set before the handler is attached, so building the switch can't write the preferences.
    mode_->set_selected(advanced_mode() ? 1 : 0);
    mode_->set_on_change([](std::size_t i) { set_advanced(i == 1); });
    // One reading serves both the entry's text and its action, so they can't disagree: in advanced
    // mode the entry reads as simple and sets the mode to false.
    const bool adv = advanced_mode();
    ui::MenuEntry mode_entry = ui::MenuEntry::item(
        "mode-switch-menu", std::string(adv ? l10n::chrome().simple : l10n::chrome().advanced),
        [adv] { set_advanced(!adv); });
    mode_entry.icon = "icons/sliders-horizontal.svg";
    items.push_back({mode_, mode_entry});

    auto* search =
        new ui::widgets::IconButton(QStringLiteral("search"), QStringLiteral("icons/search.svg"));
    search->set_tooltip_text([] { return qs(l10n::chrome().search); });
    search->set_on_click(dispatch(names::CommandPalette));
    ui::MenuEntry search_entry = ui::MenuEntry::item(
        "search-menu", std::string(l10n::chrome().search), dispatch(names::CommandPalette));
    search_entry.icon = "icons/search.svg";
    items.push_back({search, search_entry});

    help_ = new ui::widgets::IconButton(QStringLiteral("help"),
                                        QStringLiteral("icons/circle-question-mark.svg"));
    help_->set_tooltip_text([] { return qs(l10n::chrome().help); });
    help_->set_on_click([self] {
        if (self) self->toggle_help();
    });
    ui::MenuEntry help_entry =
        ui::MenuEntry::item("help-menu", std::string(l10n::chrome().help), [self] {
            if (self) self->toggle_help();
        });
    help_entry.icon = "icons/circle-question-mark.svg";
    items.push_back({help_, help_entry});

    if (doc) {
        auto* exp = new ui::components::Button(QStringLiteral("export"),
                                               ui::components::ButtonVariant::Primary,
                                               ui::components::ButtonSize::Small);
        exp->set_label([] { return qs(l10n::chrome().export_button); });
        exp->set_icon_path(QStringLiteral("icons/download.svg"));
        exp->set_tip([] {
            const auto& t = l10n::chrome();
            return ui::Tip{std::string(t.export_button),
                           std::string(t.export_description),
                           std::string("secondary-shift-e"),
                           {}};
        });
        exp->set_on_click(dispatch(names::Export));
        items.push_back({exp, std::nullopt});
    }
    title_bar_->set_items(std::move(items));
}

// Only watches: every path ends in the base class's answer, so the canvas still gets all of its
// events.
bool EditorFrame::eventFilter(QObject* watched, QEvent* e) {
    if (watched != canvas_) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
        case QEvent::MouseMove: {
            // Picture pixels under the pointer, through the view the canvas shows now.
            if (const auto* c = parts_.canvas_show.canvas) {
                const QPointF at = static_cast<QMouseEvent*>(e)->position();
                const canvas::view::Point p = c->view_to_picture_point(at.x(), at.y());
                parts_.canvas_tools.keep_pointer_position(std::pair(p.x, p.y));
            }
            schedule_status();
            break;
        }
        case QEvent::Leave:
            // An empty position tells the status row that the pointer is no longer over the
            // picture; otherwise the last coordinates would stay.
            parts_.canvas_tools.keep_pointer_position(std::nullopt);
            schedule_status();
            break;
        case QEvent::Paint:
            // A fit, a zoom step or its animation shows at the zoom chip.
            schedule_status();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, e);
}

// Sends each kind of change only to the parts that show it, so a small change doesn't redraw the
// whole frame. The counters in refreshes_ record how often each part ran. Inspector, status and
// tool bars need a document, while the title and the colours are refreshed without one too.
void EditorFrame::refresh(ChangeKinds kinds) {
    if (!built_) return;
    DocumentTab* tab = shown_tab();
    const TabRecord* record = tab ? parts_.files.open_tabs().record_of(tab->id) : nullptr;
    // A tab without a record counts as no document, because the title and the tab strip need both.
    const bool doc = tab != nullptr && record != nullptr;
    // A picture that came or went changes the whole window around it.
    if (doc != had_document_) kinds = ChangeKinds::all();
    if (kinds.any_of(frame_title_kinds)) refresh_title(tab, record);
    if (doc && kinds.any_of(frame_inspector_kinds)) {
        ++refreshes_.inspector;
        inspector_view_->refresh(kinds);
    }
    if (kinds.any_of(frame_colour_kinds)) {
        ++refreshes_.colours;
        colours_->refresh();
    }
    if (doc && kinds.any_of(frame_status_kinds)) refresh_status();
    if (doc && kinds.any_of(frame_tool_bar_kinds)) {
        ++refreshes_.tool_bars;
        refresh_tool_bars();
    }
    // Learn: the active tab may have changed.
    if (guide_checklist_ && kinds.any_of(document_change_kinds)) guide_checklist_->refresh();
}

// Brings the title bar, the window title, the shown page, the help panel and the tab strip in line
// with the shown tab. Title items are rebuilt only when a document came or went, when none were
// made yet, or when the AI chip differs; otherwise the present ones just take new values.
void EditorFrame::refresh_title(DocumentTab* tab, const TabRecord* record) {
    ++refreshes_.title;
    const bool doc = tab != nullptr && record != nullptr;
    std::optional<std::string> ai_key;
    if (const auto ai = ai_ ? ai_() : std::nullopt) {
        const AiChip chip = ai_chip(ai->clients, ai->call_in_progress);
        // Joins the label and the state's digit into one key to compare, so a label "X" in state 1
        // gives "X1". No chip gives an empty optional, which differs from every key.
        ai_key = chip.label + char('0' + int(chip.state));
    }
    // The test of mode_ covers the first run, when had_document_ may already equal `doc` though no
    // items exist.
    if (doc != had_document_ || !mode_ || ai_key != ai_key_) {
        had_document_ = doc;
        ai_key_ = ai_key;
        rebuild_title_items();
    }
    // When the frame has no window around it, window() is the frame itself and no title is set.
    if (QWidget* w = window(); w && w != this)
        // The document first, so a row of window buttons tells the pictures apart.
        w->setWindowTitle(doc ? qs(record->name) + QStringLiteral(" — ") + qs(app_name())
                              : qs(app_name()));
    if (doc) {
        const SaveState s = save_state(*tab, *record, parts_.journal);
        doc_title_->set_name(qs(record->name));
        doc_title_->set_status(qs(save_state_label(s)),
                               QStringLiteral("save-state: ") + qs(save_state_word(s)));
        // The status keeps the width of its longest word in the language, so that the buttons
        // after it stay put while "Edited" and "Kept safe" take turns.
        if (auto* status = doc_title_->findChild<QLabel*>(QStringLiteral("doc-status"))) {
            const QFontMetrics fm(status->font());
            int widest = 0;
            for (SaveState each : {SaveState::new_document, SaveState::saved, SaveState::kept_safe,
                                   SaveState::edited})
                // Measured as the label measures its own text.
                widest = std::max(widest,
                                  fm.boundingRect(QRect(0, 0, 2000, 2000), int(status->alignment()),
                                                  qs(save_state_label(each)))
                                      .width());
            // The margins are added because the minimum applies to the whole label and not just
            // its text. If the four words measure 30, 41, 66 and 48 pixels and each margin is 4,
            // the label keeps 74.
            status->setMinimumWidth(widest + status->contentsMargins().left() +
                                    status->contentsMargins().right());
        }
        undo_->setEnabled(undo_button(*tab).enabled);
        redo_->setEnabled(redo_button(*tab).enabled);
        undo_->refresh();
        redo_->refresh();
    }
    // Set only when they differ: each set repaints the control, and this runs with every change
    // of the tabs, the panels or the document.
    if (const std::size_t m = advanced_mode() ? 1 : 0; mode_ && mode_->selected() != m)
        mode_->set_selected(m);
    if (const bool open = parts_.panels.learn_panel_open(); help_ && help_->selected() != open)
        help_->set_selected(open);

    // The help panel stands beside the start screen or in the workspace's right column.
    QWidget* page = doc ? workspace_ : start_page_;
    body_->setCurrentWidget(page);
    // Each page's row layout can host the panel. The workspace's row is reached through the
    // inspector's parent, since no member holds it.
    QBoxLayout* host = doc ? static_cast<QBoxLayout*>(inspector_->parentWidget()->layout())
                           : static_cast<QBoxLayout*>(start_page_->layout());
    // The panel moves only when the page has changed. setParent() hides a widget, so the
    // setVisible() below must come after the move.
    if (help_panel_->parentWidget() != host->parentWidget()) {
        help_panel_->setParent(host->parentWidget());
        host->addWidget(help_panel_);
    }
    help_panel_->setVisible(parts_.panels.learn_panel_open());
    FileTabs& open = parts_.files.open_tabs();
    const std::vector<std::uint32_t> ids = open.tab_ids();
    // A single document needs no strip; it appears from two tabs on.
    tabs_->setVisible(doc && ids.size() >= 2);
    if (doc) {
        std::vector<ui::components::StripTab> strip;
        for (std::uint32_t id : ids)
            if (const DocumentTab* t = open.tab_by_id(id))
                if (const TabRecord* r = open.record_of(id))
                    strip.push_back(
                        {"doc-" + std::to_string(id), r->name, chrome::tab_not_saved(*t, *r)});
        // When the shown tab is not among the ids, the position passed lies past the last one and
        // so stands for no tab.
        doc_tabs_->set_tabs(std::move(strip), shown_index(ids).value_or(ids.size()));
    }
    rail_holder_->setVisible(panels_visible_);
    // The help panel takes the inspector's place: while it is open the inspector stays hidden even
    // if the panels are visible.
    inspector_->setVisible(panels_visible_ && !parts_.panels.learn_panel_open());
}

// Finds the position of the shown tab's id: with ids 7, 3, 9 and tab 3 shown the result is 1. It
// is empty when no tab is shown or the id is not in the list.
std::optional<std::size_t> EditorFrame::shown_index(const std::vector<std::uint32_t>& ids) const {
    const DocumentTab* tab = shown_tab();
    if (!tab) return std::nullopt;
    const auto at = std::find(ids.begin(), ids.end(), tab->id);
    if (at == ids.end()) return std::nullopt;
    return std::size_t(at - ids.begin());
}

// Accepts whatever carries addresses, web links included; which of them can be opened is sorted
// out at the drop.
void EditorFrame::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

// Splits the dropped paths by whether they can be opened. With three paths of which one is
// refused, two are opened and one message appears; several refused paths still give a single
// message.
void EditorFrame::dropEvent(QDropEvent* e) {
    std::vector<std::string> open, refused;
    for (auto& p : local_drop_paths(e->mimeData()->urls()))
        (shell::is_openable_image_path(p) ? open : refused).push_back(std::move(p));
    e->acceptProposedAction();
    if (!refused.empty())
        ui::components::show_toast({std::string(l10n::chrome().cannot_open_here), {}, false});
    if (open.empty()) return;
    // A handler set on the frame goes first, then the shell's document host; with neither, the
    // paths are only logged.
    if (open_dropped_) {
        open_dropped_(open);
    } else if (auto* host = shell::qt::shell_host()->document_host()) {
        host->open_paths(open, window());
    } else {
        for (const auto& p : open) common::log_info("corvel_app::editor", "dropped " + p);
    }
}

void EditorFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ui::chrome::trace_layout(this, {"canvas", "start-screen", "rail", "context", "inspector",
                                    "help-panel", "status-bar", "zoom-chip"});
}

void EditorFrame::changeEvent(QEvent* e) {
    // A language change reaches every widget in turn; the controls it replaces are deleted
    // only after that walk, never under it.
    if (e->type() == QEvent::LanguageChange && built_ && !retext_queued_) {
        retext_queued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the work, so a language change that arrives during the rebuild
                // queues another one.
                retext_queued_ = false;
                rebuild_menu_bar();
                // The new title items start without a name, a save state or the right enabled
                // buttons; the refresh() after them fills these in.
                rebuild_title_items();
                refresh();
            },
            Qt::QueuedConnection);
    }
    QWidget::changeEvent(e);
}

void EditorFrame::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The constructor's refresh may have run before the frame stood in a window, when no window
    // title could be set; this one catches up.
    refresh();
}

}  // namespace corvel_app::editor::chrome::qt
