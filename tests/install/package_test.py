#!/usr/bin/env python3
"""Makes the Debian package with cpack, unpacks it into a scratch root with
dpkg-deb -x, and checks the install as a user would meet it:
- the desktop file and the AppStream metainfo validate, and the icons and
  manual pages are where the desktop and man look for them;
- with HOME and QUILLO_HOME in a scratch folder, the installed dictbuild
  --add builds a small UTF-8 dictionary there with an installed collation
  table and lists it in Quillo.ini (and --list shows it);
- the installed viewer, started as the desktop starts it (the lower-case
  command through PATH), shows the dictionary's rows and finds typed words,
  judged by the lines it prints with QUILLO_TRACE=1.

usage: package_test.py CPACK BUILD_DIR SOURCE_ROOT
Needs a display, xdotool, dpkg-deb, desktop-file-validate and appstreamcli;
exits with 77 (skipped) without them."""
import glob
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
TOOLS = ("xdotool", "dpkg-deb", "desktop-file-validate", "appstreamcli")
APP_ID = "org.quillo.Quillo"
# The installed table the test dictionary is sorted by, and the table
# dictbuild --add writes for it.
TABLE = "lang.en-utf8"
LANGUAGE = "lang/lang.en-utf8"
WORDS = ["apple\tJablko", "café\tKavárna", "cherry\tTřešeň", "house\tDům", "owl\tSova",
         "zebra\tZebra"]


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs)


def make_package(cpack, build, scratch):
    out = os.path.join(scratch, "package")
    run(cpack, "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out)
    debs = glob.glob(os.path.join(out, "*.deb"))
    if len(debs) != 1:
        raise AssertionError(f"cpack made {debs}, not one .deb")
    fields = run("dpkg-deb", "-f", debs[0], "Package", "Depends").stdout
    print(fields.strip())
    if "libwxgtk3.2-1" not in fields:
        raise AssertionError("the package does not depend on Debian's wxWidgets package")
    root = os.path.join(scratch, "root")
    run("dpkg-deb", "-x", debs[0], root)
    return os.path.join(root, "usr")


def check_files(usr):
    """The desktop's and man's files are in place and validate."""
    run("desktop-file-validate", os.path.join(usr, "share/applications", APP_ID + ".desktop"))
    run("appstreamcli", "validate", "--no-net",
        os.path.join(usr, "share/metainfo", APP_ID + ".metainfo.xml"))
    expected = [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in (16, 24, 32, 48, 64, 128, 256)]
    expected += [f"share/icons/hicolor/scalable/apps/{APP_ID}.svg", "bin/Quillo", "bin/quillo",
                 "bin/dictbuild", "bin/stripper", "share/quillo/lang/" + TABLE]
    expected += [f"share/man/man1/{p}.1.gz" for p in ("quillo", "Quillo", "dictbuild", "stripper")]
    missing = [p for p in expected if not os.path.isfile(os.path.join(usr, p))]
    if missing:
        raise AssertionError(f"not installed (or a dangling link): {missing}")


def add_dictionary(usr, env, name, entries, scratch):
    """Adds entries (tab-separated lines) as the dictionary name to the
    folder the viewer reads in env, with the installed dictbuild --add and
    the installed English table, as a user would; returns the file name
    it chose in data/."""
    source = os.path.join(scratch, "words.tab")
    with open(source, "w", encoding="utf-8") as f:
        f.write("".join(e + "\n" for e in entries))
    dictbuild = os.path.join(usr, "bin/dictbuild")
    run(dictbuild, "-q", "--add", name, "--language", "en", source, env=env)
    listing = run(dictbuild, "--list", env=env).stdout
    print(listing.strip())
    if f"{name}\n" not in listing or "(missing)" in listing or LANGUAGE not in listing:
        raise AssertionError(f"dictbuild --list does not show {name} with its files")
    return name


class Viewer:
    """The running program and the state lines it prints."""

    def __init__(self, usr, env):
        env = dict(env, QUILLO_TRACE="1", PATH=os.path.join(usr, "bin") + ":" + env["PATH"])
        self.proc = subprocess.Popen(["quillo"], cwd="/", env=env, stderr=subprocess.PIPE,
                                     text=True, encoding="utf-8", errors="replace")
        self.lines = queue.Queue()
        self.last = {}
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            self.lines.put(line.rstrip("\n"))

    def wait_for(self, what, timeout=20.0, **expected):
        """Waits until the printed state has every expected field."""
        end = time.time() + timeout
        while not all(self.last.get(k) == str(v) for k, v in expected.items()):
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
            self.proc.wait()


def xdotool(*args):
    return run("xdotool", *args).stdout.strip()


def add_pictures(folder, base, source):
    """The user's own picture for the dictionary's button."""
    shutil.copy(os.path.join(source, "data/demo/data/sample.png"),
                os.path.join(folder, "data", base + ".png"))


def check_viewer(usr, scratch, source):
    home = os.path.join(scratch, "home")
    folder = os.path.join(home, "dictionaries")
    env = {k: v for k, v in os.environ.items() if k != "XDG_DATA_HOME"}
    env.update(HOME=home, QUILLO_HOME=folder)
    base = add_dictionary(usr, env, "English-Czech", WORDS, scratch)
    add_pictures(folder, base, source)
    before = sorted(os.walk(folder))
    viewer = Viewer(usr, env)
    try:
        viewer.wait_for("start", name="English-Czech", search="", top=0, word="apple")
        window = xdotool("search", "--sync", "--onlyvisible", "--name", "Quillo - v.0.2").split()[0]
        xdotool("windowfocus", "--sync", window)
        xdotool("type", "--delay", "80", "ho")
        viewer.wait_for("typing", search="ho", top=3, word="house")
        for _ in range(2):
            xdotool("key", "BackSpace")
        xdotool("type", "--delay", "80", "caf")
        viewer.wait_for("typing a word of many bytes", search="caf", top=1, word="café")
        if subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Quillo Error"],
                          capture_output=True).returncode == 0:
            raise AssertionError("the viewer showed an error box")
    finally:
        viewer.stop()
    # The toolkit may keep caches in hidden folders; the viewer writes nothing.
    shown = [n for n in os.listdir(home) if not n.startswith(".")]
    if sorted(os.walk(folder)) != before or shown != ["dictionaries"]:
        raise AssertionError("the viewer wrote a file")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    cpack, build, source = sys.argv[1:]
    missing = [t for t in TOOLS if not shutil.which(t)]
    if not os.environ.get("DISPLAY") or missing:
        print(f"skipped: needs a display and {', '.join(TOOLS)}", file=sys.stderr)
        return SKIP
    with tempfile.TemporaryDirectory(prefix="quillo-package-") as scratch:
        usr = make_package(cpack, os.path.abspath(build), scratch)
        check_files(usr)
        check_viewer(usr, scratch, source)
    print("package: built, unpacked, validated; the installed viewer showed and found words")
    return 0


if __name__ == "__main__":
    sys.exit(main())
