#!/usr/bin/env python3
"""Prints the table of the zone benchmarks (bench/bench_zones.cpp) from Google Benchmark's
JSON output: per function and zone, the time of one call in one thread, its ratio to the
glibc call that does the same work (localtime_r for instants to local time, mktime for local times
to instants) and to Abseil with a loaded zone, and the throughput of 2, 4 and 8 threads
against one. The rows "machine:..." (arithmetic alone, and with a load and store of the
thread's own cache line) show what the machine gives N threads at all in the same run.
Each figure takes the best of the repetitions (another load on the machine only ever slows
a run down)."""
import json
import re
import sys

# Which way each function converts: to local time, or from it.
TO_LOCAL = {"TPIPE_from_time_t", "TIME_unix_quad2tvec", "TIME_bb_to_tpipe",
            "glibc:localtime_r", "absl:ToCivilSecond", "glibc:getenv TZ",
            "timepkg::to_civil"}
ORDER = ["TPIPE_from_time_t", "TIME_unix_quad2tvec", "TIME_bb_to_tpipe", "TPIPE_to_time_t",
         "TIME_tzabe2quad_c", "glibc:localtime_r", "glibc:mktime", "absl:ToCivilSecond",
         "absl:FromCivil", "timepkg::to_civil", "timepkg::from_civil", "glibc:getenv TZ",
         "machine:arithmetic",
         "machine:arithmetic+own line"]


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    rate, allocs, zones = {}, {}, []
    for run in runs:
        name = run.get("run_name", run["name"])
        if not name.startswith("zones/") or run.get("run_type", "iteration") != "iteration":
            continue
        if run.get("error_occurred"):
            print("FAILED: %s %s" % (name, run.get("error_message", "")))
            continue
        threads = int(re.search(r"/threads:(\d+)", name).group(1))
        base = re.sub(r"/real_time|/threads:\d+", "", name)
        function, zone = base.split("/")[1], base.split("/TZ=")[1]
        if zone not in zones:
            zones.append(zone)
        key = (function, zone, threads)
        rate[key] = max(rate.get(key, 0.0), run["items_per_second"])
        allocs[(function, zone)] = run.get("allocs/op")
    header = "%-27s %-14s %9s %9s %9s %7s %7s %7s %9s" % (
        "function", "zone", "ns/call", "x glibc", "x absl", "2T/1T", "4T/1T", "8T/1T",
        "allocs/op")
    print(header)
    for zone in zones:
        for function in ORDER:
            one = rate.get((function, zone, 1))
            if one is None:
                continue
            to_local = function in TO_LOCAL
            compared = not function.startswith("machine:")
            glibc = compared and rate.get(
                ("glibc:localtime_r" if to_local else "glibc:mktime", zone, 1))
            absl = compared and rate.get(
                ("absl:ToCivilSecond" if to_local else "absl:FromCivil", zone, 1))
            ns = 1e9 / one
            cells = ["%.2f" % (glibc / one) if glibc else "-",
                     "%.2f" % (absl / one) if absl else "-"]
            scale = ["%.2f" % (rate[(function, zone, n)] / one)
                     if (function, zone, n) in rate else "-" for n in (2, 4, 8)]
            a = allocs.get((function, zone))
            print("%-27s %-14s %9.1f %9s %9s %7s %7s %7s %9s" % (
                function, zone, ns, cells[0], cells[1], scale[0], scale[1], scale[2],
                "%.2f" % a if a is not None else "-"))
        print()


if __name__ == "__main__":
    main(sys.argv[1])
