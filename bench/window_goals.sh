#!/usr/bin/env bash
# bench/window_goals.sh BUILD_DIR TMP RESULTS [DATA]: goals 5 and 6c, run by
# bench/run after goal 7 has built the FreeDict German-English dictionary
# into TMP. Starts Quillo on it and bench_window (an empty grid) the same way
# under one X display, five times each: the time until the window is mapped,
# and the resident memory a second later. Then starts Quillo on the skewed
# dictionary of DATA (default: TMP's parent; skew.txt, skew.ind, lang.bench
# and words.txt, as bench/run leaves them) with auto-sized rows, types words
# into it from outside (bench_repaint: real key events, the X server's
# damage notifications) and takes its resident memory after the typing.
# Last, Quillo with ten dictionaries of that size, against the empty grid.
# Appends RESULT lines to RESULTS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$1 tmp=$2 results=$3
. "$here/goals.sh"
data=${4:-$(dirname "$tmp")}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

# measure_once TITLE CMD...: "ms kib private shared", the time until a
# window titled TITLE is mapped, and the resident memory of CMD a second
# later with its private and shared parts (KiB, from smaps_rollup). Fails when CMD
# ends, or shows no window within a minute, which would otherwise be waited
# for for ever.
measure_once() {
  local title=$1 s e pid rss split st=0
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
  split=$(awk '/^Private_/ { p += $2 } /^Shared_/ { s += $2 } END { print p + 0, s + 0 }' "/proc/$pid/smaps_rollup")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$(((e - s) / 1000000)) $rss $split"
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
# field N FILE: the median of column N of FILE's lines of measure.
field() { cut -d' ' -f"$1" "$2" | median; }
# measure_pair QUILLO OUT BASE: QUILLO and the empty grid started five times
# each in turns, measured into OUT and BASE.
measure_pair() {
  for _ in 1 2 3 4 5; do
    measure "bench empty grid" "$build/bench/bench_window" >>"$3"
    measure "Quillo - v.0.2" "$1" >>"$2"
  done
}

: >"$tmp/w.base"
if [ -f "$tmp/deu.txt" ]; then
  q=$tmp/quillo
  mkdir -p "$q/pict" "$q/data" "$q/lang"
  cp "$build/viewer/app/Quillo" "$build/viewer/app/quillo-window" "$q/"
    cp "$tmp/lang.de" "$q/lang/lang.de"
  cp "$tmp/deu.txt" "$tmp/deu.ind" "$q/data/"
  cp "$root/data/demo/data/de-en-ding.png" "$q/data/deu.png"
  cat >"$q/Quillo.ini" <<'INI'
[Dictionaries]
German-English=deu,de,20,0,ISO-8859-1

[Settings]
GEOMETRY=0,0,480,420,160
INI

  : >"$tmp/w.quillo"
  measure_pair "$q/Quillo" "$tmp/w.quillo" "$tmp/w.base"
  bt=$(field 1 "$tmp/w.base")
  br=$(field 2 "$tmp/w.base")
  qt=$(field 1 "$tmp/w.quillo")
  qr=$(field 2 "$tmp/w.quillo")
  ind=$(stat -c %s "$q/data/deu.ind")
  txt=$(stat -c %s "$q/data/deu.txt")
  echo "INFO window: empty grid ${bt} ms, ${br} KiB; Quillo on FreeDict German-English ${qt} ms, ${qr} KiB;" \
    "index ${ind} bytes for ${txt} bytes of text"
  echo "INFO FreeDict German-English: index / text $(awk -v a="$ind" -v b="$txt" 'BEGIN { printf "%.4f", a / b }') (goal 5a is taken on the benchmark's own dictionary)"
  goal_ratio 5b "Quillo RSS / empty grid RSS" "$qr" "$br" KiB 1.15
  goal_ratio 5c "Quillo first window / empty grid" "$qt" "$bt" ms 1.3
else
  echo "INFO goal 5: no FreeDict German-English build"
  for _ in 1 2 3 4 5; do
    measure "bench empty grid" "$build/bench/bench_window" >>"$tmp/w.base"
  done
fi
br=$(field 2 "$tmp/w.base")

# ---- Auto-sized rows at the skewed dictionary's size, from outside.
if [ ! -f "$data/skew.ind" ] || [ ! -x "$build/bench/bench_repaint" ]; then
  echo "INFO goals 5d and 6c: no skewed dictionary in $data or no bench_repaint"
  exit 0
fi
s=$tmp/skewq
mkdir -p "$s/pict" "$s/data" "$s/lang"
cp "$build/viewer/app/Quillo" "$build/viewer/app/quillo-window" "$s/"
ln -sf "$data/skew.txt" "$s/data/skew.txt"
ln -sf "$data/skew.ind" "$s/data/skew.ind"
cp "$root/data/demo/data/de-en-ding.png" "$s/data/skew.png"
cp "$data/lang.bench" "$s/lang/lang.bench"
cat >"$s/Quillo.ini" <<'INI'
[Dictionaries]
Skewed=skew,bench,20,1,ISO-8859-1

[Settings]
GEOMETRY=0,0,480,420,160
INI
rows=$(wc -l <"$data/skew.txt")
"$s/Quillo" >/dev/null 2>&1 &
pid=$!
start=$(date +%s)
until xdotool search --onlyvisible --name "Quillo - v.0.2" >/dev/null 2>&1; do
  if ! kill -0 "$pid" 2>/dev/null || [ $(($(date +%s) - start)) -gt 60 ]; then
    # No 5e or 6c result: bench/run counts both as not measured.
    echo "INFO goals 5e and 6c: Quillo on the skewed dictionary showed no window"
    kill "$pid" 2>/dev/null || true
    exit 0
  fi
  sleep 0.01
done
sleep 2
before=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
# The grid starts below the search bar (the built-in logo is 28 pixels high).
"$build/bench/bench_repaint" "Quillo - v.0.2" "$data/words.txt" 40 60 | tee "$tmp/repaint.out" | grep '^INFO' || true
after=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
kill "$pid"
wait "$pid" 2>/dev/null || true
# No figure when no key was typed or none repainted the grid: 6c is then
# not measured, which bench/run counts as missed.
p99=$(awk '/^p99/ && $4 > 0 && $6 < $4 { print $2 }' "$tmp/repaint.out")
echo "INFO Quillo on $rows rows with auto-sized rows: ${before} KiB before typing, ${after} KiB after;" \
  "empty grid ${br} KiB"
goal_ratio 5e "Quillo RSS, auto-sized rows / empty grid" "$after" "$br" KiB 1.15
if [ -n "$p99" ]; then
  # Two frames of a 60 Hz display.
  goal 6c "key to repaint p99 from outside, auto-sized" "$p99" ms 33.3
fi

# ---- Ten dictionaries of the skewed dictionary's size: the first shown, the
# other nine marked on their buttons by probes. Started as the empty grid
# was, five times each way.
t=$tmp/tenq
mkdir -p "$t/pict" "$t/data" "$t/lang"
cp "$build/viewer/app/Quillo" "$build/viewer/app/quillo-window" "$t/"
cp "$data/lang.bench" "$t/lang/lang.bench"
{
  echo "[Dictionaries]"
  for i in 1 2 3 4 5 6 7 8 9 10; do
    ln -sf "$data/skew.txt" "$t/data/skew$i.txt"
    ln -sf "$data/skew.ind" "$t/data/skew$i.ind"
    cp "$root/data/demo/data/de-en-ding.png" "$t/data/skew$i.png"
    echo "Skewed $i=skew$i,bench,20,0,ISO-8859-1"
  done
  printf '\n[Settings]\nGEOMETRY=0,0,480,420,160\n'
} >"$t/Quillo.ini"
: >"$tmp/w.ten"
: >"$tmp/w.base2"
measure_pair "$t/Quillo" "$tmp/w.ten" "$tmp/w.base2"
bt=$(field 1 "$tmp/w.base2")
br=$(field 2 "$tmp/w.base2")
tt=$(field 1 "$tmp/w.ten")
tr=$(field 2 "$tmp/w.ten")
echo "INFO ten 5M-line dictionaries: first window ${tt} ms, RSS ${tr} KiB (private $(field 3 "$tmp/w.ten")," \
  "shared $(field 4 "$tmp/w.ten") KiB); empty grid ${bt} ms, ${br} KiB (private $(field 3 "$tmp/w.base2")," \
  "shared $(field 4 "$tmp/w.base2") KiB)"
goal_ratio 5f "Quillo RSS, ten 5M dictionaries / empty grid" "$tr" "$br" KiB 1.25
goal_ratio 5g "Quillo first window, ten 5M dictionaries / empty grid" "$tt" "$bt" ms 1.3
