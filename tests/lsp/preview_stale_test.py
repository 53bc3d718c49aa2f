"""The language server's guard against a preview that is behind the editor: a design edit planned
on a text the editor has changed since is dropped with a warning (its ranges may be wrong), and
edits planned on the editor's current text go on reaching it. The timing that makes an edit stale
is a matter of milliseconds with the real preview, so a stand-in preview plays its side of the
protocol here: qvlc-lsp is copied into a folder of the test's own, beside a small `cmpqvl12` that
answers each texts message it is sent with edits planned on the versions the test chooses.

Usage: preview_stale_test.py QVLC_LSP WORKING_FOLDER"""
import os
import shutil
import stat
import sys
import tempfile
import unittest

from lsp_client import Client, uri_of

SERVER = WORKDIR = None

SCRIPT = """script stale;
$ITEMS {
    create form [Main];
}
$OBJECTS {
    Main {
        property title=Stale;
    }
}
$SHOWFORM;
"""

# The stand-in preview: with the first texts it is sent it answers an edit planned on them
# ("first"); with the second, an edit planned on the first texts again ("stale") and then one on
# the second ("second"). Each edit puts its word at the start of the script's first line.
PREVIEW = r'''#!{python}
import json, sys
seen = []
def edit(word, versions, file):
    edits = [{{"file": file, "startLine": 0, "startColumn": 0, "endLine": 0, "endColumn": 0, "text": word}}]
    sys.stdout.write(json.dumps({{"edits": edits, "versions": versions}}) + "\n")
    sys.stdout.flush()
for line in sys.stdin:
    message = json.loads(line)
    if "texts" not in message:
        continue
    seen.append(message["versions"])
    file = next(key for key in message["texts"] if key.endswith("stale.qvs"))
    if len(seen) == 1:
        edit("first", seen[0], file)
    elif len(seen) == 2:
        edit("stale", seen[0], file)
        edit("second", seen[1], file)
'''


class StaleEditTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qvlc-stale-test-")
        programs = os.path.join(self.folder, "bin")
        os.mkdir(programs)
        server = os.path.join(programs, os.path.basename(SERVER))
        shutil.copy2(SERVER, server)
        preview = os.path.join(programs, "cmpqvl12")
        with open(preview, "w") as f:
            f.write(PREVIEW.format(python=sys.executable))
        os.chmod(preview, os.stat(preview).st_mode | stat.S_IXUSR)
        self.path = os.path.join(self.folder, "stale.qvs")
        with open(self.path, "w") as f:
            f.write(SCRIPT)
        self.uri = uri_of(self.path)
        self.client = Client(server, WORKDIR)

    def tearDown(self):
        if self.client.process.poll() is None:
            self.client.process.kill()
            self.client.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def applied_edit(self):
        """The server's next workspace edit, answered as applied: (its one document's version, the new text)."""
        message = self.client.wait_for(lambda m: m.get("method") == "workspace/applyEdit" and "id" in m)
        self.client.send({"id": message["id"], "result": {"applied": True}})
        changes = message["params"]["edit"]["documentChanges"]
        self.assertEqual(len(changes), 1, changes)
        self.assertEqual(changes[0]["textDocument"]["uri"], self.uri)
        self.assertEqual(len(changes[0]["edits"]), 1, changes)
        return changes[0]["textDocument"]["version"], changes[0]["edits"][0]["newText"]

    def test_an_edit_planned_on_an_older_text_is_dropped_with_a_warning(self):
        capabilities = {"workspace": {"applyEdit": True, "workspaceEdit": {"documentChanges": True}}}
        self.client.result("initialize", {"processId": os.getpid(), "capabilities": capabilities})
        self.client.notify("initialized")
        self.client.notify("textDocument/didOpen", {"textDocument": {"uri": self.uri, "languageId": "qvs",
                                                                     "version": 1, "text": SCRIPT}})
        answer = self.client.request("workspace/executeCommand", {"command": "qvlc.preview", "arguments": [self.uri]})
        self.assertNotIn("error", answer)
        # An edit planned on the text the editor holds reaches it, with that text's version.
        self.assertEqual(self.applied_edit(), (1, "first"))

        # The editor's text changes (the user typed); the preview is sent the new text and answers
        # with an edit planned on the old one, then one planned on the new one.
        self.client.notify("textDocument/didChange", {"textDocument": {"uri": self.uri, "version": 2},
                                                      "contentChanges": [{"text": "* typed\n" + SCRIPT}]})
        warning = self.client.wait_for(lambda m: m.get("method") == "window/showMessage")["params"]
        self.assertEqual(warning["type"], 2)
        self.assertEqual(warning["message"],
                         "The preview was behind the editor's text: the change was not made. Try it again.")
        # The preview's messages arrive in order: had the stale edit been sent on, it would come first.
        self.assertEqual(self.applied_edit(), (2, "second"))

        self.client.result("shutdown")
        self.client.notify("exit")
        self.assertEqual(self.client.finish(), 0)


if __name__ == "__main__":
    SERVER, WORKDIR = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
