#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the tools and indexes the bundled sample.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build
mkdir -p demo
build/stripper/stripper data/sample/sample.sind demo/sample.ind data/sample/sample.txt demo/sample.txt
echo "demo/sample.ind and demo/sample.txt written"
