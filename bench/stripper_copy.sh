#!/usr/bin/env bash
# bench/stripper_copy.sh BUILD_DIR [N]: time and peak memory of stripper in
# copy mode on a generated dictionary of N lines (default 1,000,000).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
n=${2:-1000000}
work=$build/bench/data
mkdir -p "$work"
[ -f "$work/dict$n.sind" ] || python3 "$here/make_dict.py" "$work/dict$n" "$n"
/usr/bin/time -v "$build/stripper/stripper" "$work/dict$n.sind" "$work/out$n.ind" \
  "$work/dict$n.txt" "$work/out$n.txt" 2>&1 |
  grep -E 'Elapsed|Maximum resident|Exit status'
ls -l "$work/dict$n.txt" "$work/out$n.txt" "$work/out$n.ind"
