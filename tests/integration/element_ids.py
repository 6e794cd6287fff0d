#!/usr/bin/env python3
"""usage: element_ids.py ROOT

Checks the element-id lists (src/**/element_ids.h) against the code beside them: every id a
list names must be a string the views of its folder, or the Qt-free models of the folder
above it, spell. A fixed id must stand whole as a string literal ("layers-view"); an id with
parts in angle brackets ("layers-<id>-fold") must have each fixed part inside a literal, and
its leading part, where it has one, at a literal's start ("layers-%1" or "layers-"). Each list
must also be named in docs/ui.md, which sends a reader there. The other way round, every id a
view sets by a literal (setObjectName("…"), with "%1" or a trailing "-" where a part is added)
must be in the list beside it, so a folder of views that sets ids has a list. Prints one line a
fault and exits 1 on any; a list that names nothing is a fault too.
"""
import pathlib
import re
import sys

LIST = re.compile(r"inline\s+constexpr\s+const\s+char\s*\*\s*(\w+)\s*\[\]\s*=\s*\{(.*?)\};", re.S)
STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
SET_ID = re.compile(r'setObjectName\(\s*(?:QStringLiteral\(|QString\(|QLatin1String\()?\s*"([^"]*)"')


def literals(folder: pathlib.Path) -> set:
    found = set()
    for d in (folder, folder.parent):
        for f in sorted(d.glob("*")):
            if f.suffix in (".cpp", ".h") and f.name != "element_ids.h":
                found.update(STRING.findall(f.read_text(errors="replace")))
    return found


def spelt(element_id: str, known: set) -> bool:
    if "<" not in element_id:
        return element_id in known
    pieces = re.split(r"<[^>]*>", element_id)
    for i, piece in enumerate(pieces):
        if not piece:
            continue
        if i == 0:
            if not any(s.startswith(piece) for s in known):
                return False
        elif not any(piece in s for s in known):
            return False
    return True


def shape(element_id: str) -> str:
    """An id with its variable parts blanked: "layers-<id>-fold" and "layers-%1-fold" alike."""
    return re.sub(r"<[^>]*>|%\d+", "<>", element_id)


def set_ids(folder: pathlib.Path) -> list:
    """The (file, id) pairs the views of a folder set by a literal."""
    found = []
    for f in sorted(folder.glob("*.cpp")):
        for element_id in SET_ID.findall(f.read_text(errors="replace")):
            if element_id.endswith(("-", ":")):
                element_id += "<>"
            found.append((f.name, element_id))
    return found


def unlisted(root: pathlib.Path, lists: list) -> list:
    faults = []
    listed_by_folder = {}
    for header in lists:
        ids = set()
        for _, body in LIST.findall(header.read_text()):
            ids.update(shape(i) for i in STRING.findall(body))
        listed_by_folder[header.parent] = ids
    folders = sorted({f.parent for f in (root / "src").rglob("*.cpp")})
    for folder in folders:
        listed = listed_by_folder.get(folder)
        rel = folder.relative_to(root / "src").as_posix()
        for name, element_id in set_ids(folder):
            if listed is None:
                faults.append(f'{rel}/{name}: sets "{element_id}" but {rel} has no element_ids.h')
            elif shape(element_id) not in listed:
                faults.append(f'{rel}/{name}: "{element_id}" is not in {rel}/element_ids.h')
    return faults


def main(argv: list) -> int:
    if len(argv) != 2:
        print(__doc__.strip())
        return 2
    root = pathlib.Path(argv[1])
    guide = (root / "docs/ui.md").read_text()
    faults = []
    lists = sorted((root / "src").rglob("element_ids.h"))
    if not lists:
        faults.append("no element_ids.h under src/")
    for header in lists:
        rel = header.relative_to(root / "src").as_posix()
        text = header.read_text()
        groups = LIST.findall(text)
        if not groups:
            faults.append(f"{rel}: no list of ids")
        known = literals(header.parent)
        for name, body in groups:
            ids = STRING.findall(body)
            if not ids:
                faults.append(f"{rel}: {name} names no id")
            for element_id in ids:
                if not spelt(element_id, known):
                    faults.append(f'{rel}: {name}: "{element_id}" is not set by the code beside it')
        if rel not in guide:
            faults.append(f"{rel}: docs/ui.md does not name it")
    faults.extend(unlisted(root, lists))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
