#!/usr/bin/env python3
"""Names every call of `announce(` in the C++ files under the folders given.

The handlers and the commands change the editor through the parts' operations and the commit
road, whose setters say what changed; a change announced by hand beside them is said twice, or
said for a part that no longer says it itself. Comments and string literals do not count.

usage: hand_announces.py FOLDER... [--known FILE...]
A file given after --known is reported with "(known)" and does not fail the check; a known file
without a call fails it, so the list shrinks as the calls go.
Exit status 1 when a call outside the known files is found or a known file has none, else 0.
"""
import argparse
import pathlib
import re
import sys

CALL = re.compile(r"\bannounce\s*\(")


def code_lines(text):
    """The file's lines with comments and string and character literals blanked."""
    out, i, n = [], 0, len(text)
    line = []
    block = False
    while i < n:
        c = text[i]
        if block:
            if text.startswith("*/", i):
                block = False
                i += 2
                continue
            if c == "\n":
                out.append("".join(line))
                line = []
            i += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            block = True
            i += 2
            continue
        if c in "\"'":
            quote = c
            i += 1
            while i < n and text[i] != quote and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            i += 1
            line.append(quote + quote)
            continue
        if c == "\n":
            out.append("".join(line))
            line = []
        else:
            line.append(c)
        i += 1
    out.append("".join(line))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--known", nargs="*", default=[])
    args = parser.parse_args()
    known = {pathlib.Path(k).as_posix() for k in args.known}
    failed = False
    heard = set()
    for folder in args.folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            name = path.as_posix()
            for number, line in enumerate(code_lines(path.read_text(errors="replace")), 1):
                if not CALL.search(line):
                    continue
                mark = " (known)" if name in known else ""
                heard.add(name)
                print(f"{name}:{number}: announce by hand{mark}: {line.strip()}")
                failed = failed or not mark
    for name in sorted(known - heard):
        print(f"{name} announces nothing by hand any more: take it off the known list")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
