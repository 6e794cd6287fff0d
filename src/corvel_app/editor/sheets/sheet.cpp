#include "corvel_app/editor/sheets/sheet.h"

#include <chrono>

#include "common/log.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/confirm_bodies.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/tasks/editor_step_host.h"
#include "l10n/sheet_texts.h"

namespace corvel_app::editor::sheets {

unsigned sheet_width(SheetKind kind) {
    switch (kind) {
        case SheetKind::colour:
            return 380;
        case SheetKind::colour_range:
            return 460;
        case SheetKind::layer_style:
        case SheetKind::numeric:
            return 440;
        case SheetKind::export_picture:
            return 520;
        case SheetKind::palette:
            return 480;
        case SheetKind::shortcuts:
            return 620;
        case SheetKind::load_selection:
            return 400;
        case SheetKind::new_picture:
        case SheetKind::fill:
            return 560;
        case SheetKind::adjustment:
        case SheetKind::filter:
        case SheetKind::refine_edge:
        case SheetKind::font:
            return 420;
    }
    return 420;
}

std::string Sheet::confirm_text() const {
    return std::string(l10n::sheets().apply);
}

bool Sheet::is_open() const {
    auto h = host_.lock();
    return h && h->shown_sheet().get() == this;
}

void Sheet::changed() {
    ++revision_;
    if (auto h = host_.lock(); h && h->shown_sheet().get() == this) h->tell_sheet_view();
}

void Sheet::cancel() {
    if (auto h = host()) cancel_sheet_preview(h->hub());
}

namespace {

struct SheetJobs {
    std::shared_ptr<tasks::EditorStepHost> host;
    tasks::StepJobs jobs;
    SheetJobs(std::weak_ptr<StepJobsEditing> editing, std::weak_ptr<SheetsHost> sheets,
              ExecutorPort& executor)
        : host(std::make_shared<tasks::EditorStepHost>(std::move(editing),
                                                       [sheets = std::move(sheets)] {
                                                           auto h = sheets.lock();
                                                           return h ? h->editing().now()
                                                                    : Instant{};
                                                       })),
          jobs(host, executor) {}
};

// Calls `release` once the canvas shows the first look whole, polling it every few
// milliseconds while `waiting` holds (the fallback has not released it yet).
void release_when_shown(std::weak_ptr<SheetsHost> weak, std::uint64_t before,
                        std::shared_ptr<bool> waiting, std::function<void()> release) {
    auto h = weak.lock();
    if (!h || !*waiting) return;
    const canvas::view::TileCanvas* c = h->shown_canvas();
    ExecutorPort* exec = h->executor();
    if (!c || !exec || shows_newer_whole(*c, before)) {
        *waiting = false;
        return release();
    }
    constexpr std::chrono::milliseconds poll{3};
    exec->foreground_after(poll, [weak = std::move(weak), before, waiting = std::move(waiting),
                                  release = std::move(release)]() mutable {
        release_when_shown(std::move(weak), before, std::move(waiting), std::move(release));
    });
}

}  // namespace

}  // namespace corvel_app::editor::sheets

namespace corvel_app::editor {

namespace {
sheets::SheetJobs* jobs_of(SheetsHost& host, std::shared_ptr<void>& jobs) {
    if (!host.executor()) return nullptr;
    if (!jobs)
        jobs = std::make_shared<sheets::SheetJobs>(host.hub().step_jobs_handle(),
                                                   host.weak_from_this(), *host.executor());
    return static_cast<sheets::SheetJobs*>(jobs.get());
}
}  // namespace

tasks::StepJobs* SheetsHost::sheet_step_jobs() {
    sheets::SheetJobs* j = jobs_of(*this, jobs_);
    return j ? &j->jobs : nullptr;
}

tasks::StepJobHost* SheetsHost::sheet_step_host() {
    sheets::SheetJobs* j = jobs_of(*this, jobs_);
    return j ? j->host.get() : nullptr;
}

void SheetsHost::preview_now(const tasks::StepOperation& op) {
    DocumentTab* tab = editing_.current_tab();
    if (!tab || !op) return;
    tasks::TabSnapshot snap = tasks::snapshot_tab(*tab);
    tasks::StepResult r = tasks::run_step_operation(*op, std::move(snap.document),
                                                    {snap.active_layer, snap.selection});
    if (r.document)
        set_preview_override(std::move(*r.document));
    else
        clear_preview_override();
}

}  // namespace corvel_app::editor

namespace corvel_app::editor::sheets {

namespace {

// A result shown as the editor's preview. It comes back on the UI thread; the sheet may have
// closed by then, and a closed sheet's result must not reach the canvas.
tasks::SheetPreview::OnReady shown_as_preview(std::weak_ptr<Sheet> weak, const char* what) {
    return [weak = std::move(weak), what](const tasks::PreviewResult& r) {
        auto sheet = weak.lock();
        if (!sheet || !sheet->is_open()) return;
        common::log_debug("editor::sheets", what);
        auto h = sheet->host();
        if (r.result.document)
            h->set_preview_override(r.result.document->shallow_clone());
        else
            h->clear_preview_override();
        h->tell_sheet_view();
    };
}

// Starts the full run once the canvas shows the first look whole, the canvas's content
// generation before it being `before`; a view that never completes keeps it waiting a moment at
// most.
tasks::SheetPreview::Hold hold_until_shown(std::weak_ptr<SheetsHost> weak, ExecutorPort* exec,
                                           std::shared_ptr<std::uint64_t> before) {
    return
        [weak = std::move(weak), before = std::move(before), exec](std::function<void()> release) {
            auto waiting = std::make_shared<bool>(true);
            exec->foreground_after(longest_first_look_wait, [waiting, release] {
                if (*waiting) *waiting = false, release();
            });
            release_when_shown(weak, *before, waiting, std::move(release));
        };
}

}  // namespace

LivePreview::LivePreview(Sheet& owner) : owner_(owner) {}

void LivePreview::request(SheetsHost& host, tasks::StepOperation op) {
    request(host, std::move(op), nullptr);
}

void LivePreview::request(SheetsHost& host, tasks::StepOperation op, tasks::StepOperation quick) {
    ++generation_;
    if (!preview_) {
        if (!host.executor()) return;
        preview_.emplace(*host.executor());
    }
    DocumentTab* tab = host.editing().current_tab();
    std::optional<tasks::TabSnapshot> snap;
    if (tab) snap = tasks::snapshot_tab(*tab);
    std::weak_ptr<Sheet> weak = owner_.weak_from_this();
    auto show_as = [weak](const char* what) { return shown_as_preview(weak, what); };
    if (quick) {
        // The full run waits until the first look is on screen: its tiles are made on the same
        // workers, and a full run started at once would keep them from the screen until it ends.
        auto before = std::make_shared<std::uint64_t>(0);
        auto shown = [weak, before,
                      show = show_as("first look shown")](const tasks::PreviewResult& r) {
            if (auto sheet = weak.lock())
                if (auto h = sheet->host(); h && h->shown_canvas())
                    *before = h->shown_canvas()->content_generation;
            show(r);
        };
        preview_->request(std::move(snap), std::move(op), show_as("preview shown"),
                          std::move(quick), std::move(shown),
                          hold_until_shown(host.weak_from_this(), host.executor(), before));
    } else
        preview_->request(std::move(snap), std::move(op), show_as("preview shown"));
}

void LivePreview::request_at_shown_level(SheetsHost& host, tasks::StepOperation op,
                                         bool full_run_yields) {
    request_at_level(host, op, op, host.sheet_look_level(), nullptr, false, full_run_yields);
}

void LivePreview::request_at_shown_level(SheetsHost& host, tasks::StepOperation op,
                                         tasks::StepOperation at_level, std::uint32_t level,
                                         tasks::StepOperation full_size) {
    if (!at_level || level != host.sheet_look_level())
        return request(host, op, std::move(full_size));
    request_at_level(host, std::move(op), std::move(at_level), level, std::move(full_size), true,
                     true);
}

void LivePreview::request_at_level(SheetsHost& host, tasks::StepOperation op,
                                   tasks::StepOperation at_level, std::uint32_t level,
                                   tasks::StepOperation full_size, bool held,
                                   bool full_run_yields) {
    DocumentTab* tab = host.editing().current_tab();
    if (!tab || !op || level == 0 || !host.executor()) return request(host, op);
    ++generation_;
    if (!preview_) preview_.emplace(*host.executor());
    tasks::TabSnapshot snap = tasks::snapshot_tab(*tab);
    // The reductions kept for the view are the canvas's; right after the open, before they
    // are made, the view's own level tiles stand in for them.
    std::shared_ptr<raster::LevelReductions> kept = host.sheet_reductions(tab->id);
    std::shared_ptr<raster::LevelReductions> stand_in = host.sheet_stand_in(level);
    // The reduced picture stands in for the snapshot's: the first look is never kept for
    // Apply, and its selection is reduced with it.
    auto quick = std::make_shared<const tasks::StepFunction>(
        [op = std::move(at_level), level, kept, stand_in, full_size](
            raster::Document& d,
            const tasks::StepContext& context) -> ops::EditResult<tasks::StepOutcome> {
            // A picture the view cannot reduce gets the full-size first look, where one is given.
            const auto unreduced = [&]() -> ops::EditResult<tasks::StepOutcome> {
                if (full_size) return (*full_size)(d, context);
                return tasks::StepOutcome{};
            };
            // Reduced through the stand-in it reads the view's few tiles, not every tile of a
            // picture whose reductions are not made yet.
            raster::LevelReductions* through = kept.get();
            if (stand_in && !raster::reductions_kept(d, level, *kept) &&
                raster::reductions_kept(d, level, *stand_in))
                through = stand_in.get();
            std::optional<raster::Document> reduced = raster::reduced_document(d, level, through);
            if (!reduced) return unreduced();
            tasks::StepContext at_level{context.active_layer, std::nullopt};
            if (context.selection) {
                std::optional<raster::TiledImage> s =
                    raster::reduced_image(*context.selection, level, kept.get());
                if (!s) return unreduced();
                at_level.selection = std::move(*s);
            }
            auto outcome = (*op)(*reduced, at_level);
            if (!outcome.ok()) return outcome;
            d = std::move(*reduced);
            return outcome;
        });
    const std::uint32_t full_width = tab->document().width;
    std::weak_ptr<Sheet> weak = owner_.weak_from_this();
    tasks::SheetPreview::OnReady on_full = shown_as_preview(weak, "preview shown");
    // A first look that could not be reduced comes back at full size and is shown as the
    // preview only when it was worked at full size; one that refused leaves the refusal to the
    // full result.
    auto before = std::make_shared<std::uint64_t>(0);
    auto on_quick =
        [weak, level, full_width, before, has_full_size = bool(full_size),
         full_look = shown_as_preview(weak, "first look shown")](const tasks::PreviewResult& r) {
            auto sheet = weak.lock();
            if (!sheet || !sheet->is_open() || !r.result.document) return;
            auto h = sheet->host();
            DocumentTab* now = h->editing().current_tab();
            if (!now || now->id != r.tab_id) return;
            const bool reduced = r.result.document->width != full_width;
            if (!reduced && !has_full_size) return;
            if (h->shown_canvas()) *before = h->shown_canvas()->content_generation;
            if (!reduced) return full_look(r);
            common::log_debug("editor::sheets", "first look shown");
            h->show_sheet_look(r.result.document->shallow_clone(), level);
        };
    tasks::SheetPreview::Hold hold;
    if (held) hold = hold_until_shown(host.weak_from_this(), host.executor(), before);
    preview_->request(std::move(snap), std::move(op), std::move(on_full), std::move(quick),
                      std::move(on_quick), std::move(hold), full_run_yields);
}

std::optional<TakenPreview> LivePreview::take_current() {
    if (!preview_) return std::nullopt;
    auto r = preview_->take_current();
    if (!r) return std::nullopt;
    return TakenPreview{std::move(r->result), r->change_count, r->tab_id};
}

void LivePreview::reset() {
    generation_ = 0;
    if (preview_) preview_->reset();
}

bool LivePreview::working() const {
    return preview_ && preview_->running();
}

}  // namespace corvel_app::editor::sheets
