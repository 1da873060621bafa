#!/usr/bin/env bash
# bench/model_scale.sh BUILD_DIR [N [LOOKUPS]]: makes the benchmark dictionary
# of N lines (default 10,000,000) with make_skewed.py and stripper, then opens
# it in the viewer's model (model_scale.cpp): load time, lookups, scrolling,
# and the memory the process holds after each step, against the size of the
# index.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
n=${2:-10000000}
data=$build/bench/data/skew$n
cmake --build "$build" --target stripper model_scale >/dev/null
[ -f "$data/stats.txt" ] || python3 "$here/make_skewed.py" "$data" "$n"
if [ ! -f "$data/skew.ind" ]; then
  cp "$data/dict.txt" "$data/skew.txt"
  "$build/stripper/stripper" "$data/dict.sind" "$data/skew.ind"
fi
ls -l "$data/skew.txt" "$data/skew.ind"
/usr/bin/time -f "whole run: %e s, peak RSS %M KiB" "$build/bench/model_scale" "$data/skew" "$data/lang.bench" \
  "${3:-10000}"
