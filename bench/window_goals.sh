#!/usr/bin/env bash
# bench/window_goals.sh BUILD_DIR TMP RESULTS: goal 5, run by bench/run after
# goal 7 has built the FreeDict German-English dictionary into TMP. Starts
# Quillo on it and bench_window (an empty grid) the same way under one X
# display, five times each: the time until the window is mapped, and the
# resident memory a second later. Appends RESULT lines to RESULTS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$1 tmp=$2 results=$3
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
[ -f "$tmp/deu.txt" ] || { echo "INFO goal 5: no FreeDict German-English build" ; exit 0; }

q=$tmp/quillo
mkdir -p "$q/pict" "$q/data" "$q/lang"
cp "$build/viewer/app/Quillo" "$q/Quillo"
cp "$root"/data/demo/pict/*.png "$q/pict/"
cp "$tmp/lang.de" "$q/lang/lang.de"
cp "$tmp/deu.txt" "$tmp/deu.ind" "$q/data/"
cp "$root/data/demo/data/de-en-ding.png" "$q/data/deu.png"
cat >"$q/Quillo.ini" <<'INI'
[Dictionaries]
German-English=deu,de,20,0,ISO-8859-1

[Settings]
GEOMETRY=0,0,480,420,160
INI

# measure_once TITLE CMD...: "ms kib", the time until a window titled TITLE
# is mapped and the resident memory of CMD a second later. Fails when CMD
# ends, or shows no window within a minute, which would otherwise be waited
# for for ever.
measure_once() {
  local title=$1 s e pid rss st=0
  shift
  s=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null || [ $(($(date +%s%N) - s)) -gt 60000000000 ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || st=$?
      echo "INFO goal 5: $* showed no window (exit status $st)" >&2
      return 1
    fi
    sleep 0.005
  done
  e=$(date +%s%N)
  sleep 1
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$(((e - s) / 1000000)) $rss"
}
# measure TITLE CMD...: measure_once, tried up to three times. The polling
# of the display above now and then makes a program starting beside it fail
# to connect ("Unable to initialize GTK+"); that run says nothing of it.
measure() {
  local try
  for try in 1 2 3; do
    if measure_once "$@"; then
      return 0
    fi
  done
  return 1
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$tmp/w.base"
: >"$tmp/w.quillo"
for _ in 1 2 3 4 5; do
  measure "bench empty grid" "$build/bench/bench_window" >>"$tmp/w.base"
  measure "Quillo - v.0.2" "$q/Quillo" >>"$tmp/w.quillo"
done
bt=$(cut -d' ' -f1 "$tmp/w.base" | median)
br=$(cut -d' ' -f2 "$tmp/w.base" | median)
qt=$(cut -d' ' -f1 "$tmp/w.quillo" | median)
qr=$(cut -d' ' -f2 "$tmp/w.quillo" | median)
ind=$(stat -c %s "$q/data/deu.ind")
txt=$(stat -c %s "$q/data/deu.txt")
echo "INFO window: empty grid ${bt} ms, ${br} KiB; Quillo on FreeDict German-English ${qt} ms, ${qr} KiB;" \
  "index ${ind} bytes for ${txt} bytes of text"
r() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo "INFO FreeDict German-English: index / text $(awk -v a="$ind" -v b="$txt" 'BEGIN { printf "%.4f", a / b }') (goal 5a is taken on the benchmark's own dictionary)"
echo "RESULT|5b Quillo RSS / empty grid RSS|$(r "$qr" "$br")|x|1.15|$(awk -v a="$qr" -v b="$br" 'BEGIN { print (a / b <= 1.15) ? "met" : "missed" }')" >>"$results"
echo "RESULT|5c Quillo first window / empty grid|$(r "$qt" "$bt")|x|1.3|$(awk -v a="$qt" -v b="$bt" 'BEGIN { print (a / b <= 1.3) ? "met" : "missed" }')" >>"$results"
