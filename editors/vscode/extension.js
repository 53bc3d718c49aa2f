// Starts qvlc-lsp for .qvs files and offers its preview. Copyright (c) the QVLC authors. MIT licence.
//
// The server is an executable on stdin and stdout with no arguments: no transport is named in the
// server options, because naming the stdio transport makes the client append "--stdio".
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

// "QVLC: Open preview": the server shows the script's window beside the editor, following every
// change; its design edits come back as edits of the document, so Undo takes them back.
async function openPreview() {
  const editor = vscode.window.activeTextEditor;
  if (!client || !editor || editor.document.languageId !== 'qvs') {
    vscode.window.showWarningMessage('The preview needs a .qvs script open and qvlc-lsp running.');
    return;
  }
  try {
    await client.sendRequest('workspace/executeCommand',
      { command: 'qvlc.preview', arguments: [editor.document.uri.toString()] });
  } catch (error) {
    vscode.window.showWarningMessage(`The preview could not be opened (${error.message}).`);
  }
}

// The cursor in an object's block selects the object in the preview.
function cursorMoved(event) {
  const document = event.textEditor.document;
  if (!client || document.languageId !== 'qvs' || !client.isRunning()) {
    return;
  }
  const at = event.selections[0].active;
  client.sendRequest('workspace/executeCommand', {
    command: 'qvlc.previewSelect',
    arguments: [document.uri.toString(), { line: at.line, character: at.character }],
  }).catch(() => {});
}

function activate(context) {
  context.subscriptions.push(vscode.commands.registerCommand('qvlc.openPreview', openPreview));
  const settings = vscode.workspace.getConfiguration('qvlc');
  if (!settings.get('server.enabled', true)) {
    return;
  }
  context.subscriptions.push(vscode.window.onDidChangeTextEditorSelection(cursorMoved));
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
