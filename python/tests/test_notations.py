"""Every notation both ways against timeconv, which converts with the C++ interface."""

import math
import random

import numpy as np
import pytest

import timepkg

ZONES = ["UTC", "Europe/Berlin", "America/New_York"]


def instants():
    """Edges of the notations' spans and of a change of offset, and random instants."""
    edges = ["2005-05-03T14:05:09.250Z", "1970-01-01T00:00:00Z", "1969-12-31T23:59:59.999Z",
             "1911-12-14T00:00:00Z", "2048-01-19T03:14:07Z", "2106-02-07T06:28:15Z",
             "2106-02-07T06:28:16Z", "1582-10-15T00:00:00Z", "1582-10-14T23:59:59Z",
             "1000-01-01T00:00:00Z", "0999-12-31T23:59:59Z", "9999-12-31T23:59:59.9999999Z",
             "0000-01-01T00:00:00Z", "2000-02-29T12:00:00.0005Z", "2005-03-27T00:59:59Z",
             "2005-03-27T01:00:00Z", "2005-10-30T00:30:00Z", "2005-10-30T01:30:00Z",
             "2038-07-01T12:00:00Z", "1980-01-06T00:00:00.4999999Z"]
    rng = random.Random(23)
    for _ in range(300):
        seconds = rng.randrange(-3_000_000_000, 5_000_000_000)
        ticks = rng.randrange(10_000_000)
        text = np.datetime_as_string(np.datetime64(seconds, "s"), unit="s")
        edges.append(f"{text}.{ticks:07d}Z")
    return edges


INSTANTS = instants()
INSTANT_NOTATIONS = [n for n in timepkg.notations() if not n.duration]


def as_values(notation, texts):
    """timeconv's texts as the package gives them: numbers for the number notations."""
    if notation.values == "float64":
        return [math.nan if t is None else float(t) for t in texts]
    if notation.values == "int64":
        return [None if t is None else int(t) for t in texts]
    return list(texts)


def same(a, b):
    return a == b or (isinstance(a, float) and isinstance(b, float)
                      and math.isnan(a) and math.isnan(b))


def check_all(got, expected, inputs):
    wrong = [(i, v, g, e) for i, (v, g, e) in enumerate(zip(inputs, got, expected))
             if not same(g, e)]
    assert not wrong, wrong[:5]


@pytest.mark.parametrize("zone", ZONES)
@pytest.mark.parametrize("notation", INSTANT_NOTATIONS, ids=lambda n: n.name)
def test_every_notation_both_ways(timeconv, notation, zone):
    written = timeconv("iso8601", notation.name, INSTANTS, zone)
    got = timepkg.convert(INSTANTS, "iso8601", notation.name, zone=zone, errors="coerce")
    check_all(got, as_values(notation, [t for t, _ in written]), INSTANTS)
    if not notation.readable:
        return
    texts = [t for t, _ in written if t is not None]
    read = timeconv(notation.name, "iso8601", texts, zone)
    expected = [t for t, _ in read]
    check_all(timepkg.convert(texts, notation.name, "iso8601", zone=zone, errors="coerce"),
              expected, texts)
    if notation.values != "text":
        # Numbers read as numbers: their shortest decimal text, as timeconv reads it.
        numbers = np.array(as_values(notation, texts))
        shortest = [repr(v) if isinstance(v, int) else np.format_float_positional(v, trim="-")
                    for v in numbers.tolist()]
        check_all(timepkg.convert(numbers, notation.name, "iso8601", zone=zone,
                                  errors="coerce").tolist(),
                  [t or "" for t, _ in timeconv(notation.name, "iso8601", shortest, zone)],
                  shortest)


DURATIONS = ["93784", "-79200", "0", "86399", "-1", "999999999999", "-86400000000000",
             "9223372036854775807"]


@pytest.mark.parametrize("to", ["vmsdelta", "bbdelta", "seconds"])
def test_durations_both_ways(timeconv, to):
    by_name = {n.name: n for n in timepkg.notations()}
    notation = by_name[to]
    written = [t for t, _ in timeconv("seconds", to, DURATIONS)]
    check_all(timepkg.convert(DURATIONS, "seconds", to, errors="coerce"),
              as_values(notation, written), DURATIONS)
    texts = [t for t in written if t is not None]
    back = [t for t, _ in timeconv(to, "seconds", texts)]
    check_all(timepkg.convert(texts, to, "seconds", errors="coerce"),
              as_values(by_name["seconds"], back), texts)


def test_notations_are_the_librarys():
    listed = timepkg.notations()
    names = [n.name for n in listed]
    assert len(set(names)) == len(names)
    by_name = {n.name: n for n in listed}
    assert by_name["tpipe"].zone == "local" and by_name["tpipe"].readable
    assert by_name["weekday"].zone == "utc" and not by_name["weekday"].readable
    assert by_name["quad"].zone == "none" and by_name["quad"].values == "int64"
    assert by_name["vmsdelta"].duration and not by_name["unix"].duration
    assert by_name["unix"].values == "float64" and by_name["db"].values == "text"


def test_floats_read_as_their_shortest_decimal_text():
    rng = np.random.default_rng(5)
    values = np.concatenate([
        rng.integers(-10**12, 10**13, 20000) / 1e3,  # milliseconds
        rng.integers(-10**15, 10**15, 20000) / 1e6,  # microseconds
        rng.integers(-10**15, 10**15, 20000) / 1e9,  # nanoseconds
        rng.uniform(-1e11, 1e11, 20000),  # all 17 digits
        [0.0, -0.0, 0.001, -0.001, 1e-9, -1e-9, 2**52 / 1e3, 2**52 / 1e3 - 0.001, 1e15 + 0.5,
         4503599627.370496, 1e-300, 1.5e300],
    ])
    texts = [np.format_float_positional(v, trim="-") for v in values.tolist()]
    for notation in ("unix", "julian", "mjd"):
        from_floats = timepkg.convert(values, notation, "quad", errors="coerce")
        from_texts = timepkg.convert(texts, notation, "quad", errors="coerce")
        assert from_floats.tolist() == [timepkg.MISSING_INT if q is None else q
                                        for q in from_texts], notation
