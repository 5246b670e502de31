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
import { compileGrammar, tokenizeLine } from '../src/grammar.js';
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
