#!/usr/bin/env bash
# The module order checks itself: each bad edit below, made in a copy of the build description,
# must stop configure with a message naming the module at fault. The unedited copy must
# configure, so that a failure is the edit's and not the machine's.
# Core only (no Qt, tests or benchmarks): the checks run before any of those are needed.
# integration: long
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d /tmp/lumara-configure-XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir "$work/base"
cp -r "$root/CMakeLists.txt" "$root/cmake" "$root/src" "$work/base/"

# replace CASE FILE OLD NEW: in the case's copy, FILE's fixed text OLD becomes NEW (OLD must occur).
replace() {
  python3 - "$work/$1/$2" "$3" "$4" <<'EOF'
import sys
path, old, new = sys.argv[1:]
text = open(path).read()
if old not in text:
    sys.exit(f"{path}: text to edit not found: {old!r}")
open(path, "w").write(text.replace(old, new, 1))
EOF
}

# Each case: name, then the edit, then the fixed texts the configure output must contain.
cases=(good later_dep qt_core_folder qt_link missing_folder unlisted_folder misspelt_dep)
setup() {
  case $1 in
    good) ;;
    later_dep) replace "$1" src/raster/CMakeLists.txt "DEPS common" "DEPS psd common" ;;
    qt_core_folder) replace "$1" src/models/CMakeLists.txt "lumara_module(models" "lumara_module(models QT" ;;
    qt_link) replace "$1" src/ui/core/CMakeLists.txt "DEPS common" "DEPS Qt6::Widgets common" ;;
    missing_folder) replace "$1" CMakeLists.txt "text_engine models" "text_engine canvas models" ;;
    unlisted_folder) replace "$1" CMakeLists.txt "text_engine models" "models" ;;
    misspelt_dep) replace "$1" src/corvel_app/ops/CMakeLists.txt "DEPS raster" "DEPS rastr" ;;
  esac
}
expect() {
  case $1 in
    good) ;;
    later_dep) printf '%s\n' "module raster (src/raster) links psd" "src/psd declares later" ;;
    qt_core_folder) printf '%s\n' "module models (src/models) asks for QT" ;;
    qt_link) printf '%s\n' "module ui_core (src/ui/core) is Qt-free but links Qt6::Widgets" ;;
    missing_folder) printf '%s\n' "LUMARA_MODULES names module canvas" ;;
    unlisted_folder) printf '%s\n' "src/text_engine has a CMakeLists.txt but is not in LUMARA_MODULES" ;;
    misspelt_dep) printf '%s\n' "module corvel_app_ops (src/corvel_app/ops) links rastr" ;;
  esac
}

for c in "${cases[@]}"; do
  cp -r "$work/base" "$work/$c"
  setup "$c"
  (
    if cmake -S "$work/$c" -B "$work/$c/build" -G Ninja -DLUMARA_BUILD_UI=OFF -DLUMARA_BUILD_TESTS=OFF \
      -DLUMARA_BUILD_BENCH=OFF >"$work/$c.log" 2>&1; then
      echo 0 >"$work/$c.rc"
    else
      echo 1 >"$work/$c.rc"
    fi
  ) &
done
wait

failed=0
# planted NAME WHAT RC OUT PATTERN COUNT TEXT...: a check run on its planted violations exits 1,
# names each TEXT and prints COUNT lines that match PATTERN.
planted() {
  local name=$1 what=$2 rc=$3 out=$4 pattern=$5 count=$6 problem="" text
  shift 6
  [ "$rc" = 1 ] || problem="exit status $rc"
  for text in "$@"; do
    [[ $out == *"$text"* ]] || problem="${problem:+$problem; }output lacks \"$text\""
  done
  [ "$(grep -c -- "$pattern" <<<"$out")" = "$count" ] || problem="${problem:+$problem; }not $count lines"
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem: $out"
    failed=$((failed + 1))
  else
    echo "ok   $name: $what"
  fi
}
for c in "${cases[@]}"; do
  rc=$(cat "$work/$c.rc")
  # CMake wraps long messages; compare with line breaks and indents folded into single spaces.
  out=$(tr '\n' ' ' <"$work/$c.log" | tr -s ' ')
  problem=""
  if [ "$c" = good ]; then
    [ "$rc" = 0 ] || problem="the unedited tree does not configure"
  else
    [ "$rc" != 0 ] || problem="configure succeeded"
    while IFS= read -r text; do
      [[ $out == *"$text"* ]] || problem="${problem:+$problem; }output lacks \"$text\""
    done < <(expect "$c")
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $c: $problem"
    sed 's/^/    /' "$work/$c.log" | tail -20
    failed=$((failed + 1))
  else
    # The error's own paragraph, between CMake's heading and its call stack.
    why=$(awk '/CMake Error/ {on = 1; next} on && (/Call Stack/ || /^$/ && seen) {exit}
               on && NF {seen = 1; printf "%s ", $0}' "$work/$c.log" | tr -s ' ')
    echo "ok   $c${why:+:$why}"
  fi
done

# No function in src/ runs over 150 lines: each long one is split along its steps. The reader
# must see a long function where one is (a copy of a source with one appended), and none in the
# tree. A function still waiting to be split may be named with --known FILE:NAME until it is;
# the reader fails on a named one that is no longer long, so the list never outlives its need.
long=(python3 "$here/long_functions.py")
mkdir -p "$work/long"
{
  echo "int long_one(int x) {"
  for i in $(seq 1 151); do echo "    x += $i;"; done
  echo "    return x;"
  echo "}"
} >"$work/long/long.cpp"
if out=$("${long[@]}" "$work/long") || [[ $out != *"long_one is 154 lines, over 150"* ]]; then
  echo "FAIL long_functions: a function of 154 lines was not named: $out"
  failed=$((failed + 1))
else
  echo "ok   long_functions: a function of 154 lines is named"
fi
if (cd "$root" && "${long[@]}" src); then
  echo "ok   long_functions: none over 150 lines in src/"
else
  echo "FAIL long_functions: functions over 150 lines in src/ (split them along their steps)"
  failed=$((failed + 1))
fi
# No member of the editor is defined outside the library that declares it: a library above it
# holds free functions over the editor instead. The reader must name a member defined on one line
# and one whose return type stands on the line above, and leave alone the library's own files, a
# call, a pointer to a nested type, a comment and a string; in the tree nothing may be found but
# the files still waiting to be moved, named here until they are.
members=(python3 "$here/foreign_members.py" --class Editor)
mkdir -p "$work/members/lib/up"
printf '%s\n' "void Editor::own() {}" >"$work/members/lib/own.cpp"
printf '%s\n' "void Editor::one(int x) { (void)x; }" >"$work/members/up_one.cpp"
printf '%s\n' "std::optional<std::size_t>" "Editor::two(" "    int x) const {" "    return x;" "}" \
  >"$work/members/up_two.cpp"
printf '%s\n' "// void Editor::commented() {}" "void helper(Editor& e) {" "    e.one(1);" \
  "    Editor::Tab* t = nullptr;" '    const char* s = "Editor::in_string() {}";' "}" \
  >"$work/members/lib/up/calls.cpp"
mv "$work/members/up_one.cpp" "$work/members/up_two.cpp" "$work/members/lib/up/"
out=$(cd "$work/members" && "${members[@]}" --home lib --known lib/up/calls.cpp lib) && rc=0 || rc=$?
expected=("lib/up/up_one.cpp:1: Editor::one is defined outside lib"
  "lib/up/up_two.cpp:2: Editor::two is defined outside lib"
  "lib/up/calls.cpp defines no member of Editor any more: take it off the known list")
planted foreign_members "one-line and two-line member definitions are named" "$rc" "$out" \
  "defined outside" 2 "${expected[@]}"
if (cd "$root" && "${members[@]}" --home src/corvel_app/editor \
  src >"$work/members.log"); then
  echo "ok   foreign_members: no member of Editor defined outside src/corvel_app/editor"
else
  echo "FAIL foreign_members: members of Editor defined outside src/corvel_app/editor (make them" \
    "free functions of their library):"
  grep -v "(known)" "$work/members.log" | sed 's/^/    /'
  failed=$((failed + 1))
fi
# The editor's public data fields are the hub's own (the tabs, their ids, the tile pool, the
# preferences and the data folder it was started with); a part's state is reached through an
# accessor. The reader must name a field off the list (a plain one and a hook with a braced
# initialiser) and a listed one that is gone, and leave alone a nested type's fields, functions
# (one returning a std::function, one with a body), an alias, a comment and the private fields.
fields=(python3 "$here/hub_fields.py" --class Hub)
mkdir -p "$work/fields"
printf '%s\n' "class Hub {" "  public:" "    struct Inner {" "        int inner_field = 0;" "    };" \
  "    int own = 1;" "    std::function<void(std::string_view)> hook{};" \
  "    std::optional<std::vector<int>> extra;" "    std::function<void()> make_hook();" \
  "    Hub* self() { return this; }" "    using Alias = int;" "    // int commented;" \
  "  private:" "    int hidden_;" "};" >"$work/fields/hub.h"
out=$("${fields[@]}" "$work/fields/hub.h" --own own gone) && rc=0 || rc=$?
expected=("hub.h:7: Hub::hook is a public field that Hub does not own"
  "hub.h:8: Hub::extra is a public field that Hub does not own"
  "Hub::gone is listed but not a public field any more")
planted hub_fields "public fields off the list and a listed field that is gone are named" \
  "$rc" "$out" "" 3 "${expected[@]}"
if out=$(cd "$root" && python3 "$here/hub_fields.py" --class Editor src/corvel_app/editor/editor.h \
  --own tabs active_tab next_tab_id tile_pool preferences data_folder); then
  echo "ok   hub_fields: Editor's public fields are the hub's own"
else
  echo "FAIL hub_fields: Editor has public fields that are not the hub's (give them to the part" \
    "that owns them, reached by an accessor):"
  sed 's/^/    /' <<<"$out"
  failed=$((failed + 1))
fi
# The store hands out writable references to its parts, whose operations guard what they hold,
# and to the plain state still waiting for an owner part; a new one is refused until it is put
# on the list on purpose, and a listed one that went must come off it. The reader must name an
# accessor off the list (a plain one, a slot, one behind a const member function) and a listed one
# that is gone, and leave alone a const view, a parameter, a nested type's and a protected one.
mkdir -p "$work/writable"
printf '%s\n' "class Hub {" "  public:" "    Part& part() { return part_; }" \
  "    State& state() { return state_; }" "    const State& state() const { return state_; }" \
  "    std::shared_ptr<Slot>& slot() { return slot_; }" "    Other& other() const;" \
  "    void set(int& x);" "    struct Inner {" "        Inner& self() { return *this; }" "    };" \
  "  protected:" "    Hidden& hidden() { return h_; }" "};" >"$work/writable/hub.h"
out=$(python3 "$here/hub_fields.py" --class Hub "$work/writable/hub.h" --writable part gone) && rc=0 ||
  rc=$?
expected=("hub.h:4: Hub::state hands out a writable reference"
  "hub.h:6: Hub::slot hands out a writable reference"
  "hub.h:7: Hub::other hands out a writable reference"
  "Hub::gone is listed but hands out no writable reference any more")
planted writable_accessors "writable accessors off the list and a listed one that is gone are named" \
  "$rc" "$out" "" 4 "${expected[@]}"
# The store hands out writable references to its parts alone: each tab's records are their
# owners' own, and the canvas's show state and the window's hooks are handed out for reading only
# (the canvas refresh's operations and the hooks' setters write them).
if out=$(cd "$root" && python3 "$here/hub_fields.py" --class EditorParts \
  src/corvel_app/editor/editor_part_store.h --writable \
  handlers_part preferences_part actions_part canvas_tools panels_view_part canvas_view \
  canvas_refresh preview_part files_part status_part journal_part layer_queue selection_paths \
  layer_thumbnails sheets_host history_tab_roads commands_keeping subject_editing command_roads); then
  echo "ok   writable_accessors: the parts' store hands out no new writable reference"
else
  echo "FAIL writable_accessors: the parts' store hands out writable references off its list (give" \
    "the state a part whose operations write it, and hand out a const view):"
  sed 's/^/    /' <<<"$out"
  failed=$((failed + 1))
fi
# No file of the program takes the canvas's show state from the store: it reads it through the
# canvas refresh's `show()` and writes it through that part's operations. The reader must name a
# call planted beside the store and leave the store's own declaration alone.
show_calls() { grep -rn 'canvas_show()' "$1" | grep -v "^$1/corvel_app/editor/editor_part_store.h:"; }
mkdir -p "$work/show/src/corvel_app/editor"
printf '%s\n' "    CanvasShowState& canvas_show() { return *canvas_show_; }" \
  >"$work/show/src/corvel_app/editor/editor_part_store.h"
printf '%s\n' "void f(Editor& e) { e.canvas_show().canvas = nullptr; }" >"$work/show/src/area.cpp"
out=$(cd "$work/show" && show_calls src) && rc=1 || rc=0
planted canvas_show "a call of the store's show state is named" "$rc" "$out" "canvas_show" 1 \
  "src/area.cpp:1:"
if out=$(cd "$root" && show_calls src); then
  echo "FAIL canvas_show: the program takes the canvas's show state from the store (read the" \
    "canvas refresh's show(), write through its operations):"
  sed 's/^/    /' <<<"$out"
  failed=$((failed + 1))
else
  echo "ok   canvas_show: the program reaches the canvas's show state through its part alone"
fi
# The parts the hub keeps are reached by their accessors alone: their store has no public field.
if out=$(cd "$root" && python3 "$here/hub_fields.py" --class EditorParts \
  src/corvel_app/editor/editor_part_store.h); then
  echo "ok   hub_fields: the parts' store has no public field"
else
  echo "FAIL hub_fields: the parts' store has public fields (keep them protected, reached by an" \
    "accessor):"
  sed 's/^/    /' <<<"$out"
  failed=$((failed + 1))
fi
# A tab holds its document, its history and what its life in the strip needs; what a part keeps
# of a tab (its view, its panels' choices, what its tools work from) is the part's, by tab id.
if out=$(cd "$root" && python3 "$here/hub_fields.py" --class Tab src/corvel_app/editor/editor.h \
  --own record saved_change_count); then
  echo "ok   hub_fields: Editor::Tab's public fields are the tab's own"
else
  echo "FAIL hub_fields: Editor::Tab has public fields that are a part's (keep them in the part," \
    "by tab id):"
  sed 's/^/    /' <<<"$out"
  failed=$((failed + 1))
fi
# The libraries above the hub reach it through roles that name what they use: no header of the
# sheets, the tasks, the commands, the assistants' execution or the panels takes the whole editor.
if out=$(cd "$root" && grep -rn --include='*.h' 'Editor&' src/corvel_app/editor/sheets \
  src/corvel_app/editor/tasks src/corvel_app/editor/commands src/corvel_app/ai/exec \
  src/corvel_app/editor/panels); then
  echo "FAIL roles: headers take the whole editor (take the roles they use instead):"
  sed 's/^/    /' <<<"$out"
  failed=$((failed + 1))
else
  echo "ok   roles: no header of the sheets, tasks, commands, ai/exec or panels takes Editor&"
fi
# Outside the hub's own files and the window that owns it, nothing takes, holds or returns the
# whole editor: a caller takes the part it uses. The reader must name every spelling (a reference,
# a const pointer, a namespaced one, a shared and a weak handle, a member returning it) and leave
# alone a nested type, a longer name, a comment, a string and the files it is told are the hub's;
# in the tree nothing may be found but the files still waiting to be moved, named until they are.
reach=(python3 "$here/whole_editor.py" --class Editor)
mkdir -p "$work/reach/hub"
printf '%s\n' "void hub(Editor& e);" >"$work/reach/hub/editor_own.h"
printf '%s\n' "void a(Editor& e);" "void b(const Editor* e);" "void c(corvel_app::editor::Editor &e);" \
  "std::shared_ptr<Editor> d;" "std::weak_ptr<const editor::Editor> w;" "Editor& editor() const;" \
  "Editor::Tab* tab;" "EditorFrame& frame;" "// Editor& commented" 'const char* s = "Editor&";' \
  >"$work/reach/calls.cpp"
printf '%s\n' "void fine(Part& p);" >"$work/reach/moved.cpp"
out=$(cd "$work/reach" && "${reach[@]}" --own '^hub/' --known moved.cpp .) && rc=0 || rc=$?
expected=("moved.cpp no longer reaches the whole Editor: take it off the known list")
for n in 1 2 3 4 5 6; do expected+=("calls.cpp:$n: takes, holds or returns the whole Editor"); done
planted whole_editor "every spelling of the whole editor is named, and a stale known file" \
  "$rc" "$out" "whole Editor" 7 "${expected[@]}"
# The canvas area still hands the canvas's handlers the editor itself.
reach_known=(--known corvel_app/editor/qt/canvas_area.cpp --known corvel_app/editor/qt/canvas_area.h)
if (cd "$root/src" && "${reach[@]}" \
  --own '^corvel_app/editor/(editor|editor_[a-z_]+|construction)\.(h|cpp)$' \
  --own '^corvel_app/editor/qt/(editor_view|editor_host[a-z_]*)\.(h|cpp)$' \
  "${reach_known[@]}" . >"$work/reach.log"); then
  echo "ok   whole_editor: nothing outside the hub and its window takes the whole editor"
else
  echo "FAIL whole_editor: the whole editor is reached outside the hub and its window (take the" \
    "part you use instead):"
  grep -v "(known)" "$work/reach.log" | sed 's/^/    /'
  failed=$((failed + 1))
fi
# The handlers, the commands, the views and every other folder of corvel_app change the editor
# through the parts' operations and the commit road, which say what changed: none announces by
# hand. Only the editor's own top level, where the parts and the hub are, announces; every
# folder beside it or below it is read, one added later too. The reader must name a call on a line
# of its own and one after a return, leave alone a comment, a string, a declaration's name
# that only ends in "announce" and a file outside the folders, and name a known file that has
# no call any more; in the tree nothing may be found but the known files, named until they go.
announces=(python3 "$here/hand_announces.py")
mkdir -p "$work/announces/handlers" "$work/announces/commands" "$work/announces/parts"
printf '%s\n' "void f(DocumentEditing& e) {" "    e.announce(Change::everything());" "}" \
  >"$work/announces/handlers/one.cpp"
printf '%s\n' "void g(Roads& r) {" "    if (r.x) return r.changes.announce(ChangeKind::window);" \
  "    // r.changes.announce(ChangeKind::tool);" '    log("announce(now)");' \
  "    r.pre_announce_count();" "}" >"$work/announces/commands/two.cpp"
printf '%s\n' "void Part::set(int v) { v_ = v; changes_.announce(ChangeKind::tool); }" \
  >"$work/announces/parts/own.cpp"
printf '%s\n' "void quiet() {}" >"$work/announces/handlers/quiet.cpp"
out=$(cd "$work/announces" && "${announces[@]}" handlers commands --known handlers/quiet.cpp) &&
  rc=0 || rc=$?
expected=("handlers/one.cpp:2: announce by hand"
  "commands/two.cpp:2: announce by hand"
  "handlers/quiet.cpp announces nothing by hand any more: take it off the known list")
planted hand_announces \
  "calls on their own line and after a return are named, and a stale known file" "$rc" "$out" \
  "" 3 "${expected[@]}"
# The folders read under a tree's src/corvel_app: all but the editor's top level.
announce_folders() {
  (cd "$1" && { find src/corvel_app -mindepth 1 -maxdepth 1 -type d ! -name editor
    find src/corvel_app/editor -mindepth 1 -maxdepth 1 -type d; } | sort)
}
tree="$work/announces/tree/src/corvel_app"
mkdir -p "$tree/editor/qt" "$tree/ops"
printf '%s\n' "void Part::set() { changes_.announce(ChangeKind::tool); }" >"$tree/editor/part.cpp"
printf '%s\n' "void View::tick() { editor->announce(ChangeKind::tabs); }" >"$tree/editor/qt/view.cpp"
printf '%s\n' "void run(Editor& e) { e.announce(ChangeKind::layers); }" >"$tree/ops/run.cpp"
mapfile -t planted_folders < <(announce_folders "$work/announces/tree")
out=$(cd "$work/announces/tree" && "${announces[@]}" "${planted_folders[@]}") && rc=0 || rc=$?
planted hand_announces "a view's and another folder's call are named, a part's is not" \
  "$rc" "$out" "" 2 "src/corvel_app/editor/qt/view.cpp:1: announce by hand" \
  "src/corvel_app/ops/run.cpp:1: announce by hand"
mapfile -t folders < <(announce_folders "$root")
if (cd "$root" && "${announces[@]}" "${folders[@]}" >"$work/announces.log"); then
  echo "ok   hand_announces: nothing outside the parts and the hub announces by hand"
else
  echo "FAIL hand_announces: a change announced by hand outside the parts and the hub (let the" \
    "part's operation or the commit road say what changed):"
  grep -v "(known)" "$work/announces.log" | sed 's/^/    /'
  failed=$((failed + 1))
fi
[ "$failed" = 0 ]
