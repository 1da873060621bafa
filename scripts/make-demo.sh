#!/usr/bin/env bash
# scripts/make-demo.sh DEMO_DIR BUILD_DIR: lays out a demo folder for the
# viewer from the build in BUILD_DIR: Quillo.ini, pict/, lang/, data/ and
# the program. The dictionaries are built once, from our Czech-English
# sample and from the Debian packages dict-freedict-eng-ces and trans-de-en
# (scripts/setup.sh installs them); later runs only refresh the program.
#
# The FreeDict and Ding dictionaries are kept in UTF-8, each shown through
# the charset its line names. The sample is the example of an 8-bit
# dictionary: kept in Windows-1250, its line names no charset, so it is
# shown through lang/cp1250.rec, which maps the letters that differ onto
# ISO-8859-2 (the [Settings] ENCODING). The recode file's source and target
# bytes are disjoint (pairs chain).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { echo "usage: $0 DEMO_DIR BUILD_DIR" >&2; exit 2; }
build=$(cd "$2" && pwd)
mkdir -p "$1/data" "$1/lang" "$1/pict"
demo=$(cd "$1" && pwd)
dictbuild=$build/dictbuild/dictbuild
lang=$root/data/lang
freedict=/usr/share/dictd/freedict-eng-ces.index
ding=/usr/share/trans/de-en

if [ -x "$build/viewer/app/Quillo" ]; then
  cp "$build/viewer/app/Quillo" "$build/viewer/app/quillo-window" "$demo/"
fi

stamp=$demo/data/.built
if [ -f "$stamp" ]; then
  echo "make-demo: $demo is built already (remove $stamp to build it again)"
  exit 0
fi

[ -x "$dictbuild" ] || { echo "make-demo: no $dictbuild: build the project first" >&2; exit 1; }
for f in "$freedict" "$ding"; do
  [ -r "$f" ] || { echo "make-demo: $f is missing: run scripts/setup.sh" >&2; exit 1; }
done

echo "make-demo: building the dictionaries in $demo/data"
# Line 1: Š š Ť ť Ž ž Ś ś Ź ź in Windows-1250; line 2: the same in ISO-8859-2.
printf '\x8a\x9a\x8d\x9d\x8e\x9e\x8c\x9c\x8f\x9f\n\xa9\xb9\xab\xbb\xae\xbe\xa6\xb6\xac\xbc\n' \
  > "$demo/lang/cp1250.rec"

# dictbuild converts each language's table into the dictionary's charset
# and writes it where the viewer looks for it. Entries that cannot be used
# (an empty headword) are left out and reported.
"$dictbuild" -q -o CP1250 -l cs --write-table="$demo/lang/lang.cs-cp1250" \
  "$root/data/sample-cs-en/cs-en.tab" "$demo/data/cs-en-sample"
"$dictbuild" -q -k -l en --write-table="$demo/lang/lang.en-utf8" "$freedict" "$demo/data/en-cs-freedict"
"$dictbuild" -q -k -l de --write-table="$demo/lang/lang.de-utf8" "$ding" "$demo/data/de-en-ding"
# The same FreeDict list the other way round, by its Czech words.
"$dictbuild" -q -k -r -f tab -l cs --write-table="$demo/lang/lang.cs-utf8" \
  "$demo/data/en-cs-freedict.txt" "$demo/data/cs-en-freedict"

# Pictures: one per dictionary (the sample's picture stands in for a
# dictionary that has none of its own). pict/ stays empty: the window's own
# pictures are built in, drawn for scaled screens too, and a logo.png,
# butt-on.png or butt-off.png put there replaces the built-in one.
pict=$root/data/demo
for name in cs-en-sample en-cs-freedict de-en-ding cs-en-freedict; do
  if [ -f "$pict/data/$name.png" ]; then
    cp "$pict/data/$name.png" "$demo/data/$name.png"
  elif [ -f "$pict/data/sample.png" ]; then
    cp "$pict/data/sample.png" "$demo/data/$name.png"
  fi
done

cat > "$demo/Quillo.ini" <<'EOF'
# The demo, laid out by scripts/make-demo.sh.

[Dictionaries]
# name=file,language,rowHeight,autoSize,charset
Czech-English=cs-en-sample,cs-cp1250,20,0
English-Czech=en-cs-freedict,en-utf8,20,1,UTF-8
German-English=de-en-ding,de-utf8,20,1,UTF-8
Czech-English (big)=cs-en-freedict,cs-utf8,20,0,UTF-8

[Recode]
# For dictionaries whose line names no charset: the sample is kept in
# Windows-1250 and shown in ISO-8859-2.
UNX=cp1250

[Settings]
ENCODING=ISO-8859-2
GEOMETRY=0,0,640,480,240
DRAWGRID=1
COLORGRID=210,210,220
COLORODBG=232,238,248
EOF

touch "$stamp"
echo "make-demo: done; start $demo/Quillo"
