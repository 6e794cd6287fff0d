#!/usr/bin/env python3
"""Names every public data field of a class that is not on the list of the fields it owns.

usage: hub_fields.py --class NAME HEADER --own FIELD...

The class is found in HEADER (comments and literals taken out, the way long_functions.py reads
a source); its public sections are read at the class's own level, so nested types, function
bodies and private or protected members are left alone. A declaration is a field when no
parenthesis opens at its own level before its initialiser (`std::function<void()> hook{};` is a
field, `Tab* current_tab() { ... }` is not). Prints one line per field off the list
("HEADER:line: NAME::field is a public field that NAME does not own") and one per listed field
that is gone ("NAME::field is listed but not a public field any more: take it off the list"),
and exits 1 when there is either, so that the list only changes on purpose.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from long_functions import strip  # noqa: E402

NESTED_TYPE = re.compile(r"^\s*(?:template\s*<[^{]*>\s*)?(?:struct|class|union|enum)\b")
ACCESS = re.compile(r"^\s*(public|private|protected)\s*:")


def class_body(code, cls):
    """(offset of the body's first character, body text, whether it opens public) of `cls`."""
    m = re.search(r"\b(class|struct)\s+" + re.escape(cls) + r"\b[^;{]*\{", code)
    if not m:
        return None
    start = m.end()
    depth = 1
    for i in range(start, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return start, code[start:i], m.group(1) == "struct"
    return None


def declared_name(text):
    """The field's name when `text` (one declaration up to its `;`) declares a field, else None."""
    angle = paren = 0
    for i, ch in enumerate(text):
        if ch == "<":
            angle += 1
        elif ch == ">" and angle:
            angle -= 1
        elif ch == "(":
            if angle == 0 and paren == 0:
                return None  # a function: its parameter list opens at the declaration's level
            paren += 1
        elif ch == ")":
            paren -= 1
        elif ch in "={[" and angle == 0 and paren == 0:
            text = text[:i]
            break
    if re.match(r"^\s*(?:using|friend|static_assert|typedef)\b", text):
        return None
    names = re.findall(r"[A-Za-z_]\w*", text)
    return names[-1] if names else None


def public_fields(code, cls, functions=None):
    """(line, name) of each public field declared at the class's own level; with `functions` (a
    list), (line, declaration up to its body or `;`) of each public member function is added to
    it."""
    found = class_body(code, cls)
    if not found:
        return None
    offset, body, public = found
    fields = []
    start = 0  # where the declaration being read began
    i = 0
    while i < len(body):
        ch = body[i]
        if ch == ":" and ACCESS.match(body[start : i + 1]):
            public = ACCESS.match(body[start : i + 1]).group(1) == "public"
            start = i + 1
        elif ch == "{":
            header = body[start:i]
            depth = 1
            j = i + 1
            while j < len(body) and depth:
                depth += {"{": 1, "}": -1}.get(body[j], 0)
                j += 1
            if public and functions is not None and not NESTED_TYPE.match(header):
                if declared_name(header + ";") is None and header.strip():
                    at = start + len(header) - len(header.lstrip())
                    functions.append((code.count("\n", 0, offset + at) + 1, header.strip()))
            if NESTED_TYPE.match(header) or declared_name(header + ";") is None:
                # A nested type's body, or a function's: what follows starts afresh (a nested
                # type ends with its own `;`, which then closes an empty declaration).
                start = j
            # else a field's braced initialiser: the declaration goes on to its `;`.
            i = j
            continue
        elif ch == ";":
            text = body[start:i]
            name = declared_name(text)
            if public and functions is not None and not name and text.strip():
                if not re.match(r"^\s*(?:using|friend|static_assert|typedef)\b", text):
                    at = start + len(text) - len(text.lstrip())
                    functions.append((code.count("\n", 0, offset + at) + 1, text.strip()))
            if public and name and text.strip():
                at = start + len(text) - len(text.lstrip())
                fields.append((code.count("\n", 0, offset + at) + 1, name))
            start = i + 1
        i += 1
    return fields


def mutable_accessor(declaration):
    """The name when `declaration` is a member function that hands out a reference its caller
    may write through (it returns a `&` to a type not const), else None."""
    head, paren, _ = declaration.partition("(")
    if not paren:
        return None
    words = re.findall(r"[A-Za-z_]\w*|&&|[&*<>:,]", head)
    if len(words) < 3 or words[-2] != "&" or words[-1] == "operator":
        return None
    if "const" in words[:-2] and words[0] != "static":
        return None
    return words[-1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--class", dest="cls", required=True)
    parser.add_argument("--own", nargs="*", default=[])
    parser.add_argument("--writable", nargs="*", default=None)
    parser.add_argument("header")
    args = parser.parse_args()
    code = strip(open(args.header, encoding="utf-8", errors="replace").read())
    if args.writable is not None:
        return writable_accessors(args, code)
    fields = public_fields(code, args.cls)
    if fields is None:
        print(f"{args.header}: no class {args.cls}")
        return 1
    bad = 0
    for line, name in fields:
        if name not in args.own:
            print(f"{args.header}:{line}: {args.cls}::{name} is a public field that {args.cls} does not own")
            bad += 1
    present = {name for _, name in fields}
    for name in args.own:
        if name not in present:
            print(f"{args.cls}::{name} is listed but not a public field any more: take it off the list")
            bad += 1
    return 1 if bad else 0


def writable_accessors(args, code):
    """With --writable NAME...: names every public accessor that hands out a writable reference
    and is not on the list (the parts, whose operations guard what they hold), and every listed
    one that is gone, so that plain state written from outside never gains a road unseen."""
    functions = []
    if public_fields(code, args.cls, functions) is None:
        print(f"{args.header}: no class {args.cls}")
        return 1
    found = {}
    for line, declaration in functions:
        name = mutable_accessor(declaration)
        if name:
            found.setdefault(name, line)
    bad = 0
    for name, line in found.items():
        if name not in args.writable:
            print(f"{args.header}:{line}: {args.cls}::{name} hands out a writable reference")
            bad += 1
    for name in args.writable:
        if name not in found:
            print(f"{args.cls}::{name} is listed but hands out no writable reference any more: "
                  "take it off the list")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
