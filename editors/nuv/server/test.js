#!/usr/bin/env node
// Tests the language server's diagnostics on the sample program in samples/ (an app and the module
// it loads), with the checker's browser build of each edition: what opening, changing and closing
// a file publishes, in English and in Korean, and a clean shutdown.
//
//   node test.js WEB_BUILD_DIR        (the emcmake build folder that holds nuv-check-en.js)
//
// Exits with 0 when every check holds, 1 otherwise, and 77 (skipped) when the web build has no
// checker modules.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');
const { pathToFileURL } = require('url');

const build = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', '..', 'build-web'));
const samples = path.join(__dirname, 'samples');
const appUri = pathToFileURL(path.join(samples, 'typo.nuv')).href;
const moduleUri = pathToFileURL(path.join(samples, 'tally.nuv')).href;

// A running server and the messages it sent that no one has taken yet.
function startServer(edition) {
  const child = spawn(process.execPath, [
    path.join(__dirname, 'server.js'), '--module', path.join(build, `nuv-check-${edition}.js`),
  ], { stdio: ['pipe', 'pipe', 'inherit'] });
  const server = { child, edition, input: Buffer.alloc(0), messages: [], waiting: null, nextId: 1 };
  child.stdout.on('data', (chunk) => {
    server.input = Buffer.concat([server.input, chunk]);
    for (;;) {
      const end = server.input.indexOf('\r\n\r\n');
      if (end < 0) break;
      const length = Number(/Content-Length: (\d+)/.exec(server.input.slice(0, end).toString())[1]);
      if (server.input.length < end + 4 + length) break;
      server.messages.push(JSON.parse(server.input.slice(end + 4, end + 4 + length).toString('utf8')));
      server.input = server.input.slice(end + 4 + length);
    }
    if (server.waiting) server.waiting();
  });
  return server;
}

function send(server, message) {
  const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
  server.child.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
  server.child.stdin.write(body);
}

// The first message that match accepts, taken out of the ones received; waits up to 10 seconds.
function take(server, match) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no such message within 10 s')), 10000);
    const look = () => {
      const at = server.messages.findIndex(match);
      if (at < 0) return;
      server.waiting = null;
      clearTimeout(timer);
      resolve(server.messages.splice(at, 1)[0]);
    };
    server.waiting = look;
    look();
  });
}

async function request(server, method, params) {
  const id = server.nextId++;
  send(server, { id, method, params });
  return take(server, (m) => m.id === id);
}

// The next diagnostics published for uri.
async function diagnostics(server, uri) {
  const message = await take(server, (m) => m.method === 'textDocument/publishDiagnostics' && m.params.uri === uri);
  return message.params.diagnostics;
}

function open(server, uri, file) {
  send(server, {
    method: 'textDocument/didOpen',
    params: { textDocument: { uri, languageId: 'nuv', version: 1, text: fs.readFileSync(file, 'utf8') } },
  });
}

function change(server, uri, version, text) {
  send(server, { method: 'textDocument/didChange', params: { textDocument: { uri, version }, contentChanges: [{ text }] } });
}

async function initialize(server) {
  const result = await request(server, 'initialize', { processId: process.pid, rootUri: null, capabilities: {}, initializationOptions: { edition: server.edition } });
  assert.ok(result.result, `initialize failed: ${JSON.stringify(result.error)}`);
  assert.strictEqual(result.result.capabilities.textDocumentSync.change, 1);
  send(server, { method: 'initialized', params: {} });
}

async function shutdown(server) {
  const result = await request(server, 'shutdown', null);
  assert.strictEqual(result.result, null);
  const exited = new Promise((resolve) => server.child.on('exit', resolve));
  send(server, { method: 'exit' });
  assert.strictEqual(await exited, 0, 'the server exits with 0 after shutdown');
}

async function english() {
  const server = startServer('en');
  await initialize(server);

  // The app: the value that went to a misspelt name.
  open(server, appUri, path.join(samples, 'typo.nuv'));
  assert.deepStrictEqual(await diagnostics(server, appUri), [{
    range: { start: { line: 4, character: 4 }, end: { line: 4, character: 21 } },
    severity: 2,
    source: 'nuv-check',
    code: 'never-read',
    message: "'scroe' is given a value here but never read (did you mean 'score'?)",
  }]);

  // The module, opened: its own hint comes from checking the app that loads it; the app's stays.
  open(server, moduleUri, path.join(samples, 'tally.nuv'));
  const both = [await diagnostics(server, appUri), await diagnostics(server, moduleUri)];
  assert.strictEqual(both[0].length, 1);
  assert.deepStrictEqual(both[1], [{
    range: { start: { line: 4, character: 8 }, end: { line: 4, character: 25 } },
    severity: 2,
    source: 'nuv-check',
    code: 'never-set',
    message: "nothing gives 'cuont' a value before this line, so it is none (did you mean 'count'?)",
  }]);

  // The editor's text counts, not the file's: fixed, the app's hint goes.
  const fixed = fs.readFileSync(path.join(samples, 'typo.nuv'), 'utf8').replace('scroe =', 'score =');
  change(server, appUri, 2, fixed);
  assert.deepStrictEqual(await diagnostics(server, appUri), []);
  assert.strictEqual((await diagnostics(server, moduleUri)).length, 1);

  // A line nuv cannot read: the error alone, as nuv prints it.
  change(server, appUri, 3, fixed.replace('    score = 10', '    if score = 10:\n        print 1'));
  assert.deepStrictEqual(await diagnostics(server, appUri), [{
    range: { start: { line: 3, character: 4 }, end: { line: 3, character: 18 } },
    severity: 1,
    source: 'nuv-check',
    message: "error typo.nuv:4: ':' expected",
  }]);

  // Closed, a file's diagnostics are cleared.
  send(server, { method: 'textDocument/didClose', params: { textDocument: { uri: moduleUri } } });
  assert.deepStrictEqual(await diagnostics(server, moduleUri), []);
  await shutdown(server);
}

async function korean() {
  const server = startServer('ko');
  await initialize(server);
  open(server, appUri, path.join(samples, 'typo.nuv'));
  const [hint] = await diagnostics(server, appUri);
  assert.strictEqual(hint.message, "'scroe' 에 여기서 값을 넣지만 그 값을 읽는 곳이 없습니다 (혹시 'score' 의 오타인가요?)");
  assert.strictEqual(hint.code, 'never-read');
  await shutdown(server);
}

async function main() {
  if (!fs.existsSync(path.join(build, 'nuv-check-en.js')) || !fs.existsSync(path.join(build, 'nuv-check-ko.js'))) {
    console.log(`no checker modules in ${build}: build them with web/build.sh (or emcmake); skipped`);
    process.exit(77);
  }
  await english();
  await korean();
  console.log('the language server publishes the checker\'s diagnostics in both editions');
}

main().catch((e) => {
  console.error(e.stack || e.message);
  process.exit(1);
});
