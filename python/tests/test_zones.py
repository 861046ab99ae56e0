"""Zones: names, Zone values and zoneinfo objects, changes of offset, 2038, leap seconds."""

import pickle
import zoneinfo

import numpy as np
import pytest

import timepkg

BERLIN = "Europe/Berlin"

# Local TPIPE stamps of Berlin's changes in 2005 (27 March 02:00 -> 03:00, 30 October
# 03:00 -> 02:00) read with each option.
CHANGES = [
    ("skipped, refused", "20050327023000", dict(), None),
    ("skipped, offset before", "20050327023000", dict(skipped="offset_before"),
     "2005-03-27T01:30:00Z"),
    ("skipped, offset after", "20050327023000", dict(skipped="offset_after"),
     "2005-03-27T00:30:00Z"),
    ("repeated, earliest", "20051030023000", dict(), "2005-10-30T00:30:00Z"),
    ("repeated, latest", "20051030023000", dict(repeated="latest"), "2005-10-30T01:30:00Z"),
    ("repeated, refused", "20051030023000", dict(repeated="reject"), None),
]


@pytest.mark.parametrize("label,stamp,options,expected", CHANGES, ids=[c[0] for c in CHANGES])
def test_skipped_and_repeated_local_times(label, stamp, options, expected):
    got = timepkg.convert([stamp], "tpipe", "iso8601", zone=BERLIN, errors="coerce", **options)
    assert got == [expected], label
    if expected is None:
        with pytest.raises(ValueError, match=f"^position 0: .*: '{stamp}'$"):
            timepkg.convert([stamp], "tpipe", "iso8601", zone=BERLIN, **options)


ZONE_CASES = [
    # label, zone, from, to, values: each checked against timeconv in that zone
    ("Berlin in 2038 keeps summer time", BERLIN, "iso8601", "tpipe",
     ["2038-07-01T12:00:00Z", "2040-01-15T12:00:00Z", "2099-08-01T00:00:00Z"]),
    ("an offset text in Berlin", BERLIN, "tpipe", "iso8601offset",
     ["20050503160509", "20380701140000", "20051030013000"]),
    ("a leap second inserted in right/UTC", "right/UTC", "localstring", "unix",
     ["2016.366:23:59:59.000", "2016.366:23:59:60.000", "2017.001:00:00:00.000"]),
    ("the same instants written in right/UTC", "right/UTC", "unix", "localstring",
     ["1483228825", "1483228826", "1483228827"]),
    ("a POSIX rule", "CET-1CEST,M3.5.0,M10.5.0/3", "tpipe", "unix",
     ["20050503160509", "20051230160509"]),
]


@pytest.mark.parametrize("label,zone,from_,to,values", ZONE_CASES, ids=[c[0] for c in ZONE_CASES])
def test_zones_against_timeconv(timeconv, label, zone, from_, to, values):
    expected = [t for t, _ in timeconv(from_, to, values, zone)]
    got = timepkg.convert(values, from_, to, zone=zone)
    assert [str(g) if not isinstance(g, float) else f"{g:.3f}" for g in got] == expected, label


def test_zone_values_and_zoneinfo_give_the_same_results():
    stamps = np.array(["20050503160509", "20051030023000", "20380701140000"])
    by_name = timepkg.convert(stamps, "tpipe", "quad", zone=BERLIN)
    for zone in (timepkg.Zone(BERLIN), zoneinfo.ZoneInfo(BERLIN),
                 pickle.loads(pickle.dumps(timepkg.Zone(BERLIN)))):
        assert timepkg.convert(stamps, "tpipe", "quad", zone=zone).tolist() == \
            by_name.tolist(), zone


def test_from_and_to_zones_apart():
    # A Berlin stamp written as a New York stamp: 16:05 CEST is 10:05 EDT.
    assert timepkg.convert("20050503160509", "tpipe", "tpipe", from_zone=BERLIN,
                           to_zone="America/New_York") == "20050503100509"
    assert timepkg.Zone(BERLIN).name == BERLIN and timepkg.Zone.utc().name == "UTC"
    assert timepkg.Zone(BERLIN) != timepkg.Zone("UTC")
