#!/usr/bin/python3
"""MSAA against the report, under Wine: for each script the form's IAccessible, read by
msaa_probe.exe from the running cmpqvl12.exe, has the children, roles, names, descriptions,
locations, states and default actions of the `accessibility` tree that qvlc-inspect.exe reports;
the memo's own edit window reads as the same node, with its text as value; the memo has the focus
when the window opens, Tab moves it on and a label's accelerator moves it
to the control after the label; the push button's default action
opens the host menu, and "Stop script" chosen there ends the program with exit code 0.

Usage: msaa_test.py WINE WIN_BIN_DIR SOURCE_DIR
"""
import json
import os
import subprocess
import sys

WINE, BIN, SRC = sys.argv[1:4]
ROLES = {"frame": 10, "label": 41, "text": 42, "push button": 43}   # ROLE_SYSTEM_...
INVISIBLE, OFFSCREEN, FOCUSABLE, FOCUSED = 0x8000, 0x10000, 0x100000, 0x4
SCRIPTS = ["dev.qvs", "notes.qvs", "dialog.qvs", "gallery.qvs", "colors.qvs",
           "../../tests/gui/a11y/labels.qvs", "../../tests/gui/a11y/covered.qvs", "../../tests/gui/a11y/keys.qvs"]
PINS = ["--pin", "system.datetime.now=2026-01-02 03:04:05", "--pin", "system.datetime.date=2026-01-02",
        "--pin", "system.datetime.time=03:04:05", "--pin", "libs.datetime.time=03:04:05",
        "--pin", "system.hardware.memory.memload=42", "--pin", "system.hardware.memory.phystotal=8192",
        "--pin", "system.hardware.cpu.count=4"]
failures = []


def check(condition, what):
    print("ok" if condition else "FAIL:", what)
    if not condition:
        failures.append(what)


def run(*args):
    # A wine call that meets its wineserver still shutting down prints nothing; once more, then.
    for _ in range(2):
        out = subprocess.run([WINE, *args], capture_output=True, cwd=BIN, timeout=180).stdout
        if out.strip():
            break
    return out.decode("utf-8", "replace")


def msaa_view(node):
    """A report node as MSAA gives it."""
    states = set(node["states"])
    return {"role": ROLES[node["role"]], "name": node["name"], "description": node["description"],
            "bounds": node["bounds"], "showing": "showing" in states, "focusable": "focusable" in states,
            "default_action": "Press" if "press" in node["actions"] else ""}


def probe_view(node):
    return {"role": node["role"], "name": node["name"], "description": node["description"],
            "bounds": node["bounds"], "showing": not node["state"] & (INVISIBLE | OFFSCREEN),
            "focusable": bool(node["state"] & FOCUSABLE), "default_action": node["default_action"]}


def compare(script):
    report = json.loads(run("qvlc-inspect.exe", *PINS, "-run", script))["accessibility"]
    seen = json.loads(run("msaa_probe.exe", "--keys", "--", "cmpqvl12.exe", *PINS, "-run", script))
    want = [msaa_view(report)] + [msaa_view(c) for c in report["children"]]
    got = [probe_view(seen["frame"])] + [probe_view(c) for c in seen["children"]]
    want[0]["bounds"][:2] = got[0]["bounds"][:2] = [0, 0]
    check(len(want) == len(got), f"{script}: {len(got) - 1} children, the report {len(want) - 1}")
    for i, (w, g) in enumerate(zip(want, got)):
        for key in w:
            check(w[key] == g[key], f"{script}: node {i} {key}: report {w[key]!r}, MSAA {g[key]!r}")
    memo = next((c for c in report["children"] if c["role"] == "text"), None)
    if memo is not None:
        own = seen.get("memo_window")
        check(own is not None and probe_view(own) == msaa_view(memo),
              f"{script}: the memo's own window reads as its node: {own}")
        check(seen.get("memo_value_length", 0) > 0 or script.endswith(("covered.qvs", "keys.qvs")),
              f"{script}: the memo's value is its text")
    order = [i + 1 for i, c in enumerate(report["children"]) if "focusable" in c["states"]]
    first = next((i + 1 for i, c in enumerate(report["children"]) if "focused" in c["states"]), -1)
    check(seen["focused"] == first, f"{script}: child {seen['focused']} has the focus at start, the report says {first}")
    if len(order) > 1:
        check(seen["focused_after_tab"] == order[1], f"{script}: Tab moves the focus to child {order[1]} "
                                                     f"(MSAA: {seen['focused_after_tab']})")
        check(seen["focused_after_two_tabs"] == order[0], f"{script}: a second Tab comes round to child {order[0]}")
    if script.endswith("keys.qvs"):
        button = next(i + 1 for i, c in enumerate(report["children"]) if c["role"] == "push button")
        check(seen["focused_after_alt_g"] == button, f"{script}: Alt+G, the label's accelerator, sends the focus "
                                                     f"to the panel (MSAA: {seen['focused_after_alt_g']})")


def press():
    seen = json.loads(run("msaa_probe.exe", "--press", "--", "cmpqvl12.exe", "-run", "colors.qvs"))
    check(seen.get("menu_opened") is True, "the push button's default action opens the host menu")
    check(seen.get("exit_code") == 0, f"Down, Enter choose Stop script: exit code {seen.get('exit_code')}")


def main():
    for script in SCRIPTS:
        compare(script)
    press()
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
