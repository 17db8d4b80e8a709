#!/usr/bin/env python3
"""The documentation a user reads, checked against the suite as built.

  check_docs.py links SOURCE_DIR
      every relative link and picture of README.md and of the pages under
      docs/ (and the examples' READMEs) names a file that exists, and every
      #anchor a heading of its page
  check_docs.py pages SOURCE_DIR MAN_BUILD_DIR NAME=PROGRAM...
      for each program: its text docs/man/NAME.txt has every section of a
      manual page; its OPTIONS section names exactly the options that
      `PROGRAM --list-options` prints; `PROGRAM --help` prints that text;
      the built page NAME.1 exists; SEE ALSO names every other program; the
      program and each of its options are named in some page under docs/
  check_docs.py examples SOURCE_DIR NAME=PROGRAM...
      the example input file in the FILES section of the korva and peldor
      pages, written out, passes `PROGRAM --check` without a warning

Each failure is one line saying which file and what is wrong; the exit
status is 1 when there is any.
"""
import os
import re
import subprocess
import sys
import tempfile

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES",
            "SEE ALSO"]
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
OPTION = re.compile(r"(?<![\w-])(--?[a-zA-Z0-9][a-zA-Z0-9-]*)")

failures = []


def fail(text):
    failures.append(text)


def markdown_files(source):
    files = [os.path.join(source, "README.md")]
    for folder in ("docs", "examples"):
        for root, _, names in os.walk(os.path.join(source, folder)):
            files += [os.path.join(root, n) for n in sorted(names) if n.endswith(".md")]
    return [f for f in files if os.path.exists(f)]


def slug(heading):
    """The anchor a Markdown renderer gives a heading (GitHub's rule)."""
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors_of(path):
    anchors = set()
    in_code = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                in_code = not in_code
            elif not in_code and line.startswith("#"):
                anchors.add(slug(line.lstrip("#")))
    return anchors


def check_links(source):
    for page in markdown_files(source):
        shown = os.path.relpath(page, source)
        in_code = False
        with open(page, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if line.startswith("```"):
                    in_code = not in_code
                    continue
                if in_code:
                    continue
                for target in LINK.findall(line):
                    if re.match(r"^[a-z]+:", target):
                        continue  # http:, https:, mailto:
                    path, _, anchor = target.partition("#")
                    file = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                    if not os.path.exists(file):
                        fail(f"{shown}:{number}: the link {target} names no file")
                    elif anchor and file.endswith(".md") and anchor not in anchors_of(file):
                        fail(f"{shown}:{number}: the link {target}: {os.path.relpath(file, source)} has no heading #{anchor}")


def sections_of(text):
    sections = {}
    current = None
    for line in text.split("\n"):
        if re.fullmatch(r"[A-Z][A-Z ]*", line):
            current = line
            sections[current] = []
        elif current is not None:
            sections[current].append(line)
    return sections


def page_options(lines):
    """The options an OPTIONS section describes: those at the head of each entry
    (the lines indented by four blanks that start with a dash)."""
    names = set()
    for line in lines:
        if re.match(r"^    -", line):
            names.update(OPTION.findall(line))
    return names


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=60, **kwargs)


def check_pages(source, man_build, programs):
    docs_text = ""
    for page in markdown_files(source):
        with open(page, encoding="utf-8") as f:
            docs_text += f.read()
    for name, program in programs.items():
        text_file = os.path.join(source, "docs", "man", name + ".txt")
        shown = os.path.relpath(text_file, source)
        with open(text_file, encoding="utf-8") as f:
            text = f.read()
        sections = sections_of(text)
        for section in SECTIONS:
            if section not in sections:
                fail(f"{shown}: no {section} section")
        listed = run([program, "--list-options"])
        if listed.returncode != 0:
            fail(f"{name} --list-options: exit status {listed.returncode}: {listed.stderr.strip()}")
            continue
        parser = set(listed.stdout.split())
        described = page_options(sections.get("OPTIONS", []))
        for option in sorted(parser - described):
            fail(f"{shown}: OPTIONS does not describe {option}, which {name} takes")
        for option in sorted(described - parser):
            fail(f"{shown}: OPTIONS describes {option}, which {name} does not take")
        helped = run([program, "--help"])
        if helped.returncode != 0 or helped.stdout != text:
            fail(f"{name} --help: does not print {shown} (exit status {helped.returncode})")
        if not os.path.exists(os.path.join(man_build, name + ".1")):
            fail(f"the manual page {name}.1 was not made in {man_build}")
        see_also = " ".join(sections.get("SEE ALSO", []))
        for other in programs:
            if other != name and f"{other}(1)" not in see_also:
                fail(f"{shown}: SEE ALSO does not name {other}(1)")
        if not re.search(rf"\b{re.escape(name)}\b", docs_text):
            fail(f"no page of README.md or docs/ names the program {name}")
        for option in sorted(parser):
            if not re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", docs_text):
                fail(f"no page of README.md or docs/ names {name}'s option {option}")


def example_of(lines):
    """The lines after the ruler line of the FILES section, up to the first
    blank line, without the section's eight-blank indent."""
    out = None
    for line in lines:
        if out is None:
            if line.strip().startswith("....+....1"):
                indent = len(line) - len(line.lstrip())
                out = []
            continue
        if not line.strip():
            break
        out.append(line[indent:])
    return out


def check_examples(source, programs):
    for name, program in programs.items():
        text_file = os.path.join(source, "docs", "man", name + ".txt")
        with open(text_file, encoding="utf-8") as f:
            lines = sections_of(f.read()).get("FILES", [])
        example = example_of(lines)
        if not example:
            fail(f"docs/man/{name}.txt: FILES has no example input file after a ruler line")
            continue
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "INPUT.DAT")
            with open(path, "w", encoding="ascii") as f:
                f.write("\n".join(example) + "\n")
            checked = run([program, "--check", "-i", path])
            if checked.returncode != 0:
                fail(f"docs/man/{name}.txt: the example input file gives {name} --check status "
                     f"{checked.returncode}:\n{checked.stdout}{checked.stderr}")


def programs_of(arguments):
    return dict(argument.split("=", 1) for argument in arguments)


def main():
    what, source = sys.argv[1], sys.argv[2]
    if what == "links":
        check_links(source)
    elif what == "pages":
        check_pages(source, sys.argv[3], programs_of(sys.argv[4:]))
    elif what == "examples":
        check_examples(source, programs_of(sys.argv[3:]))
    else:
        sys.exit(f"check_docs.py: unknown check {what}")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


main()
