"""The C++ interface's own answers, from timeconv (a client of timepkg.hpp only), to
compare the package with."""

import os
import re
import subprocess

import pytest

MESSAGE = re.compile(r"^timeconv: line (\d+): (.*): '.*'$")


def timeconv_lines(from_, to, lines, zone="UTC"):
    """timeconv --from FROM --to TO of each line: [(text or None, reason or None)]."""
    done = subprocess.run(
        [os.environ["TIMECONV"], "--tz", zone, "--from", from_, "--to", to],
        input="".join(f"{line}\n" for line in lines).encode(), stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, check=False, env=dict(os.environ, LC_ALL="C"))
    outputs = done.stdout.decode().split("\n")[:-1]
    assert len(outputs) == len(lines), done.stderr.decode()
    reasons = {}
    for message in done.stderr.decode().splitlines():
        found = MESSAGE.match(message)
        assert found, message
        reasons[int(found.group(1)) - 1] = found.group(2)
    return [(None, reasons[i]) if i in reasons else (text, None)
            for i, text in enumerate(outputs)]


@pytest.fixture(name="timeconv")
def fixture_timeconv():
    if "TIMECONV" not in os.environ:
        pytest.skip("TIMECONV names no timeconv binary (ctest sets it)")
    return timeconv_lines
