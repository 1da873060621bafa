#!/usr/bin/env bash
# bench/reach_goals.sh BUILD_DIR TMP RESULTS IDLE_SECONDS: the goals of
# reaching a running viewer from outside (bench_reach), on the FreeDict
# German-English dictionary that goal 7 built into TMP (else on the skewed
# one): two copies of the viewer in folders of their own, one scanning the
# selection and one not. Appends RESULT lines to RESULTS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 tmp=$2 results=$3 idle=$4
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
if [ ! -x "$build/bench/bench_reach" ]; then
  echo "INFO reach goals: no bench_reach"
  exit 0
fi
if [ -f "$tmp/deu.txt" ]; then
  base=deu txt=$tmp/deu.txt ind=$tmp/deu.ind lang=$tmp/lang.de code=de
else
  data=$(dirname "$tmp")
  base=skew txt=$data/skew.txt ind=$data/skew.ind lang=$data/lang.bench code=bench
fi
for side in scanning idle; do
  f=$tmp/reach/$side
  mkdir -p "$f/pict" "$f/data" "$f/lang"
  cp "$build/viewer/app/Quillo" "$build/viewer/app/quillo-window" "$f/"
  ln -sf "$txt" "$f/data/$base.txt"
  ln -sf "$ind" "$f/data/$base.ind"
  cp "$lang" "$f/lang/lang.$code"
  printf '[Dictionaries]\nBench=%s,%s,20,0,ISO-8859-1\n\n[Settings]\nGEOMETRY=0,0,480,420,160\n' "$base" "$code" \
    >"$f/Quillo.ini"
done
mkdir -p "$tmp/reach/run"
chmod 700 "$tmp/reach/run"
XDG_RUNTIME_DIR=$tmp/reach/run "$build/bench/bench_reach" "$tmp/reach/scanning/Quillo" "$tmp/reach/idle/Quillo" \
  "$txt" "$idle" 500 | tee "$tmp/reach.out" | grep '^INFO' || true
grep '^RESULT' "$tmp/reach.out" >>"$results" || true
