#pragma once
// What the editor is made with and hands out beside itself: the canvas and prompt ports, the
// services and start it is created from, the start screen's task cards and the small records of
// its tabs. Qt-free.
#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"
#include "tools/tool_state.h"

namespace corvel_app::editor {

struct CanvasShowState;
std::shared_ptr<CanvasShowState> make_canvas_show_state();

// The canvas as the editor drives it: redraws, and a view state (pan, zoom, turn) the editor
// keeps per tab without looking inside.
class CanvasPort {
  public:
    virtual ~CanvasPort() = default;
    // None: the whole picture.
    virtual void refresh(std::optional<IntRect> changed) = 0;
    virtual std::any view_state() const = 0;
    virtual void restore_view_state(const std::any& state) = 0;
    // Forgets the drawn tiles (a different document is shown now).
    virtual void drop_drawn_tiles() = 0;
};

// A question in the window with answers in order; the answer is an index, or none when the
// prompt was closed without one.
struct PromptRequest {
    std::string message;
    std::string detail;
    std::vector<std::string> answers;
    std::size_t default_answer = 0;
    std::size_t cancel_answer = 0;
};
class PromptPort {
  public:
    virtual ~PromptPort() = default;
    virtual void ask(PromptRequest request,
                     std::function<void(std::optional<std::size_t>)> answer) = 0;
};

// What the editor asks of the program around it.
struct EditorServices {
    CanvasPort* canvas = nullptr;
    PromptPort* prompt = nullptr;
    // Writes the tab's document to its file; `done(true)` once written. A failed or cancelled
    // save calls `done(false)` or nothing.
    std::function<void(std::uint32_t tab_id, std::function<void(bool saved)> done)> save_document;
    // The autosave journal: write a tab now, and delete a tab's recovery entry.
    std::function<void(std::uint32_t tab_id)> journal_now;
    std::function<void(std::uint32_t tab_id)> remove_journal_entry;
    std::function<void()> show_start_screen;  // focus the start screen, end the running guide
    // Given: called after every change the editor announces but the ants' steps. The editor
    // then puts its own in its place, which announces a change of everything
    // (Editor::changes), so a caller that does not say what it changed still reaches every view.
    std::function<void()> redraw;

    // The world around the editor (each may be null: that service is then missing, and what
    // needs it does nothing). Each has a default, so services listed in order may stop early.
    ClipboardPort* clipboard = nullptr;
    ExecutorPort* executor = nullptr;
    ClockPort* clock = nullptr;  // null: the machine's clocks
    ToastPort* toasts = nullptr;
    PreferencesPort* preferences = nullptr;  // null: the default record
    TimerPort* timers = nullptr;             // null: no autosave check
    // Builds the menu bar from the localised texts and installs it (the window frame's).
    std::function<void()> rebuild_menus{};
    // The once-a-second look at the tabs the autosave journal may write.
    std::function<void()> autosave_check{};
    // True while the application's animations are switched off (reduced motion).
    std::function<bool()> animations_off{};
};

// What the program around the editor plugs in after it is made (the window, the handlers, the
// tests); each may stay unset, and what needs it then does without.
struct EditorHooks {
    // The pressure (0 to 1) of the newest pen sample that touched since the last call, none
    // without one; unset when the window has no pen hook, and painting then takes 1.0.
    std::function<std::optional<float>()> latest_pen_pressure{};
    // The clipboard picture's PNG bytes; none when it cannot be encoded. Set by the program
    // (editor/handlers); unset, copying writes nothing.
    std::function<std::optional<std::vector<std::uint8_t>>(const raster::Document&)>
        encode_clipboard_png{};
    // Reports a step a running guide watches ("tone"); unset, nothing is reported.
    std::function<void(std::string_view step)> guide_step_done{};
    // Changes the application's preferences (the window fills it); unset, the view switches do
    // nothing.
    std::function<void(const std::function<void(shell::Preferences&)>&)> change_preferences{};
};

// What the window hands the editor when it is made.
struct EditorStart {
    std::vector<std::filesystem::path> recent_files;  // most recent first
    // The data folder ("actions.json", "recent.json"); none: nothing is read or written.
    std::optional<std::filesystem::path> data_folder;
};

// The window's colours: red, green, blue from 0 to 1 (tools/tool_state.h).
using tools::RgbColour;

// A start-screen card that starts one of the guided tasks.
struct TaskCard {
    std::uint8_t task = 0;                         // 0 to 7
    std::string_view key;                          // "cut-out"; never translated
    std::string title, description, search_words;  // in the current UI language
    std::string_view icon;                         // among the embedded icons
};

// The number the shell shows for the editor's documents.
inline constexpr std::uint16_t document_host_icon = 1160;
// "photo editing", in the current UI language.
std::string craft_word();
// The eight task cards in task order.
std::vector<TaskCard> start_task_cards();

// A layers-panel row picture: opaque 8-bit blue, green, red, alpha rows, at most 56 px a side.
struct LayerThumbnail {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
};

// One open document: its history (with the change counters) and what the window keeps for it.
struct TabRecord {
    std::string name;
    std::optional<std::string> path;
    bool save_as_required = false;  // the file is not PSD or PSB, or came from the journal
    std::optional<std::uint8_t> guide_task;
};

}  // namespace corvel_app::editor
