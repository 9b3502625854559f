#!/usr/bin/env python3
"""Checks that what README.md and docs/*.md tell a reader to run or open exists.

  check_docs_commands.py SOURCE_DIR POS_HOST CLICKPASS_SANDBOX

Reports every fault as FILE:LINE: TEXT and exits 1 when there is one:
- a scripts/NAME that is missing, or not executable (NAME.sh files are
  sourced by the scripts, so they need only exist);
- an option written after scripts/NAME that the script's text does not hold;
- a pos-host command that pos-host --help does not list, and an option
  written after pos-host or clickpass-sandbox that their --help (for
  pos-host: of the command named, or of any) does not list;
- a relative link that points at no file, or at no heading of the page;
- a tree path in backticks (client/..., devkit/..., tests/...) naming nothing;
- a fixed name under /tmp or /var/tmp in a command or in backticks: a step
  that may run as root makes its own folder (mktemp -d), since another user
  may have made that name first, as a link to root's files.
"""

import os
import re
import subprocess
import sys

PATH_WORD = re.compile(r"^[\w.-]+/[\w./{},+-]*$")
# A folder written with its slash (tools/, platform/) is a tree path too.
FOLDER_WORD = re.compile(r"^[a-z][\w.-]*/(?:[\w.-]+/)*$")
# A placeholder such as NAME or ARCH stands for a part the reader fills in.
PLACEHOLDER = re.compile(r"(^|[/_.-])[A-Z][A-Z0-9]+($|[/_.-])")
SCRIPT = re.compile(r"(?<![\w./-])scripts/([\w.-]+)")
# The programs as run (pos-host, build/bin/pos-host), not their folders.
PROGRAM = re.compile(r"(?:(?<=bin/)|(?<![\w./-]))(pos-host|clickpass-sandbox)(?![\w./-])")
OPTION = re.compile(r"^--[A-Za-z][\w-]*")
# Where one command of a line ends and the next begins.
COMMAND_END = {"|", "||", "&&", ";", "&", ">", ">>", "<", "2>", "#"}
LINK = re.compile(r"(?<!!)\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^\s*```")
# mktemp's own names (/tmp/tmp.XXXXXXXXXX) stand for a folder it made.
FIXED_TEMPORARY = re.compile(r"(?<![\w.$}-])/(?:var/)?tmp/(?!tmp\.)[\w.-]+")


class Fault:
    def __init__(self):
        self.lines = []

    def __call__(self, path, line, text):
        self.lines.append((path, line, text))

    def report(self):
        return ["%s:%d: %s" % fault for fault in sorted(self.lines)]


def heading_anchors(text):
    anchors = set()
    for line in text.splitlines():
        match = re.match(r"^#{1,6}\s+(.*?)\s*$", line)
        if match:
            slug = match.group(1).strip().lower()
            slug = re.sub(r"[^\w\- ]", "", slug)
            anchors.add(slug.replace(" ", "-"))
    return anchors


def program_help(program, argument=None):
    command = [program] + ([argument] if argument else []) + ["--help"]
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=environment, timeout=120)
    return done.stdout.decode("utf-8", "replace")


class Options:
    """The options each program takes, read from its own --help."""

    def __init__(self, pos_host, sandbox):
        self.general = {"pos-host": program_help(pos_host),
                        "clickpass-sandbox": program_help(sandbox)}
        self.commands = {}
        commands = self.general["pos-host"].split("Commands", 1)
        for name in re.findall(r"^  ([a-z][\w-]*)\s", commands[-1], re.M) if len(commands) > 1 else []:
            self.commands[name] = program_help(pos_host, name)
        # Options shown as "--root <DIR>" take the next word as their value.
        self.valued = set()
        for text in list(self.general.values()) + list(self.commands.values()):
            self.valued.update(re.findall(r"(--[\w-]+) <", text))
        for name, text in self.general.items():
            if "--help" not in text:
                sys.exit("%s --help printed no help:\n%s" % (name, text))
        if not self.commands:
            sys.exit("pos-host --help lists no commands:\n" + self.general["pos-host"])

    def command_of(self, words):
        """The first word that is neither an option nor an option's value."""
        skip = False
        for word in words:
            if skip:
                skip = False
            elif word.startswith("-"):
                skip = option_of(word) in self.valued and "=" not in word
            else:
                return word
        return None

    def accepts(self, program, words, option):
        texts = [self.general[program]]
        if program == "pos-host":
            named = [self.commands[w] for w in words if w in self.commands]
            texts += named or list(self.commands.values())
        return any(mentions(text, option) for text in texts)


def mentions(text, option):
    """Whether text names the option whole: --root is not --root-only."""
    return re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option), text) is not None


def command_words(text):
    """The words of one command, up to where the next one begins."""
    words = []
    for word in text.split():
        if word in COMMAND_END or word.startswith("#"):
            break
        words.append(word.strip("[]()|,"))
    return words


def option_of(word):
    match = OPTION.match(word)
    return match.group(0) if match else None


class Checker:
    def __init__(self, source, options):
        self.source = source
        self.options = options
        self.fault = Fault()
        self.script_texts = {}
        # Build trees live in the source folder too, but are not the tree.
        self.top_level = {name for name in os.listdir(source)
                          if not name.startswith("build") and name != ".git"}

    def script_text(self, name):
        if name not in self.script_texts:
            with open(os.path.join(self.source, "scripts", name), encoding="utf-8",
                      errors="replace") as script:
                self.script_texts[name] = script.read()
        return self.script_texts[name]

    def check_commands(self, page, line, text):
        for match in SCRIPT.finditer(text):
            name = match.group(1).rstrip(".")
            path = os.path.join(self.source, "scripts", name)
            if not os.path.isfile(path):
                self.fault(page, line, "scripts/%s does not exist" % name)
                continue
            if not name.endswith(".sh") and not os.access(path, os.X_OK):
                self.fault(page, line, "scripts/%s is not executable" % name)
            for word in command_words(text[match.end():]):
                option = option_of(word)
                if option and not mentions(self.script_text(name), option):
                    self.fault(page, line, "scripts/%s takes no option %s" % (name, option))
        for match in PROGRAM.finditer(text):
            program = match.group(1)
            words = command_words(text[match.end():])
            command = self.options.command_of(words) if program == "pos-host" else None
            if command and not PLACEHOLDER.search(command) and \
                    command not in self.options.commands:
                self.fault(page, line, "pos-host has no command %s" % command)
            for word in words:
                option = option_of(word)
                if option and not self.options.accepts(program, words, option):
                    self.fault(page, line, "%s takes no option %s here" % (program, option))

    def is_tree_path(self, word):
        if not PATH_WORD.match(word) or "*" in word or PLACEHOLDER.search(word):
            return False
        first = word.split("/", 1)[0]
        if first.startswith("build") or first in (".", ".."):
            return False
        return first in self.top_level or bool(FOLDER_WORD.match(word))

    def check_tree_path(self, page, line, word):
        word = word.rstrip(".,:;)")
        if not self.is_tree_path(word):
            return
        braces = re.search(r"\{([^{}]*)\}", word)
        paths = ([word[:braces.start()] + part + word[braces.end():]
                  for part in braces.group(1).split(",")] if braces else [word])
        for path in paths:
            if not os.path.exists(os.path.join(self.source, path)):
                self.fault(page, line, "%s names no file or folder of the tree" % path)

    def check_link(self, page, line, target, anchors_of):
        if re.match(r"^[a-z][a-z0-9+.-]*:", target):
            return
        file_part, _, anchor = target.partition("#")
        if file_part:
            linked = os.path.normpath(os.path.join(os.path.dirname(page), file_part))
            if not os.path.exists(os.path.join(self.source, linked)):
                self.fault(page, line, "link %s points at no file" % target)
                return
        else:
            linked = page
        if anchor and linked.endswith(".md") and anchor not in anchors_of(linked):
            self.fault(page, line, "link %s points at no heading of %s" % (target, linked))

    def check_page(self, page, anchors_of):
        with open(os.path.join(self.source, page), encoding="utf-8") as opened:
            lines = opened.read().split("\n")
        in_fence = False
        block_command = ""
        prose = []
        for number, text in enumerate(lines, 1):
            if FENCE.match(text):
                in_fence = not in_fence
                block_command = ""
                continue
            if in_fence:
                self.check_temporary(page, number, text)
                # An indented line or a line after "\" goes on the command above.
                if block_command and (text[:1].isspace() or block_command.endswith("\\")):
                    block_command = block_command.rstrip("\\") + " " + text.strip()
                else:
                    block_command = text.strip()
                self.check_commands(page, number, block_command)
                continue
            prose.append((number, text))
            for match in LINK.finditer(text):
                self.check_link(page, number, match.group(1), anchors_of)
        self.check_spans(page, prose)

    def check_temporary(self, page, line, text):
        for match in FIXED_TEMPORARY.finditer(text):
            self.fault(page, line, "%s is a fixed name under a shared temporary folder; "
                       "make one with mktemp -d" % match.group(0))

    def check_spans(self, page, prose):
        # Inline code may wrap onto the next line of its paragraph.
        text = "\n".join(line for _, line in prose)
        starts = [number for number, _ in prose]
        offsets = []
        position = 0
        for _, line in prose:
            offsets.append(position)
            position += len(line) + 1
        for match in re.finditer(r"(`+)(.+?)\1", text, re.S):
            index = max(i for i, offset in enumerate(offsets) if offset <= match.start())
            line = starts[index]
            span = match.group(2).replace("\n", " ")
            self.check_temporary(page, line, span)
            self.check_commands(page, line, span)
            for word in span.split():
                self.check_tree_path(page, line, word)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, pos_host, sandbox = sys.argv[1:]
    pages = ["README.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(source, "docs"))
        if name.endswith(".md"))
    anchors = {}

    def anchors_of(page):
        if page not in anchors:
            with open(os.path.join(source, page), encoding="utf-8") as opened:
                anchors[page] = heading_anchors(opened.read())
        return anchors[page]

    checker = Checker(source, Options(pos_host, sandbox))
    for page in pages:
        checker.check_page(page, anchors_of)
    for line in checker.fault.report():
        print(line)
    print("%d pages checked, %d faults" % (len(pages), len(checker.fault.lines)))
    return 1 if checker.fault.lines else 0


if __name__ == "__main__":
    sys.exit(main())
