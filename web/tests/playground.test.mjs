// The playground as a teacher and a class use it, in a real browser: programs made of several
// files in tabs, the editor's indentation, Stop on an endless loop and during a wait, a page that
// stays responsive while a program runs, the output pane and clear, error lines marked in the
// editor, the language switch, links that hold a program, and the page's own problems told in
// words. Screenshots of both editions go to web/test-output/.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './browser.mjs';
import { expectedOutput } from './expected.mjs';
import { REPO_ROOT, findExamples } from '../scripts/examples.mjs';
import {
  editorText,
  frameDelay,
  openPlayground,
  paneLines,
  runAndWait,
  runTranscript,
  selectedTab,
  setEditorText,
  statusOf,
  tabNames,
  waitForEnd,
  waitForRunning,
  writeProgram,
} from './page.mjs';

const outputDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'test-output');

// A page paints a frame well within this many milliseconds unless something blocks it.
const RESPONSIVE_MS = 500;

let browser;
before(async () => {
  browser = await launch();
  fs.mkdirSync(outputDir, { recursive: true });
});
after(async () => {
  await browser?.close();
});

async function withPage(options, body) {
  const page = await openPlayground(browser, options);
  try {
    await body(page);
  } finally {
    await page.close();
  }
}

const TWO_MODULES = [
  {
    name: 'main.nuv',
    text: 'app main:\n    load greet.nuv maths.nuv\n    greet.hello("class")\n    print "6 x 7 = ", maths.times(6, 7)\n',
  },
  { name: 'greet.nuv', text: 'module greet:\n    init hello(who):\n        print "Hello, ", who, "!"\n' },
  {
    name: 'maths.nuv',
    text: 'module maths:\n    init times(a, b):\n        return a * b\n    if state == none:\n        print "maths: done"\n',
  },
];

test('an app loads two modules from its tabs', async () => {
  await withPage({}, async (page) => {
    await writeProgram(page, TWO_MODULES);
    assert.deepEqual(await tabNames(page), ['main.nuv', 'greet.nuv', 'maths.nuv']);
    assert.equal(await runAndWait(page), 'finished');
    assert.deepEqual(await paneLines(page), ['Hello, class!', '6 x 7 = 42', 'maths: done']);

    // Without the maths tab the load fails at its line, which the editor marks.
    page.once('dialog', (dialog) => dialog.accept());
    await page.click('#tabs .tab:nth-child(3) .tab-close');
    assert.deepEqual(await tabNames(page), ['main.nuv', 'greet.nuv']);
    assert.equal(await runAndWait(page), 'failed');
    assert.deepEqual(await paneLines(page), ['error main.nuv:2: file maths.nuv not found']);
    assert.equal(await selectedTab(page), 'main.nuv');
    assert.deepEqual(await page.$$eval('.cm-nuv-error-line', (lines) => lines.map((l) => l.textContent)), [
      '    load greet.nuv maths.nuv',
    ]);
  });
});

test('an error line marks its line in the file it names, and clicking it goes there', async () => {
  await withPage({}, async (page) => {
    await writeProgram(page, [
      { name: 'main.nuv', text: 'app main:\n    load broken.nuv\n    print "not reached"\n' },
      { name: 'broken.nuv', text: 'module broken:\n    x = 1\n    print x / 0\n    print "after"\n' },
    ]);
    await page.click('#tabs .tab:nth-child(1) .tab-label');
    assert.equal(await runAndWait(page), 'failed');
    assert.deepEqual(await paneLines(page), ['error broken.nuv:3: division by zero']);
    assert.ok(
      await page.$eval(
        '#output .line.error',
        (line) => getComputedStyle(line).color !== getComputedStyle(line.parentElement).color,
      ),
      'the error line is shown apart from printed lines',
    );
    assert.equal(await selectedTab(page), 'broken.nuv');
    assert.deepEqual(await page.$$eval('.cm-nuv-error-line', (lines) => lines.map((l) => l.textContent)), [
      '    print x / 0',
    ]);
    assert.deepEqual(await page.$$eval('.cm-nuv-error-gutter', (marks) => marks.map((m) => m.textContent)), [
      '3',
    ]);

    await page.click('#tabs .tab:nth-child(1) .tab-label');
    await page.click('#output .line.error');
    assert.equal(await selectedTab(page), 'broken.nuv');

    // Editing the text takes the mark away.
    await page.click('.cm-content');
    await page.keyboard.type('#');
    assert.equal(await page.$$eval('.cm-nuv-error-line', (lines) => lines.length), 0);
  });
});

test('Tab and Enter indent by four spaces', async () => {
  await withPage({}, async (page) => {
    await setEditorText(page, '');
    await page.keyboard.type('app typed:');
    await page.keyboard.press('Enter');
    await page.keyboard.type('total = 0');
    await page.keyboard.press('Enter');
    await page.keyboard.type('for i = 1 to 3:   # a comment after the colon');
    await page.keyboard.press('Enter');
    await page.keyboard.type('total = total + i');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.type('print total');
    await page.keyboard.press('Enter');
    await page.keyboard.type('if total > 5:');
    await page.keyboard.press('Enter');
    await page.keyboard.type('print "big"');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.type('print "done"');
    assert.equal(
      await editorText(page),
      [
        'app typed:',
        '    total = 0',
        '    for i = 1 to 3:   # a comment after the colon',
        '        total = total + i',
        '    print total',
        '    if total > 5:',
        '        print "big"',
        '    print "done"',
      ].join('\n'),
    );
    // Tab inside a line fills up to the next multiple of four.
    await page.keyboard.press('Home');
    await page.keyboard.press('End');
    await page.keyboard.press('Tab');
    const last = (await editorText(page)).split('\n').at(-1);
    assert.equal(last, '    print "done"    ');
    await page.dblclick('#tabs .tab:nth-child(1) .tab-label');
    await page.fill('#tabs .tab-rename', 'typed');
    await page.press('#tabs .tab-rename', 'Enter');
    assert.deepEqual(await tabNames(page), ['typed.nuv']);
    assert.equal(await runAndWait(page), 'finished');
    assert.deepEqual(await paneLines(page), ['6', 'big', 'done']);
  });
});

test('the editor indents by the rules of the editor extension: a quoted hash sign, else steps back', async () => {
  await withPage({}, async (page) => {
    await setEditorText(page, '');
    for (const line of [
      'app steps:',
      'x = 1',
      'if x == "#":',
      'print "one"',
      'else if x > 1:',
      'print "more"',
    ]) {
      await page.keyboard.type(line);
      await page.keyboard.press('Enter');
    }
    await page.keyboard.type('else:');
    await page.keyboard.press('Enter');
    await page.keyboard.type('print "other"');
    assert.equal(
      await editorText(page),
      [
        'app steps:',
        '    x = 1',
        '    if x == "#":',
        '        print "one"',
        '    else if x > 1:',
        '        print "more"',
        '    else:',
        '        print "other"',
      ].join('\n'),
    );
  });
});

test('an endless loop ends with "stopped" at its line after Stop, and the page stays responsive', async () => {
  await withPage({}, async (page) => {
    await writeProgram(page, [
      { name: 'loop.nuv', text: 'app loop:\n    n = 0\n    while true:\n        n = n + 1\n' },
    ]);
    await page.click('#run');
    await waitForRunning(page);
    await page.waitForTimeout(300);
    assert.ok((await frameDelay(page)) < RESPONSIVE_MS, 'the page paints while the loop runs');
    assert.equal(await page.isEnabled('#stop'), true);
    await page.click('#stop');
    assert.equal(await waitForEnd(page, 5000), 'stopped');
    // The stop is seen when the next iteration begins, after line 4 ran.
    assert.deepEqual(await paneLines(page), ['error loop.nuv:4: stopped']);
    assert.equal(await page.isEnabled('#run'), true);
    assert.equal(await page.isEnabled('#stop'), false);
  });
});

test('an endless loop that prints keeps the page responsive and stops', async () => {
  await withPage({}, async (page) => {
    await writeProgram(page, [
      {
        name: 'flood.nuv',
        text: 'app flood:\n    n = 0\n    while true:\n        n = n + 1\n        print "line ", n\n',
      },
    ]);
    await page.click('#run');
    await waitForRunning(page);
    await page.waitForTimeout(1500);
    for (let sample = 0; sample < 3; sample++) {
      assert.ok((await frameDelay(page)) < RESPONSIVE_MS, 'the page paints while lines pour in');
    }
    // The page can still be typed into.
    await page.click('#tabs .tab:nth-child(1) .tab-label');
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('# typed while running');
    assert.match(await editorText(page), /# typed while running$/);
    await page.click('#stop');
    assert.equal(await waitForEnd(page, 10000), 'stopped');
    const lines = await paneLines(page);
    assert.ok(
      lines.length > 100 && lines.length <= 5001,
      `the pane keeps its most recent lines (${lines.length})`,
    );
    assert.equal(lines.at(-1), 'error flood.nuv:5: stopped');
    assert.match(lines.at(-2), /^line \d+$/);
  });
});

test('wait keeps the page responsive, and Stop ends a wait at its line', async () => {
  await withPage({}, async (page) => {
    await writeProgram(page, [
      { name: 'waiting.nuv', text: 'app waiting:\n    print "before"\n    wait 1\n    print "after"\n' },
    ]);
    const started = Date.now();
    await page.click('#run');
    await page.waitForFunction(
      () => document.querySelector('#output .line')?.textContent === 'before',
      null,
      { timeout: 10000 },
    );
    assert.equal(await statusOf(page), 'running');
    for (let sample = 0; sample < 4; sample++) {
      assert.ok((await frameDelay(page)) < RESPONSIVE_MS, 'the page paints during the wait');
    }
    assert.deepEqual(await paneLines(page), ['before'], 'the line before the wait is shown at once');
    assert.equal(await waitForEnd(page), 'finished');
    assert.ok(Date.now() - started >= 1000, 'the program waited a second');
    assert.deepEqual(await paneLines(page), ['before', 'after']);

    await setEditorText(page, 'app waiting:\n    print "waiting long"\n    wait 30\n    print "never"\n');
    await page.click('#run');
    await waitForRunning(page);
    await page.waitForFunction(() => document.querySelector('#output .line') !== null);
    const stopAt = Date.now();
    await page.click('#stop');
    assert.equal(await waitForEnd(page, 5000), 'stopped');
    assert.ok(Date.now() - stopAt < 2000, 'the wait ended soon after Stop');
    assert.deepEqual(await paneLines(page), ['waiting long', 'error waiting.nuv:3: stopped']);
  });
});

test('a program that uses up the memory ends with "out of memory", and the next one runs', async () => {
  await withPage({}, async (page) => {
    for (const name of ['list_doubling', 'text_doubling']) {
      const text = fs.readFileSync(path.join(REPO_ROOT, `tests/limits/${name}.nuv`), 'utf8');
      await writeProgram(page, [{ name: `${name}.nuv`, text }]);
      assert.equal(await runAndWait(page, 120000), 'failed');
      const lines = await paneLines(page);
      assert.equal(lines.at(-1), `error ${name}.nuv:6: out of memory`);
      // Every line before the error is whole: the lengths double from the first.
      const numbers = lines.slice(0, -1).map(Number);
      numbers.forEach((value, index) =>
        assert.equal(value, index === 0 ? numbers[0] : numbers[index - 1] * 2),
      );
    }
    await writeProgram(page, [{ name: 'after.nuv', text: 'app after:\n    print "still here"\n' }]);
    assert.equal(await runAndWait(page), 'finished');
    assert.deepEqual(await paneLines(page), ['still here']);
  });
});

test('clear empties the output pane', async () => {
  await withPage({}, async (page) => {
    await writeProgram(page, [
      {
        name: 'screen.nuv',
        text: 'app screen:\n    print "first"\n    print "second"\n    clear\n    print "third"\n',
      },
    ]);
    assert.equal(await runAndWait(page), 'finished');
    assert.deepEqual(await paneLines(page), ['third']);
    assert.deepEqual((await runTranscript(page)).all, ['first', 'second', 'third']);
  });
});

test('the language switch changes the page and the edition that runs', async () => {
  await withPage({ lang: 'en' }, async (page) => {
    await writeProgram(page, [
      { name: 'oops.nuv', text: 'app oops:\n    print "half: ", 1 / 2\n    print 1 / 0\n' },
    ]);
    assert.equal(await runAndWait(page), 'failed');
    assert.deepEqual(await paneLines(page), ['half: 0.5', 'error oops.nuv:3: division by zero']);
    assert.equal(await page.textContent('#run span[data-text="run"]'), 'Run');

    await page.click('[data-lang="ko"]');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'ko');
    assert.equal(await page.textContent('#run span[data-text="run"]'), '실행');
    assert.equal(await page.textContent('.panel-head h2'), '출력');
    assert.equal(await runAndWait(page), 'failed');
    assert.deepEqual(await paneLines(page), ['half: 0.5', '에러 oops.nuv:3: 0으로 나눌 수 없습니다']);
    assert.equal(await page.textContent('#status'), '에러로 끝남');

    await page.click('[data-lang="en"]');
    assert.equal(await page.textContent('#status'), 'Ended with an error');
  });
});

test('a shared link restores all files of a program and runs it', async () => {
  const shop = findExamples().find((e) => e.id === 'en/shop');
  let link;
  await withPage({ lang: 'en' }, async (page) => {
    await page.selectOption('#examples', shop.id);
    await page.click('#share');
    await page.check('#share-run');
    await page.waitForFunction(() => document.querySelector('#share-link').value.includes('&run&'));
    link = await page.inputValue('#share-link');
    await page.click('#share-close');
  });
  assert.match(link, /#lang=en&run&code=[A-Za-z0-9_-]+$/);
  await withPage({ lang: 'ko', hash: link.slice(link.indexOf('#')) }, async (page) => {
    assert.equal(await waitForEnd(page), 'finished');
    assert.deepEqual(
      await tabNames(page),
      shop.files.map((f) => f.name),
    );
    assert.deepEqual(await page.evaluate(() => window.nuvPlayground.files()), shop.files);
    assert.deepEqual(await paneLines(page), expectedOutput(path.join(shop.dir, shop.app), 'en').lines);
    assert.equal(
      await page.evaluate(() => document.documentElement.lang),
      'en',
      'the link says which edition',
    );
    assert.equal(await page.evaluate(() => location.hash), '', 'the address no longer holds the program');
  });
});

test('a link without run opens the program without running it', async () => {
  let link;
  await withPage({ lang: 'ko' }, async (page) => {
    await writeProgram(page, [{ name: 'hi.nuv', text: 'app hi:\n    print "안녕"\n' }]);
    await page.click('#share');
    await page.waitForFunction(() => document.querySelector('#share-link').value !== '');
    link = await page.inputValue('#share-link');
  });
  assert.match(link, /#lang=ko&code=/);
  await withPage({ lang: 'en', hash: link.slice(link.indexOf('#')) }, async (page) => {
    assert.deepEqual(await tabNames(page), ['hi.nuv']);
    assert.equal(await statusOf(page), 'ready');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'ko');
    assert.equal(await runAndWait(page), 'finished');
    assert.deepEqual(await paneLines(page), ['안녕']);
  });
});

test('an over-long or damaged address is explained in words', async () => {
  await withPage({ hash: `#code=${'A'.repeat(20000)}` }, async (page) => {
    assert.equal(await page.isVisible('#notice'), true);
    assert.match(
      await page.textContent('#notice-text'),
      /too long to hold a program \(20005 characters; at most 16000\)/,
    );
    assert.ok(await page.isVisible('.cm-content'), 'the editor is there');
  });
  await withPage({ hash: '#code=not$base64' }, async (page) => {
    assert.match(await page.textContent('#notice-text'), /does not hold a program that can be opened/);
  });
  await withPage({ hash: '#code=AAAA' }, async (page) => {
    assert.match(await page.textContent('#notice-text'), /damaged or cut short/);
  });
});

test('a module that fails to load is explained in words, and the page goes on', async () => {
  const page = await browser.newPage();
  try {
    await page.route('**/nuv-en.wasm', (route) =>
      route.fulfill({ status: 404, contentType: 'text/plain', body: 'not found' }),
    );
    await page.addInitScript(() => {
      localStorage.clear();
      localStorage.setItem('nuv-playground-lang', 'en');
    });
    await page.goto(browser.url);
    await page.waitForSelector('body[data-ready="true"]');
    await page.click('#run');
    await page.waitForSelector('#notice:not([hidden])', { timeout: 30000 });
    assert.match(
      await page.textContent('#notice-text'),
      /The nuv interpreter \(nuv-en\.js\) could not be loaded/,
    );
    assert.equal(await statusOf(page), 'ready');
    assert.equal(await page.isEnabled('#run'), true);
    // The other edition still runs.
    await page.click('[data-lang="ko"]');
    assert.equal(await runAndWait(page), 'finished');
    assert.ok((await paneLines(page)).length > 0);
  } finally {
    await page.close();
  }
});

test('a page served without cross-origin isolation says why programs cannot run', async () => {
  const page = await browser.newPage();
  try {
    await page.addInitScript(() => {
      localStorage.clear();
      localStorage.setItem('nuv-playground-lang', 'en');
    });
    await page.route('**/*', async (route) => {
      const response = await route.fetch();
      const headers = { ...response.headers() };
      delete headers['cross-origin-opener-policy'];
      delete headers['cross-origin-embedder-policy'];
      await route.fulfill({ response, headers });
    });
    await page.goto(browser.url);
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.evaluate(() => crossOriginIsolated), false);
    await page.click('#run');
    await page.waitForSelector('#notice:not([hidden])');
    assert.match(await page.textContent('#notice-text'), /cross-origin isolation/);
  } finally {
    await page.close();
  }
});

test('screenshots of both editions', async () => {
  for (const [lang, example] of [
    ['en', 'en/robot'],
    ['ko', 'ko/school'],
  ]) {
    await withPage({ lang }, async (page) => {
      await page.selectOption('#examples', example);
      await runAndWait(page);
      await page.screenshot({ path: path.join(outputDir, `playground-${lang}.png`) });
    });
  }
  await withPage({ lang: 'ko' }, async (page) => {
    await writeProgram(page, TWO_MODULES);
    await page.click('#tabs .tab:nth-child(2) .tab-label');
    await setEditorText(page, 'module greet:\n    init hello(who):\n        print "안녕, ", who / 2\n');
    await page.click('#tabs .tab:nth-child(1) .tab-label');
    assert.equal(await runAndWait(page), 'failed');
    assert.deepEqual(await paneLines(page), ['에러 greet.nuv:3: 숫자가 필요한 계산입니다']);
    await page.screenshot({ path: path.join(outputDir, 'playground-ko-error.png') });
  });
});
