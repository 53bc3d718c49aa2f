"""Neovim, started headless and set up with the guide's own snippet (taken from docs/language.md
as written), gives .qvs files their file type, starts one qvlc-lsp for the scripts of a folder and
receives the diagnostic of a broken script at the right line. The editor runs under a time limit,
so the test can never hang.

Usage: nvim_test.py QVLC_LSP REPOSITORY_ROOT"""
import os
import shutil
import subprocess
import sys
import tempfile

BROKEN = """script broken;
$ITEMS {
    create form [Main];
}
$OBJECTS {
    Main {
        property title=Broken;
        property width=abc;
    }
}
$SHOWFORM;
"""
EXPECTED = ["filetype:qvs", "clients:1,1,1", "8:1:qvlc:'abc' is not a valid integer value (EConvertError)"]
SETUP_MARK = "<!-- neovim-setup -->"


def guide_snippet(root):
    """The Lua block that follows the set-up mark in the guide."""
    with open(os.path.join(root, "docs", "language.md"), encoding="utf-8") as f:
        text = f.read()
    after = text[text.index(SETUP_MARK) + len(SETUP_MARK):]
    start = after.index("```lua\n") + len("```lua\n")
    return after[start:after.index("```", start)]


def run_neovim(server, root, folder, init, cwd, timeout, **variables):
    """Neovim headless with `init` (which reads the guide's snippet from QVLC_SETUP), the server on
    PATH as the snippet looks for it, a home of its own in `folder` and the QVLC_* variables given;
    the lines of its QVLC_RESULT file, or None (and why, printed)."""
    nvim = shutil.which("nvim")
    if not nvim:
        print("nvim is not installed (scripts/deps.sh installs it)")
        return None
    result = os.path.join(folder, "result.txt")
    setup = os.path.join(folder, "setup.lua")
    with open(setup, "w") as f:
        f.write(guide_snippet(root))
    env = dict(os.environ, PATH=os.path.dirname(server) + os.pathsep + os.environ.get("PATH", ""),
               QVLC_SETUP=setup, QVLC_RUNTIME=os.path.join(root, "editors", "vim"), QVLC_RESULT=result,
               HOME=folder, XDG_STATE_HOME=folder, XDG_DATA_HOME=folder, XDG_CONFIG_HOME=folder)
    env.pop("QT_QPA_PLATFORM", None)
    env.update(variables)
    try:
        subprocess.run([nvim, "--headless", "--clean", "-u", init], env=env, cwd=cwd, timeout=timeout,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        print("Neovim did not finish within %d s" % timeout)
        return None
    if not os.path.exists(result):
        print("Neovim wrote no result")
        return None
    with open(result) as f:
        return f.read().splitlines()


def main():
    server, root = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    folder = tempfile.mkdtemp(prefix="qvlc-nvim-test-")
    try:
        script = os.path.join(folder, "broken.qvs")
        second = os.path.join(folder, "other.qvs")
        with open(script, "w") as f:
            f.write(BROKEN)
        with open(second, "w") as f:
            f.write(BROKEN.replace("script broken;", "script other;"))
        # The server runs in Neovim's folder.
        init = os.path.join(os.path.dirname(os.path.abspath(__file__)), "init.lua")
        received = run_neovim(server, root, folder, init, folder, 120, QVLC_SCRIPT=script, QVLC_SECOND=second,
                              QT_QPA_PLATFORM="offscreen")
        if received is None:
            return 1
        print("received:", received)
        if received != EXPECTED:
            print("expected:", EXPECTED)
            return 1
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
