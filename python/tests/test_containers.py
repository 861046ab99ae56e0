"""Each kind of input and container, and what comes back."""

import datetime
import math

import numpy as np
import pandas as pd
import pytest

import timepkg

TEXT = "2005.123:14:05:09.250"
UNIX = 1115129109.25
ISO = "2005-05-03T14:05:09.250Z"

CASES = [
    # label, values, from, to, check of the result
    ("str", TEXT, "timestring", "unix", lambda r: r == UNIX and isinstance(r, float)),
    ("bytes", TEXT.encode(), "timestring", "iso8601", lambda r: r == ISO),
    ("int", 1115129109, "unix", "iso8601", lambda r: r == "2005-05-03T14:05:09Z"),
    ("float", UNIX, "unix", "iso8601", lambda r: r == ISO),
    ("int as a text notation", 20050503, "yyyymmdd", "unix", lambda r: r == 1115078400.0),
    ("numpy scalar", np.float64(UNIX), "unix", "iso8601", lambda r: r == ISO),
    ("list", [TEXT, TEXT], "timestring", "unix", lambda r: r == [UNIX, UNIX]),
    ("tuple", (TEXT,), "timestring", "iso8601", lambda r: r == [ISO]),
    ("empty list", [], "timestring", "iso8601", lambda r: r == []),
    ("U array", np.array([TEXT]), "timestring", "iso8601",
     lambda r: r.dtype.kind == "U" and r.tolist() == [ISO]),
    ("S array", np.array([TEXT.encode()]), "timestring", "unix",
     lambda r: r.dtype == np.float64 and r.tolist() == [UNIX]),
    ("object array of texts, numbers, None", np.array(["1115129109.25", UNIX, None],
                                                     dtype=object),
     "unix", "iso8601", lambda r: r.dtype.kind == "U" and r.tolist() == [ISO, ISO, ""]),
    ("int64 array", np.array([1115129109], dtype=np.int64), "unix", "quad",
     lambda r: r.dtype == np.int64 and r.tolist() == [46218274590351730]),
    ("int32 array", np.array([1115129109], dtype=np.int32), "unix", "bb",
     lambda r: r.tolist() == ["42778515"]),
    ("uint64 array", np.array([1115129109], dtype=np.uint64), "unix", "bb",
     lambda r: r.tolist() == ["42778515"]),
    ("float64 array", np.array([UNIX]), "unix", "iso8601", lambda r: r.tolist() == [ISO]),
    ("float32 array", np.array([0.5], dtype=np.float32), "unix", "iso8601",
     lambda r: r.tolist() == ["1970-01-01T00:00:00.500Z"]),
    ("decimal texts of numbers", np.array(["1115129109.25"]), "unix", "timestring",
     lambda r: r.tolist() == [TEXT]),
]


@pytest.mark.parametrize("label,values,from_,to,check", CASES, ids=[c[0] for c in CASES])
def test_inputs_and_outputs(label, values, from_, to, check):
    assert check(timepkg.convert(values, from_, to)), label


def test_integers_beyond_int64_are_read_as_their_digits():
    with pytest.raises(ValueError, match=r"^position 1: .*: '18446744073709551615'$"):
        timepkg.convert(np.array([1, 2**64 - 1], dtype=np.uint64), "quad", "iso8601")
    with pytest.raises(ValueError, match=r"^position 0: .*: '-99999999999999999999'$"):
        timepkg.convert([-99999999999999999999], "unix", "iso8601")


def test_series_keeps_index_and_name():
    series = pd.Series([TEXT, "2005.124:00:00"], index=pd.Index([7, 3], name="row"), name="t")
    for to, dtype in [("unix", np.float64), ("iso8601", object), ("quad", "Int64")]:
        out = timepkg.convert(series, "timestring", to)
        assert out.index.equals(series.index) and out.index.name == "row", to
        assert out.name == "t" and out.dtype == dtype, to
    instants = timepkg.parse(series, "timestring")
    assert instants.dtype == "M8[ns]" and instants.index.equals(series.index)
    assert instants.iloc[0] == pd.Timestamp("2005-05-03 14:05:09.250")


def test_index_gives_an_index():
    index = pd.Index([TEXT], name="when")
    out = timepkg.convert(index, "timestring", "iso8601")
    assert isinstance(out, pd.Index) and out.name == "when" and out.tolist() == [ISO]
    parsed = timepkg.parse(index, "timestring")
    assert isinstance(parsed, pd.DatetimeIndex) and parsed.name == "when"


def test_parse_gives_datetime64_of_the_unit():
    assert timepkg.parse(TEXT, "timestring") == np.datetime64("2005-05-03T14:05:09.250")
    assert isinstance(timepkg.parse(TEXT, "timestring"), np.datetime64)
    seconds = timepkg.parse([TEXT], "timestring", unit="s")
    assert seconds.dtype == "M8[s]" and seconds[0] == np.datetime64("2005-05-03T14:05:09")
    # Before 1970 the unit cuts down to the earlier second, as numpy's astype does.
    early = timepkg.parse(["1969-12-31T23:59:59.5Z"], "iso8601", unit="s")
    assert early[0] == np.datetime64("1969-12-31T23:59:59")
    ticks = timepkg.parse(["2005-05-03T14:05:09.1234567Z"], "iso8601")
    assert ticks[0] == np.datetime64("2005-05-03T14:05:09.123456700")
    with pytest.raises(ValueError, match="position 0: outside the span of the datetime64"):
        timepkg.parse(["2300-01-01T00:00:00Z"], "iso8601")
    assert timepkg.parse(["2300-01-01T00:00:00Z"], "iso8601", unit="us")[0] == \
        np.datetime64("2300-01-01", "us")


INSTANT = np.datetime64("2005-05-03T14:05:09.250", "ms")
FORMAT_CASES = [
    ("datetime64 ms", INSTANT, "iso8601", ISO),
    ("datetime64 ns", INSTANT.astype("M8[ns]"), "timestring", TEXT),
    ("datetime64 D", np.datetime64("2005-05-03"), "yyyymmdd", "20050503"),
    ("datetime64 M", np.datetime64("2005-05"), "slash", "2005/05/01"),
    ("datetime64 10s", np.datetime64(111512910, "10s"), "unix", 1115129100.0),
    ("datetime naive = UTC", datetime.datetime(2005, 5, 3, 14, 5, 9, 250000), "iso8601", ISO),
    ("datetime aware", datetime.datetime(2005, 5, 3, 16, 5, 9, 250000,
                                         tzinfo=datetime.timezone(datetime.timedelta(hours=2))),
     "iso8601", ISO),
    ("Timestamp aware, its zone", pd.Timestamp(ISO).tz_convert("Europe/Berlin"), "tpipe",
     "20050503160509"),
    ("quadword", INSTANT, "quad", 46218274592851730),
]


@pytest.mark.parametrize("label,instants,notation,expected", FORMAT_CASES,
                         ids=[c[0] for c in FORMAT_CASES])
def test_format_takes_instants(label, instants, notation, expected):
    assert timepkg.format(instants, notation) == expected, label


def test_format_keeps_containers():
    naive = pd.DatetimeIndex([ISO.rstrip("Z"), None], name="t")
    assert timepkg.format(naive, "iso8601").tolist() == [ISO, None]
    aware = pd.Series(naive.tz_localize("UTC").tz_convert("Europe/Berlin"), index=[4, 5])
    out = timepkg.format(aware, "iso8601offset")
    assert out.tolist() == ["2005-05-03T16:05:09.250+02:00", None]
    assert out.index.tolist() == [4, 5] and out.name == "t"
    assert timepkg.format(aware, "iso8601offset", zone="UTC")[4] == \
        "2005-05-03T14:05:09.250+00:00"
    array = timepkg.format(np.array([INSTANT, "NaT"], dtype="M8[ms]"), "tpipe", zone="UTC")
    assert array.dtype.kind == "U" and array.tolist() == ["20050503140509", ""]
    numbers = timepkg.format([INSTANT, None], "unix")
    assert numbers[0] == UNIX and math.isnan(numbers[1])
