#!/usr/bin/env python3
"""Runs every golden script through the Linux qvlc-inspect and through qvlc-inspect.exe under Wine
and checks that both reports are the same once the figures that can only differ by platform are
masked. Usage: compare_reports.py LINUX_INSPECT WINE INSPECT_EXE SOURCE_DIR

Masked, because the platforms answer them differently by nature:
- the script's folder wherever a text holds it (script.path, error messages, ...): Linux writes
  "/tmp/qvlc-wine-.../case", Windows the same folder as Wine's drive "Z:\\tmp\\qvlc-wine-...\\case";
  both become <DIR>, and the path separators in such a text are compared as "/".
- in a script that reads the machine's or the moment's figures ($system.winver, $system.hardware,
  $system.datetime, $math.random, see VOLATILE): object captions, hints and texts, variable values
  and message texts; everything else (code, tables, positions, colours, errors) is compared.
- the width and height of labels sized by their text (auto_size): each window system measures
  text in its own pixels.
- the window's outer width and height: on Windows they are the client area plus the system's real
  frame (Wine's here), on Linux plus the classic frame the window manager's is drawn around; the
  client area and everything in it are compared (wine_frame_test.sh checks the outer sizes).
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

linux_inspect, wine, exe, source = (os.path.abspath(a) if i != 1 else a for i, a in enumerate(sys.argv[1:5]))
golden = os.path.join(source, "tests", "golden")

# References whose values are the machine's or the moment's: a value holding one is masked.
VOLATILE = re.compile(r"\$[a-z.]*(winver|hardware|datetime|random|memory|processor)", re.I)


def scripts():
    """The golden scripts: NAME.qvs of each area, and CASE/CASE.qvs of the load cases."""
    for root, _dirs, files in sorted(os.walk(golden)):
        case = os.path.basename(root)
        for name in sorted(files):
            if name.endswith(".qvs") and (os.path.dirname(root) != os.path.join(golden, "load") or name == case + ".qvs"):
                yield os.path.join(root, name)


def run(command, cwd):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for _ in range(2):
        done = subprocess.run(command, cwd=cwd, capture_output=True, timeout=120, env=env)
        # A wine call that ends with an error code and no output at all never started the program
        # (it happens now and then on a loaded machine): once more, then.
        if command[0] != wine or done.returncode == 0 or done.stdout or done.stderr:
            break
        print(f"wine ended with code {done.returncode} without any output; once more", file=sys.stderr)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def normalise(value, folder_forms):
    if isinstance(value, dict):
        return {k: normalise(v, folder_forms) for k, v in value.items()}
    if isinstance(value, list):
        return [normalise(v, folder_forms) for v in value]
    if isinstance(value, str):
        for form in folder_forms:
            value = value.replace(form, "<DIR>")
        if "<DIR>" in value:
            value = value.replace("\\", "/")
        return value
    return value


def mask_volatile(report, script_text):
    """In a script that reads the machine's or the moment's figures, the texts they can reach (object
    captions and hints, variable values, message texts) are masked; the widths of labels sized by
    their text are masked everywhere, as each window system measures text in its own pixels (in the
    accessible tree too)."""
    volatile = bool(VOLATILE.search(script_text))

    def walk(value, key=None):
        if isinstance(value, dict):
            out = {}
            for k, v in value.items():
                if volatile and k in ("caption", "hint", "text", "lines"):
                    out[k] = "<MASKED>"
                elif volatile and "role" in value and k in ("name", "description"):
                    out[k] = "<MASKED>"  # an accessible node reads its caption and hint
                elif k == "bounds" and value.get("role") == "label":
                    out[k] = v[:2] + ["<MEASURED>", "<MEASURED>"]
                elif k in ("width", "height") and value.get("auto_size") is True and value.get("class") == "TLabel":
                    out[k] = "<MEASURED>"
                else:
                    out[k] = walk(v, k)
            return out
        if isinstance(value, list):
            if volatile and key == "variables":
                return [[row[0], "<MASKED>", row[2]] if isinstance(row, list) and len(row) == 3 else row for row in value]
            if volatile and key == "messages":
                return ["<MASKED>" for _ in value]
            return [walk(v) for v in value]
        return value

    return walk(report)


def mask_frame(report):
    """The window's outer size is its client area plus each system's own frame."""
    window = report.get("window")
    if isinstance(window, dict):
        for key in ("width", "height"):
            if key in window:
                window[key] = "<FRAME>"
    return report


def main():
    failures = []
    count = 0
    for script in scripts():
        count += 1
        folder = os.path.dirname(script)
        with tempfile.TemporaryDirectory(prefix="qvlc-wine-") as work:
            # Each run gets its own copy of the script's folder with the icon the program reads.
            copy = os.path.join(work, "case")
            shutil.copytree(folder, copy)
            os.makedirs(os.path.join(copy, "res"), exist_ok=True)
            shutil.copy(os.path.join(source, "res", "icon.ico"), os.path.join(copy, "res", "icon.ico"))
            name = os.path.basename(script)
            code_l, out_l = run([linux_inspect, "-run", name], copy)
            code_w, out_w = run([wine, exe, "-run", name], copy)
            try:
                rep_l, rep_w = json.loads(out_l), json.loads(out_w)
            except ValueError as e:
                failures.append(f"{script}: no JSON ({e}): linux {out_l[:200]!r} wine {out_w[:200]!r}")
                continue
            wine_folder = "Z:" + copy.replace("/", "\\")
            forms = [copy, wine_folder, wine_folder.lower()]
            with open(script, "rb") as f:
                text = f.read().decode("latin-1")
            rep_l = mask_frame(mask_volatile(normalise(rep_l, forms), text))
            rep_w = mask_frame(mask_volatile(normalise(rep_w, forms), text))
            if code_l != code_w or rep_l != rep_w:
                diffs = [k for k in set(rep_l) | set(rep_w) if rep_l.get(k) != rep_w.get(k)]
                detail = "; ".join(f"{k}: linux {json.dumps(rep_l.get(k))[:300]} wine {json.dumps(rep_w.get(k))[:300]}" for k in sorted(diffs))
                failures.append(f"{script}: exit {code_l} vs {code_w}; {detail}")
    print(f"{count} golden scripts compared, {len(failures)} differ")
    for f in failures:
        print(f)
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
