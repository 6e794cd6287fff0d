#!/usr/bin/env python3
"""Names every line that takes, holds or returns the whole editor outside the files allowed to.

usage: whole_editor.py [--class NAME] [--own REGEX]... [--known PATH]... FOLDER_OR_FILE...

The whole editor is spelt `NAME&`, `NAME*` (const or not, with or without its namespace),
`shared_ptr<NAME>`, `weak_ptr<NAME>`, `unique_ptr<NAME>` or `reference_wrapper<NAME>`; a member
returning it is one of these. A nested type (`NAME::Tab*`), another name ending in NAME, a comment
and a string are not. Comments and literals are taken out the way long_functions.py does, so a
spelling inside either never counts. A file whose path (as printed) matches an --own pattern is
the hub's or the window's that owns it and is left alone. Prints one line per spelling
("path:line: takes, holds or returns the whole NAME") and exits 1 when there is one. A file given
with --known may still hold such lines (named as known); a known file that holds none fails the
run, so that the list only shrinks.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from long_functions import report, source_files, strip  # noqa: E402


def spelling(cls):
    name = r"(?:\w+::)*" + re.escape(cls)
    return re.compile(
        r"(?<![\w:])" + name + r"\s*(?:const\s*)?[&*]"
        r"|\b(?:shared_ptr|weak_ptr|unique_ptr|reference_wrapper)\s*<\s*(?:const\s+)?" + name + r"\s*>"
    )


def findings_in(path, pattern):
    code = strip(open(path, encoding="utf-8", errors="replace").read())
    return [n for n, line in enumerate(code.split("\n"), 1) if pattern.search(line)]


def main(argv):
    cls = "Editor"
    own, known = [], set()
    args = argv[1:]
    while len(args) >= 2 and args[0] in ("--class", "--own", "--known"):
        if args[0] == "--class":
            cls = args[1]
        elif args[0] == "--own":
            own.append(re.compile(args[1]))
        else:
            known.add(args[1])
        args = args[2:]
    if not args:
        sys.exit(__doc__)
    pattern = spelling(cls)
    findings = []
    for f in sorted(source_files(args)):
        rel = os.path.normpath(f)
        if any(p.search(rel) for p in own):
            continue
        findings += [(rel, f"{rel}:{n}: takes, holds or returns the whole {cls}") for n in findings_in(f, pattern)]
    # One key a file: a known file is named as known however many lines it holds.
    return report(findings, known, lambda k: f"{k} no longer reaches the whole {cls}: take it off the known list")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
