#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/construction.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/refresh.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QVBoxLayout>
#include <chrono>
#include <map>
#include <string_view>

#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/commands/tool_commands.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/handlers/clipboard_encoding.h"
#include "corvel_app/editor/handlers/file_commands.h"
#include "corvel_app/editor/handlers/history_handlers.h"
#include "corvel_app/editor/handlers/subject.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/panels/qt/inspector.h"
#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/qt/deferred.h"
#include "corvel_app/editor/qt/preferences.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "models/store/qt/ml_host.h"
#include "shell/home/qt/start_screen.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"
#include "shell/qt/pen_input.h"
#include "ui/components/appearance.h"
#include "ui/components/toast_view.h"

namespace corvel_app::editor::qt {
namespace {

namespace names = commands::names;
namespace file_commands = corvel_app::editor::handlers;
using shell::keymap::Command;

// A press of a button or a key, or a turn of the wheel, anywhere in the program, before any
// widget takes it: a stroke released just before and still finishing behind commits its step
// first, so that a panel, a sheet or a menu reads the picture with it, and a zoom does not leave
// the stroke's live tiles at the level it was shown at.
class ReleasedStrokeGate : public QObject {
  public:
    ReleasedStrokeGate(std::weak_ptr<CanvasTools> tools, QObject* parent)
        : QObject(parent), tools_(std::move(tools)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
            t == QEvent::KeyPress || t == QEvent::TabletPress || t == QEvent::TouchBegin ||
            t == QEvent::Wheel)
            if (auto tools = tools_.lock(); tools && tools->ending_stroke() && !lets_stroke_end(e))
                tools->finish_released_stroke();
        return false;
    }

  private:
    // A modifier pressed alone reads and changes nothing, and the undo key takes such a stroke
    // back without waiting for its end (Editor::undo_redo): waited for here, on the ctrl of
    // ctrl+z, the window would go on showing the stroke until the end came.
    static bool lets_stroke_end(QEvent* e) {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* ke = static_cast<QKeyEvent*>(e);
        switch (ke->key()) {
            case Qt::Key_Control:
            case Qt::Key_Shift:
            case Qt::Key_Alt:
            case Qt::Key_AltGr:
            case Qt::Key_Meta:
            case Qt::Key_Super_L:
            case Qt::Key_Super_R:
                return true;
            default:
                break;
        }
        const auto k = shell::qt::keystroke_from_event(*ke);
        if (!k) return false;
        const auto c = shell::qt::CommandDispatcher::instance().keymap().resolve(
            *k, shell::qt::key_contexts_of(QApplication::focusWidget()));
        return c && c->name == names::Undo;
    }
    std::weak_ptr<CanvasTools> tools_;
};

}  // namespace

panels::qt::PanelParts panel_parts_of(const std::shared_ptr<Editor>& editor) {
    Editor& e = *editor;
    return {.documents = e,
            .panels = e.panels_view_part(),
            .preferences = e.preferences_part(),
            .layer_queue = e.layer_queue(),
            .tool_options = e.canvas_tools(),
            .shown = e.shown_tab_reading(),
            .row_pictures = e.layer_thumbnails().row_pictures(),
            .changes = e.changes(),
            .preview = e.preview_part(),
            .tool_state = e.tool_state(),
            .executor = e.services().executor,
            .set_active_layer = [&e](std::uint32_t id) { e.set_active_layer(id); },
            .thumbnails = e.layer_thumbnails().weak_from_this(),
            .alive = editor};
}

panels::qt::InspectorParts inspector_parts_of(const std::shared_ptr<Editor>& editor) {
    Editor& e = *editor;
    const std::weak_ptr<const void> alive = editor;
    return {.panels = panel_parts_of(editor),
            .selection_paths = e.selection_paths_handle(),
            .history = {e.history_tab_roads(), e.actions_part(), e.preferences_part(),
                        e.files_part(), e.changes(), e.services().toasts,
                        [weak = std::weak_ptr<Editor>(editor)](std::size_t i) {
                            auto e = weak.lock();
                            if (!e) return;
                            const auto fit = [weak] {
                                if (auto f = weak.lock())
                                    f->canvas_refresh().fit_on_screen(std::nullopt);
                            };
                            handlers::play_action(e->actions_part(),
                                                  {e->command_roads().document_editing_handle(),
                                                   e->step_jobs_handle(), e->canvas_tools(),
                                                   e->services().executor, e->handlers_part(), fit},
                                                  i);
                        },
                        [&e, alive](std::size_t i) {
                            if (auto keep = alive.lock())
                                handlers::run_action_on_folder(e.actions_part(), e.files_part(), i);
                        }}};
}

EditorView::EditorView(std::shared_ptr<Editor> editor, QWidget* parent)
    : QWidget(parent), editor_(std::move(editor)) {
    setObjectName(QStringLiteral("editor"));
    // Neither Tab nor a click reaches the view: a press on a control that takes no focus (a
    // menu of the title bar, a rail button) hands the focus to the nearest ancestor that takes
    // it on a click, which would leave the canvas without its keys, and a sheet opened from a
    // menu would give the focus back to the view rather than to the canvas. Tab passes it by,
    // as it shows no focus of its own.
    setFocusPolicy(Qt::NoFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // Empty slots carry their ids until the canvas and start screen views fill them.
    canvas_slot_ = new CanvasArea(editor_, this);
    canvas_slot_->setObjectName(QStringLiteral("canvas"));
    // The canvas takes the keys of the picture (ctrl-z, the tool letters); a text field never
    // sits on its path, so it keeps its own editing keys.
    canvas_slot_->setFocusPolicy(Qt::StrongFocus);
    shell::qt::set_key_context(canvas_slot_, shell::keymap::CorvelCanvas.data());
    start_slot_ = new shell::home::qt::StartScreen(this);
    start_slot_->setObjectName(QStringLiteral("start-screen"));
    // The window's frame (title bar, workspace, status bar) places the two slots.
    // It shows and calls the editor's parts; closing a tab and the inspector stay the hub's.
    frame_ = new chrome::qt::EditorFrame(
        chrome::qt::FrameParts{
            std::shared_ptr<CanvasTools>(editor_, &editor_->canvas_tools()), editor_->files_part(),
            editor_->panels_view_part(), editor_->canvas_tools(), editor_->canvas_refresh().show(),
            editor_->journal_part(), editor_->preview_part(), editor_->status_part(),
            editor_->changes(), [this] { return editor_->now(); },
            [this](std::size_t index) {
                if (index < editor_->tabs.size()) editor_->close_document_tab(index);
            },
            [this](QWidget* parent) {
                return new panels::qt::Inspector(inspector_parts_of(editor_), parent);
            }},
        canvas_slot_, start_slot_, this);
    // The window shows the picture or the start screen: each keeps the toasts raised over it.
    ui::components::set_toast_scope(canvas_slot_);
    ui::components::set_toast_scope(start_slot_);
    // The zoom chip reads the zoom the canvas shows now.
    frame_->set_zoom_source([area = QPointer<CanvasArea>(static_cast<CanvasArea*>(canvas_slot_))] {
        return area ? area->canvas().view.transform.zoom : 1.0;
    });
    col->addWidget(frame_);
    // The modal sheets: shown over this window, their commands taken before the view's own
    // handlers, which would otherwise swallow them.
    sheets::qt::install_sheet_host(this, editor_->sheets_host());
    register_handlers();
    // The gate's handle on the canvas tools holds the editor they belong to.
    new ReleasedStrokeGate(std::shared_ptr<CanvasTools>(editor_, &editor_->canvas_tools()), this);
    // Every change the editor announces brings up to date the pieces of the frame that show
    // its kinds (its panels, status bar and title bar read the editor); the ants' steps only
    // move the canvas's dashes.
    change_token_ = editor_->changes().subscribe([this](const Change& c) {
        if (c.kinds.within(ChangeKind::panel_width))
            frame_->refresh_panel_width();
        else if (!c.kinds.within(ChangeKind::ants))
            refresh(c.kinds);
    });
    // The picture's backdrop is drawn in the theme's colour.
    std::weak_ptr<Editor> weak = editor_;
    connect(&ui::Appearance::instance(), &ui::Appearance::themeChanged, this, [weak](bool) {
        if (auto e = weak.lock()) on_window_appearance_changed(*e);
    });
    refresh();
}

EditorView::~EditorView() {
    change_token_.reset();
    // The pressure reader shares the queue, not the hook; without the hook it only stays empty.
    editor_->set_pen_pressure(nullptr);
}

void EditorView::refresh(ChangeKinds kinds) {
    // Each control repaints itself when what it shows changes; the view has no pixels of its
    // own, and repainting it would repaint every control of the window with each change.
    frame_->refresh(kinds);
    if (editor_->current_tab() && editor_->canvas_tools().take_focus_request())
        canvas_slot_->setFocus(Qt::OtherFocusReason);
    // Layer changes the panels queued are applied once, in order, after this frame.
    if (editor_->layer_queue().layer_ops_waiting() > 0)
        defer_update<LayerQueuePart>(
            std::shared_ptr<LayerQueuePart>(editor_, &editor_->layer_queue()),
            [](LayerQueuePart& queue) { queue.apply_layer_ops(); }, this);
}

void EditorView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
    if (window() && watched_window_ != window()) {
        if (watched_window_) watched_window_->removeEventFilter(this);
        watched_window_ = window();
        watched_window_->installEventFilter(this);
    }
    // The window is known once the view is shown in it: its pen samples reach the strokes.
    if (!pen_hook_ && window()) {
        auto queue = std::make_shared<shell::qt::PenQueue>();
        pen_hook_ = std::make_unique<shell::qt::PenHook>(window(), queue);
        editor_->set_pen_pressure([queue]() -> std::optional<float> {
            std::optional<float> pressure;
            for (const auto& s : queue->take())
                if (s.phase == shell::qt::PenPhase::down || s.phase == shell::qt::PenPhase::move)
                    pressure = s.pressure;
            return pressure;
        });
    }
}

bool EditorView::eventFilter(QObject* watched, QEvent* e) {
    if (watched != watched_window_ || e->type() != QEvent::Close) return false;
    // An open sheet goes first, as any dismissal takes it (without its handler): the questions
    // then come as without it, and the window never goes with a sheet still over it.
    if (editor_->sheets_host().shown_sheet()) editor_->sheets_host().close_sheet();
    editor_->canvas_tools().finish_released_stroke();
    bool unsaved = false;
    for (const auto& tab : editor_->tabs) unsaved = unsaved || tab.has_unsaved_changes();
    if (!unsaved) return false;
    // Closing the window by its frame would drop unsaved work without a word: the close waits
    // for the same questions as quitting, and happens once they are all answered. While they
    // are asked, another close request changes nothing.
    e->ignore();
    auto* prompt = watched_window_->findChild<QMessageBox*>(QStringLiteral("editor-prompt"));
    if (prompt && prompt->isVisible()) return true;
    QPointer<QWidget> window = watched_window_;
    editor_->files_part().prompt_unsaved_on_quit([window] {
        if (window) window->close();
    });
    return true;
}

void EditorView::register_handlers() {
    std::weak_ptr<Editor> weak = editor_;
    std::map<std::string_view, shell::qt::CommandHandler> handlers;
    handlers[names::Undo] = [weak](const Command&) {
        if (auto e = weak.lock()) e->undo_redo(true, e->now());
    };
    handlers[names::Redo] = [weak](const Command&) {
        if (auto e = weak.lock()) e->undo_redo(false, e->now());
    };
    // The five whole-picture turns share one handler; each registration captures its kind.
    const std::pair<std::string_view, std::uint8_t> turns[] = {{names::RotateCw, 0},
                                                               {names::RotateCcw, 1},
                                                               {names::Rotate180, 2},
                                                               {names::FlipCanvasH, 3},
                                                               {names::FlipCanvasV, 4}};
    for (const auto& [name, kind] : turns)
        handlers[name] = [weak, kind = kind](const Command&) {
            if (auto e = weak.lock()) turn_picture(*e, e->command_roads(), kind);
        };
    handlers[names::Open] = [weak](const Command&) {
        if (auto e = weak.lock()) file_commands::open_command(e->files_part());
    };
    handlers[names::Save] = [weak](const Command&) {
        if (auto e = weak.lock())
            file_commands::save_command(e->files_part(), e->current_tab(), false);
    };
    handlers[names::SaveAs] = [weak](const Command&) {
        if (auto e = weak.lock())
            file_commands::save_command(e->files_part(), e->current_tab(), true);
    };
    handlers[names::Place] = [weak](const Command&) {
        if (auto e = weak.lock()) file_commands::place_command(e->files_part());
    };
    handlers[names::OpenRecent] = [weak](const Command& c) {
        if (auto e = weak.lock(); e && c.data) e->files_part().open_recent(*c.data);
    };
    handlers[names::DuplicateDocument] = [weak](const Command&) {
        auto e = weak.lock();
        const Editor::Tab* tab = e ? e->current_tab() : nullptr;
        if (tab) file_commands::duplicate_command(e->command_roads(), tab->record.name);
    };
    handlers[names::Revert] = [weak](const Command&) {
        if (auto e = weak.lock()) file_commands::revert_command(e->files_part(), e->current_tab());
    };
    handlers[names::QuickExportPng] = [weak](const Command&) {
        if (auto e = weak.lock()) file_commands::quick_export_png_command(e->files_part());
    };
    // Select Subject and Remove Background ask about the subject model in this window first.
    handlers[names::SelectSubject] = [weak, this](const Command&) {
        if (auto e = weak.lock())
            editor::handlers::select_subject_command(e->subject_editing(),
                                                     models::store::qt::window_ref(window()));
    };
    handlers[names::RemoveBackground] = [weak, this](const Command&) {
        if (auto e = weak.lock())
            editor::handlers::remove_background_command(e->subject_editing(),
                                                        models::store::qt::window_ref(window()));
    };
    // ctrl-w: the shown document closes (asking first when it has changes); with none shown the
    // window closes through the quit questions.
    handlers[shell::keymap::shell_commands::CloseDocument] = [weak](const Command&) {
        auto e = weak.lock();
        if (!e) return;
        if (e->active_tab)
            e->close_document_tab(*e->active_tab);
        else
            shell::qt::shell_host()->request_quit();
    };
    // The Edit, Image, Select, Layer and View commands' handlers, and the PNG encoding their
    // copies go to the clipboard in.
    editor_->set_clipboard_encoder(handlers::clipboard_encoder());
    editor_->set_preferences_change([](const std::function<void(shell::Preferences&)>& change) {
        apply_preference_switch([change](shell::Preferences& p, bool) { change(p); }, true);
    });
    for (const auto& [name, handler] : commands::command_handlers())
        handlers.try_emplace(name, [weak, handler = handler](const Command& c) {
            if (auto e = weak.lock()) handler(*e, c);
        });
    // Every command of the vocabulary ends here; one whose work is not built yet does nothing,
    // so a key or menu item never falls through to another window's handler.
    for (const auto& entry : commands::vocabulary())
        handlers.try_emplace(entry.name, [](const Command&) {});
    auto& dispatcher = shell::qt::CommandDispatcher::instance();
    // The canvas tools: Enter finishes, Escape abandons, the colour keys. The colour keys hold
    // the part they call, which holds the editor it belongs to.
    handlers[names::FinishTool] = [weak](const Command&) {
        if (auto e = weak.lock()) finish_tool(*e);
    };
    handlers[names::CancelTool] = [weak](const Command&) {
        if (auto e = weak.lock()) cancel_tool(*e);
    };
    const std::weak_ptr<CanvasTools> tools =
        std::shared_ptr<CanvasTools>(editor_, &editor_->canvas_tools());
    const auto with = [](auto part, auto run) {
        return [part, run](const Command&) {
            if (auto p = part.lock()) run(*p);
        };
    };
    handlers[names::SwapColors] = with(tools, [](CanvasTools& t) { t.swap_colours(); });
    handlers[names::DefaultColors] = with(tools, [](CanvasTools& t) { t.default_colours(); });
    // What a command changes reaches the canvas and the frame through the editor's change
    // signal, as every other change does.
    // Each command comes after a stroke released just before it: its step goes in first.
    for (auto& [name, handler] : handlers)
        dispatcher.on_widget(this, name, [weak, run = std::move(handler)](const Command& c) {
            if (auto e = weak.lock()) e->canvas_tools().finish_released_stroke();
            run(c);
        });
}

}  // namespace corvel_app::editor::qt
