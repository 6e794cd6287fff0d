#include "corvel_app/editor/sheets/sheet.h"

#include "common/log.h"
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
    auto e = editor_.lock();
    return e && shown_sheet(*e).get() == this;
}

void Sheet::changed() {
    ++revision_;
    if (auto e = editor_.lock(); e && shown_sheet(*e).get() == this) {
        SheetsState& state = sheets_state(*e);
        if (state.changed) state.changed();
    }
}

void Sheet::cancel() {
    if (auto e = editor()) cancel_sheet_preview(*e);
}

namespace {

struct SheetJobs {
    std::shared_ptr<tasks::EditorStepHost> host;
    tasks::StepJobs jobs;
    SheetJobs(std::weak_ptr<Editor> editor, ExecutorPort& executor)
        : host(std::make_shared<tasks::EditorStepHost>(editor,
                                                       [editor] {
                                                           auto e = editor.lock();
                                                           return e ? e->now() : Instant{};
                                                       })),
          jobs(host, executor) {}
};

SheetJobs* jobs_of(SheetHosting& e) {
    if (!e.executor()) return nullptr;
    std::shared_ptr<void>& jobs = sheets_state(e).jobs;
    if (!jobs) jobs = std::make_shared<SheetJobs>(e.sheet_editor(), *e.executor());
    return static_cast<SheetJobs*>(jobs.get());
}

}  // namespace

tasks::StepJobs* sheet_step_jobs(SheetHosting& editor) {
    SheetJobs* j = jobs_of(editor);
    return j ? &j->jobs : nullptr;
}

tasks::StepJobHost* sheet_step_host(SheetHosting& editor) {
    SheetJobs* j = jobs_of(editor);
    return j ? j->host.get() : nullptr;
}

LivePreview::LivePreview(Sheet& owner) : owner_(owner) {}

void LivePreview::request(SheetHosting& editor, tasks::StepOperation op) {
    request(editor, std::move(op), nullptr);
}

void LivePreview::request(SheetHosting& editor, tasks::StepOperation op,
                          tasks::StepOperation quick) {
    ++generation_;
    if (!preview_) {
        if (!editor.executor()) return;
        preview_.emplace(*editor.executor());
    }
    DocumentTab* tab = editor.current_tab();
    std::optional<tasks::TabSnapshot> snap;
    if (tab) snap = tasks::snapshot_tab(*tab);
    // The result comes back on the UI thread; the sheet may have closed by then, and a closed
    // sheet's result must not reach the canvas.
    std::weak_ptr<Sheet> weak = owner_.weak_from_this();
    auto show_as = [weak](const char* what) {
        return [weak, what](const tasks::PreviewResult& r) {
            auto sheet = weak.lock();
            if (!sheet || !sheet->is_open()) return;
            common::log_debug("editor::sheets", what);
            auto e = sheet->editor();
            if (r.result.document)
                set_preview_override(*e, r.result.document->shallow_clone());
            else
                clear_preview_override(*e);
            if (SheetsState& state = sheets_state(*e); state.changed) state.changed();
        };
    };
    if (quick)
        preview_->request(std::move(snap), std::move(op), show_as("preview shown"),
                          std::move(quick), show_as("first look shown"));
    else
        preview_->request(std::move(snap), std::move(op), show_as("preview shown"));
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

void preview_now(SheetHosting& editor, const tasks::StepOperation& op) {
    DocumentTab* tab = editor.current_tab();
    if (!tab || !op) return;
    tasks::TabSnapshot snap = tasks::snapshot_tab(*tab);
    tasks::StepResult r = tasks::run_step_operation(*op, std::move(snap.document),
                                                    {snap.active_layer, snap.selection});
    if (r.document)
        set_preview_override(editor, std::move(*r.document));
    else
        clear_preview_override(editor);
}

}  // namespace corvel_app::editor::sheets
