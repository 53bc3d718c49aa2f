"""A small Language Server Protocol client for the tests: it starts qvlc-lsp, frames messages
with Content-Length headers and collects the server's answers on a reader thread."""
import json
import os
import queue
import subprocess
import threading
import time

TIMEOUT = 60  # seconds any one answer may take, so that no test can hang
# The Windows build's server (qvlc-lsp.exe) runs under this Wine; its files are on drive Z:, which
# is the Linux root, and editors on Windows write a drive's colon escaped.
WINE = os.environ.get("QVLC_LSP_WINE", "")


def server_command(server):
    return [WINE, server] if WINE else [server]


def uri_of(path):
    return ("file:///Z%3A" if WINE else "file://") + path


class Client:
    def __init__(self, server, cwd, args=(), stderr=None, env=None):
        """stderr: a file that takes the server's standard error (by default it is dropped);
        env: the server's environment (by default ours, with Qt's windows offscreen)."""
        env = env or dict(os.environ, QT_QPA_PLATFORM="offscreen")
        self.process = subprocess.Popen([*server_command(server), *args], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=stderr or subprocess.DEVNULL,
                                        cwd=cwd, env=env)
        self.messages = queue.Queue()
        self.pending = []  # messages read but not asked for yet
        self.next_id = 1
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.process.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.lower() == b"content-length":
                    length = int(value)
            self.messages.put(json.loads(out.read(length)))

    def send(self, message):
        body = json.dumps(dict(message, jsonrpc="2.0")).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def notify(self, method, params=None):
        self.send({"method": method, "params": params or {}})

    def wait_for(self, matches, timeout=TIMEOUT):
        """The first message (already read or still to come) that `matches` accepts."""
        for i, message in enumerate(self.pending):
            if matches(message):
                return self.pending.pop(i)
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no matching message from the server in %d s" % timeout)
            try:
                message = self.messages.get(timeout=left)
            except queue.Empty:
                continue
            if message is None:
                raise AssertionError("the server closed its output")
            if matches(message):
                return message
            self.pending.append(message)

    def send_raw(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def forget(self):
        """Drops the messages read but not asked for: what comes next is what counts."""
        self.pending.clear()
        while not self.messages.empty():
            message = self.messages.get()
            if message is None:
                self.messages.put(None)
                return

    def request(self, method, params=None):
        id_ = self.next_id
        self.next_id += 1
        self.send({"id": id_, "method": method, "params": params or {}})
        return self.wait_for(lambda m: m.get("id") == id_ and "method" not in m)

    def result(self, method, params=None):
        answer = self.request(method, params)
        assert "error" not in answer, answer
        return answer["result"]

    def diagnostics(self, uri, accept=lambda d: True):
        """The next diagnostics published for the URI that `accept` takes."""
        message = self.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                                and m["params"]["uri"] == uri and accept(m["params"]["diagnostics"]))
        return message["params"]["diagnostics"]

    def finish(self, timeout=TIMEOUT):
        try:
            return self.process.wait(timeout=timeout)
        finally:
            if self.process.poll() is None:
                self.process.kill()
