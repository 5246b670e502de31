// The indentation rules that the page's editor and the editor extension share
// (editors/nuv/language-configuration.json), read as the page reads them (src/indent.js): the
// level of a new line after each kind of line, and the lines that step back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { REPO_ROOT } from '../scripts/examples.mjs';
import { compileIndentRules, holdsNoCode, indentationAfter } from '../src/indent.js';

const configuration = JSON.parse(
  fs.readFileSync(path.join(REPO_ROOT, 'editors/nuv/language-configuration.json'), 'utf8'),
);
const rules = compileIndentRules(configuration);

// [line above, the new line's own text, its indentation]
const CASES = [
  ['app hello:', '', 4],
  ['    if x > 3:', '', 8],
  ['    for i = 1 to 3:   # a comment after the colon', '', 8],
  ['    while true:#no space', '', 8],
  ['    if name == "#":', '', 8],
  ['    if name == "a\\"#":', '', 8],
  ['    print "a:"', '', 4],
  ['    print "unclosed:', '', 4],
  ['    x = 1 # note:', '', 4],
  ['# only a comment:', '', 0],
  ['    print x', '', 4],
  ['        return x', '', 4],
  ['        break', '', 4],
  ['        continue # next', '', 4],
  ['    exit', '', 0],
  ['        return_value = 3', '', 8],
  ['        breakfast = 1', '', 8],
  ['return', '', 0],
  ['        print x', 'else:', 4],
  ['        print x', 'else if x > 3:', 4],
  ['        print x', 'else :', 4],
  ['        print x', 'elsewhere = 1', 8],
  ['    if x:', 'else:', 4],
];

test('the level of a new line after each kind of line', () => {
  for (const [above, own, expected] of CASES) {
    assert.equal(
      indentationAfter(rules, above, own, 4),
      expected,
      `after ${JSON.stringify(above)}: ${JSON.stringify(own)}`,
    );
  }
});

test('a line of only a comment or blanks holds no code', () => {
  for (const [text, expected] of [
    ['', true],
    ['    ', true],
    ['    # note: x', true],
    ['    x = 1 # note', false],
    ['else:', false],
  ]) {
    assert.equal(holdsNoCode(text), expected, JSON.stringify(text));
  }
});

test('the opening-line rule reads a long line at once', { timeout: 10000 }, () => {
  // The rule walks quoted texts one way only, so a long line without a closing quote or colon is
  // read in one pass (a rule that backtracks over it would take minutes here).
  for (const line of [
    `    x = "${'a'.repeat(200000)}`,
    `    ${'a "b" '.repeat(50000)}`,
    `    ${'"\\'.repeat(50000)}`,
  ]) {
    assert.equal(indentationAfter(rules, line, '', 4), 4);
  }
});
