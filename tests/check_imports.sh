#!/usr/bin/env bash
# The library computes local time itself: it must import none of the platform's zone
# functions (tzset, localtime, localtime_r, mktime, timelocal).
set -euo pipefail
lib=$1
found=$(nm -D --undefined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' |
  grep -E '^(tzset|localtime|localtime_r|mktime|timelocal)$' || true)
if [ -n "$found" ]; then
  echo "the library imports the platform's zone functions:"
  echo "$found"
  exit 1
fi
echo "no platform zone function imported"
