"""Round trips: what format() writes, parse() reads back to the same instant."""

import numpy as np
from hypothesis import given, settings
from hypothesis import strategies as st

import timepkg

# Microseconds of 0001-01-02 to 9999-12-30: local dates of the years 0001 to 9999 in any zone.
MICROSECONDS = st.integers(-62135510400_000000, 253402128000_000000)


@settings(max_examples=300, deadline=None)
@given(st.lists(MICROSECONDS, min_size=1, max_size=50),
       st.sampled_from(["UTC", "Europe/Berlin", "Australia/Lord_Howe", "right/Europe/London"]))
def test_instants_round_trip_through_full_resolution_notations(values, zone):
    instants = np.array(values, dtype="M8[us]")
    for notation in ("iso8601", "iso8601offset", "quad"):
        written = timepkg.format(instants, notation, zone=zone)
        back = timepkg.parse(written, notation, zone=zone, unit="us")
        assert np.array_equal(back, instants), (notation, written)


@settings(max_examples=300, deadline=None)
@given(st.lists(st.integers(-2_000_000_000, 4_000_000_000), min_size=1, max_size=50))
def test_local_stamps_round_trip_as_texts(seconds):
    # A stamp read back is written again as itself, repeated hours included.
    stamps = timepkg.convert(np.array(seconds), "unix", "tpipe", zone="Europe/Berlin")
    again = timepkg.convert(stamps, "tpipe", "unix", zone="Europe/Berlin")
    assert np.array_equal(timepkg.convert(again, "unix", "tpipe", zone="Europe/Berlin"), stamps)
