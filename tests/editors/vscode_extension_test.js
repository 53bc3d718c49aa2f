// The VS Code extension as VS Code drives it, with VS Code's API and the language client stood in
// for: it contributes "QVLC: Open preview" for .qvs editors; the command asks the server for the
// preview of the active document (qvlc.preview with its URI); a moved selection tells the server
// where the cursor is (qvlc.previewSelect); without a .qvs editor the command only warns.
// Usage: node vscode_extension_test.js EXTENSION_FOLDER
'use strict';
const assert = require('assert');
const Module = require('module');
const path = require('path');

const folder = path.resolve(process.argv[2]);
const sent = [];
const warnings = [];
const commands = {};
const selectionListeners = [];
const window = {
  activeTextEditor: undefined,
  showWarningMessage: (text) => warnings.push(text),
  onDidChangeTextEditorSelection: (listener) => selectionListeners.push(listener),
};
const vscode = {
  window,
  commands: { registerCommand: (name, run) => { commands[name] = run; return { dispose() {} }; } },
  workspace: { getConfiguration: () => ({ get: (key, fallback) => fallback }) },
};
class LanguageClient {
  start() { return Promise.resolve(); }
  stop() { return Promise.resolve(); }
  isRunning() { return true; }
  sendRequest(method, params) { sent.push({ method, params }); return Promise.resolve(null); }
}
const resolve = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  if (request === 'vscode' || request === 'vscode-languageclient/node') return request;
  return resolve.call(this, request, ...rest);
};
require.cache.vscode = { id: 'vscode', filename: 'vscode', loaded: true, exports: vscode };
require.cache['vscode-languageclient/node'] = {
  id: 'lc', filename: 'lc', loaded: true, exports: { LanguageClient },
};

function document(language) {
  return { languageId: language, uri: { toString: () => 'file:///home/user/hello.qvs' } };
}

(async () => {
  const manifest = require(path.join(folder, 'package.json'));
  const contributed = manifest.contributes.commands.find((c) => c.command === 'qvlc.openPreview');
  assert.strictEqual(`${contributed.category}: ${contributed.title}`, 'QVLC: Open preview');
  assert.deepStrictEqual(manifest.contributes.menus.commandPalette,
    [{ command: 'qvlc.openPreview', when: 'editorLangId == qvs' }]);

  const extension = require(path.join(folder, 'extension.js'));
  extension.activate({ subscriptions: [] });
  assert.ok(commands['qvlc.openPreview'], 'the command is registered');

  await commands['qvlc.openPreview']();
  assert.deepStrictEqual(sent, []);
  assert.strictEqual(warnings.length, 1);

  window.activeTextEditor = { document: document('qvs') };
  await commands['qvlc.openPreview']();
  assert.deepStrictEqual(sent.pop(), { method: 'workspace/executeCommand',
    params: { command: 'qvlc.preview', arguments: ['file:///home/user/hello.qvs'] } });

  for (const listener of selectionListeners) {
    listener({ textEditor: { document: document('qvs') }, selections: [{ active: { line: 12, character: 4 } }] });
    listener({ textEditor: { document: document('plaintext') }, selections: [{ active: { line: 1, character: 0 } }] });
  }
  assert.deepStrictEqual(sent, [{ method: 'workspace/executeCommand',
    params: { command: 'qvlc.previewSelect', arguments: ['file:///home/user/hello.qvs', { line: 12, character: 4 }] } }]);
  console.log('the extension offers the preview and tells the server where the cursor is');
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
