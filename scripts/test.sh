#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything twice (plain, and with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs the whole test
# suite in both builds; window tests run under a virtual X server. First,
# every fuzz target runs for a few seconds on its seed corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=$(nproc)
status=0
echo "== fuzz smoke run"
bash scripts/fuzz-smoke.sh || status=1
for variant in plain asan; do
  dir=build-test-$variant
  opts=()
  [ $variant = asan ] && opts=(-DQUILLO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  echo "== $variant build"
  bash scripts/build.sh "$dir" "${opts[@]}"
  echo "== $variant tests"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=1
done
exit $status
