/*
 * Builds the frameless main window and keeps its layers in order. The root's layout holds the
 * body, while the toast layer and the opening indicator are children of the root outside that
 * layout, raised again whenever set_body swaps the body. A host state change runs refresh_opening,
 * which hands the text to the indicator and then places it; a resize only places it again. Window
 * commands are registered on the root, and a process-wide guarded pointer backs main_window.
 */
#include "shell/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "shell/keymap/command.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"
#include "ui/components/frame_edges.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/toast_view.h"
#include "ui/core/palette.h"
#include "ui/logo/about_box.h"

namespace shell::qt {

namespace {
// A QPointer clears itself when the window is destroyed, so main_window returns null afterwards
// without anyone resetting it.
QPointer<MainWindow>& main_slot() {
    static QPointer<MainWindow> w;
    return w;
}
}  // namespace

// A rounded pill: a turning arc and the text of the open under way. It lets every pointer
// event through, so the window stays as usable as it is without it.
class OpeningIndicator : public QWidget {
  public:
    explicit OpeningIndicator(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("opening-indicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 16, 8);
        row->setSpacing(10);
        spinner_ = new QWidget(this);
        spinner_->setObjectName(QStringLiteral("opening-spinner"));
        spinner_->setFixedSize(16, 16);
        spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(spinner_);
        text_ = new QLabel(this);
        text_->setObjectName(QStringLiteral("opening-name"));
        row->addWidget(text_);
        // The spinner is a plain QWidget whose picture is drawn in eventFilter; without this
        // filter it would stay blank.
        spinner_->installEventFilter(this);
        turn_.setInterval(50);
        connect(&turn_, &QTimer::timeout, this, [this] {
            // Steps of 30 degrees every 50 ms make one full turn in 0.6 s.
            angle_ = (angle_ + 30) % 360;
            spinner_->update();
        });
        hide();
    }
    void set_text(const std::optional<std::string>& text) {
        if (!text) {
            turn_.stop();
            hide();
            return;
        }
        text_->setFont(ui::ui_font(ui::type_styles::body_medium));
        QPalette p = text_->palette();
        p.setColor(QPalette::WindowText, role(ui::pal::primary_text));
        text_->setPalette(p);
        text_->setText(QString::fromStdString(*text));
        // The size follows the label, so this comes after the font and the text are set.
        adjustSize();
        // Starting a running timer restarts its interval, so calls less than 50 ms apart would
        // hold the arc still.
        if (!turn_.isActive()) turn_.start();
        show();
        raise();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(role(ui::pal::divider), 1));
        p.setBrush(role(ui::pal::raised_surface));
        // The half-pixel inset keeps the 1 px outline inside the widget, and a radius of half the
        // height rounds the ends fully.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0,
                          height() / 2.0);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == spinner_ && e->type() == QEvent::Paint) {
            QPainter p(spinner_);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r = QRectF(spinner_->rect()).adjusted(2, 2, -2, -2);
            p.setPen(QPen(role(ui::pal::divider), 2));
            p.drawEllipse(r);
            p.setPen(QPen(role(ui::pal::accent), 2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The
            // negated start turns the 100 degree arc clockwise as angle_ grows.
            p.drawArc(r, -angle_ * 16, 100 * 16);
            return true;
        }
        return QWidget::eventFilter(watched, e);
    }

  private:
    // Looks the colour up in the current palette on each call, so a repaint is enough for the
    // painted parts to follow a palette change.
    static QColor role(int r) { return ui::to_qcolor(ui::current_ui_palette()[r]); }
    QWidget* spinner_ = nullptr;
    QLabel* text_ = nullptr;
    QTimer turn_;
    int angle_ = 0;
};

MainWindow* main_window() {
    return main_slot().data();
}
void set_main_window(MainWindow* w) {
    main_slot() = w;
}

void redraw_all_windows() {
    for (QWidget* w : QApplication::allWidgets()) {
        // sendEvent delivers at once and leaves the event with the caller, so a stack object will
        // do, and each widget has handled the change before its repaint is queued.
        QEvent e(QEvent::LanguageChange);
        QApplication::sendEvent(w, &e);
        w->update();
    }
}

QSize MainWindow::minimum_for(const QSize& available) {
    // The inner bound keeps the result at least 1 x 1 even when the available size is empty.
    return QSize(960, 600).boundedTo(available.expandedTo(QSize(1, 1)));
}

MainWindow::Bounds MainWindow::opening_bounds(const std::optional<WindowState>& stored) {
    if (stored) {
        const QRect r(int(stored->x), int(stored->y), int(stored->width), int(stored->height));
        // Only the top 40 px are tested: a window stored at y = -100 above a screen starting at 0
        // has its strip at -100..-60 and is turned down, even if its lower part would show. Its
        // maximized flag is then dropped as well.
        const QRect title(r.x(), r.y(), r.width(), 40);
        for (const QScreen* s : QGuiApplication::screens())
            if (s->availableGeometry().intersects(title)) return {r, stored->maximized};
    }
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {QRect(0, 0, 1440, 900)};
    const QRect a = s->availableGeometry();
    const int w = qMin(1440, a.width()), h = qMin(900, a.height());
    // On an available area of 1920 x 1040 at the origin this gives 1440 x 900 at (240, 70).
    return {QRect(a.x() + (a.width() - w) / 2, a.y() + (a.height() - h) / 2, w, h)};
}

MainWindow::MainWindow(std::string display_name, QWidget* parent)
    : QMainWindow(parent), display_name_(std::move(display_name)) {
    setObjectName(QStringLiteral("main-window"));
    setWindowFlag(Qt::FramelessWindowHint);
    // Reads the member, since the parameter has been moved from by now.
    setWindowTitle(QString::fromStdString(display_name_));
    const QScreen* screen = QGuiApplication::primaryScreen();
    setMinimumSize(minimum_for(screen ? screen->availableGeometry().size() : QSize(960, 600)));
    setGeometry(opening_bounds(std::nullopt).rect);
    root_ = new QWidget(this);
    root_->setObjectName(QStringLiteral("editor-root"));
    // Not on a click: a press on the window's chrome leaves the keys where they were; not on
    // Tab either, as it shows no focus of its own.
    root_->setFocusPolicy(Qt::NoFocus);
    root_->setAutoFillBackground(true);
    set_key_context(root_, keymap::CorvelEditor.data());
    auto* lay = new QVBoxLayout(root_);
    lay->setContentsMargins(0, 0, 0, 0);
    body_ = new QWidget(root_);
    body_->setObjectName(QStringLiteral("editor-body"));
    lay->addWidget(body_);
    setCentralWidget(root_);
    toasts_ = new ui::components::ToastLayer(root_);
    opening_ = new OpeningIndicator(root_);
    // Registered after opening_ exists, because the callback reaches it through refresh_opening.
    // The id is kept for the destructor.
    host_observer_ = observe_host([this](HostChange change) {
        if (change == HostChange::state) refresh_opening();
    });

    namespace sc = keymap::shell_commands;
    auto& d = CommandDispatcher::instance();
    d.on_widget(root_, sc::About, [this](const Command&) { show_about(); });
    d.on_widget(root_, sc::Minimize, [this](const Command&) { showMinimized(); });
    d.on_widget(root_, sc::ZoomWindow,
                [this](const Command&) { isMaximized() ? showNormal() : showMaximized(); });
    // The editor's view takes ctrl-w for its documents; an empty body has none to close.
    d.on_widget(root_, sc::CloseDocument, [](const Command&) {});
    edges_ = new ui::components::FrameEdges(this);
}

MainWindow::~MainWindow() {
    // The observer captures this, so it must be gone before the window is.
    stop_observing_host(host_observer_);
}

QWidget* MainWindow::opening_indicator() const {
    return opening_;
}

void MainWindow::refresh_opening() {
    DocumentHost* h = shell_host()->document_host();
    // Without a document host the indicator is hidden, just as when the host has no text. The text
    // goes in before placing, because place_opening skips a hidden indicator and uses its size
    // hint.
    opening_->set_text(h ? h->opening_text() : std::nullopt);
    place_opening();
}

void MainWindow::place_opening() {
    if (!opening_->isVisible()) return;
    // Centred below the title bar, over whatever the body shows.
    const QSize s = opening_->sizeHint();
    opening_->setGeometry((root_->width() - s.width()) / 2, 52, s.width(), s.height());
    opening_->raise();
}

// No layout manages the indicator, so its centring has to be redone whenever the width changes.
void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    place_opening();
}

Qt::Edges MainWindow::resize_edges_at(QPoint p) const {
    return edges_->edges_at(p);
}

// The old body is deleted before the new one goes in, so the argument must be a different,
// non-null widget, and pointers to the old body are dead after the call.
void MainWindow::set_body(QWidget* body) {
    auto* lay = static_cast<QVBoxLayout*>(root_->layout());
    lay->removeWidget(body_);
    delete body_;
    body_ = body;
    body_->setParent(root_);
    lay->addWidget(body_);
    // A newly parented child lands on top of its siblings, so both overlays are lifted over it
    // again, the indicator last and therefore highest.
    toasts_->raise();
    opening_->raise();
}

void MainWindow::show_about() {
    // The box is made on first use and then reused; about_ is a QPointer, so a box destroyed in
    // between is simply made anew.
    if (!about_) about_ = new AboutBox(display_name_, this);
    about_->refresh();
    about_->show();
    about_->raise();
}

void MainWindow::changeEvent(QEvent* e) {
    // toasts_ is null until the constructor reaches it, and change events can already arrive
    // before that.
    if (e->type() == QEvent::LanguageChange && toasts_) toasts_->refresh();
    QMainWindow::changeEvent(e);
}

}  // namespace shell::qt
