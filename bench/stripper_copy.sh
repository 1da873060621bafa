#!/usr/bin/env bash
# bench/stripper_copy.sh BUILD_DIR [N]: time and peak memory of stripper in
# copy mode on the shuffled text of the benchmark dictionary of N lines
# (default 1,000,000), made by make_skewed.py.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
n=${2:-1000000}
data=$build/bench/data/skew$n
[ -f "$data/stats.txt" ] || python3 "$here/make_skewed.py" "$data" "$n"
/usr/bin/time -v "$build/stripper/stripper" "$data/shuf.sind" "$data/out.ind" \
  "$data/shuf.txt" "$data/out.txt" 2>&1 |
  grep -E 'Elapsed|Maximum resident|Exit status'
ls -l "$data/shuf.txt" "$data/out.txt" "$data/out.ind"
