"""Threads give exactly the one-thread result, errors included."""

import numpy as np
import pytest

import timepkg

rng = np.random.default_rng(23)
SECONDS = (rng.integers(-2_000_000_000, 4_000_000_000, 300_000)
           + rng.integers(0, 1000, 300_000) / 1000)
TEXTS = timepkg.convert(SECONDS, "unix", "tpipe", zone="Europe/Berlin", threads=1)
TEXTS[rng.integers(0, TEXTS.size, 50)] = "20051301000000"  # month 13, here and there


@pytest.mark.parametrize("values", [TEXTS, TEXTS.astype("S"), TEXTS.tolist()],
                         ids=["U", "S", "list"])
def test_threads_give_the_one_thread_result(values):
    one = timepkg.convert(values, "tpipe", "iso8601offset", zone="Europe/Berlin",
                          errors="coerce", threads=1)
    for threads in (2, 7, None):
        many = timepkg.convert(values, "tpipe", "iso8601offset", zone="Europe/Berlin",
                               errors="coerce", threads=threads)
        assert list(many) == list(one), threads
    first_bad = int(np.flatnonzero(TEXTS == "20051301000000")[0])
    for threads in (1, 7):
        with pytest.raises(ValueError, match=f"^position {first_bad}: month must be 01-12"):
            timepkg.convert(values, "tpipe", "unix", zone="Europe/Berlin", threads=threads)


def test_numbers_and_instants_in_threads():
    one = timepkg.convert(SECONDS, "unix", "quad", threads=1)
    assert np.array_equal(timepkg.convert(SECONDS, "unix", "quad", threads=5), one)
    instants = timepkg.parse(TEXTS, "tpipe", zone="Europe/Berlin", errors="coerce", threads=1)
    assert np.array_equal(timepkg.parse(TEXTS, "tpipe", zone="Europe/Berlin", errors="coerce",
                                        threads=6), instants, equal_nan=True)
