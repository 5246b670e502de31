// The playground colours programs with its own reading of the editor grammar (src/grammar.js).
// This test tokenizes the grammar's sample files and every example with a real TextMate engine
// (vscode-textmate with the Oniguruma regular expressions) and with the playground's reading,
// and requires the same scopes on every character, so the two cannot drift apart.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import vsctm from 'vscode-textmate';
import oniguruma from 'vscode-oniguruma';
import { MAX_COLOURED_LENGTH, compileGrammar, tokenizeLine } from '../src/grammar.js';
import { findExamples, REPO_ROOT } from '../scripts/examples.mjs';

const require = createRequire(import.meta.url);
const grammarPath = path.join(REPO_ROOT, 'editors/nuv/syntaxes/nuv.tmLanguage.json');
const grammarText = fs.readFileSync(grammarPath, 'utf8');

async function loadTextMate() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === 'source.nuv' ? vsctm.parseRawGrammar(grammarText, grammarPath) : null,
  });
  return registry.loadGrammar('source.nuv');
}

// The scopes of each character of each line, as one text per character.
function textMateScopes(grammar, lines) {
  let state = vsctm.INITIAL;
  return lines.map((line) => {
    const result = grammar.tokenizeLine(line, state);
    state = result.ruleStack;
    const perChar = [];
    for (const token of result.tokens) {
      for (let at = token.startIndex; at < Math.min(token.endIndex, line.length); at++) {
        perChar[at] = token.scopes.slice(1).join(' ');
      }
    }
    return perChar;
  });
}

function playgroundScopes(compiled, lines) {
  return lines.map((line) => {
    const perChar = [];
    for (const token of tokenizeLine(compiled, line)) {
      for (let at = token.from; at < token.to; at++) perChar[at] = token.scopes.join(' ');
    }
    return perChar;
  });
}

function sampleSources() {
  const samples = [];
  const testDir = path.join(REPO_ROOT, 'editors/nuv/tests');
  for (const name of fs
    .readdirSync(testDir)
    .filter((n) => n.endsWith('.nuv'))
    .sort()) {
    samples.push({
      label: `editors/nuv/tests/${name}`,
      text: fs.readFileSync(path.join(testDir, name), 'utf8'),
    });
  }
  for (const example of findExamples()) {
    for (const file of example.files) samples.push({ label: `${example.id}/${file.name}`, text: file.text });
  }
  return samples;
}

test('the playground tokenizes every sample and example as the TextMate engine does', async () => {
  const grammar = await loadTextMate();
  const compiled = compileGrammar(JSON.parse(grammarText));
  const samples = sampleSources();
  assert.ok(samples.length > 10, 'samples were found');
  for (const sample of samples) {
    const lines = sample.text.split('\n');
    const expected = textMateScopes(grammar, lines);
    const actual = playgroundScopes(compiled, lines);
    lines.forEach((line, index) => {
      for (let at = 0; at < line.length; at++) {
        assert.equal(
          actual[index][at],
          expected[index][at],
          `${sample.label}:${index + 1}:${at + 1} in ${JSON.stringify(line)}`,
        );
      }
    });
  }
});

// Lines that make a rule search far or give up late: long words and texts, runs of spaces before
// a parenthesis or none, texts and comments left open, file names after load.
const UNUSUAL_LINES = [
  `${'a'.repeat(300)}`,
  `f${' '.repeat(300)}(x)`,
  `f${' '.repeat(300)}x`,
  `    x = "${'a'.repeat(300)}`,
  `    x = "${'\\"'.repeat(100)}" + y`,
  `    print "a" # "b" ${'c '.repeat(100)}`,
  `${'ab '.repeat(100)}(`,
  `${'f( '.repeat(100)}`,
  `load ${'a.nuv '.repeat(50)}# the rest`,
  `    loaded = load_count + 1`,
  `app${' '.repeat(100)}name${' '.repeat(100)}:`,
  `${'가'.repeat(200)} = "${'나'.repeat(200)}"`,
  `if1 while_ 3.5.5 ..5 ${':,.()[]'.repeat(40)} == != <= >= < > = + - * / %`,
];

test('the playground tokenizes unusual lines as the TextMate engine does', async () => {
  const grammar = await loadTextMate();
  const compiled = compileGrammar(JSON.parse(grammarText));
  const expected = textMateScopes(grammar, UNUSUAL_LINES);
  const actual = playgroundScopes(compiled, UNUSUAL_LINES);
  UNUSUAL_LINES.forEach((line, index) => {
    for (let at = 0; at < line.length; at++) {
      assert.equal(actual[index][at], expected[index][at], `${at + 1} in ${JSON.stringify(line)}`);
    }
  });
});

// Each kind of line at a million characters: colouring one of them must take about as long as
// reading it (a search that starts again from each token would take hours here), and only its
// start is coloured.
test('a very long line is coloured in one pass, its start only', { timeout: 20000 }, () => {
  const compiled = compileGrammar(JSON.parse(grammarText));
  const length = 1000000;
  const kinds = ['a', ' ', 'ab ', 'f( ', '"a', '\\n', '# x ', 'load a.nuv ', '가', ':,.()'];
  for (const unit of kinds) {
    const line = `x${unit.repeat(Math.ceil(length / unit.length))}`;
    const tokens = tokenizeLine(compiled, line);
    assert.equal(tokens[0].from, 0);
    tokens.forEach((token, index) => {
      if (index > 0)
        assert.equal(token.from, tokens[index - 1].to, `tokens follow each other in ${JSON.stringify(unit)}`);
    });
    assert.equal(tokens.at(-1).to, line.length);
    assert.deepEqual(tokens.at(-1), { from: MAX_COLOURED_LENGTH, to: line.length, scopes: [] });
    const start = tokenizeLine(compiled, line.slice(0, MAX_COLOURED_LENGTH));
    assert.deepEqual(
      tokens.slice(0, -1),
      start,
      `the start of ${JSON.stringify(unit)} is coloured as a line of its own`,
    );
  }
});

test('the grammar gives the token kinds the playground colours', () => {
  const compiled = compileGrammar(JSON.parse(grammarText));
  const line = '    if len(x) >= 10.5 and "a\\n" != none: # done';
  const scopeOf = (text) => {
    const from = line.indexOf(text);
    const token = tokenizeLine(compiled, line).find((t) => t.from <= from && from < t.to);
    return token.scopes.join(' ');
  };
  assert.equal(scopeOf('if'), 'keyword.control.nuv');
  assert.equal(scopeOf('len'), 'support.function.builtin.nuv');
  assert.equal(scopeOf('>='), 'keyword.operator.comparison.nuv');
  assert.equal(scopeOf('10.5'), 'constant.numeric.nuv');
  assert.equal(scopeOf('and'), 'keyword.operator.logical.nuv');
  assert.equal(scopeOf('\\n'), 'string.quoted.double.nuv constant.character.escape.nuv');
  assert.equal(scopeOf('none'), 'constant.language.nuv');
  assert.equal(scopeOf('# done'), 'comment.line.number-sign.nuv');
});
