# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that the documents say what the tree and the program are.

- The manual's Synopsis is the usage zelvar --help prints, and its Options
  section describes every option --help lists, in the same forms, and no other.
- Every path in the repository that a document names is there.
- Every message the manual's message lists quote, and every program line it
  quotes ("zelvar: ...", "radio: ..."), is one the sources can print: its
  words come from the sources' string literals, joined only where a literal
  takes a value.
- Every section of the manual page that the program's messages send the reader
  to ("See PORT ACCESS in man zelvar") is one the page has.

Each fault is one line on standard error; the exit status is 1 when there is
any.

    python3 scripts/doc-check.py PROGRAM MANUAL_PAGE_TEXT
"""

import glob
import os
import re
import subprocess
import sys

import docutils.core
import docutils.nodes

here = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
manualSource = "doc/manual.rst"
documents = ["README.md", "CONTRIBUTING.md", manualSource] + sorted(
    os.path.relpath(path, here) for path in glob.glob(os.path.join(here, "doc", "*.md")))

faults = []


def fault(where, text):
    faults.append(f"doc check: {where}: {text}")


# The manual, read as docutils reads it.

def manualTree():
    with open(os.path.join(here, manualSource), encoding="utf-8") as file:
        text = file.read()
    return docutils.core.publish_doctree(
        text, source_path=manualSource,
        settings_overrides={"report_level": 5, "halt_level": 5})


def section(tree, name):
    for node in tree.findall(docutils.nodes.section):
        if name in node["ids"]:
            return node
    return None


# Options and synopsis.

def helpText(program):
    return subprocess.run([program, "--help"], check=True, capture_output=True,
                          text=True).stdout


def usageOf(help):
    """The usage lines of --help, as one line."""
    lines = []
    for line in help.splitlines():
        if not line.strip():
            break
        lines.append(line.replace("usage:", "", 1))
    return " ".join(" ".join(lines).split())


def helpForms(help):
    """The option forms --help lists, one a line, such as --port=ftdi[:SERIAL]."""
    return [match.group(1) for match in re.finditer(r"^  (--[a-z][^ ]*)", help, re.MULTILINE)]


def optionWords(forms):
    """What each option takes, word by word: {"--port": {"ftdi", "SERIAL", ...}}."""
    words = {}
    for form in forms:
        name, _, value = form.partition("=")
        if value == "" and "[=" in name:
            name, _, value = name.partition("[=")
        words.setdefault(name, set()).update(re.findall(r"[A-Za-z][A-Za-z0-9]*", value))
    return words


def checkOptions(tree, program):
    help = helpText(program)
    synopsis = section(tree, "synopsis")
    said = " ".join(synopsis.next_node(docutils.nodes.line_block).astext().split())
    if said != usageOf(help):
        fault(manualSource, f"the Synopsis reads \"{said}\", zelvar --help \"{usageOf(help)}\"")

    options = section(tree, "options")
    manualForms = []
    for term in options.findall(docutils.nodes.term):
        manualForms += [literal.astext() for literal in term.findall(docutils.nodes.literal)]
    listed = optionWords(helpForms(help))
    described = optionWords(manualForms)
    for name in sorted(listed.keys() - described.keys()):
        fault(manualSource, f"zelvar --help lists {name}, which the Options section does not describe")
    for name in sorted(described.keys() - listed.keys()):
        fault(manualSource, f"the Options section describes {name}, which zelvar --help does not list")
    for name in sorted(listed.keys() & described.keys()):
        if listed[name] != described[name]:
            fault(manualSource, f"{name} takes {' '.join(sorted(listed[name]))} in zelvar --help, "
                                f"{' '.join(sorted(described[name]))} in the Options section")


# Paths.

def trackedFiles():
    listing = subprocess.run(["git", "-C", here, "ls-files", "-z"], check=True,
                             capture_output=True, text=True).stdout
    files = {path for path in listing.split("\0") if path}
    # A file added or removed in the working tree counts as it is there.
    files = {path for path in files if os.path.lexists(os.path.join(here, path))}
    untracked = subprocess.run(["git", "-C", here, "ls-files", "-z", "--others", "--exclude-standard"],
                               check=True, capture_output=True, text=True).stdout
    files |= {path for path in untracked.split("\0") if path}
    return files


def namedPaths(document, text):
    """What looks like a path in the repository, each with its line: a word
    that starts with one of its top-level folders (build folders are made,
    not kept), a document's name such as CONTRIBUTING.md, or a link's target
    (from the linking document's folder)."""
    folders = {name for name in os.listdir(here) if os.path.isdir(os.path.join(here, name))
               and name != ".git" and not name.startswith("build")}
    for number, line in enumerate(text.splitlines(), 1):
        for match in re.finditer(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", line):
            target = match.group(1)
            if not re.match(r"[a-z]+:", target):
                yield number, os.path.normpath(os.path.join(os.path.dirname(document), target))
        for word in re.split(r"[\s`'\"(),;=<>\[\]|]+", re.sub(r"\]\([^)]*\)", "]", line)):
            word = word.rstrip(".:")
            if "/" in word and word.split("/", 1)[0] in folders:
                yield number, word
            elif re.fullmatch(r"[A-Za-z0-9_-]+\.md", word):
                yield number, word


def checkPaths():
    files = trackedFiles()
    folders = {os.path.dirname(path) for path in files}
    for parent in list(folders):
        while parent:
            parent = os.path.dirname(parent)
            folders.add(parent)
    for document in documents:
        with open(os.path.join(here, document), encoding="utf-8") as file:
            text = file.read()
        for number, path in namedPaths(document, text):
            path = path.rstrip("/")
            pattern = re.sub(r"<[^>]*>|NxN|\*", "*", path)
            if "*" in pattern:
                regex = re.compile(re.escape(pattern).replace(r"\*", "[^/]*") + "$")
                if not any(regex.match(name) for name in files | folders):
                    fault(f"{document}:{number}", f"names {path}, which matches nothing in the tree")
            elif path not in files and path not in folders:
                fault(f"{document}:{number}", f"names {path}, which is not in the tree")


# Messages.

def stringLiterals(source):
    """The string literals of a C or C++ file, adjacent ones joined, escapes read."""
    literals = []
    i = 0
    pending = None  # the literal being joined to its neighbours
    while i < len(source):
        c = source[i]
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = len(source) if i < 0 else i
        elif source.startswith("/*", i):
            i = source.find("*/", i + 2) + 2
        elif c == "'":
            # A character literal: 'x', or an escape such as '\n' or '\''.
            i += 4 if source[i + 1] == "\\" else 3
        elif c == '"':
            j = i + 1
            text = []
            while source[j] != '"':
                if source[j] == "\\":
                    escaped = source[j + 1]
                    text.append({"n": "\n", "t": "\t", "0": "\0"}.get(escaped, escaped))
                    j += 2
                else:
                    text.append(source[j])
                    j += 1
            pending = (pending or "") + "".join(text)
            i = j + 1
            continue
        elif c.isspace():
            i += 1
            continue
        else:
            i += 1
        if pending is not None:
            literals.append(pending)
            pending = None
    if pending is not None:
        literals.append(pending)
    return literals


placeholder = re.compile(r"%(?:\d+|[-+ #0-9.]*(?:l|ll|z)?[sdiuxXc])")


def sourceChunks():
    """Every literal of src/ as its static text between the places it takes a
    value: "cannot open %1: %2" is ["cannot open ", ": ", ""]."""
    pieces = []
    for path in sorted(glob.glob(os.path.join(here, "src", "**", "*.[ch]*"), recursive=True)):
        with open(path, encoding="utf-8") as file:
            for literal in stringLiterals(file.read()):
                for line in literal.split("\n"):
                    chunks = placeholder.split(line)
                    if any(chunks):
                        pieces.append(tuple(chunks))
    return sorted(set(pieces))


systemWords = sorted({os.strerror(number) for number in range(1, 134)} - {""})


# The names of this machine's groups and programs, which messages show as
# values: words, but none of a message's own.
systemNames = {"lp", "gpio", "plugdev", "root", "zelvar"}


def hasBlank(text):
    return any(c.isspace() for c in text)


def isWord(text):
    """A value that is one word: no blank in it, and not a word of prose (all
    small letters), which only a literal's static text may give."""
    if not text or hasBlank(text):
        return False
    bare = text.strip("()[]\"'.,;:")
    return not (len(bare) > 1 and bare.isalpha() and bare.islower() and bare not in systemNames)


class Printable:
    """Whether a piece of a quoted message is text the sources can print: a run
    of literals, each one's static text in place and a value where it takes
    one, and maybe a value between two literals (as in a stream of them). A
    value is a word, a quoted text, the system's words for an error, or again
    such a run. A literal whose static text is only blanks ("%1 %2") proves no
    words, so it takes no part. The piece may begin and end inside a literal,
    as a quote cut short or around an ellipsis does.

    The runs are found as a chart, from the end of the piece to its start:
    for each place, where a value, a literal and a run that begin there may
    end, and whether they may reach the piece's end cut short."""

    def __init__(self, text, literals):
        self.text = text
        self.n = n = len(text)
        self.literals = [chunks for chunks in literals
                         if "".join(chunks).strip() and self.mayMatch(chunks)]
        self.plain = {a: self.plainValues(a) for a in range(n + 1)}
        self.plainCut = {a: a == n or isWord(text[a:]) or any(said.startswith(text[a:])
                                                              for said in systemWords)
                         for a in range(n + 1)}
        self.values = {n: set()}  # place -> where a whole value from there may end
        self.items = {n: set()}  # the same for one literal
        self.runs = {n: set()}  # the same for a run
        self.valueCut = {n: True}  # whether a value from there may reach the end, cut
        self.runCut = {n: False}
        for a in range(n - 1, -1, -1):
            self.chart(a)

    def mayMatch(self, chunks):
        text = self.text
        return any(chunk and (chunk in text or text in chunk
                              or any(text.startswith(chunk[s:]) for s in range(len(chunk)))
                              or any(text.endswith(chunk[:e]) for e in range(1, len(chunk))))
                   for chunk in chunks)

    def plainValues(self, a):
        text, ends = self.text, set()
        b = a
        while b < self.n and not text[b].isspace():
            b += 1
            if isWord(text[a:b]):
                ends.add(b)
        if a > 0 and text[a - 1] == '"' and text.find('"', a) > a:
            ends.add(text.find('"', a))
        ends.update(a + len(said) for said in systemWords if text.startswith(said, a))
        return ends

    def between(self, m):
        """Where a value between two literals, from m, may end: a word, maybe
        after the one blank a character put there."""
        ends = set(self.plain[m])
        if m < self.n and self.text[m] == " ":
            ends |= self.plain[m + 1]
        return ends

    def runsAfter(self, items):
        """Where a run may end whose first literal ends at one of items."""
        ends = set()
        for m in items:
            ends |= {m} | self.runs[m]
            for v in self.between(m):
                ends |= {v} if v == self.n else self.runs[v]
        return ends

    def runsCutAfter(self, items):
        return any(self.runCut[m] or self.plainCut[m] or
                   (m < self.n and self.text[m] == " " and self.plainCut[m + 1]) or
                   any(self.runCut[v] for v in self.between(m)) for m in items)

    def chart(self, a):
        plain = self.plain[a]
        self.values[a], self.items[a], self.runs[a] = set(plain), set(), set()
        # A literal that takes a value first makes a value from a of a value
        # from a: grow all three until they hold still.
        while True:
            before = len(self.values[a]) + len(self.items[a])
            for chunks in self.literals:
                self.items[a] |= self.ends(chunks, 0, a, 0)
            self.runs[a] = self.runsAfter(self.items[a])
            # A value may also be a word and a run after it ("parport0" and
            # " at 0x378").
            self.values[a] = plain | self.runs[a]
            for v in plain:
                self.values[a] |= self.runs[v]
            if len(self.values[a]) + len(self.items[a]) == before:
                break
        self.runCut[a] = any(self.endsCut(chunks, 0, a, 0) for chunks in self.literals) or \
            self.runsCutAfter(self.items[a])
        self.valueCut[a] = self.plainCut[a] or self.runCut[a]

    def ends(self, chunks, k, x, static):
        """Where the literal ends when its chunk k starts at x."""
        chunk = chunks[k]
        if not self.text.startswith(chunk, x):
            return set()
        x += len(chunk)
        static += len(chunk)
        if k == len(chunks) - 1:
            return {x} if static else set()
        found = set()
        for y in self.values.get(x, ()):
            found |= self.ends(chunks, k + 1, y, static)
        return found

    def endsCut(self, chunks, k, x, static):
        """Whether the literal, its chunk k starting at x, reaches the piece's
        end, cut anywhere after some of its static text."""
        text = self.text
        chunk = chunks[k]
        rest = text[x:]
        if chunk.startswith(rest):
            return static + len(rest) > 0
        if not text.startswith(chunk, x):
            return False
        x += len(chunk)
        static += len(chunk)
        if k == len(chunks) - 1:
            return False
        if static and self.valueCut[x]:
            return True
        return any(self.endsCut(chunks, k + 1, y, static) for y in self.values.get(x, ()))

    def holds(self):
        text, n = self.text, self.n
        # Begun at a literal, or at a value before one.
        heads = {0} | {y for y in range(1, n + 1) if isWord(text[:y])
                       or any(said.endswith(text[:y]) for said in systemWords)}
        if n in heads or any(n in self.runs[h] or self.runCut[h] for h in heads):
            return True
        # Begun inside a literal: in one of its chunks, or in the value before
        # one; grown as the chart is.
        startRuns = set()
        while True:
            before = len(startRuns)
            startValues = {y for y in heads if 0 < y < n} | startRuns
            startItems = set()
            for chunks in self.literals:
                for k, chunk in enumerate(chunks):
                    places = [(chunk[s:], 0) for s in range(len(chunk))
                              if text.startswith(chunk[s:]) or chunk[s:].startswith(text)]
                    if k > 0 and chunk:
                        places += [(chunk, y) for y in startValues if y < n]
                    for tail, y in places:
                        if tail.startswith(text[y:]):
                            return True
                        if not text.startswith(tail, y):
                            continue
                        x = y + len(tail)
                        if k == len(chunks) - 1:
                            startItems.add(x)
                            continue
                        if self.valueCut[x]:
                            return True
                        for z in self.values[x]:
                            startItems |= self.ends(chunks, k + 1, z, len(tail))
                            if self.endsCut(chunks, k + 1, z, len(tail)):
                                return True
            startRuns |= self.runsAfter(startItems)
            if n in startRuns or self.runsCutAfter(startItems):
                return True
            if len(startRuns) == before:
                return False


def quotedMessages(tree):
    """The manual's quotes of the program's words: each literal in the terms of
    its message lists, and each inline literal that starts as the program's
    lines do."""
    for node in tree.findall(docutils.nodes.definition_list):
        if "messages" in node["classes"]:
            for term in node.findall(docutils.nodes.term):
                for literal in term.findall(docutils.nodes.literal):
                    yield literal.line or term.line, literal.astext()
    for literal in tree.findall(docutils.nodes.literal):
        if re.match(r"(zelvar|radio): ", literal.astext()) and not isinstance(
                literal.parent, docutils.nodes.term):
            yield literal.parent.line, literal.astext()


def checkMessages(tree):
    literals = sourceChunks()
    for line, message in quotedMessages(tree):
        message = " ".join(message.split())
        # An ellipsis stands for text left out, the blanks around it with it.
        for piece in message.replace("...", "…").split("…"):
            piece = piece.strip()
            if piece and not Printable(piece, literals).holds():
                where = f"{manualSource}:{line}" if line else manualSource
                fault(where, f"quotes \"{message}\": the sources print no \"{piece}\"")


def checkPageSections(page):
    with open(page, encoding="utf-8") as file:
        headings = {line.strip() for line in file if re.match(r"[A-Z][A-Z -]+$", line.rstrip())}
    for chunks in sourceChunks():
        for match in re.finditer(r"See ([A-Z][A-Z ]+[A-Z]) in man zelvar", "".join(chunks)):
            if match.group(1) not in headings:
                fault("the manual page", f"the program sends the reader to {match.group(1)}, "
                                         "a section the page does not have")


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    tree = manualTree()
    checkOptions(tree, sys.argv[1])
    checkPaths()
    checkMessages(tree)
    checkPageSections(sys.argv[2])
    for line in faults:
        print(line, file=sys.stderr)
    print(f"doc check: {len(documents)} documents, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
