"""Neovim headless on an X server, set up by the guide's own snippet (as written in
docs/language.md): :QvlcPreview starts the preview of the buffer; a drag of a label by (30, 20)
in the preview window arrives as an edit of exactly its left and top lines, and the preview asks
Neovim to show the label's block; `u` restores the buffer; the cursor in the form's block selects
the form, so a key in the preview moves the form; an unsaved change of the buffer renames the
preview's window. The file on disk never changes. Run under xvfb-run, within a time limit.

Usage: nvim_preview_test.py QVLC_LSP REPOSITORY_ROOT"""
import os
import re
import shutil
import sys
import tempfile

from nvim_test import run_neovim

TITLE = "Neovim Preview"
SCRIPT = """script dragged;
$ITEMS {
    create form [Main];
    create label [Hello];
}
$OBJECTS {
    Main {
        property title=%s;
        property width=300;
        property height=200;
    }
    Hello {
        property title=hello;
        property left=10;
        property top=20;
    }
}
$SHOWFORM;
""" % TITLE


def lines_of(text):
    return "|".join(text.rstrip("\n").split("\n"))


def main():
    server, root = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    folder = tempfile.mkdtemp(prefix="qvlc-nvim-preview-")
    try:
        script = os.path.join(folder, "dragged.qvs")
        with open(script, "w") as f:
            f.write(SCRIPT)
        # The preview is a real window.
        init = os.path.join(os.path.dirname(os.path.abspath(__file__)), "nvim_preview.lua")
        lines = run_neovim(server, root, folder, init, root, 150, QVLC_SCRIPT=script, QVLC_TITLE=TITLE)
        if lines is None:
            return 1
        received = dict(line.split(":", 1) for line in lines)
        print("received:", received)
        original = lines_of(SCRIPT)
        # Main had no left line: one is added at the end of its block, in its style (its value is
        # the window's place on the screen plus one).
        form_left = re.search(r"Main \{[^}]*property left=(-?\d+);", received.get("nudged", ""))
        expected = {
            "dragged": original.replace("left=10;", "left=40;").replace("top=20;", "top=40;"),
            "cursor": str(SCRIPT.split("\n").index("    Hello {") + 1),
            "undone": original,
            "nudged": original.replace("        property height=200;|",
                                       "        property height=200;|        property left=%s;|"
                                       % (form_left.group(1) if form_left else "?")),
            "renamed": "yes",
            "modified": "yes",
        }
        failed = [key for key in expected if received.get(key) != expected[key]]
        with open(script) as f:
            if f.read() != SCRIPT:
                failed.append("the file on disk changed")
        for key in failed:
            print("%s: expected %r" % (key, expected.get(key)))
        return 1 if failed else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
