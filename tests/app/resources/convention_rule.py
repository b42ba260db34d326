#!/usr/bin/env python3
"""Keeps the README's conventions that no compiler checks.

Each of these has one way in the program; this scan finds the second ways
in the program's sources and prints each as file:line:

  write   a file opened for writing outside SafeFile (a user's file) and
          RegularFile's guarded open (the program's own logs and scratch
          files): QSaveFile, a QFile opened WriteOnly, ReadWrite, Append or
          Truncate, fopen with "w", "a" or "+", std::ofstream or fstream,
          open() with O_WRONLY, O_RDWR, O_CREAT, O_TRUNC or O_APPEND.
  read    a file read whole outside SafeFile::ReadWhole, the one reader
          with a bound: readAll(), QFile::copy, read(size()), a file mapped
          or streamed whole through an iterator.
  box     a box or dialog shown (Prompts.h's entry points, a Qt dialog)
          from the link, bitmap or data layer outside the files that are
          windows or the prompt points named in PROMPT_FILES: a model, a
          reader, a writer or a link workflow reports up and its window
          shows the box.
  global  a g_ variable defined in app/ that the README's list of globals
          (the "Data travels as parameters" convention) does not name.
  loop    a loop whose body calls a generator's command or query members
          (Cmd..., Query..., SendCommand..., SendQuery...) outside a job:
          one hand-off to the port thread per command. Inside a
          RunCommands(...) lambda, a lambda or function given a CommandJob,
          or a function called only from there, the loop is one job.

A line that is a true exception says why, with the comment
"convention-rule-ok: <why>" on it or alone on the line above.

  convention_rule.py [--readme FILE] APP   scan the program's folder
  convention_rule.py --self-test [--readme FILE] APP
        check the scan on fixtures whose breaking lines say "breaks: <rule>"
"""

import argparse
import os
import re
import sys

from resource_rule import tokens

MARKER = "convention-rule-ok:"
RULES = ("write", "read", "box", "global", "loop")

# Files that are the one way themselves, by path under app/.
WRITERS = re.compile(r"^platform/(SafeFile|RegularFile)[^/]*$")
READERS = re.compile(r"^platform/SafeFile[^/]*$")

# The layers below the windows that know what the user is doing, and the
# files in them that may show a box: windows, and the prompt points a layer
# shows its own boxes from.
PROMPT_FILES = {
    "link": {
        # The generator's own boxes: "Communication Error", "Reconnect now?", "Connect Error".
        "CGeneratorPrompts.cpp",
        # The connect flows: the port dialog, the baud search and rate dialogs and their boxes.
        "GeneratorConnectFlow.cpp",
        # The one box every open of a stalled card shows, with its Forced Init offer.
        "StalledCardOffer.cpp",
        # Windows.
        "CSelectPortDlg.cpp", "CBaudRateDlg.cpp", "CScanDlg.cpp", "CSelectDataTypeDlg.cpp", "CProgressDlg.cpp",
    },
    "bitmap": set(),
    "data": {
        # The item's own questions, on its editor or owner window: Rename's
        # name dialog and SaveModified's "Save changes...".
        "CGenData.cpp",
        # A format's send, check, copy and recall, on the item's owner window,
        # as every kind's traffic asks ("Format Error: Continue sending?").
        "CFormatTraffic.cpp",
        # The format editor and its pages.
        "CFormatEditor.cpp", "CFormatPage.cpp", "CFormatOptions.cpp", "CFormatTiming.cpp",
        "CFormatWorksheet1.cpp", "CFormatWorksheet2.cpp", "CNameDlg.cpp", "CNumericEdit.cpp",
        # The format editor's Print command: its print dialog and failure box, on the editor.
        "FormatPrintout.cpp",
    },
}

# Prompts.h's entry points and the Qt dialogs they stand in for.
BOX_CALLS = {"AfxMessageBox", "MessageBox", "PromptForFile", "BrowseForFolder", "DoModal", "PromptForPrinter",
             "OpenInTextEditor", "OpenHelp", "CurrentPrompter"}
QT_DIALOGS = {"QMessageBox", "QFileDialog", "QInputDialog", "QColorDialog", "QFontDialog", "QPrintDialog",
              "QErrorMessage"}

WRITE_FLAGS = {"WriteOnly", "ReadWrite", "Append", "Truncate", "NewOnly"}
POSIX_WRITE_FLAGS = {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"}
# Objects whose open or readAll is no file's.
NOT_FILES = {"QBuffer", "QProcess", "QTcpSocket", "QLocalSocket", "QNetworkReply", "QSerialPort"}

COMMAND_MEMBER = re.compile(r"^(Cmd[A-Z]\w*|Query[A-Z]\w*|SendQuery\w*|SendCommand|SendCommandText|SendCommandLine)$")
JOB_CALLS = {"RunCommands"}
JOB_TYPE = "CommandJob"

GLOBAL_NAME = re.compile(r"^g_\w+$")
CONTROL = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof", "static_assert"}


class Source:
    """A file's tokens with its brackets matched."""

    def __init__(self, path, relative, text):
        self.path = path
        self.relative = relative  # under app/, with "/"
        self.text = text
        self.toks = tokens(text)
        self.match = {}
        stack = []
        for i, (kind, text, _) in enumerate(self.toks):
            if kind != "punct":
                continue
            if text in "({[":
                stack.append(i)
            elif text in ")}]" and stack:
                opened = stack.pop()
                self.match[opened] = i
                self.match[i] = opened

    def text_at(self, i):
        return self.toks[i][1] if 0 <= i < len(self.toks) else ""

    def kind_at(self, i):
        return self.toks[i][0] if 0 <= i < len(self.toks) else ""

    def line_at(self, i):
        return self.toks[i][2]

    def is_call(self, i):
        return self.kind_at(i) == "name" and self.text_at(i + 1) == "("

    def is_member(self, i):
        return self.text_at(i - 1) in (".", "->")

    def arguments(self, i):
        """The token ranges of the arguments of the call whose name is at i."""
        opened = i + 1
        closed = self.match.get(opened)
        if closed is None:
            return []
        ranges = []
        start = opened + 1
        depth = 0
        for j in range(opened + 1, closed):
            text = self.text_at(j)
            if self.kind_at(j) == "punct" and text in "({[":
                depth += 1
            elif self.kind_at(j) == "punct" and text in ")}]":
                depth -= 1
            elif text == "," and depth == 0:
                ranges.append((start, j))
                start = j + 1
        if start < closed:
            ranges.append((start, closed))
        return ranges

    def names_in(self, start, end):
        return {self.text_at(j) for j in range(start, end) if self.kind_at(j) == "name"}

    def declared_as(self, name, types):
        return any(re.search(r"\b%s\b[^;(){}]*\b%s\b" % (t, re.escape(name)), self.text) for t in types)


# --- write and read ----------------------------------------------------------------

def write_findings(src):
    if WRITERS.match(src.relative):
        return []
    found = []
    for i, (kind, text, line) in enumerate(src.toks):
        if kind != "name":
            continue
        if text == "QSaveFile" or text in ("ofstream", "fstream", "basic_ofstream"):
            found.append((line, "write", text))
        elif text in ("fopen", "freopen") and src.is_call(i) and not src.is_member(i):
            args = src.arguments(i)
            mode = [src.toks[j] for j in range(*args[1])] if len(args) > 1 else []
            literal = len(mode) == 1 and mode[0][0] == "str"
            if not literal or re.search(r"[wa+]", mode[0][1]):
                found.append((line, "write", f"{text}(..., {mode[0][1] if literal else 'a mode given'})"))
        elif text in ("open", "openat", "creat") and src.is_call(i) and not src.is_member(i):
            if text == "creat" or src.names_in(i + 2, src.match.get(i + 1, i + 2)) & POSIX_WRITE_FLAGS:
                found.append((line, "write", f"{text}() for writing"))
        elif text == "open" and src.is_call(i) and src.is_member(i):
            args = src.arguments(i)
            receiver = src.text_at(i - 2)
            if args and src.names_in(*args[0]) & WRITE_FLAGS and not src.declared_as(receiver, NOT_FILES):
                found.append((line, "write", f"{receiver}.open() for writing"))
    return found


def read_findings(src):
    if READERS.match(src.relative):
        return []
    found = []
    for i, (kind, text, line) in enumerate(src.toks):
        if kind != "name":
            continue
        if text in ("istreambuf_iterator", "rdbuf", "copy_file"):
            found.append((line, "read", text))
        elif text == "copy" and src.text_at(i - 1) == "::" and src.text_at(i - 2) == "QFile":
            found.append((line, "read", "QFile::copy"))
        elif text == "copy" and src.is_call(i) and src.is_member(i) and src.declared_as(src.text_at(i - 2), {"QFile"}):
            found.append((line, "read", f"{src.text_at(i - 2)}.copy()"))
        elif text == "readAll" and src.is_call(i) and src.is_member(i):
            if not src.declared_as(src.text_at(i - 2), NOT_FILES):
                found.append((line, "read", f"{src.text_at(i - 2)}.readAll()"))
        elif text in ("read", "map") and src.is_call(i) and src.is_member(i):
            receiver = src.text_at(i - 2)
            if any(src.text_at(j) == receiver and src.text_at(j + 1) in (".", "->")
                   and src.text_at(j + 2) in ("size", "bytesAvailable") for j in range(i + 2, src.match.get(i + 1, i))):
                found.append((line, "read", f"{receiver}.{text}() of its whole size"))
    return found


# --- box ---------------------------------------------------------------------------

def box_findings(src):
    layer, _, name = src.relative.partition("/")
    if layer not in PROMPT_FILES or "/" in name or name in PROMPT_FILES[layer]:
        return []
    found = []
    for i, (kind, text, line) in enumerate(src.toks):
        if kind != "name":
            continue
        if text in BOX_CALLS and src.is_call(i) and src.text_at(i - 1) != "::":
            found.append((line, "box", f"{text}() in the {layer} layer"))
        elif text in QT_DIALOGS:
            found.append((line, "box", f"{text} in the {layer} layer"))
    return found


# --- global ------------------------------------------------------------------------

def readme_globals(readme):
    """The g_ names of the README's "Data travels as parameters" bullet."""
    with open(readme, encoding="utf-8") as f:
        lines = f.read().split("\n")
    names = set()
    inside = False
    for line in lines:
        if line.startswith("- "):
            inside = line.startswith("- Data travels as parameters")
        elif not line.startswith(" "):
            inside = False
        if inside:
            names.update(re.findall(r"`(g_\w+)`", line))
    return names if any(l.startswith("- Data travels as parameters") for l in lines) else None


def global_definitions(src):
    """(line, name) of each g_ variable defined: at namespace scope or static."""
    found = []
    scopes = []  # True for a namespace's brace
    statement = []  # the tokens of the statement so far
    for i, (kind, text, line) in enumerate(src.toks):
        if kind == "punct" and text == "{":
            before = [t for _, t, _ in src.toks[max(0, i - 3):i]]
            scopes.append(bool(before) and ("namespace" in before[-2:] or before[-2:] == ["extern", '"C"']))
            statement = []
            continue
        if kind == "punct" and text == "}":
            if scopes:
                scopes.pop()
            statement = []
            continue
        if kind == "punct" and text == ";":
            statement = []
            continue
        statement.append(i)
        if kind != "name" or not GLOBAL_NAME.match(text):
            continue
        at_namespace = all(scopes)
        words = [src.text_at(j) for j in statement]
        if "extern" in words or "(" in words or "::" == src.text_at(i - 1):
            continue
        if not (at_namespace or words[0] in ("static", "thread_local")):
            continue
        if (src.kind_at(i - 1) == "name" or src.text_at(i - 1) in ("*", "&", ">")) \
                and src.text_at(i - 1) not in CONTROL and src.text_at(i + 1) in ("=", ";", "{", "[", ","):
            found.append((line, text))
    return found


def global_findings(src, listed):
    return [(line, "global", f"{name} is not in the README's list of globals")
            for line, name in global_definitions(src) if name not in listed]


# --- loop --------------------------------------------------------------------------

def functions(src):
    """(name, parameters open, body open, body close) of each function or lambda body."""
    found = []
    for i, (kind, text, _) in enumerate(src.toks):
        if kind != "punct" or text != "{" or i == 0:
            continue
        j = i - 1
        while src.text_at(j) in ("const", "override", "noexcept", "final", "mutable") or src.kind_at(j) == "name" \
                and src.text_at(j - 1) == "->":
            j -= 2 if src.text_at(j - 1) == "->" else 1
        if src.text_at(j) != ")" or j not in src.match:
            continue
        opened = src.match[j]
        name = src.text_at(opened - 1) if src.kind_at(opened - 1) == "name" else ""
        if name in CONTROL or name in ("while", "for"):
            continue
        lambda_ = src.text_at(opened - 1) == "]"
        found.append(("" if lambda_ else name, opened, i, src.match.get(i, len(src.toks))))
    return found


def job_regions(src, job_only):
    """Token ranges that run inside a job."""
    regions = []
    for i, (kind, text, _) in enumerate(src.toks):
        if kind == "name" and text in JOB_CALLS and src.is_call(i):
            regions.append((i + 1, src.match.get(i + 1, i + 1)))
    for name, params, body, end in functions(src):
        if JOB_TYPE in src.names_in(params, src.match.get(params, params)) or (name and name in job_only):
            regions.append((body, end))
    return regions


def inside(index, regions):
    return any(start < index < end for start, end in regions)


def loops(src):
    """(keyword index, end) of each for, while and do loop: its head and body."""
    found = []
    for i, (kind, text, _) in enumerate(src.toks):
        if kind != "name" or text not in ("for", "while", "do"):
            continue
        if text == "do":
            start = i + 1
        else:
            if src.text_at(i + 1) != "(" or i + 1 not in src.match:
                continue
            start = src.match[i + 1] + 1
            if text == "while" and src.text_at(start) == ";":
                continue  # the end of a do loop, counted with it
        if src.text_at(start) == "{":
            end = src.match.get(start, start)
        else:
            end = start
            while end < len(src.toks) and src.text_at(end) != ";":
                end = src.match.get(end, end) + 1 if src.text_at(end) in "({[" else end + 1
        if text == "do" and src.text_at(end + 1) == "while" and end + 2 in src.match:
            end = src.match[end + 2]
        found.append((i, end))
    return found


def command_calls(src):
    return [i for i, (kind, text, _) in enumerate(src.toks)
            if kind == "name" and COMMAND_MEMBER.match(text) and src.is_call(i)
            and src.text_at(i - 1) != "::" and src.text_at(i - 2) not in ("void", "bool", "int", "double")]


def job_only_functions(sources):
    """Names of the functions called only from inside jobs (and from each other)."""
    calls = {}
    for src in sources:
        defined = {opened - 1 for name, opened, _, _ in functions(src) if name}
        for i, (kind, text, _) in enumerate(src.toks):
            if kind == "name" and src.is_call(i) and i not in defined:
                calls.setdefault(text, []).append((src, i))
    job_only = set()
    while True:
        regions = {id(src): job_regions(src, job_only) for src in sources}
        grown = {name for name, sites in calls.items()
                 if name not in job_only and all(inside(i, regions[id(src)]) for src, i in sites)}
        if not grown:
            return job_only
        job_only |= grown


def loop_findings(src, job_only):
    regions = job_regions(src, job_only)
    reported = set()
    found = []
    all_loops = loops(src)
    for call in command_calls(src):
        if inside(call, regions):
            continue
        around = [loop for loop in all_loops if loop[0] < call <= loop[1] and not inside(loop[0], regions)]
        if not around:
            continue
        outer = min(around)
        if outer[0] in reported:
            continue
        reported.add(outer[0])
        found.append((src.line_at(outer[0]), "loop",
                      f"{src.text_at(call)}() in a {src.text_at(outer[0])} loop, one hand-off a command"))
    return found


# --- scan --------------------------------------------------------------------------

def exempt_lines(text):
    lines = set()
    for number, line in enumerate(text.split("\n"), 1):
        if MARKER in line:
            lines.add(number)
            if line.strip().startswith("//"):
                lines.add(number + 1)
    return lines


def sources_under(app):
    for folder, subfolders, files in os.walk(app):
        subfolders.sort()
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    yield Source(path, os.path.relpath(path, app).replace(os.sep, "/"), f.read())


def scan(app, listed):
    """Every break of the conventions under app: (path, line, rule, what)."""
    sources = list(sources_under(app))
    job_only = job_only_functions(sources)
    found = []
    for src in sources:
        exempt = exempt_lines(src.text)
        hits = write_findings(src) + read_findings(src) + box_findings(src) + global_findings(src, listed) \
            + loop_findings(src, job_only)
        found += [(src.path, line, rule, what) for line, rule, what in sorted(set(hits)) if line not in exempt]
    return found


EXPECTED = re.compile(r"\bbreaks: (%s)\b" % "|".join(RULES))


def self_test(app, listed):
    """Each fixture's findings must be exactly its lines marked "breaks: <rule>"."""
    ok = True
    found = {}
    for path, line, rule, _ in scan(app, listed):
        found.setdefault(path, set()).add((line, rule))
    for src in sources_under(app):
        expected = {(number, m.group(1))
                    for number, text in enumerate(src.text.split("\n"), 1)
                    for m in EXPECTED.finditer(text)}
        got = found.get(src.path, set())
        for line, rule in sorted(expected - got):
            print(f"{src.path}:{line}: the scan misses a break of the {rule} rule")
            ok = False
        for line, rule in sorted(got - expected):
            print(f"{src.path}:{line}: the scan reports the {rule} rule on a line that keeps it")
            ok = False
        print(f"{src.path}: {len(got & expected)} of {len(expected)} breaking lines found")
    return ok


HINTS = {
    "write": "a file opened for writing outside SafeFile (a user's file) and RegularFile::OpenForWriting (the "
             "program's own)",
    "read": "a file read whole outside SafeFile::ReadWhole",
    "box": "a box shown from a layer that does not know the user's context: report up (bool and a why, or "
           "LastError()) and let the window show it",
    "global": "a global the README does not list",
    "loop": "commands sent in a loop outside a job: run them in one CGenerator::RunCommands",
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.normpath(os.path.join(here, "..", "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--readme", default=os.path.join(top, "README.md"))
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("app", nargs="?", default=os.path.join(top, "app"))
    args = parser.parse_args()
    listed = readme_globals(args.readme)
    if listed is None:
        print(f"{args.readme}: no \"Data travels as parameters\" convention to read the globals from")
        return 2
    if args.self_test:
        return 0 if self_test(args.app, listed) else 1
    found = scan(args.app, listed)
    for path, line, rule, what in found:
        print(f"{path}:{line}: {HINTS[rule]}: {what}")
    if found:
        counts = ", ".join(f"{sum(1 for f in found if f[2] == rule)} {rule}" for rule in RULES
                           if any(f[2] == rule for f in found))
        print(f"{len(found)} break(s) of the README's conventions ({counts}); a line that is a true exception "
              f"says why with // {MARKER} <why>")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
