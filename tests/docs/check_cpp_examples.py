#!/usr/bin/env python3
"""Builds and runs the C++ examples of the README's "From modern C++" section and compares
what they print with what the document shows: the document is the fixture.

    check_cpp_examples.py ROOT CXX INCLUDE_DIR LIBRARY [CXXFLAGS]

The section's ```cpp blocks become one program: their #include lines go first, the first
block opens main() (its names, such as `berlin`, serve the later blocks), and every later
block runs in a scope of its own, in the order of the document, with standard input empty.
A line that prints (puts, printf, std::cout) and ends in a comment "// TEXT" shows the line
TEXT that it prints; a comment alone on the line after a printing line without one shows
that line's output. The program must print those lines, in that order, and exit with 0.
"""
import os
import re
import subprocess
import sys
import tempfile

PRINTS = re.compile(r"\b(puts|printf)\(|std::cout\s*<<")
PRELUDE = """#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What the examples call on an error: says it and ends the program with a failure.
static int fail(std::string_view why) {
  std::fprintf(stderr, "%.*s\\n", static_cast<int>(why.size()), why.data());
  return 1;
}
"""


def section(text, title):
    start = text.index("## " + title)
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def cpp_blocks(text):
    blocks, block = [], None
    for line in text.splitlines():
        if block is None and line.strip() == "```cpp":
            block = []
        elif block is not None and line.startswith("```"):
            blocks.append(block)
            block = None
        elif block is not None:
            block.append(line)
    return blocks


def expected_lines(blocks):
    expected = []
    for block in blocks:
        waiting = False
        for line in block:
            code, _, comment = line.partition("// ")
            if code.strip() and PRINTS.search(code):
                waiting = not comment
                if comment:
                    expected.append(comment.strip())
            elif waiting and not code.strip() and comment:
                expected.append(comment.strip())
                waiting = False
            else:
                waiting = False
    return expected


def program(blocks):
    includes = [l for b in blocks for l in b if l.startswith("#include")]
    bodies = [[l for l in b if not l.startswith("#include")] for b in blocks]
    lines = [PRELUDE] + includes + ["", "int main() {"] + bodies[0]
    for body in bodies[1:]:
        lines += ["{"] + body + ["}"]
    lines += ["return 0;", "}"]
    return "\n".join(lines) + "\n"


def main():
    root, cxx, include_dir, library = sys.argv[1:5]
    flags = sys.argv[5].split() if len(sys.argv) > 5 else []
    text = section(open(os.path.join(root, "README.md")).read(), "From modern C++")
    blocks = cpp_blocks(text)
    if not blocks:
        print("FAIL: no C++ examples in the section")
        return 1
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "examples.cpp")
        binary = os.path.join(work, "examples")
        with open(source, "w") as f:
            f.write(program(blocks))
        build = subprocess.run(
            [cxx, "-std=c++17", "-Wall", "-Wextra", "-Werror", "-Wno-unused-variable",
             "-Wno-unused-but-set-variable", *flags, "-I", include_dir, source,
             library, "-Wl,-rpath," + os.path.dirname(os.path.abspath(library)), "-o", binary],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if build.returncode != 0:
            print("FAIL: the examples do not build:")
            print(build.stdout.decode("utf-8", "replace"))
            return 1
        env = dict(os.environ, TZ="UTC", LC_ALL="C")
        done = subprocess.run([binary], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env, timeout=60)
    actual = done.stdout.decode("utf-8", "replace").rstrip("\n").split("\n")
    expected = expected_lines(blocks)
    if done.returncode != 0 or actual != expected:
        print("FAIL: the examples (status %d) print:" % done.returncode)
        print("".join("    %s\n" % a for a in actual), end="")
        print("  the document shows:")
        print("".join("    %s\n" % e for e in expected), end="")
        print(done.stderr.decode("utf-8", "replace"), end="")
        return 1
    print("%d C++ examples, %d lines printed as shown" % (len(blocks), len(expected)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
