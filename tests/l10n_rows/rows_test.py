#!/usr/bin/env python3
"""The text-table generator (cmake/l10n_rows.py) and the header converter
(scripts/l10n_rows_to_toml.py).

  rows_test.py CXX      CXX: the C++ compiler, used as the oracle of what a row's strings are

The generator must refuse every broken table file with a message naming the file and the slot,
and write nothing; what it writes must compile to exactly the strings TOML reads. The converter
must carry a header's rows over so the compiler sees the same strings, and change nothing when
run again.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import tomllib
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GENERATOR = os.path.join(ROOT, "cmake", "l10n_rows.py")
CONVERTER = os.path.join(ROOT, "scripts", "l10n_rows_to_toml.py")
LANGUAGES = ["en", "de", "fr", "es", "hu", "sk", "ro"]
CXX = "c++"

GOOD_ROW = "".join('%s = "%s text"\n' % (lang, lang) for lang in LANGUAGES)


def row(slot, **changes):
    """A [slot] table with all seven texts, each language overridable (None drops it)."""
    cells = {lang: '"%s text"' % lang for lang in LANGUAGES}
    cells.update(changes)
    return "[%s]\n" % slot + "".join(
        "%s = %s\n" % (k, v) for k, v in cells.items() if v is not None)


# name, file text, words the one-line refusal must hold (besides the file's name)
BAD_TABLES = [
    ("missing language", row("ok_one") + row("short_row", ro=None), ["short_row", "ro"]),
    ("two missing", row("gaps", de=None, hu=None), ["gaps", "de", "hu"]),
    ("unknown language", row("extra", it='"testo"'), ["extra", "unknown language", "it"]),
    ("misspelt language", row("typo", ro=None, rO='"x"'), ["typo", "rO"]),
    ("duplicate slot", row("twice") + row("other") + row("twice"), ["twice", "twice"]),
    ("slot starts with a digit", row('"3d_view"'), ["3d_view", "C identifier"]),
    ("slot with a dash", row("zoom-in"), ["zoom-in", "C identifier"]),
    ("slot is a keyword", row("delete"), ["delete", "C identifier"]),
    ("slot names the visitor", row("for_each"), ["for_each"]),
    ("number text", row("count", de="3"), ["count", "de", "not a string"]),
    ("list text", row("many", fr='["a", "b"]'), ["many", "fr", "not a string"]),
    ("table text", row("nested", es='{ a = "b" }'), ["nested", "es", "not a string"]),
    ("bool text", row("flag", sk="true"), ["flag", "sk", "not a string"]),
    ("top-level value", 'loose = "text"\n' + row("fine"), ["loose", "table"]),
    ("dotted slot", row("a.b"), ["slot a", "unknown language", "b"]),
    ("NUL in a text", row("nul", hu='"a\\u0000b"'), ["nul", "hu", "NUL"]),
    ("broken TOML", row("open", en='"no end'), ["not valid TOML"]),
    ("duplicate key", row("again") + 'en = "again"\n', ["not valid TOML"]),
]

# Texts whose C literal needs care; each must come back from the compiler unchanged.
TRICKY = [
    "plain",
    "",
    'a "quoted" word',
    "back\\slash and \\n not a newline",
    "two\nlines\n",
    "tab\there",
    "\u00d7 times, \u2019 quote, \u00a0 no-break space",
    "emoji \U0001F600 and Hungarian \u0151\u0171",
    "\x01" + "7 a control byte before a digit",
    "??= no trigraph, nor ??/ nor ???",
    "ends with a backslash \\",
    "{name} and {count}",
]


def compile_dump(include_dir, header_name, macro):
    """The strings of `macro` as the compiler builds them: [(slot, [seven texts])]."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "dump.cpp")
        exe = os.path.join(tmp, "dump")
        with open(src, "w", encoding="utf-8") as f:
            f.write('#include <cstdio>\n#include <cstring>\n#include <initializer_list>\n#include "%s"\n'
                    "#define ROW(slot, ...) emit(#slot, {__VA_ARGS__});\n"
                    "[[maybe_unused]] static void emit(const char* slot, std::initializer_list<const char*> t) {\n"
                    "  std::printf(\"%%s\", slot); std::putchar(0);\n"
                    "  for (const char* s : t) { std::fwrite(s, 1, std::strlen(s), stdout);"
                    " std::putchar(0); }\n"
                    "}\n"
                    "int main() { %s(ROW) return 0; }\n" % (header_name, macro))
        subprocess.run([CXX, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-I", include_dir, src, "-o", exe], check=True)
        raw = subprocess.run([exe], check=True, capture_output=True).stdout
    fields = raw.split(b"\0")[:-1]
    out = []
    for i in range(0, len(fields), 1 + len(LANGUAGES)):
        out.append((fields[i].decode(), [f.decode("utf-8") for f in fields[i + 1:i + 8]]))
    return out


def toml_string(text):
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ord(ch) < 0x20 or ch == "\x7f":
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


class Generator(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def run_generator(self, name, text):
        src = os.path.join(self.tmp, name)
        with open(src, "w", encoding="utf-8") as f:
            f.write(text)
        out = os.path.join(self.tmp, "gen", "l10n", name.replace(".toml", "_rows.h"))
        done = subprocess.run([sys.executable, GENERATOR, src, out],
                              capture_output=True, text=True)
        return done, src, out

    def test_refuses_broken_tables_naming_file_and_slot(self):
        for case, text, words in BAD_TABLES:
            with self.subTest(case):
                done, src, out = self.run_generator("case_texts.toml", text)
                self.assertEqual(done.returncode, 1, done.stderr)
                message = done.stderr.strip()
                self.assertEqual(len(message.splitlines()), 1, message)
                self.assertIn(src, message)
                for w in words:
                    self.assertIn(w, message)
                self.assertFalse(os.path.exists(out), "wrote %s anyway" % out)

    def test_refuses_a_file_not_named_for_a_table_and_bad_utf8(self):
        done, src, _ = self.run_generator("Home.toml", row("fine"))
        self.assertEqual(done.returncode, 1)
        self.assertIn(src, done.stderr)
        src = os.path.join(self.tmp, "latin_texts.toml")
        with open(src, "wb") as f:
            f.write(b'[x]\nen = "caf\xe9"\n')
        done = subprocess.run([sys.executable, GENERATOR, src, src + ".h"],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertIn("UTF-8", done.stderr)

    def test_written_rows_compile_to_the_texts_toml_reads(self):
        text = ""
        for i, t in enumerate(TRICKY):
            # Each language gets another tricky text, so a swapped column shows.
            cells = {lang: toml_string(TRICKY[(i + k) % len(TRICKY)])
                     for k, lang in enumerate(LANGUAGES)}
            text += row("text_%d" % i, **cells) + "\n"
        text = "# a translator's note\n" + text
        done, src, out = self.run_generator("tricky_texts.toml", text)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(src, "rb") as f:
            expected = [(k, [v[lang] for lang in LANGUAGES]) for k, v in tomllib.load(f).items()]
        got = compile_dump(os.path.join(self.tmp, "gen"), "l10n/tricky_texts_rows.h",
                           "L10N_TRICKY_TEXTS")
        self.assertEqual(got, expected)

    def test_rewrites_the_rows_only_when_they_change(self):
        done, src, out = self.run_generator("note_texts.toml", row("one"))
        self.assertEqual(done.returncode, 0, done.stderr)
        os.utime(out, ns=(1_000_000_000, 1_000_000_000))
        done, _, _ = self.run_generator("note_texts.toml", "# a note\n" + row("one"))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.stat(out).st_mtime_ns, 1_000_000_000)  # users are not rebuilt
        done, _, _ = self.run_generator("note_texts.toml", row("one", de='"neu"'))
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out, encoding="utf-8") as f:
            self.assertIn('"neu"', f.read())

    def test_an_empty_table_gives_an_empty_list(self):
        done, _, out = self.run_generator("empty_texts.toml", "# nothing yet\n")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(compile_dump(os.path.join(self.tmp, "gen"), "l10n/empty_texts_rows.h",
                                      "L10N_EMPTY_TEXTS"), [])


HEADER = r'''#pragma once
// A table to carry over.
#include "l10n/l10n.h"

// clang-format off
#define L10N_SAMPLE_TEXTS(X)                                                  \
    X(size, "{w} \u00d7 {h} px", "{w} \u00d7 {h} px", "{w} \u00d7 {h} px",   \
      "{w} \u00d7 {h} px", "{w} \u00d7 {h} px", "{w} \u00d7 {h} px",         \
      "{w} \u00d7 {h} px")                                                    \
    /* Shown on two lines in the card. */                                     \
    X(joined, "First part, "                                                  \
              "second part.\n"                                                \
              "Third", "Erster Teil, " "zweiter Teil.\nDritter",              \
      "Say \"hi\"", "back\\slash", "tab\tstop", "it\'s", "what\?")           \
    X(last, "A", "B", "C", "D", "E", "F", "G")
// clang-format on

#define L10N_SAMPLE_MORE_TEXTS(X) X(one, "1", "2", "3", "4", "5", "6", "7")

namespace l10n {
L10N_DECLARE_GROUP(SampleTexts, L10N_SAMPLE_TEXTS);
}  // namespace l10n
'''

# name, header text, words the refusal must hold
BAD_HEADERS = [
    ("six texts", '#define L10N_BAD_TEXTS(X) X(a, "1", "2", "3", "4", "5", "6")\n',
     ["slot a", "6 texts"]),
    ("not a literal", '#define L10N_BAD_TEXTS(X) X(a, "1", "2", "3", "4", "5", "6", OTHER)\n',
     ["slot a", "not a string literal"]),
    ("byte escape", '#define L10N_BAD_TEXTS(X) X(a, "\\xff", "2", "3", "4", "5", "6", "7")\n',
     ["slot a", "\\x"]),
    ("duplicate slot", '#define L10N_BAD_TEXTS(X) X(a, "1", "2", "3", "4", "5", "6", "7") \\\n'
     '    X(a, "1", "2", "3", "4", "5", "6", "7")\n', ["slot a twice"]),
]


class Converter(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.l10n = os.path.join(self.tmp, "src", "l10n")
        os.makedirs(self.l10n)
        with open(os.path.join(self.l10n, "l10n.h"), "w") as f:
            f.write("#define L10N_DECLARE_GROUP(T, L)\n")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write(self, name, text):
        path = os.path.join(self.l10n, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def folder(self):
        out = {}
        for n in os.listdir(self.l10n):
            with open(os.path.join(self.l10n, n), "rb") as f:
                out[n] = f.read()
        return out

    def convert(self, *headers):
        return subprocess.run([sys.executable, CONVERTER, *headers], capture_output=True, text=True)

    def test_carries_rows_over_unchanged_and_again_changes_nothing(self):
        header = self.write("sample_texts.h", HEADER)
        before = {m: compile_dump(os.path.join(self.tmp, "src"), "l10n/sample_texts.h", m)
                  for m in ("L10N_SAMPLE_TEXTS", "L10N_SAMPLE_MORE_TEXTS")}
        done = self.convert(header)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(header, encoding="utf-8") as f:
            stripped = f.read()
        self.assertNotIn("X(", stripped)
        self.assertNotIn("clang-format off", stripped)
        self.assertIn('#include "l10n/sample_texts_rows.h"', stripped)
        self.assertIn('#include "l10n/sample_more_texts_rows.h"', stripped)
        self.assertIn("// A table to carry over.", stripped)
        self.assertIn("L10N_DECLARE_GROUP(SampleTexts, L10N_SAMPLE_TEXTS);", stripped)
        with open(os.path.join(self.l10n, "sample_texts.toml"), encoding="utf-8") as f:
            toml = f.read()
        self.assertIn('en = "{w} \\u00d7 {h} px"', toml)  # the escape as it was written
        self.assertIn("# Shown on two lines in the card.\n[joined]", toml)
        gen = os.path.join(self.tmp, "gen")
        for stem in ("sample_texts", "sample_more_texts"):
            done = subprocess.run([sys.executable, GENERATOR,
                                   os.path.join(self.l10n, stem + ".toml"),
                                   os.path.join(gen, "l10n", stem + "_rows.h")],
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
        for macro, rows in before.items():
            self.assertEqual(compile_dump(gen, "l10n/" + macro[5:].lower() + "_rows.h", macro),
                             rows)
        self.assertEqual(before["L10N_SAMPLE_TEXTS"][1][1][0],
                         "First part, second part.\nThird")
        snapshot = self.folder()
        done = self.convert(header)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.folder(), snapshot)

    def test_refuses_rows_it_cannot_carry_and_leaves_the_header(self):
        for case, text, words in BAD_HEADERS:
            with self.subTest(case):
                header = self.write("bad_texts.h", text)
                done = self.convert(header)
                self.assertEqual(done.returncode, 1)
                self.assertIn(header, done.stderr)
                for w in words:
                    self.assertIn(w, done.stderr)
                with open(header, encoding="utf-8") as f:
                    self.assertEqual(f.read(), text)
                self.assertFalse(os.path.exists(os.path.join(self.l10n, "bad_texts.toml")))

    def test_rows_back_beside_their_include_leave_one_include(self):
        merged = HEADER.replace('#include "l10n/l10n.h"\n',
                                '#include "l10n/l10n.h"\n#include "l10n/sample_texts_rows.h"\n')
        header = self.write("sample_texts.h", merged)
        done = self.convert(header)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(header, encoding="utf-8") as f:
            stripped = f.read()
        self.assertEqual(stripped.count('#include "l10n/sample_texts_rows.h"'), 1, stripped)
        self.assertNotIn("clang-format", stripped)
        self.assertNotIn("X(", stripped)

    def test_one_bad_header_does_not_stop_the_others(self):
        bad = self.write("bad_texts.h", BAD_HEADERS[0][1])
        good = self.write("sample_texts.h", HEADER)
        done = self.convert(bad, good)
        self.assertEqual(done.returncode, 1)
        self.assertTrue(os.path.exists(os.path.join(self.l10n, "sample_texts.toml")))


if __name__ == "__main__":
    if len(sys.argv) > 1:
        CXX = sys.argv.pop(1)
    unittest.main(verbosity=1)
