#!/usr/bin/env bash
# assemble.sh BUILD DEST: lays out a runnable viewer in DEST (the program,
# Quillo.ini, pict/, data/ and lang/) from the build in BUILD and the bundled
# sample dictionary. DEST/Quillo then starts on the sample.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sample="$here/../sample"
build=$(cd "$1" && pwd)
dest=$2
mkdir -p "$dest/pict" "$dest/data" "$dest/lang"
cp "$build/viewer/app/Quillo" "$build/viewer/app/quillo-window" "$dest/"
cp "$here/Quillo.ini" "$dest/Quillo.ini"
# pict/ may stay empty: the window's own pictures are built in.
for png in "$here"/pict/*.png; do
  [ -f "$png" ] && cp "$png" "$dest/pict/"
done
cp "$here/data/sample.png" "$dest/data/sample.png"
cp "$sample/lang.cs" "$dest/lang/lang.cs"
"$build/stripper/stripper" "$sample/sample.sind" "$dest/data/sample.ind" \
    "$sample/sample.txt" "$dest/data/sample.txt"
