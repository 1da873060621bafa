#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything, lays out the viewer with
# the bundled sample dictionary in build/run and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build
rm -rf build/run
bash data/demo/assemble.sh build build/run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: Quillo is a window program and there is no display here (DISPLAY is not set)." >&2
  echo "run: it is built and ready in build/run; start build/run/Quillo in a desktop session," >&2
  echo "run: or try it on a virtual display: xvfb-run -a build/run/Quillo" >&2
  exit 1
fi
echo "run: starting build/run/Quillo"
exec build/run/Quillo
