#!/usr/bin/env python3
"""Checks the editor definitions in editors/ against real highlighters.

Each token of tokens.tsv names a line (the first line of a file that contains a text), a token in
that line and a class such as "comment" or "reference". One backend per run:

  kate      renders the files with kate-syntax-highlighter (KSyntaxHighlighting) and the project's
            XML definition, and reads the format of every character from its --syntax-trace output;
  vim       opens the files in vim -es with the project's syntax file and asks synIDattr() for the
            syntax group at every character;
  textmate  tokenizes the files with vscode-textmate and vscode-oniguruma (the library VS Code
            uses) and reads the scopes of every character. The npm packages are installed into the
            work folder; when they cannot be had the check is skipped (exit code 77);
  program   checks the table itself against the program: qvlc-inspect (named by QVLC_INSPECT)
            runs each file, and a line whose token is marked a comment from its first character
            on must be gone from the linked code, a line with any other token must be in it.

Every character of a token must carry the class, so a token that is only partly highlighted fails.

Usage: highlight_test.py kate|vim|textmate|program REPOSITORY_ROOT WORK_FOLDER
"""
import json
import os
import re
import shutil
import subprocess
import sys

SKIP = 77  # ctest's SKIP_RETURN_CODE for this test

# Class -> what each backend calls it. Kate: the itemData name. Vim: the syntax group names.
# TextMate: a scope prefix that the innermost non-"meta" scope must start with ("" = no scope).
KATE = {
    "comment": "Comment", "plain": "Normal Text", "header": "Header", "string": "String",
    "script": "Script Keyword", "namespace": "Namespace", "section": "Section",
    "unknown-section": "Unknown Section", "system-variable": "System Variable",
    "hex-number": "Hex Number", "number": "Number", "variable": "Variable", "type": "Type",
    "reference": "Reference", "create": "Create Keyword", "kind": "Kind",
    "unknown-kind": "Unknown Kind", "object": "Object Name", "property-keyword": "Property Keyword",
    "property": "Property Name", "statement": "Statement", "constant": "Constant",
}
VIM = {
    "comment": {"qvsComment", "qvsStarComment", "qvsEndComment", "qvsBlockComment", "qvsRemark"},
    "plain": {""}, "header": {"qvsHeader"}, "string": {"qvsString", "qvsHeaderString"},
    "script": {"qvsScript"},
    "namespace": {"qvsNamespace"}, "section": {"qvsSection"},
    "unknown-section": {"qvsUnknownSection"}, "system-variable": {"qvsSystemVariable"},
    "hex-number": {"qvsHexNumber"}, "number": {"qvsNumber", "qvsDeclNumber", "qvsArgNumber"},
    "variable": {"qvsVariable"}, "type": {"qvsType"}, "reference": {"qvsReference", "qvsArgReference"}, "create": {"qvsCreate"},
    "kind": {"qvsKind"}, "unknown-kind": {"qvsUnknownKind"}, "object": {"qvsObjectName"},
    "property-keyword": {"qvsPropertyKeyword"}, "property": {"qvsPropertyName"},
    "statement": {"qvsStatement"}, "constant": {"qvsConstant"},
}
TEXTMATE = {
    "comment": "comment.", "plain": "", "header": "keyword.control.directive.header",
    "string": "string.quoted", "script": "keyword.other.script",
    "namespace": "entity.name.namespace", "section": "keyword.control.section",
    "unknown-section": "invalid.illegal.section", "system-variable": "variable.language.system",
    "hex-number": "constant.numeric.hex", "number": "constant.numeric",
    "variable": "variable.other.definition", "type": "support.type",
    "reference": "variable.other.reference", "create": "keyword.other.create",
    "kind": "storage.type.kind", "unknown-kind": "invalid.deprecated.kind",
    "object": "entity.name.object", "property-keyword": "keyword.other.property",
    "property": "variable.other.property", "statement": "keyword.other.statement",
    "constant": "constant.language",
}


class Token:
    def __init__(self, path, line, col, text, cls):
        self.path, self.line, self.col, self.text, self.cls = path, line, col, text, cls

    def where(self):
        return f"{self.path}:{self.line + 1}:{self.col + 1} {self.text!r}"


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def load_tokens(root):
    tokens = []
    here = os.path.dirname(os.path.abspath(__file__))
    for row in read_lines(os.path.join(here, "tokens.tsv")):
        if not row or row.startswith("#"):
            continue
        path, needle, text, cls = row.split("\t")
        lines = read_lines(os.path.join(root, path))
        line = next((i for i, l in enumerate(lines) if needle in l), None)
        if line is None or text not in lines[line]:
            sys.exit(f"tokens.tsv: no line of {path} holds {needle!r} with {text!r}")
        tokens.append(Token(path, line, lines[line].index(text), text, cls))
    return tokens


def check(tokens, class_at, matches):
    """class_at(token, column) gives the backend's class; matches(cls, got) tells whether it fits."""
    failures = 0
    for t in tokens:
        got = [class_at(t, c) for c in range(t.col, t.col + len(t.text))]
        bad = [g for g in got if not matches(t.cls, g)]
        if bad:
            failures += 1
            print(f"FAIL {t.where()}: expected {t.cls}, got {sorted(set(map(str, bad)))}")
    print(f"{len(tokens) - failures} passed, {failures} failed")
    return 1 if failures else 0


# --- KSyntaxHighlighting -------------------------------------------------------------------

ANSI = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")


def parse_kate_trace(output, source_lines, names):
    """Reads the format trace: each source line is followed by rows of "|" marks (where a
    token starts) and rows of format names written under them. Gives, per line, the sorted
    list of (start column, format name)."""
    rows = ANSI.sub("", output).split("\n")
    longest_first = sorted(names, key=len, reverse=True)
    result, i = [], 0
    for source in source_lines:
        if i >= len(rows) or rows[i] != source:
            raise RuntimeError(f"trace out of step at {source!r}: {rows[i] if i < len(rows) else 'EOF'!r}")
        i += 1
        starts = {}
        while i < len(rows) and rows[i].strip().startswith("|") and set(rows[i]) <= {" ", "|"}:
            marks = [c for c, ch in enumerate(rows[i]) if ch == "|"]
            names_row = rows[i + 1]
            covered = -1
            for c in marks:
                if c <= covered:
                    continue
                name = next((n for n in longest_first if names_row.startswith(n, c)), None)
                if name is not None:
                    starts[c] = name
                    covered = c + len(name)
            i += 2
        result.append(sorted(starts.items()))
    return result


def run_kate(root, work, tokens):
    program = shutil.which("kate-syntax-highlighter")
    if not program:
        sys.exit("kate-syntax-highlighter not found (Debian package libkf5syntaxhighlighting-tools)")
    syntax_dir = os.path.join(work, "xdg", "org.kde.syntax-highlighting", "syntax")
    os.makedirs(syntax_dir, exist_ok=True)
    shutil.copy(os.path.join(root, "editors", "kate", "quorvel.xml"), syntax_dir)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg"), QT_QPA_PLATFORM="offscreen")
    traces = {}
    for path in sorted({t.path for t in tokens}):
        full = os.path.join(root, path)
        out = subprocess.run([program, "-s", "Quorvel", "-f", "ansi", "-b", "--syntax-trace", "format",
                              full], env=env, capture_output=True, text=True, check=True).stdout
        lines = read_lines(full)
        if lines and lines[-1] == "":
            lines.pop()
        traces[path] = parse_kate_trace(out, lines, set(KATE.values()))

    def class_at(t, col):
        found = [name for start, name in traces[t.path][t.line] if start <= col]
        return found[-1] if found else None

    return check(tokens, class_at, lambda cls, got: KATE[cls] == got)


# --- Vim ---------------------------------------------------------------------------------------

def run_vim(root, work, tokens):
    if not shutil.which("vim"):
        sys.exit("vim not found (Debian package vim)")
    os.makedirs(work, exist_ok=True)
    script = os.path.join(work, "synids.vim")
    answers = os.path.join(work, "synids.txt")
    runtime = os.path.join(root, "editors", "vim")
    # ftdetect decides the file type, as in a user's set-up; the syntax file does the rest.
    lines = [f"set runtimepath^={runtime}", "filetype on", "syntax on", "let s:out = []"]
    for path in sorted({t.path for t in tokens}):
        lines += [f"edit {os.path.join(root, path)}",
                  "call add(s:out, 'filetype ' . &filetype)"]
        for t in (t for t in tokens if t.path == path):
            for c in range(t.col, t.col + len(t.text)):
                lines.append(f"call add(s:out, synIDattr(synID({t.line + 1}, {c + 1}, 1), 'name'))")
    lines += [f"call writefile(s:out, '{answers}')", "qall!"]
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run(["vim", "-N", "-u", "NONE", "-i", "NONE", "-es", "-S", script],
                   check=False, stdin=subprocess.DEVNULL, timeout=60)
    got = iter(read_lines(answers))
    groups = {}
    for path in sorted({t.path for t in tokens}):
        filetype = next(got)
        if filetype != "filetype qvs":
            print(f"FAIL {path}: ftdetect gave {filetype!r}, expected 'filetype qvs'")
            return 1
        for t in (t for t in tokens if t.path == path):
            for c in range(t.col, t.col + len(t.text)):
                groups[(t.path, t.line, c)] = next(got)
    return check(tokens, lambda t, c: groups[(t.path, t.line, c)], lambda cls, g: g in VIM[cls])


# --- TextMate ----------------------------------------------------------------------------------

TOKENIZE_JS = r"""
// Tokenizes files with a TextMate grammar, as VS Code does, and prints the scopes of every token.
const fs = require('fs');
const path = require('path');
const tm = require('vscode-textmate');
const onig = require('vscode-oniguruma');
const [grammarPath, ...files] = process.argv.slice(2);
const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
onig.loadWASM(wasm.buffer).then(async () => {
  const registry = new tm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new onig.OnigScanner(patterns),
      createOnigString: (s) => new onig.OnigString(s),
    }),
    loadGrammar: async () => tm.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath),
  });
  const grammar = await registry.loadGrammar('source.qvs');
  const result = {};
  for (const file of files) {
    let stack = tm.INITIAL;
    result[file] = fs.readFileSync(file, 'utf8').split('\n').map((line) => {
      const r = grammar.tokenizeLine(line, stack);
      stack = r.ruleStack;
      return r.tokens.map((t) => [t.startIndex, t.endIndex, t.scopes]);
    });
  }
  process.stdout.write(JSON.stringify(result));
});
"""


def install_textmate(work):
    """Installs vscode-textmate and vscode-oniguruma into the work folder once. None when they
    cannot be had (no node or npm, or no registry)."""
    node_modules = os.path.join(work, "node_modules")
    if all(os.path.isdir(os.path.join(node_modules, p)) for p in ("vscode-textmate", "vscode-oniguruma")):
        return node_modules  # installed by an earlier run
    if not shutil.which("node") or not shutil.which("npm"):
        return None
    os.makedirs(work, exist_ok=True)
    # Exact versions, and no install scripts: the test runs only the libraries' own code.
    r = subprocess.run(["npm", "install", "--prefix", work, "--no-save", "--no-audit", "--no-fund",
                        "--ignore-scripts", "vscode-textmate@9.4.0", "vscode-oniguruma@2.0.1"],
                       capture_output=True, text=True, timeout=300)
    if r.returncode != 0:
        print(r.stderr[-2000:])
        return None
    return node_modules


def run_textmate(root, work, tokens):
    grammar = os.path.join(root, "editors", "vscode", "syntaxes", "quorvel.tmLanguage.json")
    with open(grammar, encoding="utf-8") as f:
        json.load(f)  # valid JSON before anything else
    with open(os.path.join(root, "editors", "vscode", "package.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    contributed = manifest["contributes"]["grammars"][0]
    if contributed["scopeName"] != "source.qvs" or \
            os.path.normpath(os.path.join(root, "editors", "vscode", contributed["path"])) != grammar:
        print("FAIL package.json does not contribute syntaxes/quorvel.tmLanguage.json as source.qvs")
        return 1
    node_modules = install_textmate(work)
    if node_modules is None:
        print("SKIP textmate: vscode-textmate and vscode-oniguruma could not be installed with npm")
        return SKIP
    js = os.path.join(work, "tokenize.js")
    with open(js, "w", encoding="utf-8") as f:
        f.write(TOKENIZE_JS)
    files = sorted({t.path for t in tokens})
    out = subprocess.run(["node", js, grammar] + [os.path.join(root, p) for p in files],
                         env=dict(os.environ, NODE_PATH=node_modules), capture_output=True,
                         text=True, check=True, timeout=120).stdout
    scopes_by_file = {p: v for p, v in zip(files, json.loads(out).values())}

    def class_at(t, col):
        for start, end, scopes in scopes_by_file[t.path][t.line]:
            if start <= col < end:
                inner = [s for s in scopes if s != "source.qvs" and not s.startswith("meta.")]
                return inner[-1] if inner else ""
        return None

    def matches(cls, got):
        prefix = TEXTMATE[cls]
        return got == "" if prefix == "" else got is not None and got.startswith(prefix)

    return check(tokens, class_at, matches)


# --- the program --------------------------------------------------------------------------

def cleaned(line):
    """A line as the cleaning leaves it, before block comments are removed: the indentation
    gone, cut after the first ";" or "{"."""
    text = line.lstrip(" \t")
    cut = min((i for i in (text.find(";"), text.find("{")) if i >= 0), default=-1)
    return text if cut < 0 else text[:cut + 1]


def run_program(root, work, tokens):
    inspect = os.environ.get("QVLC_INSPECT")
    if not inspect:
        sys.exit("QVLC_INSPECT names no qvlc-inspect")
    linked = {}
    for path in sorted({t.path for t in tokens}):
        run = subprocess.run([inspect, "-run", os.path.join(root, path)], cwd=root, capture_output=True, text=True,
                             env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), timeout=120)
        # An include file (its namespace is its script's) runs only through that script.
        if json.loads(run.stdout)["linked_code"]:
            linked[path] = set(json.loads(run.stdout)["linked_code"])
    failures = checked = 0
    for t in tokens:
        raw = read_lines(os.path.join(root, t.path))[t.line]
        line = cleaned(raw)
        whole_line = t.cls == "comment" and t.col == len(raw) - len(raw.lstrip(" \t"))
        # Comment lines and the header are gone before anything else; include blocks are replaced
        # by what they include; a remark after the cut says nothing about its line.
        if t.path not in linked or raw.startswith("#") or line.startswith(("$INCLUDE", "(in ")) or \
                (t.cls == "comment" and not whole_line):
            continue
        checked += 1
        if whole_line == (line in linked[t.path]):
            failures += 1
            print(f"FAIL {t.where()}: the program {'keeps' if whole_line else 'drops'} the line {line!r}")
    print(f"{checked - failures} lines agree, {failures} do not")
    return 1 if failures else 0


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("kate", "vim", "textmate", "program"):
        sys.exit(__doc__)
    backend, root, work = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    tokens = load_tokens(root)
    run = {"kate": run_kate, "vim": run_vim, "textmate": run_textmate, "program": run_program}[backend]
    sys.exit(run(root, os.path.join(work, backend), tokens))


if __name__ == "__main__":
    main()
