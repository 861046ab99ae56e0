#!/usr/bin/env python3
"""Prints the table of bench/run.sh from Google Benchmark's JSON output: the fastest of
the repetitions of each benchmark (the machines are shared, and another load only ever adds
time), and the median beside it. Names are "<group>/<what>[/TZ=<zone>]"; the reference of a group is its
"floor" (parse, format) or its "platform:..." entry of the same zone; peers are
"peer:..."."""
import json
import sys

def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    rows, ref, peer, failed = [], {}, {}, []
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    times, allocs, names = {}, {}, []
    for run in runs:
        if run.get("error_occurred"):
            if run["name"] not in failed:
                failed.append(run["name"])
                rows.append((run["name"], None, None, None, run.get("error_message", "")))
            continue
        if run.get("run_type", "iteration") != "iteration":
            continue
        name = run.get("run_name", run["name"])
        if name.startswith("zones/"):
            continue  # bench/zones_table.py
        if name not in times:
            names.append(name)
            times[name] = []
        times[name].append(run["cpu_time"] * scale[run["time_unit"]])
        allocs[name] = run.get("allocs/op")
    for name in names:
        ns = min(times[name])
        median = sorted(times[name])[len(times[name]) // 2]
        parts = name.split("/")
        key = parts[0] + ("/" + parts[2] if len(parts) > 2 else "")
        what = parts[1]
        if what == "floor" or what.startswith("platform:"):
            ref[key] = ns
        if what.startswith("peer:"):
            peer[key] = min(ns, peer.get(key, ns))
        rows.append((name, ns, median, key, allocs[name]))
    # Groups in a fixed order, each zone together, its reference first, then the peers.
    order = ["parse", "format", "clock", "gettimeofday", "localtime", "mktime", "strptime",
             "strptime+mktime"]
    def sort_key(row):
        parts = row[0].split("/")
        group = order.index(parts[0]) if parts[0] in order else len(order)
        what = parts[1] if len(parts) > 1 else ""
        rank = 0 if what == "floor" or what.startswith("platform:") else (
            1 if what.startswith("peer:") else 2)
        return (group, parts[2] if len(parts) > 2 else "", rank, what)
    rows.sort(key=sort_key)
    print("%-58s %9s %9s %8s %8s %9s" % ("benchmark", "ns/op", "median", "x ref", "x peer",
                                        "allocs/op"))
    for name, ns, median, key, extra in rows:
        if ns is None:
            print("%-58s FAILED: %s" % (name, extra))
            continue
        r = "%.2f" % (ns / ref[key]) if key in ref else "-"
        p = "%.2f" % (ns / peer[key]) if key in peer else "-"
        a = "%.2f" % extra if extra is not None else "-"
        print("%-58s %9.1f %9.1f %8s %8s %9s" % (name, ns, median, r, p, a))

if __name__ == "__main__":
    main(sys.argv[1])
