#!/usr/bin/env python3
"""Names every function in the given C++ sources whose definition runs over a number of lines.

usage: long_functions.py [--max N] [--known PATH:NAME]... FOLDER_OR_FILE...

A function's length is counted from the line its name stands on to the line of its closing
brace. The reader counts braces after taking out comments, string and character literals, so it
needs no compiler and no build folder. A brace opens a function body when the text before it (back
to the previous `;`, `{` or `}`) has a parameter list and is neither a type, a namespace nor an
initialiser (`= {`); lambdas and blocks inside a function count towards that function. Prints one
line per long function ("path:line: name is N lines, over M") and exits 1 when there is one.
A function given with --known (its path as printed, a colon, its name) is named as known and
does not fail the run; one that is no longer long does, so that the list only shrinks.
"""
import os
import re
import sys

SCOPE_WORDS = re.compile(r"^\s*(template\s*<.*>\s*)?(namespace|class|struct|union|enum)\b", re.S)
EXTERN_BLOCK = re.compile(r'^\s*extern\s*"C(\+\+)?"\s*$')
NAME_BEFORE_PARAMS = re.compile(r"([~A-Za-z_][A-Za-z0-9_:<>~]*(?:operator\s*[^\s(]+)?)\s*\($")


def strip(text):
    """The text with comments and literals blanked out; line breaks stay where they were."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            # A preprocessor line (with its continuations) is no code to count.
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                    break
                if text[k - 1] != "\\":
                    break
                j = k + 1
            out.append(re.sub(r"[^\n]", " ", text[i:k]))
            i = k
        else:
            out.append(c)
            i += 1
    return "".join(out)


def function_name(header):
    """The function's name when the header (the text before a `{`) opens a function body."""
    h = header.strip()
    if not h or SCOPE_WORDS.match(h) or EXTERN_BLOCK.match(h) or h.endswith("=") or h.endswith(","):
        return None
    if "(" not in h:
        return None
    # Cut a constructor's member initialisers: the `:` after the parameter list's `)`.
    depth, cut = 0, len(h)
    for k, ch in enumerate(h):
        if ch in "([":
            depth += 1
        elif ch in ")]":
            depth -= 1
        elif ch == ":" and depth == 0 and k + 1 < len(h) and h[k + 1] != ":" and h[k - 1] != ":":
            cut = k
            break
    sig = h[:cut].rstrip()
    # Drop trailing qualifiers and a trailing return type.
    sig = re.sub(r"\s*->[^()]*$", "", sig)
    sig = re.sub(r"(\s*\b(const|noexcept|override|final|mutable|volatile)\b|\s*&&?)*\s*$", "", sig)
    if not sig.endswith(")"):
        return None
    depth = 0
    for k in range(len(sig) - 1, -1, -1):
        if sig[k] == ")":
            depth += 1
        elif sig[k] == "(":
            depth -= 1
            if depth == 0:
                m = NAME_BEFORE_PARAMS.search(sig[: k + 1])
                if not m:
                    return None
                name = m.group(1)
                if name in ("if", "for", "while", "switch", "catch", "return", "sizeof", "decltype"):
                    return None
                return name, k
    return None


def long_functions(path, limit):
    text = open(path, encoding="utf-8", errors="replace").read()
    code = strip(text)
    found = []
    # Each open brace: its kind ("scope" for namespaces, types and initialisers, "func" for a
    # function body, "inner" inside one) and, for a function, its name and first line.
    stack = []
    start = 0  # where the text before the next brace begins
    for i, ch in enumerate(code):
        if ch == ";":
            start = i + 1
        elif ch == "{":
            inside = any(kind != "scope" for kind, *_ in stack)
            if inside:
                stack.append(("inner",))
            else:
                header = code[start:i]
                named = function_name(header)
                if named:
                    name = named[0]
                    # The name's own line: the header may begin with blank lines.
                    at = header.find(name)
                    line = code.count("\n", 0, start + max(at, 0)) + 1
                    stack.append(("func", name, line))
                else:
                    stack.append(("scope",))
            start = i + 1
        elif ch == "}":
            if stack:
                entry = stack.pop()
                if entry[0] == "func":
                    end = code.count("\n", 0, i) + 1
                    lines = end - entry[2] + 1
                    if lines > limit:
                        found.append((entry[2], entry[1], lines))
            start = i + 1
    return found


def source_files(paths):
    """The C++ sources among `paths`: a file as given, a folder's .cpp, .h and .inc files below it."""
    files = []
    for a in paths:
        if os.path.isdir(a):
            for root, _, names in os.walk(a):
                files += [os.path.join(root, n) for n in names if n.endswith((".cpp", ".h", ".inc"))]
        else:
            files.append(a)
    return files


def report(findings, known, stale):
    """Prints each finding (key, text) and returns the run's exit status.

    A finding whose key is in `known` is printed as known and does not fail the run; a known key
    with no finding is printed as `stale(key)` and does, so that a known list can only shrink.
    """
    bad = 0
    seen = set()
    for key, text in findings:
        if key in known:
            seen.add(key)
            print(f"{text} (known)")
            continue
        print(text)
        bad += 1
    for k in sorted(known - seen):
        print(stale(k))
        bad += 1
    return 1 if bad else 0


def main(argv):
    limit = 150
    known = set()
    args = argv[1:]
    while len(args) >= 2 and args[0] in ("--max", "--known"):
        if args[0] == "--max":
            limit = int(args[1])
        else:
            known.add(args[1])
        args = args[2:]
    if not args:
        sys.exit(__doc__)
    findings = [
        (f"{f}:{name}", f"{f}:{line}: {name} is {lines} lines, over {limit}")
        for f in sorted(source_files(args))
        for line, name, lines in long_functions(f, limit)
    ]
    return report(findings, known, lambda k: f"{k} is no longer over {limit} lines: take it off the known list")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
