#!/usr/bin/env python3
"""The program's seven-language text tables (src/l10n/*_texts.h), read for the screen scripts.

A header's rows are the [slot] tables of the TOML files it includes as "l10n/<table>_rows.h"
(src/l10n/<table>.toml); a header not yet moved to TOML has them as X(name, "en", "de", "fr",
"es", "hu", "sk", "ro") lines of a table macro, a cell maybe several string literals in a row,
joined as C++ joins them.

  l10n_tables.py text FILE SLOT LANG          the cell as it stands
  l10n_tables.py query FILE SLOT LANG         the cell without "…" and accents: what a script
                                              types into the command search, which folds them
"""
import glob
import os
import re
import sys
import tomllib
import unicodedata

LANGUAGES = ["en", "de", "fr", "es", "hu", "sk", "ro"]
_here = os.path.dirname(os.path.abspath(__file__))
_l10n = os.path.join(_here, "..", "..", "src", "l10n")


def _literal(body):
    return (body.replace('\\"', '"').replace("\\n", "\n").replace("\\t", "\t")
            .replace("\\\\", "\\"))


def _args(text, start):
    """The arguments of the call whose "(" is at text[start], and the index after its ")"."""
    args, cur, depth, i = [], [], 0, start + 1
    while i < len(text):
        c = text[i]
        if c == '"':
            j = i + 1
            while text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            cur.append(("s", _literal(text[i + 1:j])))
            i = j + 1
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            if depth == 0:
                args.append(cur)
                return args, i + 1
            depth -= 1
        elif c == "," and depth == 0:
            args.append(cur)
            cur = []
        elif not c.isspace() and c != "\\":
            cur.append(("t", c))
        i += 1
    return args, i


def table(path):
    """{slot: [seven texts]} of one header; slots whose cells are not all literals are left out."""
    text = open(path, encoding="utf-8").read()
    out = {}
    for m in re.finditer(r"\bX\(", text):
        args, _ = _args(text, m.end() - 1)
        if len(args) != 1 + len(LANGUAGES):
            continue
        name = "".join(v for k, v in args[0] if k == "t")
        cells = []
        for a in args[1:]:
            if not a or any(k != "s" for k, _ in a):
                break
            cells.append("".join(v for _, v in a))
        if len(cells) == len(LANGUAGES) and re.fullmatch(r"\w+", name):
            out[name] = cells
    for m in re.finditer(r'#include "l10n/(\w+)_rows\.h"', text):
        with open(os.path.join(os.path.dirname(path), m.group(1) + ".toml"), "rb") as f:
            for name, cells in tomllib.load(f).items():
                out[name] = [cells[lang] for lang in LANGUAGES]
    return out


def all_tables():
    """{(file, slot): [seven texts]} over every table of the program."""
    out = {}
    for path in sorted(glob.glob(os.path.join(_l10n, "*_texts.h"))):
        for slot, cells in table(path).items():
            out[(os.path.basename(path), slot)] = cells
    return out


def folded(text):
    text = text.replace("…", "").strip()
    return "".join(c for c in unicodedata.normalize("NFKD", text)
                   if not unicodedata.combining(c))


def main(argv):
    if len(argv) == 5 and argv[1] in ("text", "query"):
        cells = table(os.path.join(_l10n, argv[2])).get(argv[3])
        if not cells:
            sys.exit("no slot %s in %s" % (argv[3], argv[2]))
        text = cells[LANGUAGES.index(argv[4])]
        print(folded(text) if argv[1] == "query" else text)
        return
    sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
