#!/usr/bin/env python3
"""Writes the X-macro of one text table from its TOML file.

  l10n_rows.py TABLE.toml OUT.h

src/l10n/home_texts.toml becomes OUT.h with
    #define L10N_HOME_TEXTS(X) X(slot, "en", "de", "fr", "es", "hu", "sk", "ro") ...
one row per [slot] table, in the file's order. A file the table cannot be built from is refused:
exit 1 and one line naming the file and the slot, and OUT.h is left as it was.
"""
import os
import re
import sys
import tomllib

LANGUAGES = ["en", "de", "fr", "es", "hu", "sk", "ro"]

# Words a slot name cannot be: it becomes a member of a C++ struct.
_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq for_each
""".split())
_IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
_HEADER = re.compile(r"^[ \t]*\[(?!\[)[ \t]*(.*?)[ \t]*\][ \t]*(#.*)?$")


class Refused(Exception):
    pass


def c_literal(text):
    """`text` as a C string literal whose bytes are its UTF-8."""
    out = ['"']
    for i, ch in enumerate(text):
        if ch == "?" and i > 0 and text[i - 1] == "?":
            out.append("\\?")  # "??=" and the like read as trigraphs to a warning compiler
        elif ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20 or ch == "\x7f":
            out.append("\\%03o" % ord(ch))  # three digits: a following digit cannot join it
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def macro_name(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    if not re.fullmatch(r"[a-z][a-z0-9_]*_texts", stem):
        raise Refused("%s: a table file is named like home_texts.toml" % path)
    return "L10N_" + stem.upper()


def _duplicate_slot(path, raw):
    """The first [slot] that stands twice, by reading the headers as lines (tomllib's own message
    gives only a line number)."""
    seen = set()
    for line in raw.splitlines():
        m = _HEADER.match(line)
        if m:
            key = m.group(1).strip('"\'')
            if key in seen:
                return key
            seen.add(key)
    return None


def rows(path):
    """[(slot, [seven texts])] of one table file."""
    try:
        raw = open(path, "rb").read().decode("utf-8")
    except (OSError, UnicodeDecodeError) as e:
        raise Refused("%s: cannot be read as UTF-8 (%s)" % (path, e))
    dup = _duplicate_slot(path, raw)
    if dup is not None:
        raise Refused("%s: slot %s: defined twice" % (path, dup))
    try:
        data = tomllib.loads(raw)
    except tomllib.TOMLDecodeError as e:
        raise Refused("%s: not valid TOML: %s" % (path, e))
    out = []
    for slot, cells in data.items():
        where = "%s: slot %s" % (path, slot)
        if not _IDENT.fullmatch(slot) or slot in _KEYWORDS:
            raise Refused("%s: not a C identifier, so it cannot name a text" % where)
        if not isinstance(cells, dict):
            raise Refused("%s: a slot is a [%s] table of the seven languages" % (where, slot))
        unknown = [k for k in cells if k not in LANGUAGES]
        if unknown:
            raise Refused("%s: unknown language %s (the languages are %s)" % (
                where, ", ".join(unknown), " ".join(LANGUAGES)))
        missing = [k for k in LANGUAGES if k not in cells]
        if missing:
            raise Refused("%s: no text in %s" % (where, ", ".join(missing)))
        for lang in LANGUAGES:
            if not isinstance(cells[lang], str):
                raise Refused("%s: %s is not a string" % (where, lang))
            if "\0" in cells[lang]:
                raise Refused("%s: %s holds a NUL character" % (where, lang))
        out.append((slot, [cells[lang] for lang in LANGUAGES]))
    return out


def header_text(path, table_rows):
    name = macro_name(path)
    lines = ["// Written by the build from %s; edit that file, not this one." %
             os.path.basename(path), "#pragma once", "#define %s(X)" % name]
    for slot, cells in table_rows:
        lines[-1] += " \\"
        lines.append("    X(%s, %s)" % (slot, ", ".join(c_literal(c) for c in cells)))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src, dst = argv[1], argv[2]
    try:
        text = header_text(src, rows(src))
    except Refused as e:
        print("l10n_rows: %s" % e, file=sys.stderr)
        return 1
    # Rewritten only on a change: the build re-reads the output's time (restat), so an edit that
    # leaves the rows alone (a translator's note) rebuilds none of the table's users.
    try:
        with open(dst, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except (OSError, UnicodeDecodeError):
        pass
    os.makedirs(os.path.dirname(os.path.abspath(dst)), exist_ok=True)
    tmp = dst + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, dst)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
