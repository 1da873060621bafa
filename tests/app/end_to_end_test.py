#!/usr/bin/env python3
"""Starts the real Quillo in a scratch folder with Quillo.ini, pict/, data/
and lang/ (the bundled Czech sample and a small English list, indexed by the
stripper), types a word with real key events, switches dictionaries with
Alt+Right and a press on a picture button, and checks what the window shows
through the lines the program prints with QUILLO_TRACE=1.

usage: end_to_end_test.py QUILLO STRIPPER SOURCE_ROOT
Needs a display and xdotool; exits with 77 (skipped) without them."""
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
ENGLISH = ["apple\tJablko", "bird\tVogel", "cherry\tKirsche", "church\tKirche",
           "dog\tHund", "house\tHaus", "owl\tEule", "tree\tBaum"]
WIDTH, HEIGHT = 400, 300


def english_key(word):
    """The first four collation codes of word under lang.simple."""
    codes = [11 + ord(c) - ord("a") if "a" <= c <= "z" else 255 for c in word[:4]]
    return "".join(f"{c:03d}" for c in (codes + [0] * 4)[:4])


def make_folder(root, quillo, stripper, source):
    shutil.copy(quillo, os.path.join(root, "Quillo"))
    for name in ("pict", "data", "lang"):
        os.mkdir(os.path.join(root, name))
    for name in ("logo.png", "butt-on.png", "butt-off.png"):
        shutil.copy(os.path.join(source, "data/demo/pict", name), os.path.join(root, "pict"))
    shutil.copy(os.path.join(source, "data/demo/data/sample.png"), os.path.join(root, "data"))
    shutil.copy(os.path.join(source, "data/demo/data/sample.png"),
                os.path.join(root, "data/english.png"))
    shutil.copy(os.path.join(source, "data/sample/lang.cs"), os.path.join(root, "lang"))

    with open(os.path.join(root, "lang/lang.simple"), "w") as f:
        f.write("".join(f"{chr(ord('a') + i)}\t{11 + i}\n" for i in range(26)))
    text, sind = "", ""
    for line in ENGLISH:
        word = line.split("\t")[0]
        sind += f"{english_key(word)}{word}\t{len(text)}\n"
        text += line + "\n"
    with open(os.path.join(root, "english.sind"), "w") as f:
        f.write(sind)
    with open(os.path.join(root, "english.txt"), "w") as f:
        f.write(text)

    def strip(sind_path, text_path, base):
        subprocess.run([stripper, sind_path, os.path.join(root, "data", base + ".ind"),
                        text_path, os.path.join(root, "data", base + ".txt")], check=True)
    strip(os.path.join(source, "data/sample/sample.sind"),
          os.path.join(source, "data/sample/sample.txt"), "sample")
    strip(os.path.join(root, "english.sind"), os.path.join(root, "english.txt"), "english")

    with open(os.path.join(root, "Quillo.ini"), "w") as f:
        f.write("[Dictionaries]\n"
                "Czech-English=sample,cs,20,0,ISO-8859-2\n"
                "English-German=english,simple,20,0\n"
                "[Settings]\n"
                f"GEOMETRY=0,0,{WIDTH},{HEIGHT},150\n")


class Viewer:
    """The running program and the state lines it prints."""

    def __init__(self, root):
        env = dict(os.environ, QUILLO_TRACE="1")
        self.proc = subprocess.Popen([os.path.join(root, "Quillo")], cwd="/", env=env,
                                     stderr=subprocess.PIPE, text=True, encoding="utf-8",
                                     errors="replace")
        self.lines = queue.Queue()
        self.last = {}
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            self.lines.put(line.rstrip("\n"))

    def wait_for(self, what, timeout=10.0, **expected):
        """Waits until the printed state has every expected field."""
        end = time.time() + timeout
        while True:
            if all(self.last.get(k) == str(v) for k, v in expected.items()):
                return
            try:
                line = self.lines.get(timeout=max(0.01, end - time.time()))
            except queue.Empty:
                raise AssertionError(f"{what}: wanted {expected}, last state {self.last}")
            if line.startswith("quillo: "):
                fields = line[len("quillo: "):].split(" ")
                self.last = dict(f.split("=", 1) for f in fields if "=" in f)
            else:
                print(line, file=sys.stderr)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True).stdout.strip()


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    quillo, stripper, source = (os.path.abspath(a) for a in sys.argv[1:])
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
        print("skipped: needs a display and xdotool", file=sys.stderr)
        return SKIP
    with tempfile.TemporaryDirectory(prefix="quillo-e2e-") as root:
        make_folder(root, quillo, stripper, source)
        viewer = Viewer(root)
        try:
            # Started from another folder: the program finds its files in its own.
            viewer.wait_for("start", dictionary=0, name="Czech-English", top=0, word="abeceda",
                            lit="10")
            window = xdotool("search", "--sync", "--onlyvisible", "--name", "Quillo - v.0.2")
            window = window.split()[0]
            # The frame takes the configured size 100 ms after the first selection.
            deadline = time.time() + 5
            while xdotool("getwindowgeometry", window).split()[-1] != f"{WIDTH}x{HEIGHT}":
                if time.time() > deadline:
                    raise AssertionError("the frame never took its configured size")
                time.sleep(0.05)
            xdotool("windowfocus", "--sync", window)

            xdotool("type", "--delay", "80", "ch")
            # In Czech "ch" sorts after "h": the first entry at or after it is chata.
            viewer.wait_for("typing", search="ch", word="chata")

            xdotool("key", "alt+Right")
            viewer.wait_for("Alt+Right", dictionary=1, name="English-German", search="ch",
                            word="cherry", lit="01")

            # The first dictionary's button: 30-pixel slots at the bottom right,
            # 28-pixel buttons centred in them, 5 pixels below the grid.
            x = WIDTH - 2 * 30 + 1 + 14
            y = HEIGHT - 30 + 14
            xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
            viewer.wait_for("button press", dictionary=0, name="Czech-English", word="chata",
                            lit="10")

            # The focus is back in the search box: typing goes on there.
            xdotool("type", "--delay", "80", "u")
            viewer.wait_for("typing after the press", search="chu", word="chuť")

            xdotool("key", "alt+Left")
            viewer.wait_for("Alt+Left at the first dictionary", dictionary=0)
            xdotool("key", "alt+Right")
            viewer.wait_for("Alt+Right again", dictionary=1, word="church", lit="01")
        finally:
            viewer.stop()
    print("end-to-end: typed, switched by key and by button, all shown as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
