#!/usr/bin/env bash
# tools/fuzz.sh [-t SECONDS] [-b BUILD_DIR] [-j JOBS] [-n] [TARGET...]
# Builds the libFuzzer targets with clang in BUILD_DIR (default build-fuzz)
# and runs each named target (default: all) for SECONDS (default 60) on a
# working copy of its seed corpus, one target after another. New inputs stay
# in BUILD_DIR/corpus/TARGET; crashes go to BUILD_DIR/artifacts. Prints one
# line per target with executions, executions per second and the result;
# exits non-zero if any target found a crash, leak or timeout. -n skips the
# build (to run several targets side by side from one build).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60 build=$root/build-fuzz jobs=1 nobuild=0
while getopts t:b:j:n opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    b) build=$OPTARG ;;
    j) jobs=$OPTARG ;;
    n) nobuild=1 ;;
    *) sed -n 2,11p "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
# The runs write their logs from a folder of their own: an absolute path.
mkdir -p "$build" && build=$(cd "$build" && pwd)

if [ $nobuild = 0 ]; then
  cc=$(command -v clang || command -v clang-14) cxx=$(command -v clang++ || command -v clang++-14)
  [ -n "$cxx" ] || { echo "fuzz.sh: clang++ is needed" >&2; exit 2; }
  # The libraries are instrumented for coverage; the targets add the fuzzer's
  # own main. Warnings are not errors here: another compiler may warn about
  # things the test build does not.
  flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
  viewer=OFF
  command -v wx-config >/dev/null && viewer=ON
  cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DQUILLO_FUZZ=ON -DQUILLO_VIEWER=$viewer >/dev/null || exit 2
  cmake --build "$build" --target fuzz_targets -j "$(nproc)" >"$build/fuzz-build.log" 2>&1 || {
    tail -40 "$build/fuzz-build.log" >&2; echo "fuzz.sh: build failed" >&2; exit 2; }
fi

if [ $# -eq 0 ]; then
  set -- $(cd "$build/tests/fuzz" && ls fuzz_* 2>/dev/null | grep -v '\.' )
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts" "$build/logs"
status=0
for t in "$@"; do
  exe=$build/tests/fuzz/$t
  [ -x "$exe" ] || { echo "$t: not built"; status=1; continue; }
  work=$build/corpus/$t
  mkdir -p "$work"
  [ -d "$root/tests/fuzz/corpus/$t" ] && cp -n "$root/tests/fuzz/corpus/$t"/* "$work"/ 2>/dev/null
  dict=()
  [ -f "$root/tests/fuzz/$t.dict" ] && dict=(-dict="$root/tests/fuzz/$t.dict")
  log=$build/logs/$t.log
  par=()
  [ "$jobs" -gt 1 ] && par=(-jobs="$jobs" -workers="$jobs")
  mkdir -p "$build/logs/$t"
  (cd "$build/logs/$t" && rm -f fuzz-*.log &&
   "$exe" "$work" "${dict[@]}" "${par[@]}" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" >"$log" 2>&1)
  rc=$?
  # With -jobs > 1 libFuzzer writes each worker's output to fuzz-N.log.
  logs=("$log" "$build/logs/$t"/fuzz-*.log)
  execs=$(grep -h 'stat::number_of_executed_units' "${logs[@]}" 2>/dev/null | awk '{s += $2} END {print s + 0}')
  rate=$(grep -h 'stat::average_exec_per_sec' "${logs[@]}" 2>/dev/null | awk '{s += $2} END {print s + 0}')
  cov=$(grep -ho 'cov: [0-9]*' "$log" | tail -1)
  if [ $rc -eq 0 ]; then result=ok; else result="FAILED (exit $rc, see $log)"; status=1; fi
  printf '%-22s %ss  execs %-12s %s/s  %s  corpus %s  %s\n' \
    "$t" "$seconds" "$execs" "$rate" "$cov" "$(ls "$work" | wc -l)" "$result"
done
exit $status
