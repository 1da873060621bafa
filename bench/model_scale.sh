#!/usr/bin/env bash
# bench/model_scale.sh BUILD_DIR [N]: makes a dictionary of N lines (default
# 10,000,000) with make_dict.py and stripper, then opens it in the viewer's
# model (model_scale.cpp): load time, lookups, scrolling, and the memory the
# process holds after each step, against the size of the index.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
n=${2:-10000000}
work=$build/bench/data
mkdir -p "$work"
cmake --build "$build" --target stripper quillo_model >/dev/null
if [ ! -f "$work/scale$n.ind" ]; then
  [ -f "$work/dict$n.sind" ] || python3 "$here/make_dict.py" "$work/dict$n" "$n"
  "$build/stripper/stripper" "$work/dict$n.sind" "$work/scale$n.ind" "$work/dict$n.txt" "$work/scale$n.txt"
fi
# make_dict.py gives the letters a to z the codes 10 to 35.
python3 - "$work/lang.bench" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    for i, c in enumerate("abcdefghijklmnopqrstuvwxyz"):
        f.write(f"{c}\t{10 + i}\n")
PY
exe=$build/bench/model_scale
model=$(find "$build" -name libquillo_model.a | head -1)
index=$(find "$build" -name libindex.a | head -1)
${CXX:-g++} -std=c++17 -O2 -I"$here/../viewer/model" -I"$here/../viewer" -I"$here/../index" \
  $(wx-config --cxxflags base) "$here/model_scale.cpp" "$model" "$index" $(wx-config --libs base) -o "$exe"
ls -l "$work/scale$n.txt" "$work/scale$n.ind"
/usr/bin/time -f "whole run: %e s, peak RSS %M KiB" "$exe" "$work/scale$n" "$work/lang.bench" "${3:-10000}"
