#!/usr/bin/env python3
"""Names every member of a class defined outside the library that declares the class.

usage: foreign_members.py --class NAME --home FOLDER [--known PATH]... FOLDER_OR_FILE...

A member definition is a function body whose name is `NAME::member` (any namespace before it;
a nested class's members count as the class's too) or a defaulted one (`= default`), found the
way long_functions.py finds function bodies: comments and literals taken out, braces counted, so a return type on the line
above the name, a parameter list over several lines or a constructor's initialisers change
nothing. The library's own sources are the files directly in FOLDER (not its sub-folders).
Prints one line per definition elsewhere ("path:line: NAME::member is defined outside FOLDER")
and exits 1 when there is one. A file given with --known may still hold such definitions (they
are named as known); a known file that holds none fails the run, so that the list only shrinks.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from long_functions import function_name, report, source_files, strip  # noqa: E402


def member_definitions(path, cls):
    """(line, name) of each function body in the file whose name is a member of `cls`."""
    code = strip(open(path, encoding="utf-8", errors="replace").read())
    member = re.compile(r"(?:^|::)" + re.escape(cls) + r"::[~A-Za-z_]")
    # `Editor::~Editor() = default;`: a definition without a body.
    defaulted = re.compile(
        r"(?:^|[\s:*&])((?:\w+::)*" + re.escape(cls) + r"::~?\w+)\s*\([^;{}]*\)[^;{}()]*=\s*(?:default|delete)\s*$"
    )
    found = []
    depth_in_function = 0  # braces open inside a function body
    stack = []
    start = 0
    for i, ch in enumerate(code):
        if ch == ";":
            m = None if depth_in_function else defaulted.search(code[start:i])
            if m:
                found.append((code.count("\n", 0, start + m.start(1)) + 1, m.group(1)))
            start = i + 1
        elif ch == "{":
            if depth_in_function:
                depth_in_function += 1
                stack.append("inner")
            else:
                header = code[start:i]
                named = function_name(header)
                if named:
                    depth_in_function = 1
                    stack.append("func")
                    name = named[0]
                    if member.search(name):
                        at = header.find(name)
                        found.append((code.count("\n", 0, start + max(at, 0)) + 1, name))
                else:
                    stack.append("scope")
            start = i + 1
        elif ch == "}":
            if stack and stack.pop() != "scope":
                depth_in_function -= 1
            start = i + 1
    return found


def main(argv):
    cls, home, known = None, None, set()
    args = argv[1:]
    while len(args) >= 2 and args[0] in ("--class", "--home", "--known"):
        if args[0] == "--class":
            cls = args[1]
        elif args[0] == "--home":
            home = os.path.normpath(args[1])
        else:
            known.add(os.path.normpath(args[1]))
        args = args[2:]
    if not args or not cls or not home:
        sys.exit(__doc__)
    findings = [
        (f, f"{f}:{line}: {name} is defined outside {home}")
        for f in sorted(os.path.normpath(f) for f in source_files(args))
        if os.path.dirname(f) != home
        for line, name in member_definitions(f, cls)
    ]
    return report(findings, known, lambda k: f"{k} defines no member of {cls} any more: take it off the known list")

if __name__ == "__main__":
    sys.exit(main(sys.argv))
