#!/usr/bin/env bash
# tools/leak_run.sh BUILD_DIR [OUT_DIR]: runs the window program under
# valgrind on a virtual display with two dictionaries: it starts, a word is
# typed, the dictionary is switched with Alt+Right and back with a button
# press, more is typed, and the window is closed. The leak records are then
# split into those with a frame in our own sources (viewer/, index/) and
# those wholly inside the toolkit and the system libraries.
# The window program is started itself, not through the quillo command that
# would start it, so that valgrind watches it from its first instruction.
# Needs valgrind, xdotool and Xvfb (runs itself under xvfb-run). GTK forks a
# helper on the way, which valgrind logs apart (valgrind.PID.log each); the
# report is the program's own log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=${2:-$build/leak-run}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$out"
fi
rm -rf "$out" && mkdir -p "$out"
run=$out/app
bash "$root/data/demo/assemble.sh" "$build" "$run" >/dev/null
# A second dictionary to switch to: the sample again under another name.
cp "$run/data/sample.txt" "$run/data/second.txt"
cp "$run/data/sample.ind" "$run/data/second.ind"
cp "$run/data/sample.png" "$run/data/second.png"
sed -i 's/^\(Czech-English=sample\)\(.*\)$/\1\2\nSecond=second\2/' "$run/Quillo.ini"
grep -q '^Second=' "$run/Quillo.ini"
cc -O1 -o "$out/close_window" "$root/tools/close_window.c" -lX11

valgrind --leak-check=full --show-leak-kinds=definite,indirect,possible --num-callers=50 \
  --errors-for-leak-kinds=definite --log-file="$out/valgrind.%p.log" "$run/quillo-window" &
pid=$!
log=$out/valgrind.$pid.log
win=$(xdotool search --sync --onlyvisible --pid $pid --name Quillo | head -1)
sleep 8  # valgrind is slow; let the first paint and the timer pass
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool type --delay 150 "kolo"
sleep 2
xdotool key --delay 300 alt+Right
sleep 2
xdotool type --delay 150 "ab"
sleep 1
xdotool key --delay 200 Down Down Page_Down Up BackSpace BackSpace
sleep 1
# A press on the first dictionary's button (bottom left of the frame).
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --window "$win" 20 $((HEIGHT - 20)) click 1
sleep 2
"$out/close_window" "$win"
wait $pid && status=0 || status=$?
echo "exit status $status"
python3 - "$log" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
blocks = re.split(r"\n==\d+== \n", text)
own, toolkit, review = {}, {}, []
for b in blocks:
    m = re.search(r"([\d,]+) (?:\(([\d,]+) direct, ([\d,]+) indirect\) )?bytes in ([\d,]+) blocks are (definitely|indirectly|possibly) lost", b)
    if not m:
        continue
    kind = m.group(5)
    size = int((m.group(2) or m.group(1)).replace(",", ""))  # direct bytes only
    # Ours when the frame that asked for the memory is in our sources: a
    # block the toolkit allocates for itself is the toolkit's, even when our
    # code called it.
    lines = [l for l in b.splitlines() if re.search(r"(at|by) 0x", l)]
    alloc = re.compile(r"\b(malloc|calloc|realloc|memalign|posix_memalign|operator new|g_malloc|g_malloc0|g_realloc|g_slice_alloc|g_slice_alloc0|g_try_malloc|strdup|g_strdup)\b")
    first = next((l for l in lines if not alloc.search(l) and "vgpreload" not in l), "")
    ours = bool(re.search(r"\((?!in )[\w.+-]+\.(?:cpp|h):\d+\)", first))
    # Toolkit blocks reached through our code beyond start-up are listed for
    # review: a reference we should have released would show up this way.
    via = [re.search(r"by 0x\w+: (.*)", l).group(1) for l in lines
           if re.search(r"\((?!in )[\w.+-]+\.(?:cpp|h):\d+\)", l) and "Main.cpp" not in l and "QuilloApp.cpp" not in l]
    if not ours and via and kind == "definitely":
        review.append((size, first.split(": ", 1)[-1][:90], via[:3]))
    bucket = own if ours else toolkit
    s = bucket.setdefault(kind, [0, 0, []])
    s[0] += size
    s[1] += 1
    if ours:
        s[2].append(b.strip())
for name, bucket in (("program's own", own), ("toolkit and system", toolkit)):
    print(f"{name}:")
    for kind in ("definitely", "indirectly", "possibly"):
        size, count, _ = bucket.get(kind, [0, 0, []])
        print(f"  {kind} lost: {size} bytes in {count} records")
for kind, (size, count, recs) in own.items():
    for r in recs:
        print("----", kind)
        print(r)
if review:
    print("toolkit blocks lost definitely, reached through our code (review):")
    for size, alloc_at, via in review:
        print(f"  {size} bytes at {alloc_at}")
        for v in via:
            print(f"      via {v}")
print("valgrind's summary:")
for l in re.findall(r"==\d+==\s+(?:definitely|indirectly|possibly) lost:.*|==\d+==\s+still reachable:.*", text):
    print("  " + l.split("==", 2)[2].strip())
PY
