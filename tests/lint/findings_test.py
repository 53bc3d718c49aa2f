"""One list of findings, everywhere: for every broken script of broken.json, the findings (line and
text) that `qvlc-inspect --lint` lists are the warnings `cmpqvl12` writes on standard error, the
`findings` of the qvlc-inspect report (which also writes them on standard error unless --quiet)
and the warnings the language server publishes; each is the row's own list.

Usage: findings_test.py BIN_FOLDER (holding cmpqvl12, qvlc-inspect and qvlc-lsp)."""
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lsp"))
from lsp_client import Client, uri_of  # noqa: E402

BIN = None
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "broken.json")
ENV = dict(os.environ, QT_QPA_PLATFORM="offscreen")
# cmpqvl12 writes its warnings before it enters the message loop; it runs until it is stopped.
VIEWER_SECONDS = 4
WARNING = re.compile(r"^lint\.qvs:(\d+): warning: (.*)$")


def rows():
    with open(TABLE) as f:
        return json.load(f)


def expected(row):
    """The row's findings as (line, text) pairs."""
    pairs = []
    for finding in row["findings"]:
        line, _, text = finding.partition(": ")
        pairs.append((int(line), text))
    return pairs


def write_script(folder, row):
    with open(os.path.join(folder, "lint.qvs"), "w") as f:
        f.write("\n".join(row["script"]) + "\n")


def warnings_of(text):
    return [(int(m.group(1)), m.group(2)) for m in map(WARNING.match, text.splitlines()) if m]


def run_viewer(folder, quiet=False):
    """cmpqvl12's standard error for the script, read until it has been running a while."""
    args = [os.path.join(BIN, "cmpqvl12")] + (["--quiet"] if quiet else []) + ["-run", "lint.qvs"]
    with tempfile.TemporaryFile() as err:
        process = subprocess.Popen(args, cwd=folder, env=ENV, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=err)
        try:
            process.wait(timeout=VIEWER_SECONDS)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        err.seek(0)
        return err.read().decode("utf-8", "replace")


class OneListEverywhere(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rows = rows()
        cls.root = tempfile.mkdtemp(prefix="qvlc-findings-")
        cls.folders = []
        for i, row in enumerate(cls.rows):
            folder = os.path.join(cls.root, "row%02d" % i)
            os.mkdir(folder)
            write_script(folder, row)
            cls.folders.append(folder)

    def each(self):
        for row, folder in zip(self.rows, self.folders):
            with self.subTest(row["what"]):
                yield row, folder

    def inspect(self, folder, *options):
        return subprocess.run([os.path.join(BIN, "qvlc-inspect"), *options, "lint.qvs"], cwd=folder, env=ENV,
                              capture_output=True, text=True, timeout=60)

    def test_lint_lists_the_rows_findings(self):
        for row, folder in self.each():
            r = self.inspect(folder, "--lint")
            lines = r.stdout.splitlines()
            if "error" in row:
                self.assertEqual(lines[-1], "lint.qvs:" + row["error"])
                lines = lines[:-1]
            self.assertEqual([(int(l.split(":")[1]), l.split(": ", 1)[1]) for l in lines], expected(row))

    def test_the_report_lists_them_and_standard_error_warns(self):
        for row, folder in self.each():
            r = self.inspect(folder)
            report = json.loads(r.stdout)
            keys = list(report)
            self.assertEqual(keys[keys.index("host_menu") + 1], "findings")
            findings = report["findings"]
            self.assertEqual([(f["line"], f["text"]) for f in findings], expected(row))
            self.assertTrue(all(f["file"] == "lint.qvs" for f in findings), findings)
            for f in findings:
                suggestion = re.search(r'; did you mean "(.*)"\?$', f["text"])
                self.assertEqual(f["suggestion"], suggestion.group(1) if suggestion else None)
            self.assertEqual(warnings_of(r.stderr), expected(row))
            quiet = self.inspect(folder, "--quiet")
            self.assertEqual(json.loads(quiet.stdout)["findings"], findings)
            self.assertEqual(warnings_of(quiet.stderr), [])

    def test_cmpqvl12_warns_on_standard_error(self):
        # A message box holds the run (and its warnings) until it is answered, and no one answers
        # it here: rows with a box (the system message, the namespace check) are left out.
        runnable = [(row, folder) for row, folder in zip(self.rows, self.folders)
                    if not json.loads(self.inspect(folder, "--quiet").stdout)["messages"]]
        self.assertGreater(len(runnable), len(self.rows) - 3)
        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            errs = list(pool.map(lambda rf: run_viewer(rf[1]), runnable))
            quiet = list(pool.map(lambda rf: run_viewer(rf[1], quiet=True), runnable[:3]))
        for (row, _), err in zip(runnable, errs):
            with self.subTest(row["what"]):
                self.assertEqual(warnings_of(err), expected(row), err)
                if "error" in row:
                    self.assertIn("lint.qvs:" + row["error"] + "\n", err)
        for err in quiet:
            self.assertEqual(warnings_of(err), [], err)

    def test_the_language_server_publishes_them(self):
        client = Client(os.path.join(BIN, "qvlc-lsp"), self.root)
        client.result("initialize", {"processId": os.getpid(), "rootUri": uri_of(self.root), "capabilities": {}})
        client.notify("initialized")
        try:
            for row, folder in self.each():
                uri = uri_of(os.path.join(folder, "lint.qvs"))
                client.notify("textDocument/didOpen", {"textDocument": {
                    "uri": uri, "languageId": "qvs", "version": 1, "text": "\n".join(row["script"]) + "\n"}})
                diagnostics = client.diagnostics(uri)
                warnings = [(d["range"]["start"]["line"] + 1, d["message"]) for d in diagnostics if d["severity"] == 2]
                self.assertEqual(warnings, expected(row))
                for d in diagnostics:
                    suggestion = re.search(r'; did you mean "(.*)"\?$', d["message"])
                    self.assertEqual(d.get("data", {}).get("suggestion"), suggestion.group(1) if suggestion else None)
                errors = [(d["range"]["start"]["line"] + 1, d["message"]) for d in diagnostics if d["severity"] == 1]
                if "error" in row:
                    line, _, text = row["error"].partition(": error: ")
                    self.assertEqual(errors, [(int(line), text)])
                else:
                    self.assertEqual(errors, [])
                client.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
        finally:
            client.result("shutdown")
            client.notify("exit")
            client.finish()


if __name__ == "__main__":
    BIN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
