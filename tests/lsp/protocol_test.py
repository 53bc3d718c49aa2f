"""qvlc-lsp spoken to as an editor speaks to it: initialize, open, change, completion, hover,
definition, document symbols, shutdown and exit, on a sample script and on broken ones.

Usage: protocol_test.py QVLC_LSP WORKING_FOLDER (the folder holds res/icon.ico, as the program's
working folder does)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from lsp_client import Client, uri_of

SERVER = WORKDIR = None

SAMPLE = """#PROJECT REF="hello" VERSION="1.0"
script hello;

$VAR {
    greeting="Hello, world" as String;
    root=$math.sqrt(16);
}

$ITEMS {
    create form [Main];
    create label [Greeting];
    new label [Part];
    create sysmemo [infomemo];
}

$OBJECTS {
    Main {
        property title=$greeting;
        property width=320;
        property type=dialog;
    }
    Greeting {
        property title=$root;
        property top=16;
    }
    $INCLUDE {
        (in "parts.qvs");
    }
    infomemo {
        property hint=$greeting;
    }
}

$SHOWFORM;
"""

PARTS = """script hello;
Part {
    property title=$script.namespace;
}
"""

# The same include file with a line the program ignores, at line 4.
PARTS_IGNORED = """script hello;
Part {
    property title=$script.namespace;
    property colour.i=255;
}
"""


def place(text, needle, offset=0):
    """The position of the needle's first character (plus offset) in the text."""
    at = text.index(needle) + offset
    line = text.count("\n", 0, at)
    return {"line": line, "character": at - (text.rfind("\n", 0, at) + 1)}


def line_of(text, needle):
    return place(text, needle)["line"]


def after(text, needle):
    """The position just after the needle."""
    return place(text, needle, len(needle))


def labels(completion):
    return [item["label"] for item in completion["items"]]


class ServerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qvlc-lsp-test-")
        self.path = os.path.join(self.folder, "hello.qvs")
        self.parts = os.path.join(self.folder, "parts.qvs")
        self.uri, self.parts_uri = uri_of(self.path), uri_of(self.parts)
        self.write(self.path, SAMPLE)
        self.write(self.parts, PARTS)
        self.client = Client(SERVER, WORKDIR)
        self.version = 1

    def tearDown(self):
        if self.client.process.poll() is None:
            self.client.process.kill()
            self.client.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    @staticmethod
    def write(path, text):
        with open(path, "w") as f:
            f.write(text)

    def start(self, text=SAMPLE):
        self.capabilities = self.client.result("initialize", {"processId": os.getpid(), "rootUri": uri_of(self.folder),
                                                              "capabilities": {}})["capabilities"]
        self.client.notify("initialized")
        self.client.notify("textDocument/didOpen", {"textDocument": {"uri": self.uri, "languageId": "qvs",
                                                                     "version": self.version, "text": text}})
        return self.main_diagnostics()

    def change(self, text):
        self.version += 1
        self.client.notify("textDocument/didChange", {"textDocument": {"uri": self.uri, "version": self.version},
                                                      "contentChanges": [{"text": text}]})

    def main_diagnostics(self):
        version = self.version
        message = self.client.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                                       and m["params"]["uri"] == self.uri and m["params"].get("version") == version)
        return message["params"]["diagnostics"]

    def at(self, method, position, text=SAMPLE):
        return self.client.result("textDocument/" + method, {"textDocument": {"uri": self.uri}, "position": position})

    def stop(self):
        self.assertIsNone(self.client.result("shutdown"))
        self.client.notify("exit")
        self.assertEqual(self.client.finish(), 0)

    # ---- the sample ----

    def test_capabilities_and_a_clean_sample(self):
        diagnostics = self.start()
        caps = self.capabilities
        self.assertEqual(caps["textDocumentSync"]["change"], 1)
        self.assertTrue(caps["textDocumentSync"]["openClose"])
        for provider in ("hoverProvider", "definitionProvider", "documentSymbolProvider"):
            self.assertTrue(caps[provider], provider)
        self.assertIn("$", caps["completionProvider"]["triggerCharacters"])
        self.assertEqual(diagnostics, [])
        self.stop()

    def test_completion(self):
        self.start()
        cases = [
            # (where, wanted labels, labels that must not be offered)
            (after(SAMPLE, "title=$gr"), ["greeting"], ["root"]),
            (after(SAMPLE, "title=$"), ["greeting", "root", "script.namespace", "script.cmp.version",
                                        "application.title", "system.datetime.date", "math.const.pi",
                                        "system.hardware.memory.phystotal", "math.trigonometric.sin"], []),
            (after(SAMPLE, "root=$math.sq"), ["math.sqrt", "math.sqr"], ["math.exp"]),
            (after(SAMPLE, "create form [Main];\n    create "), ["label"], []),
            (after(SAMPLE, "    new "), ["form", "label", "tlabel", "sysmemo"], []),
            (after(SAMPLE, "Main {\n        property "), ["type", "center", "alpha", "font.size"],
             ["visible", "parentfont"]),
            (after(SAMPLE, "Greeting {\n        property "), ["visible", "parentcolor", "autosize"],
             ["type", "center"]),
            (after(SAMPLE, "infomemo {\n        property "), ["hint", "title", "visible"], ["type"]),
            (after(SAMPLE, "$OBJECTS {\n    "), ["Main", "Greeting", "Part", "infomemo"], []),
            ({"line": line_of(SAMPLE, "$SHOWFORM;"), "character": 1}, ["$VAR {", "$ITEMS {", "$OBJECTS {",
                                                                        "$INCLUDE {", "$SHOWFORM;"], []),
        ]
        for position, wanted, unwanted in cases:
            with self.subTest(position=position):
                offered = labels(self.at("completion", position))
                for label in wanted:
                    self.assertIn(label, offered)
                for label in unwanted:
                    self.assertNotIn(label, offered)
        sqrt = [i for i in self.at("completion", after(SAMPLE, "root=$math.sq"))["items"] if i["label"] == "math.sqrt"]
        self.assertIn("(X) or (X,DEGREE)", sqrt[0]["detail"])
        memo_title = [i for i in self.at("completion", after(SAMPLE, "infomemo {\n        property "))["items"]
                      if i["label"] == "title"]
        self.assertEqual(memo_title[0]["detail"], "accepted, no effect")
        self.stop()

    def test_completion_reads_the_text_just_changed(self):
        self.start()
        changed = SAMPLE.replace("    root=", "    fresh=1;\n    root=")
        self.change(changed)
        # Asked at once, before any analysis of the change has finished.
        offered = labels(self.at("completion", after(changed, "title=$")))
        self.assertIn("fresh", offered)
        self.stop()

    def test_hover(self):
        self.start()
        cases = [
            (place(SAMPLE, "$greeting;", 3), ["Hello, world", "String"]),
            (place(SAMPLE, "$math.sqrt(16)", 2), ["`4`", "Double"]),
            (place(SAMPLE, "title=$root", 8), ["`4`", "String"]),
            (place(SAMPLE, "hint=$greeting", 7), ["Hello, world", "String"]),
            (place(SAMPLE, "width=320", 1), ["width", "integer"]),
            (place(SAMPLE, "type=dialog", 1), ["frame", "fsdialog", "sizetoolwin"]),
            (place(SAMPLE, "hint=$greeting", 1), ["hint"]),
        ]
        for position, expected in cases:
            with self.subTest(position=position):
                value = self.at("hover", position)["contents"]["value"]
                for text in expected:
                    self.assertIn(text, value)
        self.assertIsNone(self.at("hover", {"line": 0, "character": 3}))
        self.stop()

    def test_pinned_references_give_their_pinned_text(self):
        self.client.process.kill()
        self.client.process.wait()
        self.client = Client(SERVER, WORKDIR, ["--pin", "system.datetime.date=2026-01-01", "--pin", "$Math.Sqrt(16)=four"])
        pinned = SAMPLE.replace("property title=$greeting;", "property title=$system.datetime.date;")
        self.assertEqual(self.start(pinned), [])
        for needle, expected in [("$system.datetime.date", "2026-01-01"), ("$math.sqrt(16)", "four")]:
            with self.subTest(reference=needle):
                self.assertIn(expected, self.at("hover", place(pinned, needle, 2))["contents"]["value"])
        self.stop()

    def test_a_pin_that_names_nothing_or_an_unknown_argument_is_refused(self):
        for args in (["--pin", "system.datetime.dat=x"], ["--pin"], ["--verbose"]):
            with self.subTest(args=args):
                run = subprocess.run([SERVER, *args], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                     cwd=WORKDIR, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), timeout=60)
                self.assertEqual(run.returncode, 64)
                self.assertTrue(run.stderr.startswith("qvlc-lsp: "), run.stderr)
                self.assertEqual(run.stdout, "")

    def test_hover_on_a_reference_that_names_nothing(self):
        broken = SAMPLE.replace("title=$root", "title=$rot")
        self.start(broken)
        value = self.at("hover", place(broken, "$rot", 2))["contents"]["value"]
        self.assertIn("`$rot`", value)
        self.assertIn("no value", value)
        self.stop()

    def test_definition(self):
        self.start()
        cases = [
            (place(SAMPLE, "title=$greeting", 9), self.uri, line_of(SAMPLE, "greeting=")),
            (place(SAMPLE, "[Greeting]", 2), self.uri, line_of(SAMPLE, "    Greeting {")),
            (place(SAMPLE, "    Greeting {", 6), self.uri, line_of(SAMPLE, "[Greeting]")),
            (place(SAMPLE, "parts.qvs", 2), self.parts_uri, 0),
        ]
        for position, uri, line in cases:
            with self.subTest(position=position):
                location = self.at("definition", position)
                self.assertEqual(location["uri"], uri)
                self.assertEqual(location["range"]["start"]["line"], line)
        self.assertIsNone(self.at("definition", place(SAMPLE, "width=320", 7)))
        self.stop()

    def test_definition_of_a_variable_declared_in_an_include_file(self):
        text = SAMPLE.replace("    root=$math.sqrt(16);\n", "    root=$math.sqrt(16);\n    $INCLUDE {\n        (in \"vars.qvs\");\n    }\n")
        text = text.replace("property hint=$greeting;", "property hint=$fromfile;")
        self.write(os.path.join(self.folder, "vars.qvs"), "script hello;\n# declarations\nfromfile='x' as String;\n")
        self.start(text)
        location = self.at("definition", place(text, "$fromfile", 3))
        self.assertEqual(location["uri"], uri_of(os.path.join(self.folder, "vars.qvs")))
        self.assertEqual(location["range"]["start"], {"line": 2, "character": 0})
        self.assertIn("`'x'`", self.at("hover", place(text, "$fromfile", 3))["contents"]["value"])
        self.stop()

    def test_document_symbols(self):
        self.start()
        symbols = self.client.result("textDocument/documentSymbol", {"textDocument": {"uri": self.uri}})
        outline = {s["name"]: [c["name"] for c in s["children"]] for s in symbols}
        self.assertEqual(outline["$VAR"], ["greeting", "root"])
        self.assertEqual(outline["$ITEMS"], ["Main", "Greeting", "Part", "infomemo"])
        self.assertEqual(outline["$OBJECTS"], ["Main", "Greeting", "infomemo"])
        self.assertEqual(outline["$INCLUDE"], ["parts.qvs"])
        objects = [s for s in symbols if s["name"] == "$OBJECTS"][0]["children"]
        main = objects[0]
        self.assertEqual(main["range"]["start"]["line"], line_of(SAMPLE, "    Main {"))
        self.assertEqual(main["range"]["end"]["line"], line_of(SAMPLE, "    Greeting {") - 1)
        self.stop()

    # ---- broken scripts ----

    def test_broken_scripts(self):
        self.start()
        cases = [
            # (replace, by, severity, the line holding, message part)
            ("property top=16;", "property top=abc;", 1, "property top=abc;",
             "'abc' is not a valid integer value (EConvertError)"),
            ("property width=320;", "property colour.i=255;", 2, "colour.i", "has no property \"colour.i\""),
            ("new label [Part];", "create button [Part];", 2, "create button", "the kind word \"button\""),
            ("root=$math.sqrt(16);", "root=$math.ln(0);", 1, "root=", "Floating point division by zero"),
            ("title=$root;", "title=$rot;", 2, "$rot", "the reference \"$rot\" names nothing"),
            ("script hello;", "script other;", 2, "script other;", "names the namespace \"other\""),
        ]
        for old, new, severity, holder, message in cases:
            with self.subTest(line=new):
                text = SAMPLE.replace(old, new)
                self.change(text)
                found = [d for d in self.main_diagnostics() if message in d["message"]]
                self.assertEqual(len(found), 1, message)
                self.assertEqual(found[0]["severity"], severity)
                self.assertEqual(found[0]["range"]["start"]["line"], line_of(text, holder))
        # Mended, the script has nothing to report any more.
        self.change(SAMPLE)
        self.assertEqual(self.main_diagnostics(), [])
        self.stop()

    def test_the_editor_text_counts_not_the_saved_file(self):
        broken = SAMPLE.replace("property top=16;", "property top=abc;")
        self.write(self.path, broken)
        # The editor holds the good text; the file on disk is the broken one.
        self.assertEqual(self.start(SAMPLE), [])
        self.stop()

    def test_findings_in_an_include_file_are_published_for_it_and_cleared_when_mended(self):
        self.write(self.parts, PARTS_IGNORED)
        self.start()
        found = self.client.diagnostics(self.parts_uri)
        self.assertEqual(len(found), 1)
        self.assertEqual(found[0]["range"]["start"]["line"], line_of(PARTS_IGNORED, "colour.i"))
        self.assertIn("colour.i", found[0]["message"])
        # The entry leaves the script: the include file's findings go.
        self.change(SAMPLE.replace('        (in "parts.qvs");\n', ""))
        self.assertEqual(self.client.diagnostics(self.parts_uri), [])
        self.stop()

    def test_a_start_up_error_in_an_include_file(self):
        self.write(self.parts, PARTS.replace("$script.namespace", "$math.sqrt(-4)"))
        self.start()
        found = self.client.diagnostics(self.parts_uri)
        self.assertEqual([(d["severity"], d["range"]["start"]["line"]) for d in found], [(1, 2)])
        self.assertIn("Invalid floating point operation (EInvalidOp)", found[0]["message"])
        self.stop()

    def test_a_message_box_is_recorded_not_shown(self):
        text = SAMPLE.replace("$VAR {\n", "$VAR {\n    __SYSMSG__='Welcome';\n")
        diagnostics = self.start(text)
        self.assertEqual([d["message"] for d in diagnostics], ["message box: Welcome"])
        self.assertEqual(diagnostics[0]["severity"], 3)
        self.stop()

    def test_a_document_without_a_file_is_completed_but_not_run(self):
        self.start()
        untitled = "untitled:Untitled-1"
        self.client.notify("textDocument/didOpen", {"textDocument": {"uri": untitled, "languageId": "qvs",
                                                                     "version": 1, "text": SAMPLE}})
        completion = self.client.result("textDocument/completion", {"textDocument": {"uri": untitled},
                                                                    "position": after(SAMPLE, "title=$gr")})
        self.assertEqual(labels(completion), ["greeting"])
        self.stop()
        # Everything the server said has been read once it has ended: nothing was published for it.
        said = list(self.client.pending)
        while not self.client.messages.empty():
            said.append(self.client.messages.get())
        self.assertFalse([m for m in said if m and m.get("params", {}).get("uri") == untitled])


    # ---- include files ----

    def open_document(self, path, text, version=1):
        self.client.notify("textDocument/didOpen", {"textDocument": {"uri": uri_of(path), "languageId": "qvs",
                                                                     "version": version, "text": text}})

    def hover_text(self, path, position):
        answer = self.client.result("textDocument/hover", {"textDocument": {"uri": uri_of(path)}, "position": position})
        return answer["contents"]["value"] if answer else ""

    def test_an_include_file_opened_alone_is_run_as_a_fragment(self):
        # Each file is opened alone, with no script that includes it open: its script line
        # names its main script, not its own file, and that is no finding.
        declarations = "script hello;\n# declarations\nfromfile='x' as String;\nnumber=$math.sqrt(abc);\n"
        cases = [
            # (file name, text, the findings: (line, message part))
            ("parts.qvs", PARTS, []),
            ("parts.qvs", PARTS_IGNORED, [(3, "colour.i")]),
            ("vars.qvs", declarations, [(3, "EConvertError")]),
            ("items.qvs", "script hello;\ncreate label [Extra];\ncreate button [Other];\n", [(2, "the kind word \"button\"")]),
            ("memo.qvs", "script hello;\ninfomemo {\n    file missing.txt;\n    property hint=x;\n}\n",
             [(2, "Cannot open file")]),
        ]
        self.capabilities = self.client.result("initialize", {"capabilities": {}})["capabilities"]
        for version, (name, text, expected) in enumerate(cases, 1):
            with self.subTest(name=name, text=text):
                path = os.path.join(self.folder, name)
                self.write(path, text)
                self.open_document(path, text, version)
                found = self.client.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                                             and m["params"]["uri"] == uri_of(path)
                                             and m["params"].get("version") == version)["params"]["diagnostics"]
                self.assertEqual(len(found), len(expected), found)
                for (line, message), diagnostic in zip(expected, found):
                    self.assertEqual(diagnostic["range"]["start"]["line"], line)
                    self.assertIn(message, diagnostic["message"])
                self.client.notify("textDocument/didClose", {"textDocument": {"uri": uri_of(path)}})
        # The fragment was run: its references have their values.
        self.client.forget()
        self.open_document(self.parts, PARTS, 9)
        self.client.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                             and m["params"]["uri"] == self.parts_uri and m["params"].get("version") == 9)
        self.assertIn("`hello`", self.hover_text(self.parts, place(PARTS, "$script.namespace", 2)))
        self.stop()

    def test_a_script_follows_its_include_file_changed_on_disk(self):
        vars_path = os.path.join(self.folder, "vars.qvs")
        text = SAMPLE.replace("    root=$math.sqrt(16);\n",
                              "    root=$math.sqrt(16);\n    $INCLUDE {\n        (in \"vars.qvs\");\n    }\n")
        text = text.replace("property hint=$greeting;", "property hint=$fromfile;")
        self.write(vars_path, "script hello;\nfromfile='before' as String;\n")
        self.assertEqual(self.start(text), [])
        where = place(text, "$fromfile", 3)
        self.assertIn("`'before'`", self.at("hover", where)["contents"]["value"])
        cases = [
            # (how the editor tells, the include file's new text on disk, its findings, the hover)
            ("didChangeWatchedFiles", PARTS_IGNORED, [line_of(PARTS_IGNORED, "colour.i")], None),
            ("didChangeWatchedFiles", PARTS, [], None),
            # An editor that reports no file changes: the server sees the file change on disk.
            ("nothing", "script hello;\nfromfile='changed' as String;\n", [], "`'changed'`"),
            ("nothing", PARTS_IGNORED, [line_of(PARTS_IGNORED, "colour.i")], None),
            ("didSave", "script hello;\nfromfile='after' as String;\n", [], "`'after'`"),
        ]
        for how, new_text, lines, hover in cases:
            with self.subTest(how=how, text=new_text):
                changed = self.parts if new_text.startswith("script hello;\nPart") else vars_path
                self.write(changed, new_text)
                self.client.forget()
                if how == "nothing":
                    pass
                elif how == "didSave":
                    # Saved in the editor, which holds it open.
                    self.open_document(changed, new_text)
                    self.client.notify("textDocument/didSave", {"textDocument": {"uri": uri_of(changed)}})
                else:
                    self.client.notify("workspace/didChangeWatchedFiles",
                                       {"changes": [{"uri": uri_of(changed), "type": 2}]})
                # A file that held no findings and is not open gets none published.
                if lines or how != "nothing":
                    found = self.client.diagnostics(uri_of(changed))
                    self.assertEqual([d["range"]["start"]["line"] for d in found], lines)
                if hover:
                    self.main_diagnostics()
                    self.assertIn(hover, self.at("hover", where)["contents"]["value"])
        self.stop()

    def test_an_include_file_changed_in_another_buffer(self):
        self.assertEqual(self.start(), [])
        # Opened, the include file is analysed through the script; its unsaved text counts.
        self.open_document(self.parts, PARTS)
        self.assertEqual(self.client.diagnostics(self.parts_uri), [])
        self.client.forget()
        self.client.notify("textDocument/didChange", {"textDocument": {"uri": self.parts_uri, "version": 2},
                                                      "contentChanges": [{"text": PARTS_IGNORED}]})
        found = self.client.diagnostics(self.parts_uri)
        self.assertEqual([d["range"]["start"]["line"] for d in found], [line_of(PARTS_IGNORED, "colour.i")])
        # The include file's hover reads the run of its script.
        self.assertIn("`hello`", self.hover_text(self.parts, place(PARTS_IGNORED, "$script.namespace", 2)))
        # Closing the script leaves the include file alone, analysed as a fragment.
        self.client.forget()
        self.client.notify("textDocument/didClose", {"textDocument": {"uri": self.uri}})
        found = self.client.diagnostics(self.parts_uri, lambda d: d != [])
        self.assertEqual([d["range"]["start"]["line"] for d in found], [line_of(PARTS_IGNORED, "colour.i")])
        self.stop()

    def test_the_server_registers_a_file_watch_when_the_client_takes_one(self):
        self.client.result("initialize", {"capabilities": {"workspace": {"didChangeWatchedFiles":
                                                                         {"dynamicRegistration": True}}}})
        self.client.notify("initialized")
        request = self.client.wait_for(lambda m: m.get("method") == "client/registerCapability")
        registration = request["params"]["registrations"][0]
        self.assertEqual(registration["method"], "workspace/didChangeWatchedFiles")
        self.assertEqual(registration["registerOptions"]["watchers"], [{"globPattern": "**/*"}])
        self.client.send({"id": request["id"], "result": None})
        self.stop()

    # ---- the protocol's rules ----

    def test_requests_before_initialize_and_after_shutdown(self):
        answer = self.client.request("textDocument/hover", {"textDocument": {"uri": self.uri},
                                                            "position": {"line": 0, "character": 0}})
        self.assertEqual(answer["error"]["code"], -32002)
        self.start()
        self.assertIsNone(self.client.result("shutdown"))
        answer = self.client.request("textDocument/hover", {"textDocument": {"uri": self.uri},
                                                            "position": {"line": 0, "character": 0}})
        self.assertEqual(answer["error"]["code"], -32600)
        self.client.notify("exit")
        self.assertEqual(self.client.finish(), 0)

    def test_exit_without_shutdown_ends_with_code_1(self):
        self.start()
        self.client.notify("exit")
        self.assertEqual(self.client.finish(), 1)

    def test_malformed_frames_are_answered_and_told_on_standard_error(self):
        cases = [
            # (bytes sent, what standard error says)
            (b"Content-Length: abc\r\n\r\n{}", 'Content-Length "abc"'),
            (b"Content-Length: -5\r\n\r\n{}", 'Content-Length "-5"'),
            (b"Content-Type: text/plain\r\n\r\n{}", "without Content-Length"),
        ]
        for sent, told in cases:
            with self.subTest(sent=sent):
                with tempfile.TemporaryFile() as stderr:
                    self.client.process.kill()
                    self.client.process.wait()
                    self.client = Client(SERVER, WORKDIR, stderr=stderr)
                    self.client.result("initialize", {"capabilities": {}})
                    self.client.send_raw(sent)
                    answer = self.client.wait_for(lambda m: "error" in m and m.get("id") is None)
                    self.assertEqual(answer["error"]["code"], -32700)
                    # The server reads on from the next header.
                    self.assertIsNone(self.client.result("shutdown"))
                    self.client.notify("exit")
                    self.assertEqual(self.client.finish(), 0)
                    stderr.seek(0)
                    said = [line for line in stderr.read().decode().splitlines() if line.startswith("qvlc-lsp: ")]
                    self.assertEqual(len(said), 1, said)
                    self.assertIn(told, said[0])

    def test_an_input_that_ends_inside_a_message_is_told(self):
        with tempfile.TemporaryFile() as stderr:
            self.client.process.kill()
            self.client.process.wait()
            self.client = Client(SERVER, WORKDIR, stderr=stderr)
            self.client.result("initialize", {"capabilities": {}})
            self.client.send_raw(b"Content-Length: 100\r\n\r\n{\"jsonrpc\"")
            self.client.process.stdin.close()
            self.assertEqual(self.client.finish(), 1)
            stderr.seek(0)
            said = stderr.read().decode()
            self.assertIn("qvlc-lsp: the input ended inside a message (10 of 100 bytes)", said)
            self.assertIn("qvlc-lsp: the input ended without an exit notification", said)

    def test_unknown_method_and_broken_json(self):
        self.start()
        self.assertEqual(self.client.request("workspace/unknownThing")["error"]["code"], -32601)
        body = b"{not json"
        self.client.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.client.process.stdin.flush()
        self.assertEqual(self.client.wait_for(lambda m: "error" in m and m.get("id") is None)["error"]["code"], -32700)
        self.stop()


if __name__ == "__main__":
    SERVER, WORKDIR = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
