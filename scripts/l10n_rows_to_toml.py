#!/usr/bin/env python3
"""Moves the rows of the text tables out of their C++ headers into TOML files translators edit.

  l10n_rows_to_toml.py [HEADER ...]     (no arguments: every src/l10n/*_texts.h)

A header's table is an X-macro
    #define L10N_HOME_TEXTS(X) X(slot, "en", "de", "fr", "es", "hu", "sk", "ro") ...
Each such macro becomes src/l10n/home_texts.toml (the macro's name, lower case, without L10N_),
one [slot] table per row in the same order, and the macro in the header becomes
    #include "l10n/home_texts_rows.h"
which the build writes from the TOML file (cmake/l10n_rows.py). A header without rows is left
alone, so running it again, or on every header after a merge brought back some rows, is safe.
Refuses (exit 1, naming file and slot) anything it cannot carry over exactly.
"""
import glob
import os
import re
import sys

LANGUAGES = ["en", "de", "fr", "es", "hu", "sk", "ro"]
_here = os.path.dirname(os.path.abspath(__file__))
_l10n = os.path.normpath(os.path.join(_here, "..", "src", "l10n"))

_DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+L10N_([A-Z0-9_]+_TEXTS)\(X\)", re.M)
_SIMPLE = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'", "?": "?", "a": "\a",
           "b": "\b", "f": "\f", "r": "\r", "v": "\v"}


class Refused(Exception):
    pass


def _macro_end(text, start):
    """Index just past the last line of the #define starting at text[start] (continuations)."""
    i = start
    while True:
        nl = text.find("\n", i)
        if nl < 0:
            return len(text)
        if text[i:nl].rstrip().endswith("\\"):
            i = nl + 1
            continue
        return nl + 1


def _literal(body, where):
    """The C string literal body as (decoded text, TOML basic-string body).

    The TOML body keeps the header's own escapes (\\n, \\u00d7, \\", \\\\) as the translator saw
    them; other characters stand as themselves."""
    text, toml, i = [], [], 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            if ord(c) < 0x20 or c == "\x7f":
                raise Refused("%s: a control character in a literal" % where)
            text.append(c)
            toml.append(c)
            i += 1
            continue
        e = body[i + 1:i + 2]
        if e in ("u", "U"):
            n = 4 if e == "u" else 8
            digits = body[i + 2:i + 2 + n]
            if not re.fullmatch(r"[0-9a-fA-F]{%d}" % n, digits):
                raise Refused("%s: a broken \\%s escape" % (where, e))
            text.append(chr(int(digits, 16)))
            toml.append("\\" + e + digits)
            i += 2 + n
        elif e in _SIMPLE:
            ch = _SIMPLE[e]
            text.append(ch)
            toml.append({"\n": "\\n", "\t": "\\t", '"': '\\"', "\\": "\\\\"}.get(
                ch, ch if ord(ch) >= 0x20 else "\\u%04x" % ord(ch)))
            i += 2
        else:
            # Octal and hexadecimal escapes name bytes; a UTF-8 table has no use for them.
            raise Refused("%s: the escape \\%s is not carried over; write the character" % (
                where, e))
    decoded = "".join(text)
    if "\0" in decoded:
        raise Refused("%s: a NUL character in a literal" % where)
    return decoded, "".join(toml)


def _tokens(body, where):
    """The macro body as tokens: ("s", text, toml), ("c", comment), ("p", char), ("i", name)."""
    out, i, base = [], 0, where
    while i < len(body):
        c = body[i]
        # A literal's fault is told with the slot of its row.
        if len(out) >= 3 and out[-3:-1] == [("i", "X"), ("p", "(")] and out[-1][0] == "i":
            where = "%s, slot %s" % (base, out[-1][1])
        if c in " \t\n\\":
            i += 1
        elif c == '"':
            j = i + 1
            while j < len(body) and body[j] != '"':
                if body[j] == "\n":
                    raise Refused("%s: an unclosed string literal" % where)
                j += 2 if body[j] == "\\" else 1
            if j >= len(body):
                raise Refused("%s: an unclosed string literal" % where)
            out.append(("s",) + _literal(body[i + 1:j], where))
            i = j + 1
        elif body.startswith("/*", i):
            j = body.find("*/", i + 2)
            if j < 0:
                raise Refused("%s: an unclosed comment" % where)
            lines = [re.sub(r"\\$", "", ln).strip().lstrip("*").strip()
                     for ln in body[i + 2:j].split("\n")]
            out.append(("c", "\n".join(ln for ln in lines if ln)))
            i = j + 2
        elif body.startswith("//", i):
            raise Refused("%s: a // comment inside the macro" % where)
        elif re.match(r"[A-Za-z_]", c):
            m = re.match(r"[A-Za-z_][A-Za-z0-9_]*", body[i:])
            out.append(("i", m.group(0)))
            i += m.end()
        elif c in "(),":
            out.append(("p", c))
            i += 1
        else:
            raise Refused("%s: unexpected %r in the rows" % (where, c))
    return out


def rows(body, where):
    """[(comments, slot, [(text, toml)] * 7)] of one macro body (after its "(X)")."""
    toks = _tokens(body, where)
    out, comments, i = [], [], 0
    while i < len(toks):
        t = toks[i]
        if t[0] == "c":
            comments.append(t[1])
            i += 1
            continue
        if t != ("i", "X") or toks[i + 1:i + 2] != [("p", "(")]:
            raise Refused("%s: expected a row X(slot, ...), found %r" % (where, t[-1]))
        if i + 2 >= len(toks) or toks[i + 2][0] != "i":
            raise Refused("%s: a row without a slot name" % where)
        slot = toks[i + 2][1]
        at = "%s, slot %s" % (where, slot)
        i += 3
        cells = []
        while True:
            if i >= len(toks):
                raise Refused("%s: the row does not end" % at)
            if toks[i] == ("p", ")"):
                i += 1
                break
            if toks[i] != ("p", ","):
                raise Refused("%s: expected a comma, found %r" % (at, toks[i][-1]))
            i += 1
            parts = []
            while i < len(toks) and toks[i][0] == "s":
                parts.append(toks[i])
                i += 1
            if not parts:
                found = toks[i][-1] if i < len(toks) else "the end"
                raise Refused("%s: a cell that is not a string literal (%r)" % (at, found))
            cells.append(("".join(p[1] for p in parts), "".join(p[2] for p in parts)))
        if len(cells) != len(LANGUAGES):
            raise Refused("%s: %d texts, not %d" % (at, len(cells), len(LANGUAGES)))
        out.append((comments, slot, cells))
        comments = []
    if comments:
        out.append((comments, None, None))
    return out


def toml_text(table_rows):
    out = []
    for comments, slot, cells in table_rows:
        if out:
            out.append("")
        for c in comments:
            out.extend("# " + ln if ln else "#" for ln in c.split("\n"))
        if slot is None:
            continue
        out.append("[%s]" % slot)
        for lang, (_, toml) in zip(LANGUAGES, cells):
            out.append('%s = "%s"' % (lang, toml))
    return "\n".join(out) + "\n"


def convert(header):
    """Writes the TOML file of every table macro in `header` and strips the rows from it.
    Returns the TOML files written."""
    text = open(header, encoding="utf-8").read()
    folder = os.path.dirname(header)
    pieces, written, pos = [], [], 0
    planned = []
    for m in _DEFINE.finditer(text):
        end = _macro_end(text, m.start())
        name = m.group(1).lower()
        where = "%s (%s)" % (header, "L10N_" + m.group(1))
        table_rows = rows(text[m.end():end], where)
        seen = set()
        for _, slot, _ in table_rows:
            if slot in seen:
                raise Refused("%s: slot %s twice" % (where, slot))
            seen.add(slot)
        planned.append((m.start(), end, name, table_rows))
    if not planned:
        return []
    for start, end, name, table_rows in planned:
        pieces.append(text[pos:start])
        include = '#include "l10n/%s_rows.h"\n' % name
        # A merge may have kept both the rows and the include that replaced them.
        if include not in text:
            pieces.append(include)
        pos = end
    pieces.append(text[pos:])
    header_text = "".join(pieces)
    # The rows needed clang-format kept off them; an include alone does not.
    header_text = re.sub(r'// clang-format off\n((?:#include "l10n/\w+_rows\.h"\n)*)'
                         r'\n*// clang-format on\n', r"\1", header_text)
    for _, _, name, table_rows in planned:
        path = os.path.join(folder, name + ".toml")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(toml_text(table_rows))
        written.append(path)
    with open(header, "w", encoding="utf-8", newline="\n") as f:
        f.write(header_text)
    return written


def main(argv):
    headers = argv[1:] or sorted(glob.glob(os.path.join(_l10n, "*_texts.h")))
    failed = False
    for h in headers:
        try:
            for path in convert(h):
                print("%s -> %s" % (h, path))
        except (Refused, OSError, UnicodeDecodeError) as e:
            print("l10n_rows_to_toml: %s" % e, file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
