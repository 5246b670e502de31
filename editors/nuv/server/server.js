#!/usr/bin/env node
// A small language server for nuv programs: the diagnostics of nuv-check, from the checker's
// browser build (nuv-check-en.js or nuv-check-ko.js, built by web/CMakeLists.txt), for any editor
// that speaks the Language Server Protocol over standard input and output. It depends on nothing
// but Node.
//
// Each time a .nuv file is opened, changed or saved, the server checks the programs of its folder:
// the file itself when it is an app, or every app of the folder when it is a module. The checker
// gets the folder's .nuv files as they are on disk, with the text of every open editor in place of
// its file, and the server publishes, for each open file of the folder, its hints (as warnings)
// and the error that stops nuv from reading it (as an error).
//
//   node server.js [--edition en|ko] [--module PATH]
//
// The edition is also taken from the client's initializationOptions.edition or NUV_EDITION
// (default en); the checker module from --module, NUV_CHECK_MODULE, or else the first of
// server/nuv-check-EDITION.js (a copy beside this file) and build-web/nuv-check-EDITION.js (the
// repository's web build).
'use strict';

const fs = require('fs');
const path = require('path');
const { fileURLToPath, pathToFileURL } = require('url');

// Files of a folder handed to the checker, at most; deeper folders are looked into up to this
// depth, for load lines that name a file in a subfolder.
const MAX_FILES = 500;
const MAX_DEPTH = 3;

// LSP constants used here.
const SEVERITY_ERROR = 1;
const SEVERITY_WARNING = 2;
const SYNC_FULL = 1;

// The server's state.
const state = {
  edition: process.env.NUV_EDITION || 'en', // 'en' or 'ko'
  modulePath: process.env.NUV_CHECK_MODULE || '', // the checker module chosen, or '' to look
  checker: null, // the loaded checker module, once created
  documents: new Map(), // uri -> text of each open .nuv document
  input: Buffer.alloc(0), // bytes read from the client and not yet taken as a message
  shuttingDown: false, // set by the shutdown request
};

for (let i = 2; i < process.argv.length; i++) {
  if (process.argv[i] === '--edition') state.edition = process.argv[++i];
  else if (process.argv[i] === '--module') state.modulePath = process.argv[++i];
}

// --- messages -------------------------------------------------------------------------------

function send(message) {
  const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
  process.stdout.write(`Content-Length: ${body.length}\r\n\r\n`);
  process.stdout.write(body);
}

function reply(id, result) {
  send({ id, result });
}

function replyError(id, code, message) {
  send({ id, error: { code, message } });
}

function notify(method, params) {
  send({ method, params });
}

function log(text) {
  notify('window/logMessage', { type: 3, message: `nuv-check: ${text}` });
}

// Takes every whole message out of the input: a header block ending in an empty line, whose
// Content-Length gives the bytes of the JSON body after it.
function takeMessages() {
  for (;;) {
    const end = state.input.indexOf('\r\n\r\n');
    if (end < 0) return;
    const header = state.input.slice(0, end).toString('ascii');
    const match = /Content-Length:\s*(\d+)/i.exec(header);
    if (!match) {
      state.input = state.input.slice(end + 4);
      continue;
    }
    const length = Number(match[1]);
    if (state.input.length < end + 4 + length) return;
    const body = state.input.slice(end + 4, end + 4 + length).toString('utf8');
    state.input = state.input.slice(end + 4 + length);
    let message;
    try {
      message = JSON.parse(body);
    } catch (e) {
      log(`a message that is not JSON: ${e.message}`);
      continue;
    }
    handle(message);
  }
}

// --- the checker ------------------------------------------------------------------------------

// The checker module's file: the one named, else the first that exists of a copy beside this
// file and the repository's web build.
function checkerFile() {
  if (state.modulePath) return path.resolve(state.modulePath);
  const name = `nuv-check-${state.edition}.js`;
  const candidates = [
    path.join(__dirname, name),
    path.join(__dirname, '..', '..', '..', 'build-web', name),
  ];
  return candidates.find((file) => fs.existsSync(file)) || candidates[0];
}

async function loadChecker() {
  const file = checkerFile();
  const create = require(file);
  state.checker = await create();
  log(`using ${file}`);
}

function isNuvFile(name) {
  return name.endsWith('.nuv');
}

// The .nuv files under folder, as names relative to it, in a stable order.
function folderFiles(folder) {
  const found = [];
  const walk = (dir, prefix, depth) => {
    let entries = [];
    try {
      entries = fs.readdirSync(dir, { withFileTypes: true });
    } catch (e) {
      return;
    }
    entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const entry of entries) {
      if (found.length >= MAX_FILES) return;
      const relative = prefix + entry.name;
      if (entry.isFile() && isNuvFile(entry.name)) found.push(relative);
      else if (entry.isDirectory() && depth < MAX_DEPTH && !entry.name.startsWith('.')) {
        walk(path.join(dir, entry.name), relative + '/', depth + 1);
      }
    }
  };
  walk(folder, '', 1);
  return found;
}

// The text of a file of the folder: the open editor's if there is one, else the disk's.
function fileText(folder, relative) {
  const uri = pathToFileURL(path.join(folder, relative)).href;
  if (state.documents.has(uri)) return state.documents.get(uri);
  try {
    return fs.readFileSync(path.join(folder, relative), 'utf8');
  } catch (e) {
    return null;
  }
}

// True when the text's first line of code is an app header.
function isApp(text) {
  for (const line of text.split('\n')) {
    const code = line.replace(/#.*/, '').trim();
    if (code) return /^app\s+\w+\s*:$/.test(code);
  }
  return false;
}

// Checks the app relative to folder, with every file of the folder handed in; returns the
// checker's result.
function checkApp(folder, app, names) {
  const m = state.checker;
  m.ccall('web_check_reset', null, [], []);
  for (const name of names) {
    const text = fileText(folder, name);
    if (text !== null) m.ccall('web_check_add_file', 'number', ['string', 'string'], [name, text]);
  }
  return JSON.parse(m.ccall('web_check_run', 'string', ['string'], [app]));
}

// The range of a line's text (1-based line), without its indentation.
function lineRange(text, line) {
  const lines = text.split('\n');
  const number = Math.min(Math.max(line, 1), Math.max(lines.length, 1)) - 1;
  const content = (lines[number] || '').replace(/\r$/, '');
  const start = content.length - content.trimStart().length;
  return {
    start: { line: number, character: start },
    end: { line: number, character: Math.max(content.length, start) },
  };
}

function hintDiagnostic(text, hint) {
  return {
    range: lineRange(text, hint.line),
    severity: SEVERITY_WARNING,
    source: 'nuv-check',
    code: hint.kind,
    message: hint.suggestion ? `${hint.text} (${hint.suggestion})` : hint.text,
  };
}

function errorDiagnostic(text, error) {
  return {
    range: lineRange(text, error.line),
    severity: SEVERITY_ERROR,
    source: 'nuv-check',
    message: error.line_text,
  };
}

// The file a report is about, as a path relative to the folder. Reports name a file by its name
// alone; a module in a subfolder is found by that name among the folder's files.
function reportedFile(names, name) {
  if (names.includes(name)) return name;
  return names.find((n) => n.endsWith('/' + name)) || name;
}

// Checks the programs of a folder and publishes the diagnostics of each open file in it.
function checkFolder(folder) {
  const names = folderFiles(folder);
  for (const uri of state.documents.keys()) {
    const file = fileURLToPath(uri);
    const relative = path.relative(folder, file).split(path.sep).join('/');
    if (path.dirname(file) === folder && !names.includes(relative)) names.push(relative);
  }
  const diagnostics = new Map(); // relative name -> diagnostics
  for (const name of names) {
    const text = fileText(folder, name);
    if (text === null || !isApp(text)) continue;
    const result = checkApp(folder, name, names);
    const add = (file, diagnostic) => {
      const key = reportedFile(names, file);
      if (!diagnostics.has(key)) diagnostics.set(key, []);
      const list = diagnostics.get(key);
      if (!list.some((d) => d.message === diagnostic.message && d.range.start.line === diagnostic.range.start.line)) {
        list.push(diagnostic);
      }
    };
    for (const hint of result.hints) add(hint.file, hintDiagnostic(fileText(folder, reportedFile(names, hint.file)) || '', hint));
    if (result.error) add(result.error.file, errorDiagnostic(fileText(folder, reportedFile(names, result.error.file)) || '', result.error));
  }
  for (const uri of state.documents.keys()) {
    const file = fileURLToPath(uri);
    if (!file.startsWith(folder + path.sep)) continue;
    const relative = path.relative(folder, file).split(path.sep).join('/');
    notify('textDocument/publishDiagnostics', { uri, diagnostics: diagnostics.get(relative) || [] });
  }
}

function checkDocument(uri) {
  if (!state.checker || !uri.startsWith('file:') || !isNuvFile(uri)) return;
  try {
    checkFolder(path.dirname(fileURLToPath(uri)));
  } catch (e) {
    log(`the check failed: ${e.message}`);
  }
}

// --- requests and notifications ---------------------------------------------------------------

async function initialize(id, params) {
  const options = (params && params.initializationOptions) || {};
  if (options.edition === 'en' || options.edition === 'ko') state.edition = options.edition;
  try {
    await loadChecker();
  } catch (e) {
    replyError(id, -32603, `cannot load the checker module ${checkerFile()}: ${e.message}`);
    return;
  }
  reply(id, {
    capabilities: { textDocumentSync: { openClose: true, change: SYNC_FULL, save: true } },
    serverInfo: { name: 'nuv-check', version: '1' },
  });
}

function handle(message) {
  const { id, method, params } = message;
  switch (method) {
    case 'initialize':
      initialize(id, params);
      return;
    case 'shutdown':
      state.shuttingDown = true;
      reply(id, null);
      return;
    case 'exit':
      process.exit(state.shuttingDown ? 0 : 1);
      return;
    case 'textDocument/didOpen':
      state.documents.set(params.textDocument.uri, params.textDocument.text);
      checkDocument(params.textDocument.uri);
      return;
    case 'textDocument/didChange': {
      const changes = params.contentChanges;
      if (changes.length > 0) state.documents.set(params.textDocument.uri, changes[changes.length - 1].text);
      checkDocument(params.textDocument.uri);
      return;
    }
    case 'textDocument/didSave':
      checkDocument(params.textDocument.uri);
      return;
    case 'textDocument/didClose':
      state.documents.delete(params.textDocument.uri);
      notify('textDocument/publishDiagnostics', { uri: params.textDocument.uri, diagnostics: [] });
      checkDocument(params.textDocument.uri);
      return;
    default:
      if (id !== undefined && method !== undefined) replyError(id, -32601, `unknown method ${method}`);
  }
}

process.stdin.on('data', (chunk) => {
  state.input = Buffer.concat([state.input, chunk]);
  takeMessages();
});
process.stdin.on('end', () => process.exit(0));
