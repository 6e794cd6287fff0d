#!/usr/bin/env bash
# The element-id lists beside the views (src/**/element_ids.h) name only ids the code beside
# them sets, every id a view sets is in its folder's list, and docs/ui.md sends a reader to each.
# No build needed. The reader must also see a fault where one is: in a copy, a made-up id, an id a
# view sets without listing it and a list the guide does not name must fail.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d /tmp/lumara-element-ids-XXXXXX)
trap 'rm -rf "$work"' EXIT
check=(python3 "$here/element_ids.py")
failed=0

mkdir -p "$work/copy/docs"
cp -r "$root/src" "$work/copy/"
cp "$root/docs/ui.md" "$work/copy/docs/"
python3 - "$work/copy" <<'PY'
import pathlib, sys
copy = pathlib.Path(sys.argv[1])
ids = copy / "src/shell/qt/element_ids.h"
text = ids.read_text()
assert '"opening-name"' in text, "the list to edit lost its id"
ids.write_text(text.replace('"opening-name"', '"opening-name", "opening-nowhere"', 1))
view = copy / "src/shell/qt/main_window.cpp"
view.write_text(view.read_text() + '\nvoid unlisted(QWidget* w) { w->setObjectName("opening-unlisted"); }\n')
guide = copy / "docs/ui.md"
guide.write_text(guide.read_text().replace("shell/learn/qt/element_ids.h", "shell/learn/qt"))
PY
out=$("${check[@]}" "$work/copy" || true)
for want in 'shell/qt/element_ids.h: opening_indicator: "opening-nowhere" is not set' \
  'shell/learn/qt/element_ids.h: docs/ui.md does not name it' \
  'shell/qt/main_window.cpp: "opening-unlisted" is not in shell/qt/element_ids.h'; do
  if [[ $out != *"$want"* ]]; then
    echo "FAIL element_ids: the reader missed: $want"
    failed=$((failed + 1))
  fi
done
[ "$failed" = 0 ] && echo "ok   element_ids: a made-up id, an unlisted one and an unnamed list are caught"

if out=$("${check[@]}" "$root"); then
  echo "ok   element_ids: the lists and the ids the views set agree, every list is in docs/ui.md"
else
  echo "FAIL element_ids: the lists and the code or the guide differ:"
  printf '%s\n' "$out" | sed 's/^/    /'
  failed=$((failed + 1))
fi
[ "$failed" = 0 ]
