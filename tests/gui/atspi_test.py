#!/usr/bin/python3
"""What a screen reader reads from the real cmpqvl12, through AT-SPI.

Run by atspi_test.sh inside a private D-Bus session with the accessibility bus, on an X server.
For every script: the tree pyatspi walks (roles, names, descriptions, extents, states, actions)
equals the `accessibility` tree of qvlc-inspect's report. Then the icon panel's press action opens
the host menu, a --watch reload renames a label, and the keyboard alone reaches the memo and the
panel, opens the menu and stops the script (exit code 0). Under --watch, the findings strip is a
push button Tab reaches that Enter, Space and its press action open and fold (its findings its
description while open), and a broken save's banner is an alert named by its text, announced.

Usage: atspi_test.py BIN_DIR SOURCE_DIR OUT_DIR
"""
import contextlib
import json
import os
import shutil
import subprocess
import sys
import time

import pyatspi

BIN, SRC, OUT = sys.argv[1:4]
INSPECT = os.path.join(BIN, "qvlc-inspect")
PROGRAM = os.path.join(BIN, "cmpqvl12")
FIXTURES = os.path.join(SRC, "tests", "gui", "a11y")

# Every library reference the samples read that changes from run to run gives a fixed text, so
# the report and the window show the same values.
PINS = [
    "system.datetime.now=2026-01-02 03:04:05", "system.datetime.date=2026-01-02",
    "system.datetime.time=03:04:05", "libs.datetime.time=03:04:05",
    "system.hardware.memory.memload=42", "system.hardware.memory.phystotal=8192",
    "system.hardware.cpu.count=4",
]
PIN_ARGS = [arg for pin in PINS for arg in ("--pin", pin)]

# The states the report speaks of; pyatspi writes "multi line" for "multi-line".
STATES = {"showing", "focusable", "focused", "editable", "multi-line"}

failures = []


def check(condition, what):
    print("ok" if condition else "not ok", what[:100])
    if not condition:
        failures.append(what)
        print("FAIL:", what)
    return condition


def wait_for(probe, seconds=15.0, step=0.1):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            value = probe()
        except Exception:  # the tree changes under us while the window is rebuilt
            value = None
        if value:
            return value
        time.sleep(step)
    return None


def report_of(script):
    out = subprocess.run([INSPECT, *PIN_ARGS, "-run", script], capture_output=True, text=True, cwd=SRC)
    return json.loads(out.stdout)


def start(*args):
    process = subprocess.Popen([PROGRAM, *PIN_ARGS, *args], cwd=SRC)
    process.windows = 99
    return process


@contextlib.contextmanager
def running(*args):
    """The program for the length of a with block; it is stopped if it still runs at the end."""
    process = start(*args)
    try:
        yield process
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()


def settled(process):
    """Waits for the frame and counts the program's mapped windows."""
    frame = wait_for(lambda: frame_of(process))
    time.sleep(0.3)
    process.windows = visible_windows(process)
    return frame


def application_of(process):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == process.pid:
            return app
    return None


def child_where(node, test):
    """The first child of the node that passes the test; None for none, or for no node."""
    if node is None:
        return None
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None and test(child):
            return child
    return None


def frame_of(process):
    return child_where(application_of(process),
                       lambda c: c.getRoleName() == "frame" and c.getState().contains(pyatspi.STATE_SHOWING))


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [e.x, e.y, e.width, e.height]


def states(node):
    names = {pyatspi.stateToString(s).replace(" ", "-") for s in node.getState().getStates()}
    return sorted(names & STATES)


def sorted_states(tree):
    copy = dict(tree, states=sorted(tree["states"]))
    copy["children"] = [sorted_states(c) for c in tree["children"]]
    return copy


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    # Qt's own text edit offers its focus action besides; the report lists what the window adds.
    return [action.getName(i) for i in range(action.nActions) if action.getName(i) != "SetFocus"]


def read(node, origin):
    """The node as the report writes it; extents in the frame's client coordinates."""
    x, y, w, h = extents(node)
    children = [] if node.getRoleName() != "frame" else [
        read(node.getChildAtIndex(i), origin) for i in range(node.childCount)]
    return {"role": node.getRoleName(), "name": node.name, "description": node.description,
            "bounds": [x - origin[0], y - origin[1], w, h], "states": states(node),
            "actions": actions(node), "children": children}


def without_focus(tree):
    """Without a window manager the window is never made active, so nothing has the focus."""
    copy = dict(tree, states=[s for s in tree["states"] if s != "focused"])
    copy["children"] = [without_focus(c) for c in tree["children"]]
    return copy


def compare_tree(script):
    expected = report_of(script)["accessibility"]
    with running("-run", script) as process:
        frame = wait_for(lambda: frame_of(process))
        if not check(frame is not None, f"{script}: no frame reaches AT-SPI"):
            return
        origin = extents(frame)[:2]
        seen = wait_for(lambda: read(frame, origin) if frame.childCount == len(expected["children"]) else None)
        if not check(seen is not None, f"{script}: the frame has {frame.childCount} children, "
                                       f"the report {len(expected['children'])}"):
            return
        expected, seen = sorted_states(without_focus(expected)), without_focus(seen)
        for i, (want, got) in enumerate(zip([expected] + expected["children"], [seen] + seen["children"])):
            for key in ("role", "name", "description", "bounds", "states", "actions"):
                check(want[key] == got[key], f"{script}: node {i} {key}: report {want[key]!r}, AT-SPI {got[key]!r}")


def find(node, role, name=None, depth=6):
    if node is None or depth < 0:
        return None
    if node.getRoleName() == role and (name is None or node.name == name):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), role, name, depth - 1)
        if found is not None:
            return found
    return None


def visible_windows(process):
    return len(subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                              capture_output=True, text=True).stdout.split())


def showing_menu(process):
    """Whether a popup window of the program (the host menu) is mapped now, besides the windows it
    had once its frame was up. Qt lists no popup among the application's children; readers learn
    of a menu from its focus events."""
    return visible_windows(process) > process.windows


def events_during(action, kinds, seconds=3.0):
    """Runs the action and collects the events of those kinds for those seconds: for each its type,
    the role and name of its source and the names of the source's parent's children."""
    from gi.repository import GLib
    seen = []

    def heard(event):
        try:
            source = event.source
            if event.type.startswith("object:state-changed:focused") and not event.detail1:
                return
            parent = source.parent
            siblings = [parent.getChildAtIndex(i).name for i in range(parent.childCount)] if parent else []
            seen.append((source.getRoleName(), source.name, parent.getRoleName() if parent else "", siblings,
                         str(event.type)))
        except Exception:
            pass
    pyatspi.Registry.registerEventListener(heard, *kinds)
    GLib.timeout_add(100, lambda: (action(), False)[1])
    GLib.timeout_add(int(seconds * 1000), lambda: (pyatspi.Registry.stop(), False)[1])
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(heard, *kinds)
    return seen


def focus_events_during(action, seconds=3.0):
    return events_during(action, ("object:state-changed:focused", "focus:"), seconds)


def panel_action_opens_menu():
    """The press action opens the host menu on its first entry, and a reader hears the entries."""
    with running("-run", "samples/notes.qvs") as process:
        frame = settled(process)
        panel = find(frame, "push button", "Script menu")
        if not check(panel is not None, "the icon panel is a push button named Script menu"):
            return
        heard = focus_events_during(lambda: panel.queryAction().doAction(0))
        check(showing_menu(process), "the panel's press action opens the host menu")
        items = [h for h in heard if h[0] == "menu item"]
        check(bool(items) and items[0][1] == "Update form", f"the menu's first entry is focused and read: {heard}")
        check(bool(items) and items[0][3] == ["Update form", "Stop script", "Script Code", "About Quorvel"],
              f"the host menu's entries are read: {items[0][3] if items else None}")
        xdotool("key", "Down", "Return")
        check(process.wait(timeout=10) == 0, "Stop script chosen in that menu ends with exit code 0")


def about_box_readable():
    """About, chosen from the keyboard-opened menu, is a dialog whose text and button are read."""
    with running("-run", "samples/colors.qvs") as process:
        frame = settled(process)
        find(frame, "push button", "Script menu").queryAction().doAction(0)
        wait_for(lambda: showing_menu(process))
        xdotool("key", "Down", "Down", "Down", "Return")

        def box():
            app = application_of(process)
            dialog = find(app, "dialog")
            return dialog if dialog is not None and dialog.getState().contains(pyatspi.STATE_SHOWING) else None
        dialog = wait_for(box)
        if not check(dialog is not None, "the About box reaches AT-SPI as a dialog"):
            return
        text = find(dialog, "label")
        check(text is not None and text.name.startswith("This is sample of Quorvel program."),
              f"the About box's text is read: {text.name[:40] if text else None!r}")
        check(find(dialog, "push button", "OK") is not None, "the About box's OK button is read")


def reload_renames_label():
    folder = os.path.join(OUT, "watch")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    script = os.path.join(folder, "watched.qvs")
    source = open(os.path.join(FIXTURES, "labels.qvs")).read()
    open(script, "w").write(source.replace("script labels;", "script watched;"))
    with running("--watch", script) as process:
        def label(name):
            frame = frame_of(process)
            return find(frame, "label", name) if frame is not None else None
        check(wait_for(lambda: label("Name & more")) is not None, "before the reload the label reads 'Name & more'")
        time.sleep(1.1)  # a new modification time

        def edit():
            with open(script + ".new", "w") as f:
                f.write(open(script).read().replace('"&Name && more"', '"&Renamed"'))
            os.replace(script + ".new", script)
        # A reader hears of the rebuilt window: a new frame among the application's children.
        heard = events_during(edit, ("object:children-changed", "window:", "object:state-changed:showing",
                                     "object:property-change:accessible-name"), seconds=4.0)
        check(any(h[0] == "frame" or h[1] == "Renamed" for h in heard),
              f"the reload is announced (a new frame or a renamed label): {[(h[4], h[0], h[1]) for h in heard]}")
        check(wait_for(lambda: label("Renamed")) is not None, "after the reload AT-SPI reads the new name 'Renamed'")
        check(label("Name & more") is None, "the old name is gone after the reload")


def all_states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def watch_strips():
    """The findings strip and the error banner of --watch, read and worked through AT-SPI and
    the keyboard."""
    folder = os.path.join(OUT, "strips")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    script = os.path.join(folder, "strips.qvs")
    body = ("script strips;\n$ITEMS {\n    create form [Main];\n    create sysmemo [infomemo];\n}\n$OBJECTS {\n"
            "    Main {\n        property title=strips;\n        property width=400;\n        property height=200;\n"
            "%s    }\n}\n")

    def save(extra):
        with open(script + ".new", "w") as f:
            f.write(body % extra)
        os.replace(script + ".new", script)
    save("        property titel=x;\n")
    finding = f'{script}:11: warning: form "Main" has no property "titel"; the line is skipped; did you mean "title"?'
    with running("--watch", script) as process:
        frame = settled(process)
        strip = wait_for(lambda: find(frame_of(process), "push button", "1 finding (click to list)"))
        if not check(strip is not None, "the findings strip is a push button named by its first line"):
            return
        check(strip.parent is not None and strip.parent.getRoleName() == "frame",
              "the strip is a child of the window's frame")
        check({"focusable", "expandable", "collapsed"} <= all_states(strip) and "expanded" not in all_states(strip),
              f"folded: focusable, expandable, collapsed ({sorted(all_states(strip))})")
        check(strip.description == "" and actions(strip) == ["press"],
              f"folded: no description, the press action ({strip.description!r}, {actions(strip)})")
        folded_height = extents(strip)[3]
        unfocused = pixels_of(strip)

        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "^strips$").split()[0])
        xdotool("windowfocus", "--sync", window)
        check(wait_for(lambda: focused(process) == "text"), "the memo has the focus when the window opens")
        xdotool("key", "--window", window, "Tab")
        check(wait_for(lambda: focused(process) == "push button"), "Tab moves from the memo to the icon panel")
        heard = focus_events_during(lambda: xdotool("key", "--window", window, "Tab"))
        check(any(h[0] == "push button" and h[1].startswith("1 finding") for h in heard),
              f"Tab from the panel (the last control) reaches the strip, and a reader hears it: {heard}")
        check(pixels_of(strip) != unfocused, "the focused strip shows a focus mark")
        heard = events_during(lambda: xdotool("key", "--window", window, "Return"),
                              ("object:state-changed:expanded", "object:property-change:accessible-name"), seconds=2.0)
        check(any(h[1] == "1 finding (click to fold)" for h in heard), f"a reader hears the strip open: {heard}")
        strip = wait_for(lambda: find(frame_of(process), "push button", "1 finding (click to fold)"))
        check(strip is not None and "expanded" in all_states(strip), "Enter opens the strip (expanded)")
        if strip is not None:
            check(strip.description == finding, f"open, its description lists the finding: {strip.description!r}")
            check(extents(strip)[3] > folded_height, f"open, the strip is higher ({folded_height} -> {extents(strip)[3]})")
        xdotool("key", "--window", window, "space")
        strip = wait_for(lambda: find(frame_of(process), "push button", "1 finding (click to list)"))
        check(strip is not None and "expanded" not in all_states(strip), "Space folds it again")
        xdotool("key", "--window", window, "Tab")
        check(wait_for(lambda: focused(process) == "text"), "Tab from the strip goes on to the memo")
        if strip is not None:
            strip.queryAction().doAction(0)
            check(wait_for(lambda: find(frame_of(process), "push button", "1 finding (click to fold)")) is not None,
                  "the press action opens the strip as a click does")

        time.sleep(1.1)  # a new modification time
        heard = events_during(lambda: save("        property left=abc;\n"),
                              ("object:state-changed:showing", "object:children-changed", "window:"), seconds=4.0)
        alert = wait_for(lambda: find(frame_of(process), "alert"))
        if not check(alert is not None, "a broken save shows the banner as an alert in the frame"):
            return
        check("abc" in alert.name and "error" in alert.name, f"the alert is named by the banner's text: {alert.name!r}")
        check(any(h[0] == "alert" and h[1] == alert.name for h in heard),
              f"the alert is announced as it appears: {[(h[4], h[0], h[1][:30]) for h in heard]}")
        check(find(alert, "push button", "Dismiss") is not None, "the banner's close button is named Dismiss")

        def red(pixels):
            return sum(1 for i in range(0, len(pixels) - 2, 3)
                       if pixels[i] > 150 and pixels[i + 1] < 60 and pixels[i + 2] < 60)
        place = extents(alert)
        check(wait_for(lambda: red(pixels_at(*place)) > 500), f"the banner is red on the screen at {place}")
        xdotool("key", "--window", window, "Escape")
        gone = wait_for(lambda: frame_of(process) is not None and find(frame_of(process), "alert") is None)
        check(gone is True, "Escape closes the banner, as its close button does")
        check(red(pixels_at(*place)) == 0, "and it is gone from the screen")


@contextlib.contextmanager
def designing(name, items, blocks):
    """cmpqvl12 --design on a script of a 400 x 300 form Main with the label Greeting at (20, 20)
    and the given further items and blocks; yields the process, its frame, its X window and the
    script's path and lines."""
    folder = os.path.join(OUT, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    script = os.path.join(folder, "d.qvs")
    text = ("script d;\n$ITEMS {\n    create form [Main];\n    create label [Greeting];\n%s}\n$OBJECTS {\n"
            "    Main {\n        property title=Design me;\n        property width=400;\n        property height=300;\n"
            "    }\n    Greeting {\n        property title=Hello there;\n        property left=20;\n"
            "        property top=20;\n    }\n%s}\n") % (items, blocks)
    with open(script, "w") as f:
        f.write(text)
    with running("--design", script) as process:
        frame = settled(process)
        window = xdotool("search", "--onlyvisible", "--name", "^Design me$").split()[0]
        yield process, frame, window, script, text.split("\n")


def status_strip(process):
    return child_where(frame_of(process), lambda c: c.getRoleName() == "status bar")


def block_line(lines, opening):
    return 1 + lines.index(opening)


def design_selection():
    """Design mode: the object a click or Tab selects is marked selected in the frame, and a reader
    hears the state change; the status strip is a status bar among the frame's children, named by
    its text, and a reader hears it change."""
    with designing("design", "", "") as (process, frame, window, script, lines):
        label = find(frame, "label", "hello there")
        if not check(label is not None and "selected" not in all_states(label), "design mode: the label, not selected"):
            return
        strip = wait_for(lambda: status_strip(process))
        if not check(strip is not None, "the status strip is a status bar among the frame's children"):
            return
        check(strip.parent is not None and strip.parent.getRoleName() == "frame", "the strip's parent is the frame")
        check(strip.name == "Nothing selected: click an object or press Tab", f"it is named by its text: {strip.name!r}")
        x, y, width, height = extents(frame)
        place = extents(strip)
        check(place == [x, y + height - 20, width, 20], f"it lies along the frame's bottom: {place}, frame {extents(frame)}")
        pixels = pixels_at(place[0] + 2, place[1] + 3, 4, 4)
        check(all(tuple(pixels[i:i + 3]) == (255, 255, 225) for i in range(0, len(pixels), 3)),
              f"the strip's place shows the pale strip on the screen: {tuple(pixels[:3])}")
        panel = extents(find(frame, "push button", "Script menu"))
        corner = pixels_at(panel[0] + 10, place[1] + 5, 10, 10)
        check(any(tuple(corner[i:i + 3]) != (255, 255, 225) for i in range(0, len(corner), 3)),
              f"the icon panel at the strip's end is not covered by it (panel at {panel})")

        heard = events_during(lambda: xdotool("mousemove", str(x + 30), str(y + 25), "click", "1"),
                              ("object:state-changed:selected", "object:property-change:accessible-name"), seconds=2.0)
        label = wait_for(lambda: find(frame_of(process), "label", "hello there"))
        check(label is not None and "selected" in all_states(label), "a click selects the label: it is marked selected")
        check(any(h[1] == "hello there" and "selected" in h[4] for h in heard), f"and a reader hears it: {heard}")
        named = f"Greeting  {script}:{block_line(lines, '    Greeting {')}  20, 20  59 x 13"
        strip = wait_for(lambda: (lambda s: s if s is not None and s.name == named else None)(status_strip(process)))
        check(strip is not None, f"the strip now names the label, its line and bounds: {named!r}")
        check(any(h[0] == "status bar" and h[1] == named and "accessible-name" in h[4] for h in heard),
              f"and a reader hears the strip's new name: {[(h[4], h[0], h[1][:30]) for h in heard]}")
        xdotool("key", "--window", window, "Tab")
        check(wait_for(lambda: "selected" in all_states(frame_of(process))), "Tab selects the next object, the form")
        check("selected" not in all_states(find(frame_of(process), "label", "hello there")), "the label is no longer selected")
        named = f"Main  {script}:{block_line(lines, '    Main {')}  0, 0  400 x 300"
        check(wait_for(lambda: status_strip(process).name == named), f"the strip follows the selection to the form: {named!r}")


def design_memo():
    """Design mode with the memo, which Qt's own text widget describes: a click or Tab that
    selects it marks it selected as a label is marked, and it loses the mark when the selection
    moves on; its text, role and name stay Qt's."""
    with designing("design-memo", "    create sysmemo [infomemo];\n",
                   "    infomemo {\n        load __LINKEDCODE__;\n    }\n") as (process, frame, window, script, lines):
        memo = find(frame, "text", "infomemo")
        if not check(memo is not None and "selected" not in all_states(memo), "design mode: the memo, not selected"):
            return
        check({"editable", "multi line"} <= all_states(memo) and "selectable" not in all_states(memo),
              f"the memo keeps Qt's states, and is not selectable while not selected: {sorted(all_states(memo))}")
        text = memo.queryText().getText(0, -1)
        check("greeting" in text.lower() and memo.queryText().characterCount == len(text),
              f"the memo keeps Qt's text interface: its lines are read ({text[:40]!r})")
        memo_named = f"infomemo  {script}:{block_line(lines, '    infomemo {')}  0, 0  384 x 261"

        def selected(role, name):
            node = find(frame_of(process), role, name)
            return node is not None and "selected" in all_states(node)

        # The memo lies over the label: a click there selects the memo.
        x, y = extents(frame)[:2]
        heard = events_during(lambda: xdotool("mousemove", str(x + 30), str(y + 25), "click", "1"),
                              ("object:state-changed:selected",), seconds=2.0)
        check(wait_for(lambda: selected("text", "infomemo")), "a click on the memo marks it selected")
        check(any(h[0] == "text" and h[1] == "infomemo" for h in heard), f"and a reader hears it: {heard}")
        check(wait_for(lambda: status_strip(process).name == memo_named),
              f"the strip names the memo: {status_strip(process).name if status_strip(process) else None!r}")
        # Tab goes round the form, the memo and the label.
        heard = events_during(lambda: xdotool("key", "--window", window, "Tab"), ("object:state-changed:selected",),
                              seconds=2.0)
        check(wait_for(lambda: selected("label", "hello there")), "Tab selects the label")
        check(not selected("text", "infomemo"), "the memo is no longer selected")
        check(any(h[0] == "text" and h[1] == "infomemo" for h in heard), f"and a reader hears it: {heard}")
        heard = events_during(lambda: xdotool("key", "--window", window, "shift+Tab"),
                              ("object:state-changed:selected",), seconds=2.0)
        check(wait_for(lambda: selected("text", "infomemo")), "Shift+Tab from the label selects the memo")
        check(not selected("label", "hello there"), "and the label loses the mark")
        check(any(h[0] == "text" and h[1] == "infomemo" for h in heard) and any(h[1] == "hello there" for h in heard),
              f"a reader hears both changes: {heard}")
        check(wait_for(lambda: status_strip(process).name == memo_named), "the strip follows the selection to the memo")
        memo = find(frame_of(process), "text", "infomemo")
        check(memo.queryText().getText(0, -1) == text, "the selected memo's text is read as before")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, check=True).stdout.strip()


def focused(process):
    child = child_where(frame_of(process), lambda c: c.getState().contains(pyatspi.STATE_FOCUSED))
    return child.getRoleName() if child is not None else None


def pixels_of(node):
    """The screen's pixels where a node lies."""
    return pixels_at(*extents(node))


def pixels_at(x, y, w, h):
    path = os.path.join(OUT, "node.rgb")
    subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:" + path], check=True)
    return open(path, "rb").read()


def keyboard_only():
    script = os.path.join(FIXTURES, "keys.qvs")
    with running("-run", script) as process:
        frame = settled(process)
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", str(process.pid)).split()[0])
        xdotool("windowfocus", "--sync", window)
        check(wait_for(lambda: focused(process) == "text"), "the memo has the focus when the window opens")
        memo = find(frame, "text")
        panel = find(frame, "push button", "Script menu")
        unfocused = pixels_of(panel)
        text_before = memo.queryText().getText(0, -1)

        xdotool("key", "--window", window, "Tab")
        check(wait_for(lambda: focused(process) == "push button"), f"Tab moves from the memo to the panel ({focused(process)})")
        check(memo.queryText().getText(0, -1) == text_before, "Tab in the memo types no tab")
        time.sleep(0.3)
        check(pixels_of(panel) != unfocused, "the focused panel shows a focus mark")
        xdotool("key", "--window", window, "shift+Tab")
        check(wait_for(lambda: focused(process) == "text"), "Shift+Tab moves back to the memo")
        xdotool("key", "--window", window, "alt+g")
        check(wait_for(lambda: focused(process) == "push button"), "the accelerator of '&Go to the menu' moves the focus on")
        check(memo.queryText().getText(0, -1) == text_before, "the accelerator types nothing into the memo")

        xdotool("key", "Return")
        check(wait_for(lambda: showing_menu(process)), "Enter on the panel opens the host menu")
        xdotool("key", "Escape")
        check(wait_for(lambda: not showing_menu(process)), "Escape closes the host menu")
        check(process.poll() is None, "the program runs on after Escape")
        xdotool("key", "space")
        check(wait_for(lambda: showing_menu(process)), "Space on the panel opens the host menu")
        xdotool("key", "Escape")
        check(wait_for(lambda: not showing_menu(process)), "Escape closes the host menu opened by Space")

        # Enter opens the menu on its first entry; Down goes to "Stop script"; Enter chooses it.
        xdotool("key", "Return")
        wait_for(lambda: showing_menu(process))
        xdotool("key", "Down")
        time.sleep(0.2)
        xdotool("key", "Return")
        check(process.wait(timeout=10) == 0, "Tab, Enter, Down, Enter: Stop script ends with exit code 0")


def main():
    os.makedirs(OUT, exist_ok=True)
    samples = [f"samples/{name}" for name in ("dev.qvs", "notes.qvs", "code.qvs", "dialog.qvs", "gallery.qvs", "colors.qvs")]
    fixtures = [os.path.join(FIXTURES, name) for name in ("labels.qvs", "covered.qvs", "keys.qvs")]
    for script in samples + fixtures:
        compare_tree(script)
    panel_action_opens_menu()
    about_box_readable()
    reload_renames_label()
    watch_strips()
    design_selection()
    design_memo()
    keyboard_only()
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
