// Starts qvlc-lsp for .qvs files. Copyright (c) the QVLC authors. MIT licence.
//
// The server is an executable on stdin and stdout with no arguments: no transport is named in the
// server options, because naming the stdio transport makes the client append "--stdio".
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate() {
  const settings = vscode.workspace.getConfiguration('qvlc');
  if (!settings.get('server.enabled', true)) {
    return;
  }
  // The path is a machine-scoped setting: a workspace cannot point it at a program of its own.
  const server = { command: settings.get('server.path', 'qvlc-lsp'), args: [] };
  client = new LanguageClient('qvlc', 'QVLC language server', { run: server, debug: server }, {
    documentSelector: [{ scheme: 'file', language: 'qvs' }],
  });
  client.start().catch((error) => {
    // Highlighting needs no server; say once why completion and diagnostics are missing.
    vscode.window.showWarningMessage(`qvlc-lsp could not be started (${error.message}).`);
  });
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
