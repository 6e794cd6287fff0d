// The recent files on Home: their cards with previews and dates, the checks that find moved or
// deleted files, and the preview loads, both on small pools of their own.
#include "l10n/l10n.h"
#include "shell/home/qt/start_screen.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "l10n/home_texts.h"
#include "l10n/shell_texts.h"
#include "shell/home/home.h"
#include "shell/home/qt/parts.h"
#include "ui/components/button.h"
#include "ui/components/section.h"
#include "ui/components/text_measure.h"
#include "ui/components/tooltip.h"
#include "ui/core/text_format.h"

namespace shell::home::qt {

using namespace parts;

namespace {

// The checks and the preview loads run on small pools of their own, so a hung network mount
// ties up two threads here and never the program's worker pool. The pools outlive every window;
// at exit their queued work is dropped and running work is waited for (a while), since a preview
// still decoding would otherwise read the decoders' and the worker pool's state while the
// program's statics are being destroyed.
QThreadPool* small_pool() {
    // Never deleted, so no destructor waits without limit on a hung thread at exit.
    auto* p = new QThreadPool;
    p->setMaxThreadCount(2);
    return p;
}

// Drops what has not started, then waits at most 3 seconds, so a hung read cannot hold up the exit
// for ever.
void drain_at_exit(QThreadPool* pool) {
    pool->clear();
    pool->waitForDone(3000);
}

// The pool is made on first use, and its exit handler is registered in the same step, once. The
// handler takes no captures because atexit accepts only a plain function, so it finds the pool by
// calling this function again.
QThreadPool& check_pool() {
    static QThreadPool* pool = [] {
        QThreadPool* p = small_pool();
        std::atexit([] { drain_at_exit(&check_pool()); });
        return p;
    }();
    return *pool;
}

// Apart from check_pool so that slow preview loads do not hold up the checks for missing files.
QThreadPool& preview_pool() {
    static QThreadPool* pool = [] {
        QThreadPool* p = small_pool();
        std::atexit([] { drain_at_exit(&preview_pool()); });
        return p;
    }();
    return *pool;
}

}  // namespace

// Builds the whole section anew from the host's list and the cached states and previews. It never
// waits for the disk checks or preview loads it starts: their results come back later and ask for
// a refresh, which shows them.
QWidget* StartScreen::build_recent(QWidget* parent, float w) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("start-recent"));
    box->setProperty("tour_anchor", QStringLiteral("start-recent"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    shell::qt::DocumentHost* h = host();
    std::vector<std::string> shown;
    std::vector<RecentFileState> states;
    for (const auto& e : h->recent_files()) {
        bool start = false;
        // Gives the state known so far and sets start when a check should be run. The file is
        // shown by its present state until that check reports back.
        RecentFileState s = checks_.state_of(e.path, start);
        if (start) start_check(e.path);
        // A missing file gets no card but is not removed from the host's list. shown and states
        // are filled together, so one index serves both.
        if (s.kind == RecentFileState::Kind::missing) continue;
        shown.push_back(e.path);
        states.push_back(s);
    }
    const int cols = recent_columns(w);

    auto* buttons = new QWidget;
    auto* bh = new QHBoxLayout(buttons);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->setSpacing(4);
    // Counts only the files that have cards, so missing ones do not bring up the button.
    if (recent_offers_see_all(shown.size(), cols)) {
        auto* all = new ui::components::Button(QStringLiteral("recent-all"),
                                               ui::components::ButtonVariant::Ghost,
                                               ui::components::ButtonSize::Small, buttons);
        // A copy is enough: the click flips the flag and asks for a refresh, and the next build
        // makes a new button with the other label.
        const bool expanded = recent_expanded_;
        all->set_label(
            [expanded] { return qs(expanded ? l10n::home().show_fewer : l10n::home().see_all); });
        all->set_on_click([this] {
            recent_expanded_ = !recent_expanded_;
            schedule_refresh();
        });
        bh->addWidget(all);
    }
    if (!shown.empty() && shell::qt::shell_host()->has_recent_files()) {
        auto* clear = new ui::components::Button(QStringLiteral("clear-recent"),
                                                 ui::components::ButtonVariant::Ghost,
                                                 ui::components::ButtonSize::Small, buttons);
        clear->set_label([] { return qs(l10n::shell().clear); });
        clear->set_on_click([this] {
            shell::qt::shell_host()->clear_recent_files();
            schedule_refresh();
        });
        bh->addWidget(clear);
    }
    auto* open = new ui::components::Button(QStringLiteral("open-file"),
                                            ui::components::ButtonVariant::Ghost,
                                            ui::components::ButtonSize::Small, buttons);
    open->set_label([] { return qs(l10n::home().open_files); });
    open->set_shortcut("ctrl-o");
    open->set_on_click([this] { open_files_prompt(); });
    bh->addWidget(open);
    v->addWidget(heading_row(box, qs(l10n::home().recent), buttons));

    // Also reached when the list has entries but all of them are missing.
    if (shown.empty()) {
        auto* empty = new ui::components::EmptyState(QStringLiteral("recent-empty"),
                                                     QStringLiteral("icons/folder-open.svg"), box);
        empty->set_texts(
            [] { return qs(l10n::home().recent_empty_title); },
            [] {
                return qs(l10n::fill_placeholders(l10n::home().recent_empty_text,
                                                  {{"keys", ui::format_keystroke("ctrl-o")}}));
            });
        empty->refresh();
        // The empty state sits in a framed box where the grid would be.
        auto* frame = new QFrame(box);
        frame->setObjectName(QStringLiteral("recent-empty-box"));
        // The selector names the box itself, so the border is not passed on to the widgets inside.
        // HexArgb keeps the divider's transparency.
        frame->setStyleSheet(QStringLiteral("#recent-empty-box { border: 1px solid %1; "
                                            "border-radius: 12px; }")
                                 .arg(pal(ui::pal::divider).name(QColor::HexArgb)));
        auto* fl = new QVBoxLayout(frame);
        fl->setContentsMargins(16, 24, 16, 24);
        empty->setParent(frame);
        fl->addWidget(empty);
        v->addWidget(frame);
        return box;
    }
    auto* cards = new QWidget(box);
    QGridLayout* g = grid(cards, cols, 16);
    // For w = 800 and 4 columns this is (800 - 48) / 4 = 188, and the preview is 117 high at
    // 16:10. The floor of 60 takes over below a width of 96. cols must be at least 1 here and in
    // the grid positions.
    const float card_w = (w - 16.0f * float(cols - 1)) / float(cols);
    const int preview_h = int(std::max(60.0f, card_w * 10.0f / 16.0f));
    const std::size_t n = recent_shown_count(shown.size(), cols, recent_expanded_);
    // Read once so that every date label in this build is worked out against the same moment.
    const std::time_t now = std::time(nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& path = shown[i];
        const RecentFileState& s = states[i];
        auto* c = new Card(Card::Kind::recent, QStringLiteral("recent%1").arg(i), cards);
        c->title = qs(file_name_of(path));
        std::optional<std::string> date;
        if (s.kind == RecentFileState::Kind::known) {
            date = recent_date_label(std::time_t(s.written.seconds), now);
        }
        c->description = qs(recent_second_line(path, date));
        c->placeholder_icon = s.kind == RecentFileState::Kind::known_no_time
                                  ? QStringLiteral("icons/lock.svg")
                                  : QStringLiteral("icons/file-image.svg");
        // The lookup returns the picture to show now and says whether a load is due. The stamp
        // travels with the load and comes back with its result.
        RecentPreviewCache::Lookup l = previews_.lookup(path, s);
        if (l.start_load) start_preview(path, l.stamp);
        // Null while there is no preview, and the card then paints its placeholder icon.
        c->picture = to_qimage(l.image);
        // The 4 is the card's inset, above and below. For a preview of 117 the card is 165, and
        // paint_picture_card gets back 165 - 4 - 44 = 117.
        c->fixed_height = preview_h + 8 + 18 + 18 + 4;
        c->setAccessibleName(c->title);
        // The tip has the full name, which matters when the card has to cut the title.
        ui::components::set_tip(c, [name = file_name_of(path)] {
            return ui::Tip{
                name, std::string(l10n::home().open) + " (" + ui::format_keystroke("enter") + ")",
                std::nullopt, std::nullopt};
        });
        // path refers into the local list, but the capture copies the string, so it outlives this
        // function. The host is asked for again at the click.
        connect(c, &QAbstractButton::clicked, this, [this, path] {
            if (auto* dh = host()) dh->open_paths({path}, window());
        });
        c->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            c, &QWidget::customContextMenuRequested, this, [this, c, path, i](const QPoint& at) {
                auto* menu = new QMenu(c);
                menu->setObjectName(QStringLiteral("context-menu-%1").arg(i));
                menu->setAttribute(Qt::WA_DeleteOnClose);
                // popup() returns at once, so the actions run after this handler has ended and
                // check that the screen still exists.
                QPointer<StartScreen> weak(this);
                menu->addAction(qs(l10n::home().open), [weak, path] {
                    if (auto* dh = host(); dh && weak) dh->open_paths({path}, weak->window());
                });
                menu->addAction(qs(l10n::home().show_in_folder), [path] { show_in_folder(path); });
                menu->addAction(qs(l10n::home().remove_from_list), [weak, path] {
                    // The file leaves the list even if the screen is gone; only the refresh needs
                    // the screen.
                    if (auto* dh = host()) dh->remove_recent_file(path);
                    if (weak) weak->schedule_refresh();
                });
                menu->popup(c->mapToGlobal(at));
            });
        // With 4 columns, card 5 lands in row 1, column 1, both counted from 0.
        g->addWidget(c, int(i) / cols, int(i) % cols);
    }
    v->addWidget(cards);
    return box;
}

// Runs the check on a pool thread and hands the result back to the GUI thread, where checks_ is
// read and changed.
void StartScreen::start_check(const std::string& path) {
    QPointer<StartScreen> weak(this);
    check_pool().start([weak, path] {
        RecentFileState state = run_recent_file_check(path);
        // Posted to qApp, which does not depend on this screen. The worker only carries the weak
        // pointer along; it is tested on the GUI thread, where the screen lives.
        QMetaObject::invokeMethod(
            qApp,
            [weak, path, state] {
                if (!weak) return;
                RecentFileChecks::Applied a = weak->checks_.apply(path, state);
                // apply may find that the result calls for another check, which starts at once,
                // apart from any redraw.
                if (a.check_again) weak->start_check(path);
                if (a.redraw) weak->schedule_refresh();
            },
            Qt::QueuedConnection);
    });
}

// Loads wait while the screen is hidden or the host has an opening text. A missing host does not
// hold them back.
bool StartScreen::previews_may_load() const {
    const shell::qt::DocumentHost* h = host();
    return isVisible() && !(h && h->opening_text());
}

void StartScreen::start_deferred_previews() {
    if (deferred_previews_.empty() || !previews_may_load()) return;
    // The waiting loads move to a local map because start_preview may put an entry back into the
    // member, which must not change while it is walked. The clear() gives the moved-from map a
    // known state.
    auto waiting = std::move(deferred_previews_);
    deferred_previews_.clear();
    for (auto& [path, stamp] : waiting) start_preview(path, stamp);
}

void StartScreen::start_preview(const std::string& path, const std::optional<FileStamp>& stamp) {
    if (!previews_may_load()) {
        deferred_previews_[path] = stamp;  // a newer stamp replaces one waiting
        return;
    }
    shell::qt::DocumentHost* h = host();
    // The loader is fetched here, on the GUI thread, and copied into the task, so the worker never
    // touches the host.
    shell::qt::PreviewLoader loader = h ? h->preview_loader() : shell::qt::PreviewLoader{};
    QPointer<StartScreen> weak(this);
    preview_pool().start([weak, path, stamp, loader] {
        // Stays null without a loader or when the file gives no bytes. It is still sent back, so
        // the cache also hears of a load that brought nothing.
        SharedPreview image;
        if (loader) {
            if (std::optional<std::vector<std::uint8_t>> bytes = loader(path)) {
                image = decode_preview_bytes(*bytes);
            }
        }
        QMetaObject::invokeMethod(
            qApp,
            [weak, path, stamp, image] {
                if (!weak) return;
                if (weak->previews_.apply(path, stamp, image)) weak->schedule_refresh();
            },
            Qt::QueuedConnection);
    });
}

// Starts a new check for each path that checks_ picks out as of now; the results arrive through
// start_check's usual route.
void StartScreen::sweep() {
    for (const std::string& p : checks_.sweep(RecentFileChecks::Clock::now())) start_check(p);
}

}  // namespace shell::home::qt
