"""Neovim, started headless with its built-in LSP client attached to qvlc-lsp, receives the
diagnostic of a broken script at the right line. The editor runs under a time limit, so the
test can never hang.

Usage: nvim_test.py QVLC_LSP WORKING_FOLDER"""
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
EXPECTED = "8:1:qvlc:'abc' is not a valid integer value (EConvertError)"


def main():
    server, workdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    nvim = shutil.which("nvim")
    if not nvim:
        print("nvim is not installed (scripts/deps.sh installs it)")
        return 1
    folder = tempfile.mkdtemp(prefix="qvlc-nvim-test-")
    try:
        script = os.path.join(folder, "broken.qvs")
        result = os.path.join(folder, "result.txt")
        with open(script, "w") as f:
            f.write(BROKEN)
        env = dict(os.environ, QVLC_LSP=server, QVLC_WORKDIR=workdir, QVLC_SCRIPT=script, QVLC_RESULT=result,
                   HOME=folder, XDG_STATE_HOME=folder, XDG_DATA_HOME=folder, XDG_CONFIG_HOME=folder)
        init = os.path.join(os.path.dirname(os.path.abspath(__file__)), "init.lua")
        try:
            subprocess.run([nvim, "--headless", "--clean", "-u", init], env=env, cwd=folder, timeout=120,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            print("Neovim did not finish within 120 s")
            return 1
        if not os.path.exists(result):
            print("Neovim wrote no result")
            return 1
        with open(result) as f:
            received = f.read().splitlines()
        print("received:", received)
        if received != [EXPECTED]:
            print("expected:", [EXPECTED])
            return 1
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
