#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz-smoke and runs each for a
# few seconds (FUZZ_SECONDS, default 5) on its seed corpus, so a reader that
# starts to crash on a seed or a near variant fails the test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec bash "$root/tools/fuzz.sh" -t "${FUZZ_SECONDS:-5}" -b "$root/build-fuzz-smoke"
