#!/usr/bin/env python3
"""Runs every shell example of the documentation against the built tool and compares its
output with what the document shows: the document is the fixture.

    check_examples.py TIMECONV ROOT
    check_examples.py --python PYTHON PACKAGE_DIR ROOT

Examples are taken from README.md (fenced code blocks) and the manual page
src/tools/timeconv.1 (.EX/.EE blocks). In each, a line
"$ COMMAND" is an example and the lines after it, up to the next "$ " line or the end of the
block, are its output (standard output and standard error as a terminal shows them). A last
output line "..." means the output goes on: the lines shown must be its first lines. An
example that reads the clock (its command says "now") is compared for shape: every digit
stands for any digit.

The examples of `timeconv --help` are its Examples section (run as the others are) and its
table of notations: each one written shows one
instant, 2005-05-03 14:05:09.250 UTC, with the local forms in Europe/Berlin, or (the
durations) one duration, 93784 seconds; each is checked against what `--to` writes.

With --python, the README's Python examples are run instead: its ```pycon blocks, read as
doctests (">>> " lines, and what each prints), by PYTHON with PACKAGE_DIR on its module path,
one block after the other in one interpreter (names carry over from block to block).

Commands run under bash in examples/data/ (where the files the examples read are kept),
with the tool's directory first in PATH, TZ=UTC unless the command sets it, and LC_ALL=C.
"""
import os
import re
import subprocess
import sys


def unroff(line):
    """The text a roff line shows, for the plain lines of an .EX block."""
    return (line.replace("\\-", "-").replace("\\e", "\\").replace("\\(aq", "'")
            .replace("\\&", ""))


def blocks_of_markdown(text):
    block = None
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("```"):
            if block is None:
                block = (number, [])
            else:
                yield block
                block = None
        elif block is not None:
            block[1].append(line)


def blocks_of_manual(text):
    block = None
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith(".EX"):
            block = (number, [])
        elif line.startswith(".EE"):
            if block is not None:
                yield block
            block = None
        elif block is not None:
            block[1].append(unroff(line))


HELP_INSTANT = "2005-05-03T14:05:09.250Z"
HELP_DURATION = "93784"


def examples_of_help(text):
    """(line, command, [expected]) of every written notation of the --help table."""
    lines = text.splitlines()
    for number, line in enumerate(lines, 1):
        row = re.match(r"^  ([a-z0-9]+) +(rw|w|r) +(\S.*)$", line)
        if not row or "w" not in row.group(2):
            continue
        name, example = row.group(1), row.group(3)
        description = lines[number] if number < len(lines) else ""
        if "a duration" in description:
            command = f"timeconv --to {name} --from seconds {HELP_DURATION}"
        else:
            command = f"timeconv --tz Europe/Berlin --to {name} --from iso8601 {HELP_INSTANT}"
        yield (number, command, [example])


def examples_of_help_section(text):
    """(line, command, [expected]) of the Examples section of --help: "  $ COMMAND" (a line
    ending in a backslash continued on the next), its output indented by four blanks."""
    lines = text.splitlines()
    if "Examples:" not in lines:
        return
    number = lines.index("Examples:") + 1
    example = None
    while number < len(lines) and lines[number] != "":
        line = lines[number]
        number += 1
        if line.startswith("  $ "):
            if example is not None:
                yield example
            command = line[4:]
            while command.endswith("\\") and number < len(lines):
                command = command[:-1] + lines[number].strip()
                number += 1
            example = (number, command, [])
        elif example is not None and line.startswith("    "):
            example[2].append(line[4:])
    if example is not None:
        yield example


def examples_of(blocks):
    """A command line ending in a backslash goes on on the next line."""
    for first_line, lines in blocks:
        example = None
        continued = False
        for offset, line in enumerate(lines):
            if continued:
                example = (example[0], example[1][:-1] + line.strip(), example[2])
                continued = example[1].endswith("\\")
            elif line.startswith("$ "):
                if example is not None:
                    yield example
                example = (first_line + offset + 1, line[2:], [])
                continued = example[1].endswith("\\")
            elif example is not None:
                example[2].append(line)
        if example is not None:
            yield example


def shape(text):
    return re.sub(r"[0-9]", "0", text)


def run(command, tool_dir, data_dir):
    env = dict(os.environ)
    env["PATH"] = tool_dir + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"
    env["TZ"] = "UTC"
    done = subprocess.run(["bash", "-c", command], cwd=data_dir, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=60)
    return done.stdout.decode("utf-8", "replace")


def check(source, line, command, expected, tool_dir, data_dir):
    while expected and expected[-1] == "":
        expected = expected[:-1]
    prefix_only = bool(expected) and expected[-1] == "..."
    if prefix_only:
        expected = expected[:-1]
    actual = run(command, tool_dir, data_dir).rstrip("\n").split("\n")
    if actual == [""]:
        actual = []
    if prefix_only:
        actual = actual[:len(expected)]
    if "now" in command.split():
        same = [shape(a) for a in actual] == [shape(e) for e in expected]
    else:
        same = actual == expected
    if same:
        return True
    print(f"FAIL {source}:{line}: $ {command}")
    print("  the document shows:")
    print("".join(f"    {e}\n" for e in expected), end="")
    print("  the tool prints:")
    print("".join(f"    {a}\n" for a in actual), end="")
    return False


def python_blocks_of_markdown(text):
    """(first line, text) of every ```pycon block."""
    block = None
    for number, line in enumerate(text.splitlines(), 1):
        if block is None and line.strip() == "```pycon":
            block = (number + 1, [])
        elif block is not None and line.startswith("```"):
            yield block[0], "\n".join(block[1]) + "\n"
            block = None
        elif block is not None:
            block[1].append(line)


# Runs the blocks (JSON on standard input) as doctests in one namespace; prints each failure.
DOCTEST_RUNNER = r"""
import doctest, json, sys
globs = {}
failures = count = 0
for line, text in json.load(sys.stdin):
    test = doctest.DocTestParser().get_doctest(text, globs, f"README.md:{line}", "README.md",
                                               line - 1)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    runner.run(test, clear_globs=False)
    globs = test.globs  # the test ran in a copy of them
    failures += runner.failures
    count += len(test.examples)
print(f"README.md: {count} Python examples, {failures} failed")
sys.exit(1 if failures or count == 0 else 0)
"""


def check_python(python, package_dir, root):
    import json
    blocks = list(python_blocks_of_markdown(open(os.path.join(root, "README.md")).read()))
    env = dict(os.environ, PYTHONPATH=os.path.abspath(package_dir), LC_ALL="C", TZ="UTC")
    done = subprocess.run([python, "-c", DOCTEST_RUNNER], input=json.dumps(blocks).encode(),
                          cwd=os.path.join(root, "examples", "data"), env=env, timeout=600)
    return done.returncode


def main():
    if sys.argv[1] == "--python":
        return check_python(sys.argv[2], sys.argv[3], sys.argv[4])
    timeconv, root = sys.argv[1], sys.argv[2]
    tool_dir = os.path.dirname(os.path.abspath(timeconv))
    data_dir = os.path.join(root, "examples", "data")
    help_text = subprocess.run([timeconv, "--help"], stdout=subprocess.PIPE,
                               check=True).stdout.decode()
    sources = [
        ("README.md", blocks_of_markdown(open(os.path.join(root, "README.md")).read())),
        ("src/tools/timeconv.1",
         blocks_of_manual(open(os.path.join(root, "src", "tools", "timeconv.1")).read())),
    ]
    failures = count = 0
    for source, examples in [(source, examples_of(blocks)) for source, blocks in sources] + [
            ("timeconv --help", examples_of_help(help_text)),
            ("timeconv --help, Examples", examples_of_help_section(help_text))]:
        in_source = 0
        for line, command, expected in examples:
            count += 1
            in_source += 1
            if not check(source, line, command, expected, tool_dir, data_dir):
                failures += 1
        print(f"{source}: {in_source} examples")
        if in_source == 0:
            print(f"FAIL {source}: no examples found")
            failures += 1
    print(f"{count} examples, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
