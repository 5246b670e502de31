// The page's rule for file names (src/names.js), which every name that enters the page passes:
// the names it takes and refuses, and what it keeps of a program with names it refuses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkProgram, isFileName, shownName } from '../src/names.js';

test('the names a file may have', () => {
  const taken = ['a.nuv', 'game.nuv', 'Shop_2.nuv', `a${'b'.repeat(59)}.nuv`];
  const refused = [
    '',
    '.nuv',
    '..',
    '../y.nuv',
    'a/b.nuv',
    'a\\b.nuv',
    '/run/a.nuv',
    '_a.nuv',
    '2a.nuv',
    'a.b.nuv',
    'a.NUV',
    'a.nuv ',
    'a.nuv\n',
    'a b.nuv',
    'é.nuv',
    'a',
    `a${'b'.repeat(60)}.nuv`,
    null,
    undefined,
    7,
  ];
  for (const name of taken) assert.equal(isFileName(name), true, JSON.stringify(name));
  for (const name of refused) assert.equal(isFileName(name), false, JSON.stringify(name));
});

test('what is kept of a program with names the rule refuses', () => {
  const file = (name) => ({ name, text: `# ${name}` });
  const cases = [
    [['main.nuv', 'm.nuv'], ['main.nuv', 'm.nuv'], []],
    [['main.nuv', '../y.nuv', 'm.nuv'], ['main.nuv', 'm.nuv'], ['../y.nuv']],
    [['main.nuv', 'm.nuv', 'm.nuv'], ['main.nuv', 'm.nuv'], ['m.nuv']],
    [['main.nuv', 'main.nuv'], ['main.nuv'], ['main.nuv']],
    [['../main.nuv', 'm.nuv'], [], ['../main.nuv', 'm.nuv']],
    [[], [], []],
  ];
  for (const [names, kept, leftOut] of cases) {
    const result = checkProgram(names.map(file));
    assert.deepEqual(result.files, kept.map(file), JSON.stringify(names));
    assert.deepEqual(result.leftOut, leftOut, JSON.stringify(names));
  }
  // The second of two files of one name is the one left out.
  const [first, second] = [
    { name: 'm.nuv', text: 'first' },
    { name: 'm.nuv', text: 'second' },
  ];
  assert.deepEqual(checkProgram([file('main.nuv'), first, second]).files[1], first);
});

test('a name as a notice shows it', () => {
  assert.equal(shownName(''), '""');
  assert.equal(shownName('../y.nuv'), '"../y.nuv"');
  assert.equal(shownName('a\nb'), '"a\\nb"');
  assert.equal(shownName('x'.repeat(100)), `"${'x'.repeat(40)}…"`);
});
