#!/usr/bin/python3
"""The parts the program lays over a window, read through MSAA from the real cmpqvl12.exe under
Wine (msaa_probe.exe --listen hears the program's accessibility events and reads the form's tree
on demand), worked with xdotool and checked on the screen's pixels, at 96 and at 192 DPI (the
prefix's LogPixels, put back at the end):

- --watch's findings strip is an object of the form's tree: a push button named by its first
  line, collapsed, with the default action; Tab reaches it (a reader hears its focus), Enter
  opens it (expanded, the finding as description, the strip higher on the screen), Space folds
  it, the default action opens it, Tab goes on to the panel. Its height and letters are twice
  as large at 192 DPI.
- A broken save's banner is an alert object named by its text, announced by EVENT_SYSTEM_ALERT;
  Escape closes it.
- --design: a click on the memo selects it (a selection event names it; the status strip, a
  status-bar child, names it); Tab selects the next object and the status's name change is told.
  The layer's outline and handles, status strip and status letters are twice as large at 192 DPI.

Usage: msaa_parts_test.py WINE WIN_BIN_DIR SOURCE_DIR OUT_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import time

WINE, BIN, SRC, OUT = sys.argv[1], *map(os.path.abspath, sys.argv[2:5])
ROLE_ALERT, ROLE_STATUSBAR, ROLE_TEXT, ROLE_PUSHBUTTON = 0x08, 0x17, 0x2A, 0x2B
SELECTED, FOCUSED, EXPANDED, COLLAPSED, FOCUSABLE = 0x2, 0x4, 0x200, 0x400, 0x100000
AMBER, PAPER, MARK, RED = (255, 236, 170), (255, 255, 225), (0, 120, 215), (176, 30, 30)
failures = []


def check(condition, what):
    print("ok" if condition else "FAIL:", what)
    if not condition:
        failures.append(what)
    return condition


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Probe:
    """msaa_probe.exe --listen running the program in a folder; its JSON lines read as they come."""

    def __init__(self, folder, *args):
        self.folder = folder
        self.path = os.path.join(folder, "probe.jsonl")
        self.out = open(self.path, "w")
        program = windows_path(os.path.join(BIN, "cmpqvl12.exe"))
        self.process = subprocess.Popen([WINE, os.path.join(BIN, "msaa_probe.exe"), "--listen", "--", program, *args],
                                        cwd=folder, stdin=subprocess.DEVNULL, stdout=self.out, stderr=open(os.path.join(folder, "stderr.txt"), "w"))
        self.seen = 0  # lines looked at by wait()

    def lines(self):
        with open(self.path) as f:
            return [json.loads(line) for line in f if line.strip().endswith("}")]

    def mark(self):
        self.seen = len(self.lines())

    def wait(self, predicate, seconds=15.0):
        """The first line after the mark that satisfies the predicate (None after the time)."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            for line in self.lines()[self.seen:]:
                if predicate(line):
                    return line
            time.sleep(0.1)
        return None

    def events(self, name):
        return [line for line in self.lines()[self.seen:] if line["kind"] == "event" and line["event"] == name]

    def command(self, text):
        with open(os.path.join(self.folder, "probe-command.new"), "w") as f:
            f.write(text + "\n")
        os.replace(os.path.join(self.folder, "probe-command.new"), os.path.join(self.folder, "probe-command"))

    def tree(self, predicate=lambda tree: True, seconds=15.0):
        """The form's tree, asked again until it satisfies the predicate."""
        deadline = time.time() + seconds
        tree = None
        while time.time() < deadline:
            self.mark()
            self.command("tree")
            tree = self.wait(lambda line: line["kind"] == "tree", 10.0)
            if tree and tree.get("frame") and predicate(tree):
                return tree
            time.sleep(0.3)
        return tree

    def close(self):
        self.command("close")
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            print("note: the program did not end on WM_CLOSE")
        self.out.close()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def focus_window(title):
    for _ in range(100):
        found = xdotool("search", "--onlyvisible", "--name", f"^{title}$").split()
        if found:
            xdotool("windowfocus", found[0])
            time.sleep(0.4)
            return found[0]
        time.sleep(0.1)
    return None


def key(name):
    xdotool("key", name)
    time.sleep(0.6)


class Shot:
    """The screen's pixels in a rectangle."""

    def __init__(self, folder, x, y, w, h):
        path = os.path.join(folder, "shot.rgb")
        subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:" + path], check=True)
        self.w, self.h, self.data = w, h, open(path, "rb").read()

    def at(self, x, y):
        i = 3 * (y * self.w + x)
        return tuple(self.data[i:i + 3])

    def rows(self, x, color):
        """How many rows of a column have the colour."""
        return sum(1 for y in range(self.h) if self.at(x, y) == color)

    def box(self, test):
        """The bounding box (left, top, right, bottom) and the count of the pixels that pass the test."""
        xs, ys = [], []
        for y in range(self.h):
            for x in range(self.w):
                if test(self.at(x, y)):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys), len(xs)) if xs else None


def child(tree, predicate):
    return next(((i + 1, c) for i, c in enumerate(tree["children"]) if predicate(c)), (None, None))


def wine(*args):
    """A wine call's standard output. Through a file: the prefix's services, which the first call
    starts, would hold a pipe open."""
    path = os.path.join(OUT, "wine-out.txt")
    with open(path, "w") as out:
        subprocess.run([WINE, *args], stdout=out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    return open(path, errors="replace").read()


def set_dpi(dpi):
    key_path = r"HKCU\Control Panel\Desktop"
    if dpi is None:
        wine("reg", "delete", key_path, "/v", "LogPixels", "/f")
    else:
        wine("reg", "add", key_path, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")


def read_dpi():
    out = wine("reg", "query", r"HKCU\Control Panel\Desktop", "/v", "LogPixels")
    for line in out.splitlines():
        if "LogPixels" in line:
            return int(line.split()[-1], 0)
    return None


WATCHED = """script f;
$ITEMS {
    create form [Main];
}
$OBJECTS {
    Main {
        property title=strips;
        property width=300;
        property height=200;
        property color.i=16777215;
%s    }
}
"""
FINDING = 'f.qvs:11: warning: form "Main" has no property "titel"; the line is skipped; did you mean "title"?'


def watch_strips(dpi):
    """The findings strip and the banner at a DPI; gives the measures the two DPIs compare."""
    scale = dpi // 96
    folder = os.path.join(OUT, f"watch{dpi}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "res"))
    shutil.copy(os.path.join(SRC, "res", "icon.ico"), os.path.join(folder, "res"))

    def save(extra):
        with open(os.path.join(folder, "f.new"), "w") as f:
            f.write(WATCHED % extra)
        os.replace(os.path.join(folder, "f.new"), os.path.join(folder, "f.qvs"))
    save("        property titel=x;\n")
    probe = Probe(folder, "--watch", "f.qvs")
    measures = {}
    try:
        tree = probe.tree(lambda t: child(t, lambda c: c.get("class") == "QvlcFindings")[1] is not None, 60.0)
        if not check(tree is not None and tree.get("frame"), f"{dpi} DPI: the --watch window's tree is read"):
            return measures
        width = tree["frame"]["bounds"][2]
        number, strip = child(tree, lambda c: c.get("class") == "QvlcFindings")
        if not check(strip is not None, f"{dpi} DPI: the findings strip is an object of the form's tree: {tree['children']}"):
            return measures
        check(strip["role"] == ROLE_PUSHBUTTON and strip["name"] == "1 finding (click to list)",
              f"{dpi} DPI: a push button named by its first line ({strip['role']}, {strip['name']!r})")
        check(strip["state"] & FOCUSABLE and strip["state"] & COLLAPSED and not strip["state"] & EXPANDED,
              f"{dpi} DPI: focusable and collapsed (state {strip['state']:#x})")
        check(strip["description"] == "" and strip["default_action"] == "Press",
              f"{dpi} DPI: no description folded, the default action Press")
        check(strip["bounds"] == [0, 0, width, 26 * scale], f"{dpi} DPI: at the top, {26 * scale} pixels high: {strip['bounds']}")
        x, y = tree["origin"]
        shot = Shot(folder, x, y, width, 100 * scale)
        measures["amber rows"] = shot.rows(width - 1, AMBER)  # outside the focus mark
        letters = shot.box(lambda p: p[0] < 140 and p[2] < 60 and p[0] >= p[2])  # the strip's dark brown ink
        measures["letter rows"] = letters[3] - letters[1] + 1 if letters else 0
        check(measures["amber rows"] == 26 * scale, f"{dpi} DPI: the folded strip is {measures['amber rows']} pixels high on the screen")

        focus_window("strips")
        probe.mark()
        key("Tab")  # from the icon panel, the form's only control, to the strip
        heard = probe.wait(lambda l: l["kind"] == "event" and l["event"] == "focus" and l["class"] == "QvlcFindings", 5)
        check(heard is not None and heard["node"]["state"] & FOCUSED,
              f"{dpi} DPI: Tab reaches the strip, and its focus is told: {probe.events('focus')}")
        focused = Shot(folder, x, y, width, 26 * scale)
        check(sum(1 for i in range(width) if focused.at(i, 2 * scale) != AMBER) > width // 4,
              f"{dpi} DPI: the focused strip shows a dotted focus mark")
        probe.mark()
        key("Return")
        opened = probe.wait(lambda l: l["kind"] == "event" and l["event"] == "state" and l["class"] == "QvlcFindings", 5)
        check(opened is not None and opened["node"]["state"] & EXPANDED and opened["node"]["description"] == FINDING,
              f"{dpi} DPI: Enter opens it: expanded, the finding as description ({opened and opened['node']})")
        shot = Shot(folder, x, y, width, 100 * scale)
        check(shot.rows(width - 1, AMBER) == 42 * scale, f"{dpi} DPI: open, the strip is {shot.rows(width - 1, AMBER)} "
                                                          f"pixels high (one more line)")
        probe.mark()
        key("space")
        folded = probe.wait(lambda l: l["kind"] == "event" and l["event"] == "state" and l["class"] == "QvlcFindings", 5)
        check(folded is not None and folded["node"]["state"] & COLLAPSED and folded["node"]["description"] == "",
              f"{dpi} DPI: Space folds it")
        probe.mark()
        probe.command(f"press {number}")
        pressed = probe.wait(lambda l: l["kind"] == "event" and l["event"] == "state" and l["class"] == "QvlcFindings", 5)
        check(pressed is not None and pressed["node"]["state"] & EXPANDED, f"{dpi} DPI: the default action opens it")
        probe.mark()
        key("Tab")
        back = probe.wait(lambda l: l["kind"] == "event" and l["event"] == "focus" and l["class"] == "QvlcPanel", 5)
        check(back is not None and back["node"]["name"] == "Script menu", f"{dpi} DPI: Tab goes on to the icon panel")

        time.sleep(1.1)  # a new modification time
        probe.mark()
        save("        property left=abc;\n")
        alert = probe.wait(lambda l: l["kind"] == "event" and l["event"] == "alert", 15)
        check(alert is not None and alert["class"] == "QvlcBanner" and alert["node"]["role"] == ROLE_ALERT,
              f"{dpi} DPI: a broken save's banner is announced as an alert ({alert})")
        tree = probe.tree(lambda t: child(t, lambda c: c.get("class") == "QvlcBanner")[1] is not None)
        banner = child(tree, lambda c: c.get("class") == "QvlcBanner")[1] if tree else None
        if check(banner is not None, f"{dpi} DPI: the banner is an object of the form's tree"):
            shown = " ".join(banner["text"].replace("\r\n", "\n").split("\n"))
            check(banner["role"] == ROLE_ALERT and banner["name"] == shown and "'abc'" in shown,
                  f"{dpi} DPI: an alert named by its text: {banner['name']!r}")
            check(alert is not None and alert["node"]["name"] == banner["name"], f"{dpi} DPI: the alert event names it too")
            def red(shot):
                return sum(1 for i in range(0, len(shot.data), 3) if tuple(shot.data[i:i + 3]) == RED)
            check(red(Shot(folder, x, y, width, 20 * scale)) > width * 10 * scale, f"{dpi} DPI: the banner is red on the screen")
            key("Escape")
            tree = probe.tree(lambda t: child(t, lambda c: c.get("class") == "QvlcBanner")[1] is None)
            check(tree is not None and child(tree, lambda c: c.get("class") == "QvlcBanner")[1] is None,
                  f"{dpi} DPI: Escape closes the banner, as its cross does")
            check(red(Shot(folder, x, y, width, 20 * scale)) == 0, f"{dpi} DPI: and it is gone from the screen")
    finally:
        probe.close()
    return measures


DESIGNED = """script d;
$ITEMS {
    create form [Main];
    create label [Greeting];%s
}
$OBJECTS {
    Main {
        property title=Design me;
        property width=400;
        property height=300;
        property color.i=16777215;
    }
    Greeting {
        property title=Hello there;
        property left=20;
        property top=20;
        property color.i=65535;
    }%s
}
"""


def design(dpi, memo):
    """Design mode at a DPI: a click selects (the memo, or else the label); gives the measures."""
    scale = dpi // 96
    folder = os.path.join(OUT, f"design{dpi}{'memo' if memo else ''}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "res"))
    shutil.copy(os.path.join(SRC, "res", "icon.ico"), os.path.join(folder, "res"))
    with open(os.path.join(folder, "d.qvs"), "w") as f:
        f.write(DESIGNED % (("\n    create sysmemo [infomemo];", "\n    infomemo {\n        property color.i=16777215;\n    }")
                            if memo else ("", "")))
    probe = Probe(folder, "--design", "d.qvs")
    measures = {}
    try:
        tree = probe.tree(lambda t: child(t, lambda c: c["role"] == ROLE_STATUSBAR)[1] is not None, 60.0)
        status = child(tree, lambda c: c["role"] == ROLE_STATUSBAR)[1] if tree else None
        if not check(status is not None, f"design {dpi} DPI: the status strip is a status-bar child of the form"):
            return measures
        width, height = tree["frame"]["bounds"][2:]
        # The strip stands at the real client area's bottom. At 192 DPI Wine's frame is not exactly
        # twice its 96-DPI one, and the form's client size in script units (the frame's bounds) can
        # be one unit short of the real area: the strip's bottom may lie that much lower.
        left, top, strip_width, strip_height = status["bounds"]
        check(left == 0 and strip_width == width and strip_height == 20 * scale and
              0 <= top + strip_height - height <= (scale if scale > 1 else 0) and
              status["name"].startswith("Nothing selected"),
              f"design {dpi} DPI: at the bottom, {20 * scale} pixels high, named by its text: {status}")
        # The pictures below take that much more: what lies past the client area is the frame.
        x, y = tree["origin"]
        focus_window("Design me")
        probe.mark()
        # The memo fills the client area; the label stands at (20, 20).
        at = (200 * scale, 150 * scale) if memo else (30 * scale, 25 * scale)
        xdotool("mousemove", str(x + at[0]), str(y + at[1]), "click", "1")
        time.sleep(0.2)
        xdotool("mousemove", str(x + at[0] + 1), str(y + at[1] + 1))  # Wine hands the release over with a motion
        name = "infomemo" if memo else "Greeting"
        chosen = probe.wait(lambda l: l["kind"] == "event" and l["event"] == "selection", 10)
        # (The run shows the caption in lower case, as the language makes it.)
        check(chosen is not None and chosen["node"]["name"] == (name if memo else "hello there") and
              chosen["node"]["state"] & SELECTED,
              f"design {dpi} DPI: a click selects the {'memo' if memo else 'label'}, and a selection event names it: {chosen}")
        tree = probe.tree(lambda t: child(t, lambda c: c["role"] == ROLE_STATUSBAR)[1]["name"].startswith(name))
        status = child(tree, lambda c: c["role"] == ROLE_STATUSBAR)[1]
        check(status["name"].startswith(name + "  d.qvs:"), f"design {dpi} DPI: the status strip names the selection, "
                                                             f"its file and line: {status['name']!r}")
        number, selected = child(tree, lambda c: c["state"] & SELECTED)
        check(selected is not None and tree["selected"] == number and
              (selected["role"] == ROLE_TEXT if memo else selected["name"] == "hello there"),
              f"design {dpi} DPI: the selected child is the {'memo' if memo else 'label'}: {selected}")
        if memo:
            probe.mark()
            key("Tab")
            moved = probe.wait(lambda l: l["kind"] == "event" and l["event"] == "selection", 10)
            renamed = probe.wait(lambda l: l["kind"] == "event" and l["event"] == "name" and
                                 l["node"]["role"] == ROLE_STATUSBAR, 10)
            check(moved is not None and moved["node"]["name"] != name,
                  f"design: Tab selects the next object, and a selection event names it: {moved}")
            check(renamed is not None and not renamed["node"]["name"].startswith(name),
                  f"design: the status strip's new text is told: {renamed}")
        else:
            shot = Shot(folder, x, y, width, height + scale - 1)
            marks = shot.box(lambda p: p == MARK)
            measures["mark box"] = (marks[2] - marks[0] + 1, marks[3] - marks[1] + 1) if marks else (0, 0)
            measures["mark pixels"] = marks[4] if marks else 0
            # Left of the text: the icon panel stands over the strip's right end.
            measures["status rows"] = shot.rows(2, PAPER)
            painted = [row for row in range(shot.h) if shot.at(2, row) == PAPER]
            strip_top = painted[0] if painted else height - 20 * scale
            strip = Shot(folder, x, y + strip_top, width // 2, 20 * scale)
            ink = strip.box(lambda p: sum(p) < 150)
            measures["status letters"] = ink[3] - ink[1] + 1 if ink else 0
            check(measures["status rows"] == 20 * scale,
                  f"design {dpi} DPI: the status strip is {measures['status rows']} pixels high on the screen")
    finally:
        probe.close()
    return measures


def ratio(what, low, high):
    value = high / low if low else 0
    check(1.8 <= value <= 2.25, f"{what}: {low} at 96 DPI, {high} at 192 DPI (x{value:.2f})")


def main():
    own = not os.environ.get("WINEPREFIX")
    os.makedirs(OUT, exist_ok=True)
    if own:
        os.environ["WINEPREFIX"] = os.path.join(OUT, "wineprefix")
        os.makedirs(os.environ["WINEPREFIX"], exist_ok=True)  # wineserver starts only in a folder that exists
        subprocess.run(["wineserver", "-p"])
    before = read_dpi()
    try:
        set_dpi(96)
        strips96 = watch_strips(96)
        design(96, memo=True)
        design96 = design(96, memo=False)
        set_dpi(192)
        strips192 = watch_strips(192)
        design192 = design(192, memo=False)
    finally:
        set_dpi(before)
        if own:
            subprocess.run(["wineserver", "-k"])
    for key_name in ("amber rows", "letter rows"):
        ratio(f"the findings strip's {key_name}", strips96.get(key_name, 0), strips192.get(key_name, 0))
    ratio("the design layer's marks (outline and handles), width", design96.get("mark box", (0, 0))[0],
          design192.get("mark box", (0, 0))[0])
    ratio("the design layer's marks, height", design96.get("mark box", (0, 0))[1], design192.get("mark box", (0, 0))[1])
    ratio("the design layer's mark pixels", design96.get("mark pixels", 0), design192.get("mark pixels", 0))
    ratio("the design status strip's rows", design96.get("status rows", 0), design192.get("status rows", 0))
    ratio("the design status strip's letters", design96.get("status letters", 0), design192.get("status letters", 0))
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
