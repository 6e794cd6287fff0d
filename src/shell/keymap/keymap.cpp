/*
 * Turns keystroke texts into bindings and finds the command for a pressed key. The built-in
 * bindings go through the same parser as any other text, so a bad text in the table ends the
 * process when the bindings are built and not when the key is pressed. Resolution is one pass over
 * the list in insertion order, which lets a later binding override an earlier one without removing
 * it.
 */
#include "shell/keymap/keymap.h"

#include <cstdio>
#include <cstdlib>

namespace shell::keymap {

Binding make_binding(std::string_view keystroke, Command command,
                     std::optional<std::string_view> context) {
    auto k = parse_keystroke(keystroke);
    if (!k.ok()) {
        // A string_view need not end in a null character, so its length is passed along with the
        // pointer.
        std::fprintf(stderr, "keymap: bad keystroke text \"%.*s\": %s\n", int(keystroke.size()),
                     keystroke.data(), k.error().c_str());
        std::abort();
    }
    Binding b{std::move(k).value(), std::move(command), std::nullopt};
    // The context is copied into a string the binding owns, so the caller's text may go away
    // afterwards.
    if (context) b.context = std::string(*context);
    return b;
}

void Keymap::add_all(std::vector<Binding> bs) {
    // Appending at the end matters: at equal depth the new bindings take precedence over those
    // already in the list.
    for (auto& b : bs) bindings_.push_back(std::move(b));
}

std::optional<Command> Keymap::resolve(const Keystroke& k,
                                       const std::vector<std::string>& contexts) const {
    // Depth: index in `contexts` for contextual bindings, contexts.size() for global ones.
    const Binding* best = nullptr;
    // Read only once best is set, so this zero never competes with a real depth.
    std::size_t best_depth = 0;
    for (const auto& b : bindings_) {
        // The comparison covers all four modifiers as well as the key, so a binding for ctrl-s
        // does not answer ctrl-shift-s.
        if (!(b.keystroke == k)) continue;
        // One past the largest index, so a contextual match is always nearer than a global one.
        // With the contexts CorvelCanvas, CorvelEditor, a canvas binding gets depth 0, an editor
        // binding 1 and a global binding 2.
        std::size_t depth = contexts.size();
        if (b.context) {
            // The search starts at the focused element, so a context name that occurs twice in the
            // list counts at its inner position.
            std::size_t i = 0;
            while (i < contexts.size() && contexts[i] != *b.context) ++i;
            // The binding's context is not around the focused element, so it must be skipped here
            // and not fall through with the depth of a global binding.
            if (i == contexts.size()) continue;
            depth = i;
        }
        // The test is "less or equal" so that a later binding replaces an earlier one of the same
        // depth. With a plain "less" the first one added would win.
        if (!best || depth <= best_depth) {
            best = &b;
            best_depth = depth;
        }
    }
    if (!best) return std::nullopt;
    // Returns a copy, because best points into bindings_ and would dangle once the vector grows.
    return best->command;
}

// These have no context, so a binding for the same keystroke in a context around the focused
// element takes precedence over them.
std::vector<Binding> global_keys() {
    return {make_binding("ctrl-,", command(shell_commands::OpenSettings), std::nullopt),
            make_binding("ctrl-w", command(shell_commands::CloseDocument), std::nullopt),
            make_binding("ctrl-q", command(shell_commands::Quit), std::nullopt)};
}

namespace {
struct Row {
    const char* keys;
    const char* command;
    // An absent number differs from 0 when commands are compared: ctrl-2 raises
    // corvel::ViewChannel without a number, ctrl-3 the same command with 0.
    std::optional<std::uint64_t> data;
    // True binds the row in CorvelCanvas, false in CorvelEditor.
    bool canvas;
};
constexpr std::nullopt_t none = std::nullopt;

// clang-format off
const Row default_rows[] = {
    {"ctrl-n", "corvel::NewDocument", none, false},
    {"ctrl-o", "corvel::Open", none, false},
    {"ctrl-s", "corvel::Save", none, false},
    {"ctrl-shift-s", "corvel::SaveAs", none, false},
    {"ctrl-shift-e", "corvel::Export", none, false},
    {"ctrl-alt-shift-w", "corvel::QuickExportPng", none, false},
    {"ctrl-shift-p", "corvel::Place", none, false},
    {"ctrl-shift-h", "corvel::ShowStart", none, false},
    {"ctrl-z", "corvel::Undo", none, true},
    {"ctrl-shift-z", "corvel::Redo", none, true},
    {"ctrl-x", "corvel::Cut", none, true},
    {"ctrl-c", "corvel::Copy", none, true},
    {"ctrl-shift-c", "corvel::CopyMerged", none, true},
    {"ctrl-v", "corvel::Paste", none, true},
    {"backspace", "corvel::Delete", none, true},
    {"delete", "corvel::Delete", none, true},
    {"shift-backspace", "corvel::Fill", none, true},
    {"ctrl-t", "corvel::FreeTransform", none, true},
    {"ctrl-a", "corvel::SelectAll", none, true},
    {"ctrl-d", "corvel::Deselect", none, true},
    {"ctrl-shift-d", "corvel::Reselect", none, true},
    {"ctrl-shift-i", "corvel::InvertSelection", none, true},
    {"shift-f6", "corvel::FeatherSelection", none, true},
    {"ctrl-alt-r", "corvel::RefineEdge", none, true},
    {"ctrl-shift-n", "corvel::NewLayer", none, false},
    {"ctrl-j", "corvel::DuplicateLayer", none, true},
    {"ctrl-g", "corvel::GroupLayers", none, true},
    {"ctrl-shift-g", "corvel::Ungroup", none, true},
    {"ctrl-e", "corvel::MergeDown", none, true},
    {"ctrl-alt-shift-e", "corvel::MergeVisible", none, true},
    {"ctrl-shift-]", "corvel::BringToFront", none, true},
    {"ctrl-]", "corvel::BringForward", none, true},
    {"ctrl-[", "corvel::SendBackward", none, true},
    {"ctrl-shift-[", "corvel::SendToBack", none, true},
    {"ctrl-alt-g", "corvel::ToggleClip", none, true},
    {"ctrl-alt-i", "corvel::ImageSize", none, false},
    {"ctrl-alt-c", "corvel::CanvasSize", none, false},
    {"ctrl-shift-l", "corvel::AutoTone", none, true},
    {"ctrl-alt-shift-l", "corvel::AutoContrast", none, true},
    {"ctrl-shift-b", "corvel::AutoColor", none, true},
    {"ctrl-alt-f", "corvel::RepeatFilter", none, true},
    {"ctrl-l", "corvel::OpenAdjustment", 1, true},
    {"ctrl-m", "corvel::OpenAdjustment", 2, true},
    {"ctrl-u", "corvel::OpenAdjustment", 5, true},
    {"ctrl-b", "corvel::OpenAdjustment", 6, true},
    {"ctrl-i", "corvel::OpenAdjustment", 10, true},
    {"ctrl-shift-u", "corvel::OpenAdjustment", 17, true},
    {"ctrl-=", "corvel::ZoomIn", none, false},
    {"ctrl-+", "corvel::ZoomIn", none, false},
    {"ctrl--", "corvel::ZoomOut", none, false},
    {"ctrl-0", "corvel::FitScreen", none, false},
    {"ctrl-1", "corvel::ActualSize", none, false},
    {"ctrl-r", "corvel::ToggleRulers", none, false},
    {"ctrl-'", "corvel::ToggleGrid", none, false},
    {"ctrl-;", "corvel::ToggleGuides", none, false},
    {"ctrl-alt-;", "corvel::LockGuides", none, false},
    {"ctrl-k", "corvel::CommandPalette", none, false},
    {"ctrl-/", "corvel::ShowShortcuts", none, false},
    {"tab", "corvel::TogglePanels", none, true},
    {"x", "corvel::SwapColors", none, true},
    {"d", "corvel::DefaultColors", none, true},
    {"escape", "corvel::CancelTool", none, true},
    {"q", "corvel::ToggleQuickMask", none, true},
    {"ctrl-2", "corvel::ViewChannel", none, false},
    {"ctrl-3", "corvel::ViewChannel", 0, false},
    {"ctrl-4", "corvel::ViewChannel", 1, false},
    {"ctrl-5", "corvel::ViewChannel", 2, false},
    {"ctrl-6", "corvel::ViewChannel", 3, false},
    {"enter", "corvel::FinishTool", none, true},
    {"ctrl-y", "corvel::Redo", none, true},
};
// clang-format on
}  // namespace

std::vector<Binding> bind_default_keys() {
    std::vector<Binding> out;
    out.reserve(std::size(default_rows));
    // Each row gets a context, so these bindings apply only where that context is in the list
    // given to resolve.
    for (const Row& r : default_rows)
        out.push_back(make_binding(r.keys, Command{r.command, r.data},
                                   r.canvas ? CorvelCanvas : CorvelEditor));
    return out;
}

}  // namespace shell::keymap
