#!/usr/bin/env python3
"""timepkg's Python package beside numpy, pandas (pytz and zoneinfo zones) and astropy.

    PYTHONPATH=build/default/python /usr/bin/python3 bench/python_vs_peers.py [VALUES]

Converts the same VALUES (default 1,000,000) random instants of 1980-2040 with
milliseconds in every way below, the best of 3 runs each, checks every output against the
instants (zones against Python's zoneinfo, which reads the same zone files), and prints
values per second, the ratio to the fastest numpy/pandas way and to astropy, and how many
outputs are wrong. Needs Debian's python3-numpy, python3-pandas, python3-tz and
python3-astropy (scripts/setup.sh python3-astropy python3-tz installs them).
"""

import datetime
import os
import re
import sys
import time
import warnings
import zoneinfo

import numpy as np
import pandas as pd
import pytz
from astropy.time import Time

import timepkg

warnings.simplefilter("ignore")  # numpy's note on 'Z', astropy's on leap-second tables

VALUES = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
BERLIN = "Europe/Berlin"
rng = np.random.default_rng(2005)
MS = rng.integers(np.datetime64("1980-01-01", "ms").astype(np.int64),
                  np.datetime64("2040-01-01", "ms").astype(np.int64), VALUES)
UNIX = MS / 1000
INSTANTS = MS.astype("M8[ms]")
ISO = np.datetime_as_string(INSTANTS, unit="ms", timezone="UTC")  # ...T14:05:09.250Z
ISO_S = ISO.astype("S")
TIMESTRING = timepkg.convert(UNIX, "unix", "timestring")
YDAY = Time(UNIX, format="unix").yday  # astropy's own day-of-year form, 2005:123:14:05:09.250
CORES = len(os.sched_getaffinity(0))


def oracle_berlin():
    """Berlin's offsets and TPIPE stamps of the instants, by Python's zoneinfo."""
    zone = zoneinfo.ZoneInfo(BERLIN)
    offsets = np.empty(VALUES, dtype=np.int64)
    stamps = []
    earliest = np.empty(VALUES, dtype=np.int64)
    for i, seconds in enumerate((MS // 1000).tolist()):
        local = datetime.datetime.fromtimestamp(seconds, zone)
        offsets[i] = local.utcoffset().total_seconds()
        stamps.append(local.strftime("%Y%m%d%H%M%S"))
        earliest[i] = local.replace(fold=0).timestamp()
    return offsets, np.array(stamps), earliest


OFFSETS, STAMPS, STAMP_SECONDS = oracle_berlin()


def best_of_3(fn):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        out = fn()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return VALUES / best, out


def wrong_ms(ms):
    return int(np.count_nonzero(np.asarray(ms, dtype=np.int64) != MS))


def ms_of_iso(texts):
    """Milliseconds of ISO 8601 UTC texts, read by numpy (a trailing Z dropped)."""
    texts = np.char.rstrip(np.asarray(texts, dtype="U"), "Z")
    return texts.astype("M8[ms]").astype(np.int64)


def ms_of_seconds(seconds):
    return np.round(np.asarray(seconds, dtype=np.float64) * 1000).astype(np.int64)


OFFSET = re.compile(r"^(.*?)([+-])(\d\d):?(\d\d)$")


def wrong_offset_texts(texts):
    """Texts of local time with an offset that do not name the instant and Berlin's offset."""
    wrong = 0
    for text, ms, offset in zip(texts, MS.tolist(), OFFSETS.tolist()):
        found = OFFSET.match(text)
        if not found:
            wrong += 1
            continue
        sign = 1 if found.group(2) == "+" else -1
        seconds = sign * (int(found.group(3)) * 3600 + int(found.group(4)) * 60)
        local = np.datetime64(found.group(1), "ms").astype(np.int64)
        wrong += seconds != offset or local - seconds * 1000 != ms
    return wrong


def wrong_stamp_seconds(seconds):
    return int(np.count_nonzero(np.asarray(seconds, dtype=np.int64) != STAMP_SECONDS))


def pandas_zone(kind):
    return pytz.timezone(BERLIN) if kind == "pytz" else zoneinfo.ZoneInfo(BERLIN)


def cut_to_ms(texts):
    """strftime's microseconds cut to milliseconds (pandas writes %f with 6 digits)."""
    return [t[:-3] for t in texts]


def iso_check(out):
    return wrong_ms(ms_of_iso(out))


def unix_check(out):
    return wrong_ms(ms_of_seconds(out))


def timepkg_rows(conversion, values, from_, to, check, label="", **options):
    """The package's rows of a conversion: in one thread and on every core."""
    return [(conversion, f"timepkg.convert{label}, {count} thread{'s' if count > 1 else ''}",
             "tp", lambda threads=threads: timepkg.convert(values, from_, to, threads=threads,
                                                           **options), check)
            for threads, count in ((1, 1), (None, CORES))]


# conversion, way, peer group (numpy/pandas, astropy, timepkg), run, wrong outputs
ROWS = [
    ("Unix -> ISO 8601", "numpy datetime_as_string", "np",
     lambda: np.datetime_as_string(ms_of_seconds(UNIX).astype("M8[ms]"), unit="ms",
                                   timezone="UTC"), iso_check),
    ("Unix -> ISO 8601", "pandas to_datetime + strftime", "np",
     lambda: pd.to_datetime(ms_of_seconds(UNIX), unit="ms").strftime(
         "%Y-%m-%dT%H:%M:%S.%fZ"), iso_check),
    ("Unix -> ISO 8601", "astropy Time(unix).isot", "astropy",
     lambda: Time(UNIX, format="unix").isot, iso_check),
    *timepkg_rows("Unix -> ISO 8601", UNIX, "unix", "iso8601", iso_check),
    ("Unix -> ISO 8601", "timepkg.format datetime64, 1 thread", "tp",
     lambda: timepkg.format(INSTANTS, "iso8601", threads=1), iso_check),
    ("Unix -> ISO 8601", "timepkg.convert list -> list of str, 1 thread", "tp-str",
     lambda: timepkg.convert(UNIX_LIST, "unix", "iso8601", threads=1),
     iso_check),
    ("Unix -> ISO 8601", f"timepkg.convert list -> list of str, {CORES} threads", "tp-str",
     lambda: timepkg.convert(UNIX_LIST, "unix", "iso8601"), iso_check),
    ("Unix -> ISO 8601", f"timepkg.convert Series -> Series of str, {CORES} threads", "tp-str",
     lambda: timepkg.convert(UNIX_SERIES, "unix", "iso8601"), iso_check),
    ("Unix -> ISO 8601", "ceiling of str output: U.tolist()", "ceiling",
     lambda: ISO.tolist(), iso_check),

    ("ISO 8601 -> Unix", "numpy U astype M8[ms]", "np",
     lambda: ISO.astype("M8[ms]").astype(np.int64) / 1000,
     unix_check),
    ("ISO 8601 -> Unix", "numpy list -> array M8[ms]", "np",
     lambda: np.array(ISO_LIST, dtype="M8[ms]").astype(np.int64) / 1000,
     unix_check),
    ("ISO 8601 -> Unix", "pandas to_datetime (ISO)", "np",
     lambda: pd.to_datetime(ISO).asi8 / 1e9, unix_check),
    ("ISO 8601 -> Unix", "astropy Time(isot).unix", "astropy",
     lambda: Time(np.char.rstrip(ISO, "Z"), format="isot", scale="utc").unix,
     unix_check),
    *timepkg_rows("ISO 8601 -> Unix", ISO, "iso8601", "unix", unix_check, " U"),
    ("ISO 8601 -> Unix", "timepkg.convert S, 1 thread", "tp-S1",
     lambda: timepkg.convert(ISO_S, "iso8601", "unix", threads=1),
     unix_check),
    ("ISO 8601 -> Unix", "timepkg.convert S, 4 threads", "tp-S4",
     lambda: timepkg.convert(ISO_S, "iso8601", "unix", threads=4),
     unix_check),
    ("ISO 8601 -> Unix", "timepkg.convert list -> list, 1 thread", "tp",
     lambda: timepkg.convert(ISO_LIST, "iso8601", "unix", threads=1),
     unix_check),

    ("time string -> Unix", "pandas to_datetime %Y.%j:%H:%M:%S.%f", "np",
     lambda: pd.to_datetime(TIMESTRING, format="%Y.%j:%H:%M:%S.%f").asi8 / 1e9,
     unix_check),
    ("time string -> Unix", "astropy Time(yday).unix (its own form)", "astropy",
     lambda: Time(YDAY, format="yday", scale="utc").unix, unix_check),
    *timepkg_rows("time string -> Unix", TIMESTRING, "timestring", "unix", unix_check),

    ("Unix -> time string", "pandas strftime %Y.%j:%H:%M:%S.%f, cut", "np",
     lambda: cut_to_ms(pd.to_datetime(ms_of_seconds(UNIX), unit="ms").strftime(
         "%Y.%j:%H:%M:%S.%f")),
     lambda o: wrong_ms(ms_of_seconds(timepkg.convert(np.array(o), "timestring", "unix")))),
    ("Unix -> time string", "astropy Time(unix).yday (its own form)", "astropy",
     lambda: Time(UNIX, format="unix").yday,
     lambda o: wrong_ms(ms_of_seconds(Time(o, format="yday", scale="utc").unix))),
    *timepkg_rows("Unix -> time string", UNIX, "unix", "timestring",
                  lambda o: unix_check(timepkg.convert(o, "timestring", "unix"))),
]
for kind in ("pytz", "zoneinfo"):
    ROWS.append(("Unix -> ISO 8601 with Berlin's offset", f"pandas tz_convert ({kind}) + strftime",
                 "np", lambda kind=kind: pd.to_datetime(ms_of_seconds(UNIX), unit="ms", utc=True)
                 .tz_convert(pandas_zone(kind)).strftime("%Y-%m-%dT%H:%M:%S.%f%z"),
                 wrong_offset_texts))
ROWS += timepkg_rows("Unix -> ISO 8601 with Berlin's offset", UNIX, "unix", "iso8601offset",
                     wrong_offset_texts, zone=BERLIN)
for kind in ("pytz", "zoneinfo"):
    ROWS.append(("TPIPE stamp in Berlin -> Unix", f"pandas tz_localize ({kind})", "np",
                 lambda kind=kind: pd.to_datetime(STAMPS, format="%Y%m%d%H%M%S")
                 .tz_localize(pandas_zone(kind), ambiguous=np.ones(VALUES, dtype=bool),
                              nonexistent="NaT").asi8 // 10**9, wrong_stamp_seconds))
ROWS += timepkg_rows("TPIPE stamp in Berlin -> Unix", STAMPS, "tpipe", "unix",
                     wrong_stamp_seconds, zone=BERLIN)
ISO_LIST = ISO.tolist()
UNIX_LIST = UNIX.tolist()
UNIX_SERIES = pd.Series(UNIX)


def main():
    print(f"{VALUES} random instants of 1980-2040 with milliseconds; best of 3; "
          f"{CORES} cores; numpy {np.__version__}, pandas {pd.__version__}, "
          f"astropy {__import__('astropy').__version__}")
    print(f"{'conversion':38} {'way':52} {'values/s':>11} {'x np/pd':>8} {'x astropy':>9} "
          f"{'wrong':>7}")
    results = []
    for conversion, way, group, run, check in ROWS:
        rate, out = best_of_3(run)
        results.append((conversion, way, group, rate, check(out)))
    for conversion, way, group, rate, wrong in results:
        peers = [r for c, _, g, r, _ in results if c == conversion and g == "np"]
        astropy = [r for c, _, g, r, _ in results if c == conversion and g == "astropy"]
        vs_np = f"{rate / max(peers):.1f}" if peers and group.startswith("tp") else ""
        vs_astropy = f"{rate / max(astropy):.1f}" if astropy and group.startswith("tp") else ""
        print(f"{conversion:38} {way:52} {rate:11.0f} {vs_np:>8} {vs_astropy:>9} {wrong:7d}")
    by_group = {g: r for _, _, g, r, _ in results}
    ceiling = by_group["ceiling"]
    for _, way, group, rate, _ in results:
        if group == "tp-str":
            print(f"str output, {way[len('timepkg.convert '):]}: {rate / ceiling:.0%} of the "
                  "str-creation ceiling (U.tolist())")
    print(f"S arrays, ISO 8601 -> Unix: 4 threads {by_group['tp-S4'] / by_group['tp-S1']:.1f}x "
          "one thread")


if __name__ == "__main__":
    main()
