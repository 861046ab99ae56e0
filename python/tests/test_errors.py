"""Values that cannot be converted: the first one named with the library's reason, or
each one's missing value under errors="coerce"; arguments refused before any value."""

import math

import numpy as np
import pandas as pd
import pytest

import timepkg

GOOD = "2005.123:14:05:09.250"
BAD = ["2005.123:24:00:00", "2005.366:00:00", "2005.123:14:05:9", "2005-05-03",
       "2005.123:14:05:09.2500", "\x1b[31m", "9" * 80, "2005.123:14:05:0\u20ac"]


@pytest.mark.parametrize("bad", BAD, ids=repr)
def test_raise_names_the_first_bad_value_with_the_librarys_reason(timeconv, bad):
    [(_, reason)] = timeconv("timestring", "unix", [bad])
    shown = bad.replace("\x1b", "\\x1b")
    if len(shown) > 60:
        shown = shown[:60] + "..."
    for values in ([GOOD, GOOD, bad, "x"], np.array([GOOD, GOOD, bad, "x"]),
                   np.array([GOOD.encode(), GOOD.encode(), bad.encode(), b"x"])):
        with pytest.raises(ValueError) as raised:
            timepkg.convert(values, "timestring", "unix")
        assert str(raised.value) == f"position 2: {reason}: '{shown}'"


def test_raise_names_values_that_are_no_text():
    with pytest.raises(ValueError, match=r"^position 1: not a text or a number: ''$"):
        timepkg.convert([GOOD, object()], "timestring", "unix")
    # An empty text is no time string (numpy would read it as NaT).
    with pytest.raises(ValueError, match=r"^position 0: expected a time string.*: ''$"):
        timepkg.parse(np.array([""]), "timestring")


COERCED = [
    # label, values, to, missing value test
    ("float64 list", [GOOD, "x"], "unix", lambda r: r[0] == 1115129109.25 and math.isnan(r[1])),
    ("text list", [GOOD, "x"], "iso8601", lambda r: r[1] is None),
    ("U array", np.array([GOOD, "x"]), "iso8601", lambda r: r.tolist()[1] == ""),
    ("int64 list", [GOOD, "x"], "quad", lambda r: r[1] is None),
    ("int64 array", np.array([GOOD, "x"]), "quad", lambda r: r[1] == timepkg.MISSING_INT),
    ("int64 Series", pd.Series([GOOD, "x"]), "quad",
     lambda r: r.dtype == "Int64" and r.isna().tolist() == [False, True]),
    ("text Series", pd.Series([GOOD, "x"]), "iso8601", lambda r: r[1] is None),
    ("no text in the notation", ["9999.365:23:59:59.999"], "compact", lambda r: r == [None]),
]


@pytest.mark.parametrize("label,values,to,check", COERCED, ids=[c[0] for c in COERCED])
def test_coerce_gives_the_missing_value(label, values, to, check):
    assert check(timepkg.convert(values, "timestring", to, errors="coerce")), label


def test_missing_inputs_give_missing_outputs_even_when_raising():
    out = timepkg.convert([None, math.nan, pd.NaT, pd.NA, GOOD], "timestring", "iso8601")
    assert out == [None, None, None, None, "2005-05-03T14:05:09.250Z"]
    assert pd.isna(timepkg.parse(pd.Series([None, GOOD]), "timestring")[0])
    assert timepkg.convert(np.array([math.nan]), "unix", "iso8601").tolist() == [""]
    assert timepkg.convert([None, GOOD], "timestring", "quad") == [None, 46218274592851730]
    assert timepkg.convert(np.array([None, GOOD], dtype=object), "timestring", "quad")[0] == \
        timepkg.MISSING_INT


def test_parse_coerce_gives_nat():
    out = timepkg.parse(["x", GOOD], "timestring", errors="coerce")
    assert np.isnat(out[0]) and out[1] == np.datetime64("2005-05-03T14:05:09.250")


ARGUMENTS = [
    ("local notation without zone", dict(values="20050503160509", from_="tpipe", to="unix"),
     r"notation 'tpipe' is local time: give its zone with zone= or from_zone="),
    ("local target without zone", dict(values=GOOD, from_="timestring", to="db"),
     r"notation 'db' is local time: give its zone with zone= or to_zone="),
    ("unknown notation", dict(values=GOOD, from_="timestrng", to="unix"),
     r"from_='timestrng': not a notation \(one of timestring, julian"),
    ("written only", dict(values="Tuesday", from_="weekday", to="unix"),
     r"from_='weekday': the notation is written only"),
    ("duration to instant", dict(values="1:02:03:04", from_="vmsdelta", to="unix"),
     r"from_='vmsdelta' is a duration, to='unix' an instant"),
    ("unknown zone", dict(values=GOOD, from_="timestring", to="tpipe", zone="Europe/Berln"),
     r"'Europe/Berln': .+"),
    ("errors", dict(values=GOOD, from_="timestring", to="unix", errors="ignore"),
     r"errors='ignore': 'raise' or 'coerce'"),
    ("threads", dict(values=GOOD, from_="timestring", to="unix", threads=0),
     r"threads=0: None \(every core\) or a count of at least 1"),
    ("repeated", dict(values="20051030023000", from_="tpipe", to="unix", zone="UTC",
                      repeated="first"), r"repeated='first': not 'earliest', 'latest'"),
]


@pytest.mark.parametrize("label,arguments,message", ARGUMENTS, ids=[a[0] for a in ARGUMENTS])
def test_arguments_refused(label, arguments, message):
    arguments = dict(arguments)
    with pytest.raises(ValueError, match=message):
        timepkg.convert(arguments.pop("values"), arguments.pop("from_"), arguments.pop("to"),
                        **arguments)


def test_zone_refuses_a_misspelt_name_with_the_reason():
    with pytest.raises(ValueError, match=r"^'Europe/Berln': .*zone"):
        timepkg.Zone("Europe/Berln")
    with pytest.raises(ValueError, match="notation 'localstring' is local time: .*zone="):
        timepkg.parse(GOOD, "localstring")
