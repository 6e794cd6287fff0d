#pragma once
// Key bindings and their resolution. A binding joins a keystroke, a command and an optional key
// context ("CorvelEditor", "CorvelCanvas"); a binding without context applies everywhere.
// Resolution looks at the contexts from the focused element outwards: a binding of the
// innermost matching context wins, then the next context out, and context-free bindings last;
// among bindings of equal depth the one added last wins.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/keymap/command.h"
#include "shell/keymap/keystroke.h"

namespace shell::keymap {

inline constexpr std::string_view CorvelEditor = "CorvelEditor";
inline constexpr std::string_view CorvelCanvas = "CorvelCanvas";

struct Binding {
    Keystroke keystroke;
    Command command;
    std::optional<std::string> context;
};

// A binding from its texts; a keystroke that does not parse ends the process, since every
// caller passes fixed texts.
Binding make_binding(std::string_view keystroke, Command command,
                     std::optional<std::string_view> context);

class Keymap {
  public:
    void add(Binding b) { bindings_.push_back(std::move(b)); }
    void add_all(std::vector<Binding> bs);
    const std::vector<Binding>& bindings() const { return bindings_; }

    // `contexts` lists the key contexts from the focused element out to the window's root.
    std::optional<Command> resolve(const Keystroke& k,
                                   const std::vector<std::string>& contexts) const;

  private:
    std::vector<Binding> bindings_;
};

// The shell's three global keys, without context: ctrl-, ctrl-w ctrl-q.
std::vector<Binding> global_keys();

// The editor's seventy default bindings, in table order.
std::vector<Binding> bind_default_keys();

}  // namespace shell::keymap
