#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything, lays out the demo folder
# (built once: our Czech-English sample, FreeDict English-Czech, the Ding
# German-English list and a Czech list shown through a recode file) and
# starts the viewer on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build
bash scripts/make-demo.sh demo build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: Quillo is a window program and there is no display here (DISPLAY is not set)." >&2
  echo "run: it is built and ready in demo/; start demo/Quillo in a desktop session," >&2
  echo "run: or try it on a virtual display: xvfb-run -a demo/Quillo" >&2
  exit 1
fi
echo "run: starting demo/Quillo"
exec demo/Quillo
