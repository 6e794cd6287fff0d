#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "common/qt/qstring.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/sheets/qt/picture_bodies.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "common/log.h"
#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/num_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/sheets/qt/sheet_bodies.h"
#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "l10n/base_texts.h"
#include "shell/qt/commands.h"
#include "ui/components/program_style.h"
#include "ui/components/sheet_frame.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::sheets::qt {

namespace {

std::map<SheetKind, BodyFactory>& bodies() {
    static std::map<SheetKind, BodyFactory> m;
    return m;
}

// A command's number as a kind; out-of-range numbers stay out of range rather than wrap.
std::uint8_t narrow_kind(const shell::qt::Command& c) {
    return std::uint8_t(std::min<std::uint64_t>(c.data.value_or(0), 255));
}

constexpr int padding = 20, spacing = 10, button_gap = 8;

// Keeps the editor's sheet and the dialog showing it in step; lives as a child of the view.
class SheetHost final : public QObject {
  public:
    SheetHost(QWidget* view, SheetsHost& host)
        : QObject(view), view_(view), host_(host.weak_from_this()) {
        setObjectName(QStringLiteral("sheet-host"));
        QPointer<SheetHost> self = this;
        host.set_sheet_changed([self] {
            if (self) self->sync();
        });
        connect(qApp, &QGuiApplication::focusWindowChanged, this,
                [this](QWindow* now) { keep_keys_on_sheet(now); });
    }
    ~SheetHost() override {
        if (auto h = host_.lock()) h->set_sheet_changed(nullptr);
        // The sheet's window belongs to the editor's window, which may go on a little longer
        // than its view (the window is deleted after the event loop); it never outlives this.
        if (QPointer<SheetDialog> d = dialog_) {
            dialog_ = nullptr;
            d->disconnect(this);
            delete d.data();
        }
    }
    SheetDialog* dialog() const { return dialog_; }

    void sync() {
        auto h = host_.lock();
        if (!h) return;
        if (dialog_ && dialog_->sheet() == h->shown_sheet()) {
            dialog_->refresh();
            return;
        }
        if (dialog_) {
            // The editor closed this sheet (a button, or another sheet opened over it).
            QPointer<SheetDialog> d = dialog_;
            dialog_ = nullptr;
            common::log_debug("editor::sheets", "closed");
            d->hide();
            d->deleteLater();
            restore_focus();
        }
        const std::shared_ptr<Sheet> opened = h->shown_sheet();
        if (!opened) return;
        focus_.take(view_->window());
        auto* d = new SheetDialog(*h, opened, view_->window());
        common::log_debug("editor::sheets",
                          "open " + std::to_string(int(opened->kind())) + " " + opened->title());
        dialog_ = d;
        std::weak_ptr<SheetsHost> weak = h;
        std::weak_ptr<Sheet> shown = opened;
        // Escape, or any other close the toolkit makes: the sheet closes without its handler.
        connect(d, &QDialog::finished, this, [this, weak, shown, d](int) {
            if (dialog_ != d) return;
            dialog_ = nullptr;
            common::log_debug("editor::sheets", "dismissed");
            d->deleteLater();
            auto host = weak.lock();
            if (host && host->shown_sheet() && host->shown_sheet() == shown.lock())
                host->close_sheet();
            restore_focus();
        });
        d->open();
    }

  private:
    void restore_focus() { focus_.give_back(); }

    // A click on the window beside the sheet has the window system make that window the active
    // one (an X server does, with a window manager or without), though the sheet blocks it and
    // Qt drops every key sent there. The sheet, or a question up over it, takes the keys back.
    void keep_keys_on_sheet(QWindow* now) {
        if (!dialog_ || !dialog_->isVisible() || !now || now != view_->window()->windowHandle())
            return;
        QPointer<QWidget> target = dialog_.data();
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            target = modal;
        // After the activation under way has been handled, so this one is the last.
        QTimer::singleShot(0, this, [target] {
            if (!target || !target->isVisible()) return;
            target->raise();
            target->activateWindow();
        });
    }

    QWidget* view_;
    std::weak_ptr<SheetsHost> host_;
    QPointer<SheetDialog> dialog_;
    shell::qt::FocusReturn focus_;
};

}  // namespace

namespace {

// Return in a sheet's number field commits the number, then presses the sheet's default
// button, as in any dialog.
void press_default_on_enter(QWidget* body) {
    for (QWidget* w : body->findChildren<QWidget*>()) {
        auto* field = dynamic_cast<widgets::qt::NumFieldView*>(w);
        if (!field) continue;
        QPointer<QWidget> at(field);
        field->set_on_enter([at] {
            if (!at) return;
            for (QPushButton* b : at->window()->findChildren<QPushButton*>())
                if (b->isDefault() && b->isVisible() && b->isEnabled()) {
                    b->click();
                    return;
                }
        });
    }
}

}  // namespace

void register_sheet_body(SheetKind kind, BodyFactory factory) {
    bodies()[kind] = [factory = std::move(factory)](Sheet& s, QWidget* parent) {
        SheetBody* body = factory(s, parent);
        if (body) press_default_on_enter(body);
        return body;
    };
}

void style_note(QLabel* label) {
    QFont f = label->font();
    f.setPixelSize(12);
    f.setWeight(QFont::Normal);
    label->setFont(f);
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ui::theme_color(QStringLiteral("muted.foreground")));
    label->setPalette(p);
}

namespace {

// The sheets whose work shows on the canvas while they are open: the scrim leaves it clear, so
// the preview is judged in its true colours.
bool previews_on_canvas(SheetKind k) {
    switch (k) {
        case SheetKind::colour_range:
        case SheetKind::layer_style:
        case SheetKind::adjustment:
        case SheetKind::filter:
        case SheetKind::refine_edge:
            return true;
        default:
            return false;
    }
}

// What a sheet that shows its work on the canvas leaves undimmed: the canvas.
std::function<QRect()> canvas_kept_clear(SheetKind kind, QWidget* window) {
    if (!previews_on_canvas(kind)) return {};
    QPointer<QWidget> w = window;
    return [w]() -> QRect {
        QWidget* canvas = w ? w->findChild<QWidget*>(QStringLiteral("canvas")) : nullptr;
        if (!canvas || !canvas->isVisible()) return {};
        return QRect(canvas->mapTo(w, QPoint(0, 0)), canvas->size());
    };
}

// The picture where the canvas shows it, in global coordinates; empty without one in sight.
std::function<QRect()> picture_on_screen(std::weak_ptr<SheetsHost> host, QWidget* window) {
    QPointer<QWidget> w = window;
    return [host = std::move(host), w]() -> QRect {
        auto h = host.lock();
        QWidget* area = w ? w->findChild<QWidget*>(QStringLiteral("canvas")) : nullptr;
        const raster::Document* doc = h ? h->hub().shown_picture() : nullptr;
        const canvas::view::TileCanvas* c = h ? h->shown_canvas() : nullptr;
        if (!area || !area->isVisible() || !doc || !c) return {};
        double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
        for (const auto& [x, y] : {std::pair{0.0, 0.0},
                                   {double(doc->width), 0.0},
                                   {0.0, double(doc->height)},
                                   {double(doc->width), double(doc->height)}}) {
            const canvas::view::Point p = c->picture_to_view_point(x, y);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        const QRect shown = QRectF(QPointF(x0, y0), QPointF(x1, y1)).toAlignedRect() & area->rect();
        if (shown.isEmpty()) return {};
        return QRect(area->mapToGlobal(shown.topLeft()), shown.size());
    };
}

}  // namespace

SheetDialog::SheetDialog(SheetsHost& host, std::shared_ptr<Sheet> sheet, QWidget* window)
    : ui::components::SheetWindow(window, canvas_kept_clear(sheet->kind(), window)),
      host_(host.weak_from_this()),
      sheet_(std::move(sheet)) {
    setObjectName(QStringLiteral("sheet"));
    set_keep_visible(picture_on_screen(host_, window));
    setFixedWidth(int(sheet_width(sheet_->kind())) + 2 * shadow_room());
    QWidget* card = frame();
    auto* col = panels::qt::column_layout(card, padding, spacing);
    title_ = new QLabel(card);
    title_->setObjectName(QStringLiteral("sheet-title"));
    QFont tf = title_->font();
    tf.setPixelSize(18);
    tf.setWeight(QFont::DemiBold);
    title_->setFont(tf);
    col->addWidget(title_);
    auto it = bodies().find(sheet_->kind());
    if (it != bodies().end()) {
        body_ = it->second(*sheet_, card);
        if (body_) col->addWidget(body_);
    }
    const std::string confirm = sheet_->confirm_text();
    if (!confirm.empty()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(button_gap);
        row->addStretch(1);
        auto* cancel = new QPushButton(card);
        cancel_ = cancel;
        cancel->setObjectName(QStringLiteral("sheet-cancel"));
        cancel->setAutoDefault(false);
        ui::components::set_button_variant(cancel, ui::components::ButtonVariant::Ghost);
        auto* ok = new QPushButton(card);
        ok_ = ok;
        ok->setObjectName(QStringLiteral("sheet-ok"));
        ok->setDefault(true);
        ui::components::set_button_variant(ok, ui::components::ButtonVariant::Primary);
        row->addWidget(cancel);
        row->addWidget(ok);
        col->addLayout(row);
        // The handler runs, then the editor closes the sheet and the host closes this dialog.
        std::weak_ptr<SheetsHost> weak = host_;
        connect(cancel, &QPushButton::clicked, this, [weak] {
            if (auto h = weak.lock()) h->cancel_sheet();
        });
        connect(ok, &QPushButton::clicked, this, [weak] {
            if (auto h = weak.lock()) h->confirm_sheet();
        });
    }
    refresh();
}

void SheetDialog::refresh() {
    title_->setText(QString::fromStdString(sheet_->title()));
    if (cancel_) cancel_->setText(common::qt::qs(l10n::base().cancel));
    if (ok_) ok_->setText(QString::fromStdString(sheet_->confirm_text()));
    // A sheet without a title (the command search) starts with its body, not a blank line.
    title_->setVisible(!title_->text().isEmpty());
    if (body_) body_->refresh();
    fit_to_content();
}

void SheetDialog::changeEvent(QEvent* e) {
    ui::components::SheetWindow::changeEvent(e);
    if (e->type() != QEvent::LanguageChange || rebuild_pending_) return;
    // Every widget hears of the change in turn: the body goes after that round.
    rebuild_pending_ = true;
    QPointer<SheetDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->rebuild_pending_ = false;
        self->rebuild_body();
        self->refresh();
    });
}

namespace {

// The controls of a body that take the focus, in the order they were made: a body built again
// from the same sheet makes the same ones in the same order.
std::vector<QWidget*> focus_stops(const QWidget* body) {
    std::vector<QWidget*> out;
    for (QWidget* w : body->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus) out.push_back(w);
    return out;
}

}  // namespace

void SheetDialog::rebuild_body() {
    auto it = bodies().find(sheet_->kind());
    if (!body_ || it == bodies().end()) return;
    const std::vector<QWidget*> before = focus_stops(body_);
    // The control the sheet gives the keys to, also while another window (the settings) has
    // them.
    const auto held = std::find(before.begin(), before.end(), focusWidget());
    auto* col = static_cast<QVBoxLayout*>(frame()->layout());
    const int at = col->indexOf(body_);
    SheetBody* old = body_;
    body_ = it->second(*sheet_, frame());
    if (body_) col->insertWidget(at, body_);
    old->hide();
    old->deleteLater();
    if (!body_) return;
    body_->show();
    if (held == before.end()) return;
    const std::vector<QWidget*> now = focus_stops(body_);
    const auto index = std::size_t(held - before.begin());
    (index < now.size() ? now[index] : static_cast<QWidget*>(this))->setFocus(Qt::OtherFocusReason);
}

void install_sheet_host(QWidget* view, SheetsHost& sheets) {
    register_editor_sheet_bodies();
    auto* host = new SheetHost(view, sheets);
    host->setParent(view);
    namespace names = commands::names;
    std::weak_ptr<SheetsHost> weak = sheets.weak_from_this();
    auto& dispatcher = shell::qt::CommandDispatcher::instance();
    dispatcher.on_widget(view, names::OpenAdjustment, [weak](const shell::qt::Command& c) {
        if (auto h = weak.lock()) h->open_adjustment_sheet(narrow_kind(c));
    });
    dispatcher.on_widget(view, names::OpenFilter, [weak](const shell::qt::Command& c) {
        if (auto h = weak.lock()) h->open_filter_sheet(narrow_kind(c));
    });
    install_picture_sheet_commands(view, weak);
    // The numeric entry sheet's commands, each with its command number.
    const std::pair<std::string_view, NumCommand> numeric[] = {
        {names::ImageSize, NumCommand::image_size},
        {names::CanvasSize, NumCommand::canvas_size},
        {names::RotateArbitrary, NumCommand::rotate_arbitrary},
        {names::FeatherSelection, NumCommand::feather_selection},
        {names::ExpandSelection, NumCommand::expand_selection},
        {names::ContractSelection, NumCommand::contract_selection},
        {names::BorderSelection, NumCommand::border_selection},
        {names::SmoothSelection, NumCommand::smooth_selection},
        {names::Stroke, NumCommand::stroke},
        {names::NewGuide, NumCommand::new_guide},
        {names::NumericTransform, NumCommand::numeric_transform}};
    for (const auto& [name, command] : numeric)
        dispatcher.on_widget(view, name, [weak, command = command](const shell::qt::Command&) {
            if (auto h = weak.lock()) h->open_num_sheet(std::uint8_t(command));
        });
    dispatcher.on_widget(view, names::LayerStyle, [weak](const shell::qt::Command&) {
        if (auto h = weak.lock()) h->open_style_sheet();
    });
    dispatcher.on_widget(view, names::Fill, [weak](const shell::qt::Command&) {
        if (auto h = weak.lock()) h->open_fill_sheet();
    });
    // The colour chips: 1 the main colour chip, 0 the second colour chip.
    if (auto* chips = view->findChild<chrome::qt::ColourBlock*>(QStringLiteral("colours")))
        chips->set_on_click([weak](int which) {
            if (auto h = weak.lock()) h->open_color_sheet(which == 1);
        });
    dispatcher.on_widget(view, names::RefineEdge, [weak](const shell::qt::Command&) {
        if (auto h = weak.lock()) h->open_refine_sheet();
    });
}

SheetDialog* open_sheet_dialog(QWidget* view) {
    auto* host = view ? view->findChild<SheetHost*>(QStringLiteral("sheet-host")) : nullptr;
    return host ? host->dialog() : nullptr;
}

}  // namespace corvel_app::editor::sheets::qt
