#!/usr/bin/env python3
"""Keeps the README's conventions that no compiler checks.

Each of these has one way in the program; this scan finds the second ways
in the program's sources and prints each as file:line:

  write   a file opened for writing outside SafeFile (a user's file) and
          RegularFile's guarded open (the program's own logs and scratch
          files): QSaveFile, a QFile opened WriteOnly, ReadWrite, Append or
          Truncate, fopen with "w", "a" or "+", std::ofstream or fstream,
          open() with O_WRONLY, O_RDWR, O_CREAT, O_TRUNC or O_APPEND. A mode
          or flags kept in a variable or made by a function are read where
          the file gives them; a mode the scan cannot tell read-only (a
          parameter, a function of another file) counts as a write.
  read    a file read whole outside SafeFile::ReadWhole, the one reader
          with a bound: readAll(), QFile::copy, read(size()), a file mapped
          or streamed whole through an iterator, and a read of 1 MiB or
          more in one call (read(1 << 30), a constant or a type's limit):
          no piece of any format comes near that, so it reads the file
          whole under a bound of its own instead of its format's.
  box     a box or dialog shown (Prompts.h's entry points, a Qt box) or a
          dialog made or run (an object of QDialog, a Q...Dialog or one of
          the program's ...Dlg and ...Dialog classes, or its exec(),
          open() or show()) in the link, bitmap or data layer outside the
          files that are windows or the prompt points named in PROMPT_FILES
          and their headers: a model, a reader, a writer or a link workflow
          reports up and its window shows the box.
  global  a writable global without a g_ name, a g_ variable defined in
          app/ that the README's list of globals (the "Data travels as
          parameters" convention) does not name, and a g_ name defined in
          a second place. A global is a variable of static storage: at
          namespace scope, a class's static member or a function's static
          (a global in another form). It is writable unless its object is
          const: constexpr, or const with every "*" const too; a table
          built once on first use (static const auto table = Build()) is a
          constant, a cache that fills as it is used is not, nor is a
          T *const or a const unique_ptr<T> to a T that is not const.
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

def definitions(src, name):
    """Token ranges of what a name is given in its file: an initializer or
    an assignment (=, |=, a braced or parenthesised initializer) or, for a
    function, its body."""
    ranges = []
    for i, (kind, text, _) in enumerate(src.toks):
        if kind != "name" or text != name or src.is_member(i):
            continue
        after = src.text_at(i + 1)
        if after == "(" and i + 1 in src.match:
            body = src.match[i + 1] + 1
            while src.text_at(body) in ("const", "noexcept", "override"):
                body += 1
            if src.text_at(body) == "{" and body in src.match:
                ranges.append((body + 1, src.match[body]))  # a function's body: what it returns
                continue
        if src.text_at(i - 1) == "::":
            continue
        start = None
        if after == "=" and src.text_at(i + 2) != "=":
            start = i + 2
        elif after in ("|", "+") and src.text_at(i + 2) == "=":
            start = i + 3
        elif after in ("{", "(") and i + 1 in src.match:
            closed = src.match[i + 1]
            if src.kind_at(i - 1) == "name" or src.text_at(i - 1) in ("*", "&", ">"):
                ranges.append((i + 2, closed))
            continue
        if start is None:
            continue
        end = start
        while end < len(src.toks) and src.text_at(end) not in (";", ",", ")", "}"):
            end = src.match.get(end, end) + 1 if src.text_at(end) in "({[" else end + 1
        ranges.append((start, end))
    return ranges


def resolved_names(src, start, end, known=frozenset(), depth=3):
    """The names of a range and, for each name not in known, of what its
    file gives it (a mode or flags kept in a variable or made by a function)."""
    names = src.names_in(start, end)
    if depth == 0:
        return names
    for name in list(names - known):
        for first, last in definitions(src, name):
            names |= resolved_names(src, first, last, known, depth - 1)
    return names


OPEN_MODES = WRITE_FLAGS | {"ReadOnly", "Text", "Unbuffered", "ExistingOnly", "NotOpen"}
POSIX_READ_FLAGS = {"O_RDONLY"}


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
            args = src.arguments(i)
            flags = resolved_names(src, args[1][0], args[-1][1], POSIX_WRITE_FLAGS | POSIX_READ_FLAGS) \
                if len(args) > 1 else set()
            if text == "creat" or flags & POSIX_WRITE_FLAGS:
                found.append((line, "write", f"{text}() for writing"))
            elif len(args) > 1 and not flags & POSIX_READ_FLAGS:
                found.append((line, "write", f"{text}() with flags the scan cannot tell read-only"))
        elif text == "open" and src.is_call(i) and src.is_member(i):
            args = src.arguments(i)
            receiver = src.text_at(i - 2)
            if len(args) != 1 or src.declared_as(receiver, NOT_FILES | {"ifstream"}):
                continue  # a handle opened elsewhere (checked where it was opened), or no file
            mode = resolved_names(src, *args[0], OPEN_MODES)
            if mode & WRITE_FLAGS:
                found.append((line, "write", f"{receiver}.open() for writing"))
            elif "ReadOnly" not in mode:
                found.append((line, "write", f"{receiver}.open() with a mode the scan cannot tell read-only"))
    return found


# A read of this many bytes or more in one call is a file read whole: no
# piece of any of the program's formats (a header, a record, a block) comes
# near it, and a format's whole-file bound belongs to SafeFile::ReadWhole.
WHOLE_READ_BYTES = 1 << 20
LIMITS = {"INT_MAX": 2 ** 31 - 1, "INT32_MAX": 2 ** 31 - 1, "UINT_MAX": 2 ** 32 - 1, "UINT32_MAX": 2 ** 32 - 1,
          "LONG_MAX": 2 ** 63 - 1, "LLONG_MAX": 2 ** 63 - 1, "INT64_MAX": 2 ** 63 - 1, "SIZE_MAX": 2 ** 64 - 1,
          "UINT64_MAX": 2 ** 64 - 1}
NUMBER_TYPES = re.compile(r"^(int|unsigned|long|short|size_t|std|u?int\d+_t|q(u)?int\d+|qsizetype|qint64|auto)$")
ARITHMETIC = {"(", ")", "+", "-", "*", "/", "%", "<", ">", "|", "&", "~"}


def constant_value(toks, constants):
    """The value of a constant expression of numbers, the program's own
    constants and the limits of its types; None for anything else."""
    out = []
    n = 0
    while n < len(toks):
        kind, text, _ = toks[n]
        if text in ("static_cast", "numeric_limits") and n + 1 < len(toks) and toks[n + 1][1] == "<":
            close = next((m for m in range(n + 2, len(toks)) if toks[m][1] == ">"), None)
            if close is None:
                return None
            if text == "numeric_limits":
                if close + 3 < len(toks) and toks[close + 2][1] == "max":
                    out.append(str(2 ** 63 - 1))
                    n = close + 5 if close + 4 < len(toks) and toks[close + 4][1] == ")" else close + 3
                    continue
                return None
            n = close + 1
            continue
        if kind == "num":
            digits = text.replace("'", "").rstrip("uUlL")
            try:
                out.append(str(int(digits, 0) if not re.fullmatch(r"0\d+", digits) else int(digits, 8)))
            except ValueError:
                return None
        elif kind == "name" and text in LIMITS:
            out.append(str(LIMITS[text]))
        elif kind == "name" and text in constants:
            if constants[text] is None:
                return None
            out.append(str(constants[text]))
        elif kind == "name" and NUMBER_TYPES.match(text) or text == "::":
            pass  # a cast or a namespace
        elif kind == "punct" and text in ARITHMETIC:
            out.append("//" if text == "/" else text)
        else:
            return None
        n += 1
    try:
        value = eval("".join(out), {"__builtins__": {}})  # numbers and operators only
    except Exception:
        return None
    return value if isinstance(value, int) else None


CONSTANT = re.compile(r"\b(?:constexpr|const)\b[^;{}()]*?\b(k[A-Z]\w*)\s*(?:=\s*([^;{}]+);|\{([^;{}]*)\})")


def program_constants(sources):
    """The value of each k constant defined in the program by a constant expression."""
    texts = {}
    for src in sources:
        for m in CONSTANT.finditer(src.text):
            texts.setdefault(m.group(1), m.group(2) or m.group(3))
    values = {}
    for _ in range(4):  # constants made of constants
        for name, text in texts.items():
            values[name] = constant_value(tokens(text), values)
    return values


def read_findings(src, constants):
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
            args = src.arguments(i)
            if not args or src.declared_as(receiver, NOT_FILES):
                continue
            count = args[-1]
            if any(src.text_at(j) == receiver and src.text_at(j + 1) in (".", "->")
                   and src.text_at(j + 2) in ("size", "bytesAvailable") for j in range(*count)):
                found.append((line, "read", f"{receiver}.{text}() of its whole size"))
                continue
            value = constant_value(src.toks[count[0]:count[1]], constants)
            if text == "read" and value is not None and value >= WHOLE_READ_BYTES:
                found.append((line, "read", f"{receiver}.read() of {value} bytes, a whole file's"))
    return found


# --- box ---------------------------------------------------------------------------

# Dialogs: Qt's, and the program's own windows by their names' endings.
DIALOG_TYPE = re.compile(r"^(QDialog|QWizard|Q\w+Dialog|\w+Dlg|\w+Dialog)$")
# What runs or shows a dialog.
RUN_CALLS = {"exec", "open", "show", "showNormal", "showMaximized", "setVisible"}


def window_file(layer, name):
    """A window or prompt point of PROMPT_FILES, or the header of one."""
    stem = name.rsplit(".", 1)[0]
    return any(listed.rsplit(".", 1)[0] == stem for listed in PROMPT_FILES[layer])


def dialog_made(src, i):
    """Whether the dialog type at i makes a dialog: an object of it, a new
    one or one made by make_unique or make_shared."""
    before, after = src.text_at(i - 1), src.text_at(i + 1)
    if before in ("class", "struct", "friend", "::", "~", "public", "protected", "private") or after == "::":
        return False
    if before == "new" or (before == "<" and src.text_at(i - 2) in ("make_unique", "make_shared")):
        return True
    return src.kind_at(i + 1) == "name" and after not in ("const", "final")


def dialog_receiver(src, name):
    """Whether a name holds a dialog: an object of, pointer to or reference
    to a dialog type, or a new one."""
    pattern = r"\b(QDialog|QWizard|Q\w+Dialog|\w+Dlg|\w+Dialog)\b\s*>?\s*[*&]*\s*%s\b" % re.escape(name)
    made = r"\b%s\s*(=|\{|\()\s*(new\s+|std::make_unique\s*<\s*|std::make_shared\s*<\s*)" \
           r"(QDialog|QWizard|Q\w+Dialog|\w+Dlg|\w+Dialog)\b" % re.escape(name)
    return bool(re.search(pattern, src.text) or re.search(made, src.text))


def box_findings(src):
    layer, _, name = src.relative.partition("/")
    if layer not in PROMPT_FILES or "/" in name or window_file(layer, name):
        return []
    found = []
    for i, (kind, text, line) in enumerate(src.toks):
        if kind != "name":
            continue
        if text in BOX_CALLS and src.is_call(i) and src.text_at(i - 1) != "::":
            found.append((line, "box", f"{text}() in the {layer} layer"))
        elif text in QT_DIALOGS:
            found.append((line, "box", f"{text} in the {layer} layer"))
        elif DIALOG_TYPE.match(text) and dialog_made(src, i):
            found.append((line, "box", f"a {text} made in the {layer} layer"))
        elif text in RUN_CALLS and src.is_call(i) and src.is_member(i) and dialog_receiver(src, src.text_at(i - 2)):
            found.append((line, "box", f"{src.text_at(i - 2)}.{text}() of a dialog in the {layer} layer"))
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


# A variable of static storage is a global wherever it is written: at
# namespace scope, static in a class, or static in a function (a function's
# static is a global in another form). It is writable unless its object is
# const: constexpr, or const with every "*" of its declarator const too (a
# table built once on first use, static const auto table = Build(), is a
# constant; a cache that fills as it is used is not). A const smart pointer
# to an object that is not const is writable.

NOT_DECLARATIONS = {"using", "typedef", "template", "friend", "namespace", "static_assert", "return", "enum",
                    "class", "struct", "union", "extern", "goto", "case", "default", "if", "for", "while", "do",
                    "switch", "else", "try", "catch", "throw", "delete", "break", "continue", "co_return"}
SPECIFIERS = {"static", "thread_local", "inline", "constinit", "constexpr", "const", "mutable", "volatile"}
ACCESS = {"public", "private", "protected", "signals", "slots", "Q_SIGNALS", "Q_SLOTS"}
# A brace after these opens a block, not an initializer.
BLOCK_BEFORE = {")", "const", "override", "noexcept", "final", "mutable", "else", "do", "try", "]", ";", "{", "}",
                ":"}
SMART_POINTERS = {"unique_ptr", "shared_ptr", "QPointer", "QScopedPointer", "QSharedPointer", "reference_wrapper"}
# Macros written without a semicolon at the head of a declaration.
BARE_MACRO = re.compile(r"^Q_[A-Z_]+$")


def preprocessor_lines(text):
    lines = set()
    going_on = False
    for number, line in enumerate(text.split("\n"), 1):
        if going_on or line.lstrip().startswith("#"):
            lines.add(number)
            going_on = line.rstrip().endswith("\\")
        else:
            going_on = False
    return lines


def lambda_body(src, i):
    """Whether the brace at i opens a lambda's body."""
    j = i - 1
    if src.text_at(j) == "]":
        return True
    if src.kind_at(j) == "name" or src.text_at(j) == ">":
        k = j  # a trailing return type: back to its arrow
        while k > 0 and src.text_at(k) not in ("->", ";", "{", "}", ")", "="):
            k = src.match.get(k, k) - 1 if src.text_at(k) == "]" else k - 1
        if src.text_at(k) == "->":
            j = k - 1
    while src.text_at(j) in ("mutable", "noexcept", "constexpr"):
        j -= 1
    return src.text_at(j) == ")" and j in src.match and src.text_at(src.match[j] - 1) == "]"


def brace_kind(src, i, statement):
    """What the brace at i opens: a namespace, class, enum, block (a
    function's or a statement's), lambda or initializer."""
    words = [src.text_at(j) for j in statement]
    before = src.text_at(i - 1)
    if "namespace" in words or words[-2:] == ["extern", '"C"']:
        return "namespace"
    if "enum" in words:
        return "enum"
    if any(w in ("class", "struct", "union") for w in words) and before not in (")", "=", ",") \
            and "=" not in words and "(" not in words:
        return "class"
    if lambda_body(src, i):
        return "lambda"
    if not statement or before in BLOCK_BEFORE or "->" in words and "=" not in words:
        return "block"
    return "init"


def writable(type_texts):
    """Whether an object declared with these type tokens can be changed through its name."""
    if "constexpr" in type_texts:
        return False
    depth = 0
    base_const = False
    pointer_consts = []  # for each top-level "*": whether a const follows it
    reference = False
    smart_const = None
    for n, text in enumerate(type_texts):
        if text == "<":
            if depth == 0 and n > 0 and type_texts[n - 1] in SMART_POINTERS:
                smart_const = n + 1 < len(type_texts) and type_texts[n + 1] == "const"
            depth += 1
        elif text == ">":
            depth -= 1
        elif depth:
            continue
        elif text == "*":
            pointer_consts.append(False)
        elif text == "&":
            reference = True
        elif text == "const":
            if pointer_consts:
                pointer_consts[-1] = True
            elif not reference:
                base_const = True
    if smart_const is False:
        return True
    return not (base_const and all(pointer_consts))


def declarators(src, statement, scope):
    """(name index, writable) of each variable of static storage a statement
    defines in a scope ("namespace", "class" or "block")."""
    toks = list(statement)
    while toks and BARE_MACRO.match(src.text_at(toks[0])):
        if len(toks) > 1 and src.text_at(toks[1]) == "(" and toks[1] in src.match:
            close = src.match[toks[1]]
            toks = [j for j in toks if j > close]
        else:
            toks = toks[1:]
    if not toks or src.text_at(toks[0]) in NOT_DECLARATIONS:
        return []
    leading = set()
    for j in toks:
        if src.text_at(j) not in SPECIFIERS:
            break
        leading.add(src.text_at(j))
    if scope != "namespace" and not leading & {"static", "thread_local"}:
        return []
    head = []  # up to the first top-level "=", "{", ":", "," or "["
    paren = None
    depth = 0
    for j in toks:
        text = src.text_at(j)
        if depth == 0 and text in ("=", "{", ":", ",", "[", ";"):
            break
        if text in ("<", "(", "["):
            if depth == 0 and text == "(" and paren is None:
                paren = len(head)
            depth += 1
        elif text in (">", ")", "]"):
            depth -= 1
        head.append(j)
    texts = [src.text_at(j) for j in head]
    if "operator" in texts:
        return []
    if paren is not None:
        if paren + 1 < len(head) and texts[paren + 1] in ("*", "&"):
            names = [j for j in head[paren:] if src.kind_at(j) == "name"]  # a function's pointer: void (*f)(int)
            return [(names[0], True)] if names else []
        if scope != "block":
            return []  # a function
        head, texts = head[:paren], texts[:paren]  # static T name(arguments);
    names = [n for n, j in enumerate(head) if src.kind_at(j) == "name" and texts[n] not in SPECIFIERS]
    if len(names) < 2 or src.text_at(head[names[-1]] - 1) in ("::", ".", "->"):
        return []  # an expression, a macro, or a member defined outside its class (its declaration counts)
    first = names[-1]
    found = [(head[first], writable(texts[:first]))]
    base = texts[:first]
    while base and base[-1] in ("*", "&", "const"):
        base = base[:-1]
    # The statement's further declarators: int a = 0, *b;
    rest = toks[toks.index(head[-1]) + 1:]
    depth = 0
    angles = 0  # a template's arguments: QHash<int, QIcon>
    for n, j in enumerate(rest):
        text = src.text_at(j)
        if text in ("(", "[", "{"):
            depth += 1
        elif text in (")", "]", "}"):
            depth -= 1
        elif text == "<" and src.kind_at(j - 1) == "name" and src.kind_at(j + 1) == "name":
            angles += 1
        elif text == ">" and angles:
            angles -= 1
        elif angles:
            continue
        elif depth == 0 and text == ",":
            own = []
            for k in rest[n + 1:]:
                if src.kind_at(k) == "name" and src.text_at(k) != "const":
                    found.append((k, writable(base + own)))
                    break
                own.append(src.text_at(k))
    return found


def static_variables(src):
    """(line, name, scope, writable) of each variable of static storage."""
    hidden = preprocessor_lines(src.text)
    found = []

    def expressions(start, end):
        """The bodies of the lambdas in an expression or initializer."""
        i = start
        while i < end:
            if src.text_at(i) == "{" and i in src.match and lambda_body(src, i):
                scope(i + 1, src.match[i], "block")
                i = src.match[i]
            i += 1

    def scope(start, end, kind):
        statement = []
        i = start
        while i < end:
            tkind, text, line = src.toks[i]
            if line in hidden:
                i += 1
                continue
            if tkind == "punct" and text == "{" and i in src.match:
                close = src.match[i]
                inner = "init" if kind == "enum" else brace_kind(src, i, statement)
                if inner in ("namespace", "class", "block"):
                    scope(i + 1, close, inner)
                    statement = []
                elif inner == "lambda":
                    scope(i + 1, close, "block")
                    statement += [i, close]
                elif inner == "enum":
                    statement = []
                else:
                    expressions(i + 1, close)
                    statement += [i, close]
                i = close + 1
                continue
            if tkind == "punct" and text == "(" and i in src.match:
                close = src.match[i]
                expressions(i + 1, close)
                statement += [j for j in range(i, close + 1) if src.toks[j][2] not in hidden]
                i = close + 1
                continue
            if tkind == "punct" and text == ";":
                if statement and kind != "enum":
                    found.extend((src.line_at(j), src.text_at(j), kind, w)
                                 for j, w in declarators(src, statement, kind))
                statement = []
            elif kind == "class" and tkind == "name" and text in ACCESS and src.text_at(i + 1) == ":":
                statement = []
                i += 1
            else:
                statement.append(i)
            i += 1

    scope(0, len(src.toks), "namespace")
    return found


def global_definitions(sources):
    """Where each g_ name is defined: [(path, line)]."""
    places = {}
    for src in sources:
        for line, name, _, _ in static_variables(src):
            if GLOBAL_NAME.match(name):
                places.setdefault(name, []).append((src.path, line))
    return places


def global_findings(src, listed, places):
    """A writable global without a g_ name, a g_ name the README does not
    list, and a g_ name defined in more than one place (the list names one
    variable by it)."""
    found = []
    for line, name, scope, writable_ in static_variables(src):
        if GLOBAL_NAME.match(name):
            if name not in listed:
                found.append((line, "global", f"{name} is not in the README's list of globals"))
            elif len(places.get(name, [])) > 1:
                where = ", ".join(f"{path}:{number}" for path, number in places[name])
                found.append((line, "global", f"{name} is defined in more than one place: {where}"))
        elif writable_:
            what = {"namespace": "at namespace scope", "class": "a class's static member",
                    "block": "a function's static"}[scope]
            found.append((line, "global", f"{name}, {what}, is a writable global without a g_ name"))
    return found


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
    constants = program_constants(sources)
    places = global_definitions(sources)
    found = []
    for src in sources:
        exempt = exempt_lines(src.text)
        hits = write_findings(src) + read_findings(src, constants) + box_findings(src) \
            + global_findings(src, listed, places) \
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
    "global": "a writable global: a g_ name in the README's list where the program has one of a thing, else a "
              "member or a parameter",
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
