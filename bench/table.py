#!/usr/bin/env python3
"""Prints the table of bench/run.sh from Google Benchmark's JSON output (median of the
repetitions). Names are "<group>/<what>[/TZ=<zone>]"; the reference of a group is its
"floor" (parse, format) or its "platform:..." entry of the same zone; peers are
"peer:..."."""
import json
import sys

def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    rows, ref, peer, failed = [], {}, {}, []
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    for run in runs:
        if run.get("error_occurred"):
            if run["name"] not in failed:
                failed.append(run["name"])
                rows.append((run["name"], None, None, run.get("error_message", "")))
            continue
        if run.get("aggregate_name") != "median":
            continue
        name = run["run_name"]
        ns = run["cpu_time"] * scale[run["time_unit"]]
        parts = name.split("/")
        key = parts[0] + ("/" + parts[2] if len(parts) > 2 else "")
        what = parts[1]
        if what == "floor" or what.startswith("platform:"):
            ref[key] = ns
        if what.startswith("peer:"):
            peer[key] = min(ns, peer.get(key, ns))
        rows.append((name, ns, key, run.get("allocs/op")))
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
    print("%-56s %9s %8s %8s %9s" % ("benchmark", "ns/op", "x ref", "x peer", "allocs/op"))
    for name, ns, key, extra in rows:
        if ns is None:
            print("%-56s FAILED: %s" % (name, extra))
            continue
        r = "%.2f" % (ns / ref[key]) if key in ref else "-"
        p = "%.2f" % (ns / peer[key]) if key in peer else "-"
        a = "%.2f" % extra if extra is not None else "-"
        print("%-56s %9.1f %8s %8s %9s" % (name, ns, r, p, a))

if __name__ == "__main__":
    main(sys.argv[1])
