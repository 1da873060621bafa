#!/usr/bin/env bash
# Builds Quillo, makes its Debian package and installs that with apt, so the
# desktop lists Quillo and "apt remove quillo" takes it away again. The
# viewer then reads the dictionaries in ~/.local/share/quillo (man quillo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build
rm -rf build/package
cpack -G DEB --config build/CPackConfig.cmake -B build/package >/dev/null
deb=$(ls "$root"/build/package/quillo_*.deb)
sudo=
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "install: installing $deb"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb"
