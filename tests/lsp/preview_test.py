"""The language server's preview, spoken to as an editor speaks to it, on an X server: the command
"qvlc.preview" starts the preview window; keys typed into that real window come back as
workspace/applyEdit requests with the smallest range in the right file, in the columns the client
agreed to (UTF-16 or UTF-8), an added label as its four new lines in one edit, with the version of
the text they were planned on for an editor that takes versioned edits; a selection in the window
asks the editor to show the object's block (window/showDocument); the editor's unsaved change rebuilds the window (its title on the screen);
"qvlc.previewSelect" selects the object whose block holds the editor's cursor; asking again for an
open preview brings its window to the top of the screen's stack; closing the window ends the preview. On $DISPLAY, else under a new xvfb-run; with QVLC_LSP_WINE, the Windows build's
server (and its preview, cmpqvl12.exe) under Wine. QVLC_XWIN names qvlc-xwin (by default the one
beside the server).

Usage: preview_test.py QVLC_LSP WORKING_FOLDER"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from lsp_client import Client, uri_of

SERVER = WORKDIR = None

SCRIPT = """script preview;
$ITEMS {
    create form [Main];
    create label [Hello];
    create label [Part];
}
$OBJECTS {
    Main {
        property title=Preview Test;
        property width=300;
        property height=200;
    }
    Hello {
        property title=größe;
        property left=10;
        property top=20;
    }
    $INCLUDE {
        (in "parts.qvs");
    }
}
$SHOWFORM;
"""

# The include file as saved, and as the editor holds it (a line more, not saved yet).
PARTS = """script preview;
Part {
    property title=Part;
    property top=60;
}
"""
PARTS_EDITED = "* a remark not saved yet\n" + PARTS


def windows(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                           capture_output=True, text=True).stdout.split()
    return found


def wait_window(name, other_than=None, timeout=30):
    """The one visible window of that name, once it is not `other_than` (a window replaced)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = windows(name)
        if len(found) == 1 and found[0] != other_than:
            time.sleep(0.3)  # mapped is not yet painted and taking keys
            return found[0]
        time.sleep(0.1)
    raise AssertionError("no single window named %r (other than %s) within %d s" % (name, other_than, timeout))


def apply_edits(text, edits):
    """The text after an editor applies LSP text edits (UTF-16 columns): every range is of the text
    before any of them; inserts at one place keep their order."""
    lines = text.split("\n")

    def offset(position):
        line = lines[position["line"]]
        units = 0
        for i, ch in enumerate(line):
            if units >= position["character"]:
                return sum(len(l) + 1 for l in lines[:position["line"]]) + i
            units += 2 if ord(ch) > 0xFFFF else 1
        return sum(len(l) + 1 for l in lines[:position["line"]]) + len(line)

    spans = sorted(((offset(e["range"]["start"]), offset(e["range"]["end"]), i, e["newText"])
                    for i, e in enumerate(edits)))
    out, at = "", 0
    for start, end, _, new in spans:
        out += text[at:start] + new
        at = end
    return out + text[at:]


def wait_gone(name, timeout=20):
    """Until no visible window has that name (a replaced window goes a moment after its successor)."""
    deadline = time.monotonic() + timeout
    while windows(name) and time.monotonic() < deadline:
        time.sleep(0.1)
    return windows(name)


def stacking():
    """The top-level X windows from the bottom of the stack to its top (the root's children, as
    the X server orders them)."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    ids = [int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")]
    return ids[::-1]  # xwininfo lists the top first


def keys(window, *names):
    for name in names:
        subprocess.run(["xdotool", "key", "--window", window, name], check=True)
        time.sleep(0.15)


class PreviewTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qvlc-preview-test-")
        self.path = os.path.join(self.folder, "preview.qvs")
        self.parts = os.path.join(self.folder, "parts.qvs")
        self.uri, self.parts_uri = uri_of(self.path), uri_of(self.parts)
        with open(self.path, "w") as f:
            f.write(SCRIPT)
        with open(self.parts, "w") as f:
            f.write(PARTS)
        # The preview is a real window on the test's X server.
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        self.client = Client(SERVER, WORKDIR, env=env)
        self.version = 1

    def tearDown(self):
        if self.client.process.poll() is None:
            self.client.process.kill()
            self.client.process.wait()
        # The preview ends with the server's end: its input closes.
        wait_gone("Preview Test")
        wait_gone("Renamed In The Editor")
        wait_gone("Other Window")
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, encodings, apply_edit=True, versioned=False):
        capabilities = {"general": {"positionEncodings": encodings},
                        "workspace": {"applyEdit": apply_edit, "workspaceEdit": {"documentChanges": versioned}},
                        "window": {"showDocument": {"support": True}}}
        self.client.result("initialize", {"processId": os.getpid(), "capabilities": capabilities})
        self.client.notify("initialized")
        for uri, text in ((self.uri, SCRIPT), (self.parts_uri, PARTS_EDITED)):
            self.client.notify("textDocument/didOpen", {"textDocument": {"uri": uri, "languageId": "qvs",
                                                                         "version": 1, "text": text}})

    def command(self, name, *arguments):
        return self.client.request("workspace/executeCommand", {"command": name, "arguments": list(arguments)})

    def next_request(self, method):
        """The server's next request of that method, answered as an editor answers it."""
        message = self.client.wait_for(lambda m: m.get("method") == method and "id" in m)
        self.client.send({"id": message["id"], "result": {"applied": True} if method == "workspace/applyEdit"
                          else {"success": True}})
        return message["params"]

    def edit(self):
        """The one range edit of the next workspace edit: (uri, range, newText)."""
        changes = self.next_request("workspace/applyEdit")["edit"]["changes"]
        self.assertEqual(len(changes), 1, changes)
        uri, edits = next(iter(changes.items()))
        self.assertEqual(len(edits), 1, edits)
        return uri, edits[0]["range"], edits[0]["newText"]

    def change(self, text):
        self.version += 1
        self.client.notify("textDocument/didChange", {"textDocument": {"uri": self.uri, "version": self.version},
                                                      "contentChanges": [{"text": text}]})

    def test_edits_come_back_as_workspace_edits_in_the_agreed_columns(self):
        # "        property title=größe;": the caption ends after 28 UTF-16 units, or 30 UTF-8 bytes.
        for encodings, caption_end in ((["utf-16"], 28), (["utf-8"], 30)):
            with self.subTest(encodings=encodings):
                self.tearDown()  # the server and preview of the case before
                self.setUp()
                self.start(encodings)
                self.assertNotIn("error", self.command("qvlc.preview", self.uri))
                window = wait_window("Preview Test")

                keys(window, "Tab")  # the form
                shown = self.next_request("window/showDocument")
                self.assertEqual((shown["uri"], shown["takeFocus"]), (self.uri, False))
                self.assertEqual(shown["selection"], {"start": {"line": 7, "character": 0},
                                                      "end": {"line": 11, "character": 5}})
                keys(window, "Tab")  # Hello
                self.assertEqual(self.next_request("window/showDocument")["selection"]["start"]["line"], 12)

                # F2, a letter, Enter: the caption's line gets the letter at its end, nothing more.
                keys(window, "F2", "x", "Return")
                self.assertEqual(self.edit(), (self.uri, {"start": {"line": 13, "character": caption_end},
                                                          "end": {"line": 13, "character": caption_end}}, "x"))
                # Right: left=10 becomes left=11, one digit.
                keys(window, "Right")
                self.assertEqual(self.edit(), (self.uri, {"start": {"line": 14, "character": 23},
                                                          "end": {"line": 14, "character": 24}}, "1"))
                # Part's block is in the include file, at its line in the editor's (unsaved) text.
                keys(window, "Tab")
                shown = self.next_request("window/showDocument")
                self.assertEqual((shown["uri"], shown["selection"]["start"]["line"]), (self.parts_uri, 2))
                keys(window, "Down")
                self.assertEqual(self.edit(), (self.parts_uri, {"start": {"line": 4, "character": 18},
                                                                "end": {"line": 4, "character": 19}}, "1"))

    def test_an_unsaved_change_rebuilds_the_window_and_the_cursor_selects(self):
        # An editor that takes versioned edits gets the version of the text they were planned on.
        self.start(["utf-16"], versioned=True)
        self.command("qvlc.preview", self.uri)
        window = wait_window("Preview Test")
        self.change(SCRIPT.replace("Preview Test", "Renamed In The Editor"))
        renamed = wait_window("Renamed In The Editor", other_than=window)
        self.assertEqual(wait_gone("Preview Test"), [])
        # The editor's cursor in Hello's block selects Hello: Right then moves Hello, not the form.
        self.assertNotIn("error", self.command("qvlc.previewSelect", self.uri, {"line": 15, "character": 4}))
        time.sleep(0.5)
        keys(renamed, "Right")
        changes = self.next_request("workspace/applyEdit")["edit"]["documentChanges"]
        self.assertEqual([(c["textDocument"], c["edits"][0]["range"]["start"]["line"], c["edits"][0]["newText"])
                          for c in changes], [({"uri": self.uri, "version": 2}, 14, "1")])
        # A broken text keeps the last window; mended, the window follows again.
        self.change(SCRIPT.replace("property width=300;", "property width=abc;"))
        time.sleep(1)
        self.assertEqual(windows("Preview Test"), [])
        self.assertEqual(len(windows("Renamed In The Editor")), 1)
        self.change(SCRIPT)
        window = wait_window("Preview Test", other_than=renamed)
        # Insert adds a label: its create line and its block, four new lines in one workspace edit.
        keys(window, "Insert")
        changes = self.next_request("workspace/applyEdit")["edit"]["documentChanges"]
        self.assertEqual([c["textDocument"] for c in changes], [{"uri": self.uri, "version": self.version}])
        self.assertEqual(apply_edits(SCRIPT, changes[0]["edits"]), SCRIPT.replace(
            "    create label [Part];\n", "    create label [Part];\n    create label [Label1];\n").replace(
            "    }\n}\n$SHOWFORM;", "    }\n    Label1 {\n        property title=Label1;\n    }\n}\n$SHOWFORM;"))

    def test_closing_the_window_ends_the_preview_and_it_starts_again(self):
        self.start(["utf-16"])
        self.command("qvlc.preview", self.uri)
        window = wait_window("Preview Test")
        # As a window manager asks (WM_DELETE_WINDOW): the editor holds the text, nothing is asked.
        xwin = os.environ.get("QVLC_XWIN") or os.path.join(os.path.dirname(SERVER), "qvlc-xwin")
        subprocess.run([xwin, "close", window], check=True)
        self.assertEqual(wait_gone("Preview Test"), [])
        time.sleep(0.5)
        self.assertNotIn("error", self.command("qvlc.preview", self.uri))
        wait_window("Preview Test")

    def test_asking_again_brings_the_window_to_the_front(self):
        self.start(["utf-16"])
        other = os.path.join(self.folder, "other.qvs")
        with open(other, "w") as f:
            f.write("script other;\n$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n    Main {\n"
                    "        property title=Other Window;\n    }\n}\n$SHOWFORM;\n")
        with open(other) as f:
            self.client.notify("textDocument/didOpen", {"textDocument": {"uri": uri_of(other), "languageId": "qvs",
                                                                         "version": 1, "text": f.read()}})
        self.command("qvlc.preview", self.uri)
        first = wait_window("Preview Test")
        self.command("qvlc.preview", uri_of(other))
        second = wait_window("Other Window")
        subprocess.run(["xdotool", "windowraise", second], check=True)
        time.sleep(0.3)
        self.assertGreater(stacking().index(int(second)), stacking().index(int(first)))
        # The second request for the first document starts nothing new: its window comes to the front.
        self.assertNotIn("error", self.command("qvlc.preview", self.uri))
        deadline = time.monotonic() + 10
        while stacking().index(int(first)) < stacking().index(int(second)) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertGreater(stacking().index(int(first)), stacking().index(int(second)))
        self.assertEqual(windows("Preview Test"), [first])

    def test_refusals(self):
        self.start(["utf-16"], apply_edit=False)
        # Without workspace edits the design edits could go nowhere.
        self.assertIn("workspace.applyEdit", self.command("qvlc.preview", self.uri)["error"]["message"])
        self.assertEqual(self.command("qvlc.unknown")["error"]["code"], -32600)
        self.assertEqual(windows("Preview Test"), [])


if __name__ == "__main__":
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -noreset", sys.executable, *sys.argv])
    SERVER, WORKDIR = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
