#!/usr/bin/env bash
# scripts/soak.sh [MINUTES]: a long run of the sanitized viewer under random
# real input. The viewer of the AddressSanitizer + UndefinedBehaviorSanitizer
# build (built into build-test-asan when missing) runs on a virtual display
# with the sample and a dictionary of long entries; xdotool sends words, keys
# (Ctrl+F, Tab, F2, Ctrl+C, Alt+arrows, paging), clicks, wheel turns and
# resizes, while the dictionaries' files are truncated, replaced by noise and
# restored underneath it. Default 3 minutes; not part of the test command.
#
# Exits non-zero on a crash, a sanitizer report or an assertion; the last
# line tells the events sent and the resident memory after the warm-up and
# at the end. SOAK_SEED=N repeats a run's choices; SOAK_BUILD=DIR takes
# another build.
#
# What the memory figures hold: in the sanitizer build, besides the
# viewer's own, the sanitizer's bookkeeping, which grows by itself during a
# run: the quarantine of freed blocks (bounded here to 8 MiB), the record
# of every distinct call stack that allocated (never freed) and the
# allocator's caches (freed pages handed back after a second here). The
# figures are taken after a warm-up (a minute, a third of shorter runs), once
# the quarantine is full and the toolkit's caches are made. For the
# viewer's own memory alone, run the plain build the same way
# (SOAK_BUILD=build with the same SOAK_SEED); the last line names the kind
# of build it measured.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-3}
case "$minutes" in ''|*[!0-9]*) echo "usage: scripts/soak.sh [MINUTES]" >&2; exit 2 ;; esac
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
seed=${SOAK_SEED:-$$}
RANDOM=$seed
build=${SOAK_BUILD:-$root/build-test-asan}
if [ ! -x "$build/viewer/app/Quillo" ] || [ ! -x "$build/dictbuild/dictbuild" ]; then
  bash "$root/scripts/build.sh" "$build" -DQUILLO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
fi
build=$(cd "$build" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/quillo-soak.XXXXXX")
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
run=$work/app
bash "$root/data/demo/assemble.sh" "$build" "$run" >/dev/null

# A dictionary of long entries: rows of many lines, joined entries of
# several lines, and lines without a space.
awk -v seed="$seed" 'BEGIN {
  srand(seed)
  for (i = 0; i < 3000; i++) {
    n = (i % 50 == 0) ? 400 + int(rand() * 3000) : 1 + int(rand() * 30)
    t = ""
    for (j = 0; j < n; j++)
      t = t (j ? ((i % 97 == 0) ? "" : " ") : "") sprintf("w%x", int(rand() * 65536))
    printf "word%05d\t%s\n", i, t
  }
}' >"$work/long.tab"
"$build/dictbuild/dictbuild" --quiet --folder "$run" --add "Long" -l en "$work/long.tab"

# Pristine copies of every dictionary file, to restore after a mutation.
mkdir -p "$work/orig"
cp "$run"/data/*.txt "$run"/data/*.ind "$work/orig/"
files=()
for f in "$work"/orig/*; do files+=("$(basename "$f")"); done
words=()
while IFS= read -r w; do words+=("$w"); done < <(cut -f1 "$run"/data/*.txt | awk 'NR % 37 == 1' | head -400)
words+=("zena" "škola" "größeren" "a" "zz" "*" "\"dog\"" "x?y")

mutate() {
  local f=${files[RANDOM % ${#files[@]}]} path size
  path=$run/data/$f
  size=$(stat -c %s "$work/orig/$f")
  case $((RANDOM % 5)) in
    0) truncate -s $((size * (RANDOM % 100) / 100)) "$path" ;;
    1) head -c $((RANDOM * 4)) /dev/urandom >"$path.new" && mv "$path.new" "$path" ;;
    2) : >"$path" ;;
    *) cp "$work/orig/$f" "$path.new" && mv "$path.new" "$path" ;;
  esac
}

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0; }
# Whether the viewer under test carries the address sanitizer's runtime.
if [ "$(nm -D "$build/viewer/app/quillo-window" 2>/dev/null | grep -c ' __asan_init' || true)" -gt 0 ]; then
  kind="sanitizer build, its quarantine and stack records included"
else
  kind="plain build"
fi

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:quarantine_size_mb=8:allocator_release_to_os_interval_ms=1000
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$run/Quillo" >"$work/stdout" 2>"$work/stderr" &
pid=$!
win=$(timeout 120 xdotool search --sync --onlyvisible --pid "$pid" --name Quillo | head -1)
[ -n "$win" ] || { echo "soak: the viewer showed no window" >&2; cat "$work/stderr" >&2; exit 1; }

moves=(Up Down Page_Up Page_Down Home End)
others=(Return Delete ctrl+Return KP_Enter)
send() {
  case $((RANDOM % 20)) in
    0|1|2|3) xdotool type --delay 4 "${words[RANDOM % ${#words[@]}]}" ;;
    4) xdotool key --delay 4 BackSpace BackSpace BackSpace ;;
    5) xdotool key --delay 4 "${moves[RANDOM % ${#moves[@]}]}" ;;
    6) xdotool key ctrl+f ;;
    7) xdotool key Tab ;;
    8) xdotool key F2 ;;
    9) xdotool key Escape ;;
    10) xdotool key ctrl+c ;;
    11) xdotool key ctrl+shift+c ;;
    12) xdotool key alt+Right ;;
    13) xdotool key alt+Left ;;
    14) eval "$(xdotool getwindowgeometry --shell "$win")"
        xdotool mousemove --window "$win" $((RANDOM % WIDTH)) $((RANDOM % HEIGHT)) click 1 ;;
    15) eval "$(xdotool getwindowgeometry --shell "$win")"
        xdotool mousemove --window "$win" $((RANDOM % WIDTH)) $((RANDOM % HEIGHT)) \
          click --repeat $((1 + RANDOM % 6)) $((4 + RANDOM % 2)) ;;
    16) xdotool windowsize "$win" $((120 + RANDOM % 1100)) $((100 + RANDOM % 850)) ;;
    17) xdotool key "${others[RANDOM % ${#others[@]}]}" ;;
    *) mutate ;;
  esac
}

failed() {
  grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|[Aa]ssert(ion)? ?[Ff]ail' "$work/stderr" && return 0
  xdotool search --all --pid "$pid" --name '[Aa]ssert' >/dev/null 2>&1 && return 0
  return 1
}

events=0
warmup=$((minutes * 20 < 60 ? minutes * 20 : 60))
warm=$((SECONDS + warmup))
end=$((SECONDS + minutes * 60))
rssStart=0
status=0
while [ $SECONDS -lt $end ]; do
  xdotool windowactivate "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
  send >/dev/null 2>&1 || true
  events=$((events + 1))
  if [ $rssStart -eq 0 ] && [ $SECONDS -ge $warm ]; then rssStart=$(rss); fi
  if ! kill -0 "$pid" 2>/dev/null || { [ $((events % 25)) -eq 0 ] && failed; }; then
    status=1
    break
  fi
done
for f in "${files[@]}"; do cp "$work/orig/$f" "$run/data/$f"; done
rssEnd=$(rss)
[ $rssStart -eq 0 ] && rssStart=$rssEnd

if [ $status -eq 0 ] && kill -0 "$pid" 2>/dev/null; then
  cc -O1 -o "$work/close_window" "$root/tools/close_window.c" -lX11
  "$work/close_window" "$win" || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "soak: the viewer did not close; its windows on screen:" \
      "$(xdotool search --onlyvisible --pid "$pid" --name . getwindowname %@ 2>/dev/null | paste -sd '|')" >&2
    status=1
  elif ! wait "$pid"; then
    status=1
  fi
else
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  status=1
fi
pid=
failed && status=1
if [ $status -ne 0 ]; then
  echo "soak: failed (seed $seed); the viewer's errors:" >&2
  tail -60 "$work/stderr" >&2
fi
growth=$(awk -v a="$rssStart" -v b="$rssEnd" 'BEGIN { printf "%+.1f", a ? (b - a) * 100 / a : 0 }')
echo "soak: seed $seed, $minutes min, $events events sent, RSS ($kind) ${rssStart} KiB after a warm-up of" \
  "${warmup} s, ${rssEnd} KiB at the end (${growth} %), $([ $status -eq 0 ] && echo ok || echo FAILED)"
exit $status
