// The playground under fault, in a real browser: lines of many megabytes and floods of lines,
// Stop while the interpreter is still loading, a worker that overflows its stack, throws or
// stops answering, very long lines in the editor, file names from links and from the saved work
// that the page's rule refuses, an example opened while a program runs, and a printed byte order
// mark. Each case ends with the page ready to run again.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import {
  frameDelay,
  longestTask,
  openPlayground,
  paneLines,
  programLink,
  runAndWait,
  statusOf,
  tabNames,
  waitForEnd,
  waitForRunning,
  writeProgram,
} from './page.mjs';

// A page paints a frame well within this many milliseconds unless something blocks it.
const RESPONSIVE_MS = 500;
// No task of the page blocks it for this long, even while it loads the interpreter.
const FROZEN_MS = 3000;

let browser;
before(async () => {
  browser = await launch();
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

const AFTER = [{ name: 'after.nuv', text: 'app after:\n    print "still here"\n' }];

// Runs a small program and checks its output: the page is ready to run again.
async function assertRunsAgain(page) {
  await writeProgram(page, AFTER);
  assert.equal(await runAndWait(page, 60000), 'finished');
  assert.deepEqual(await paneLines(page), ['still here']);
}

async function noticeText(page) {
  return (await page.isVisible('#notice')) ? page.textContent('#notice-text') : '';
}

// ---- long lines and floods of lines ----

// A text doubled `times` times from `start`, printed, and a line after it: what the pane shows of
// the long line, in each edition.
const LONG_LINES = [
  {
    lang: 'en',
    start: '0123456789',
    times: 24, // 160 MB
    shown: '0123456789'.repeat(1639).slice(0, 16384),
    note: ' … and 167,755,776 more characters, not shown',
  },
  {
    lang: 'ko',
    start: '가',
    times: 13, // 8192 characters of three bytes: cut at a character's start
    shown: '가'.repeat(5461),
    note: ' … 그리고 보이지 않는 2,731자',
  },
];

for (const { lang, start, times, shown, note } of LONG_LINES) {
  test(`a line of ${start.length << times} characters shows its start and what was left out (${lang})`, async () => {
    await withPage({ lang }, async (page) => {
      await writeProgram(page, [
        {
          name: 'long.nuv',
          text: `app long:\n    s = "${start}"\n    repeat ${times}:\n        s = s + s\n    print s\n    print "after"\n`,
        },
      ]);
      assert.equal(await runAndWait(page, 120000), 'finished');
      assert.deepEqual(await paneLines(page), [`${shown}${note}`, 'after']);
      assert.equal(await page.textContent('#output .line .cut-note'), note);
      const transcript = await page.evaluate(() => window.nuvPlayground.transcript);
      assert.deepEqual(
        transcript.map((record) => [record.text.length, record.leftOut]),
        [
          [shown.length, (start.length << times) - shown.length],
          [5, 0],
        ],
      );
      for (let sample = 0; sample < 3; sample++) {
        assert.ok((await frameDelay(page)) < RESPONSIVE_MS, 'the page paints with the line shown');
      }
    });
  });
}

// Programs that print more than the pane holds: in lines, and in characters (each line cut to
// what a line shows). The pane keeps the newest lines and says how many gave way.
const FLOODS = [
  {
    label: '6000 short lines',
    name: 'flood.nuv',
    text: 'app flood:\n    for i = 1 to 6000:\n        print "line ", i\n',
    check: (lines, dropped) => {
      assert.equal(lines.length, 5000);
      assert.equal(lines[0], 'line 1001');
      assert.equal(lines.at(-1), 'line 6000');
      assert.equal(dropped, '1,000 earlier lines are no longer shown.');
    },
  },
  {
    label: '100 lines of 20000 characters',
    name: 'wide.nuv',
    text: 'app wide:\n    s = "0123456789"\n    repeat 11:\n        s = s + s\n    for i = 1 to 100:\n        print i, s\n',
    check: (lines, dropped) => {
      const chars = lines.reduce((sum, line) => sum + line.length, 0);
      assert.ok(chars <= 1000000, `the pane holds ${chars} characters`);
      assert.ok(lines.length > 10, `the pane holds ${lines.length} lines`);
      assert.match(lines.at(-1), /^1000123456789/);
      assert.equal(dropped, `${100 - lines.length} earlier lines are no longer shown.`);
    },
  },
];

for (const { label, name, text, check } of FLOODS) {
  test(`a program that prints ${label} leaves the newest in the pane and says how many gave way`, async () => {
    await withPage({}, async (page) => {
      await writeProgram(page, [{ name, text }]);
      assert.equal(await runAndWait(page, 60000), 'finished');
      check(await paneLines(page), await page.textContent('#output .output-dropped'));
      assert.ok((await frameDelay(page)) < RESPONSIVE_MS, 'the page paints with the pane full');
      // Clear empties the pane, the note too.
      await page.click('#clear-output');
      assert.equal(await page.$$eval('#output .output-dropped', (notes) => notes.length), 0);
    });
  });
}

// ---- Stop while the edition loads ----

test('Stop while the interpreter is still loading cancels the start', async () => {
  const page = await browser.newPage();
  try {
    let release;
    const held = new Promise((resolve) => {
      release = resolve;
    });
    await page.route('**/nuv-en.wasm', async (route) => {
      await held;
      await route.continue();
    });
    await page.addInitScript(() => {
      localStorage.clear();
      localStorage.setItem('nuv-playground-lang', 'en');
    });
    await page.goto(browser.url);
    await page.waitForSelector('body[data-ready="true"]');
    await writeProgram(page, [{ name: 'early.nuv', text: 'app early:\n    print "ran"\n' }]);
    await page.click('#run');
    assert.equal(await statusOf(page), 'loading');
    assert.equal(await page.isEnabled('#stop'), true);
    await page.click('#stop');
    assert.equal(await statusOf(page), 'stopped');
    assert.equal(await page.isEnabled('#run'), true);
    assert.equal(await page.isEnabled('#stop'), false);

    // Once the edition has loaded, the cancelled start stays cancelled.
    release();
    assert.equal(await page.evaluate(() => window.nuvPlayground.loaded('en')), true);
    await page.waitForTimeout(500);
    assert.equal(await statusOf(page), 'stopped');
    assert.deepEqual(await page.evaluate(() => window.nuvPlayground.transcript), []);
    assert.deepEqual(await paneLines(page), []);

    assert.equal(await runAndWait(page), 'finished');
    assert.deepEqual(await paneLines(page), ['ran']);
  } finally {
    await page.close();
  }
});

// ---- faults of the worker ----

// A chain of 20000 terms after 15000 short lines: deep enough to overflow the stack of the
// browser's worker unless the interpreter reads such chains without recursion.
function deepProgram() {
  const lines = Array.from({ length: 15000 }, () => '    a = 1').join('\n');
  return `app deep:\n${lines}\n    y = ${Array(20000).fill('1').join('+')}\n    print y\n`;
}

test('a program that overflows the worker stack ends, and the page runs the next one', async () => {
  const hash = await programLink([{ name: 'deep.nuv', text: deepProgram() }], { run: true });
  await withPage({ hash }, async (page) => {
    const state = await waitForEnd(page, 120000);
    if (state === 'finished') {
      assert.deepEqual(await paneLines(page), ['20000']);
    } else {
      assert.equal(state, 'failed');
      assert.match(
        await noticeText(page),
        /^The interpreter stopped working \(.*Maximum call stack size exceeded\)/,
      );
    }
    await assertRunsAgain(page);
  });
});

// Faults put into the first worker of the English edition when it is given its run: an error
// thrown in the worker, and a worker that never answers again (only Stop can end that run).
const WORKER_FAULTS = [
  {
    label: 'throws',
    code: "throw new Error('broken worker')",
    state: 'failed',
    notice:
      'The interpreter stopped working (Uncaught Error: broken worker). The program was ended; press Run to start again.',
  },
  {
    label: 'never answers',
    code: 'for (;;) {}',
    stop: true,
    state: 'stopped',
    notice:
      'The program did not stop within 3 s, so the interpreter was started afresh. Press Run to start again.',
  },
];

for (const fault of WORKER_FAULTS) {
  test(`a worker that ${fault.label} ends the run with a notice, and the page runs the next one`, async () => {
    const page = await browser.newPage();
    try {
      let workers = 0;
      await page.route('**/nuv-en.worker.js', async (route) => {
        const response = await route.fetch();
        const inject =
          workers++ > 0
            ? ''
            : `self.addEventListener('message', (event) => { if (event.data?.cmd === 'run') { ${fault.code} } });\n`;
        await route.fulfill({ response, body: inject + (await response.text()) });
      });
      await page.addInitScript(() => {
        localStorage.clear();
        localStorage.setItem('nuv-playground-lang', 'en');
      });
      await page.goto(browser.url);
      await page.waitForSelector('body[data-ready="true"]');
      await writeProgram(page, [{ name: 'faulty.nuv', text: 'app faulty:\n    print "hello"\n' }]);
      await page.click('#run');
      if (fault.stop) {
        await waitForRunning(page);
        await page.click('#stop');
        assert.equal(await statusOf(page), 'stopping');
      }
      assert.equal(await waitForEnd(page, 20000), fault.state);
      assert.equal(await noticeText(page), fault.notice);
      assert.equal(await page.isEnabled('#run'), true);
      await assertRunsAgain(page);
    } finally {
      await page.close();
    }
  });
}

test('a worker script that cannot be loaded is loaded again for the run', async () => {
  const page = await browser.newPage();
  try {
    let requests = 0;
    await page.route('**/nuv-en.worker.js', (route) =>
      requests++ === 0 ? route.fulfill({ status: 404, body: 'not found' }) : route.continue(),
    );
    await page.addInitScript(() => {
      localStorage.clear();
      localStorage.setItem('nuv-playground-lang', 'en');
    });
    await page.goto(browser.url);
    await page.waitForSelector('body[data-ready="true"]');
    await assertRunsAgain(page);
    assert.ok(requests >= 2, `the worker script was asked for again (${requests} requests)`);
  } finally {
    await page.close();
  }
});

// ---- long lines in the editor and in links ----

test('very long lines in the editor keep the page responsive', async () => {
  const files = [
    {
      name: 'wide.nuv',
      text: [
        'app wide:',
        `    # ${'a comment that goes on '.repeat(4200)}`,
        `    ${'name'.repeat(25000)} = 1`,
        `    x = "${'a'.repeat(16000)}"`,
      ].join('\n'),
    },
  ];
  const hash = await programLink(files);
  assert.ok(hash.length < 1000, `a short link (${hash.length} characters) holds the long lines`);
  await withPage({ hash }, async (page) => {
    assert.deepEqual(await tabNames(page), ['wide.nuv']);
    for (let sample = 0; sample < 3; sample++) {
      assert.ok((await frameDelay(page)) < RESPONSIVE_MS, 'the page paints with the lines shown');
    }
    // The start of each line is coloured.
    assert.ok((await page.$$('.cm-line:nth-child(2) span')).length > 0, 'the comment is coloured');
    // Typing at the end of the long text stays quick.
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('bc');
    assert.ok((await frameDelay(page)) < RESPONSIVE_MS, 'the page paints after typing');
    assert.equal((await page.evaluate(() => window.nuvPlayground.files()))[0].text.slice(-4), 'a"bc');
    const longest = await longestTask(page);
    assert.ok(longest < FROZEN_MS, `no task blocked the page for long (the longest took ${longest} ms)`);
  });
});

test('a short link that unpacks to more than a megabyte is refused in words', async () => {
  const hash = await programLink([{ name: 'big.nuv', text: `app big:\n${'    x = 1\n'.repeat(120000)}` }]);
  assert.ok(hash.length < 16000);
  await withPage({ hash }, async (page) => {
    assert.match(
      await noticeText(page),
      /does not hold a program that can be opened \(it unpacks to more than 1 MB\)/,
    );
    assert.deepEqual(await tabNames(page), ['hello.nuv']);
  });
});

// ---- file names from links and from the saved work ----

// Programs whose names the page's rule refuses in part or whole: the tabs the page opens, and
// what the notice says.
const NAMED_PROGRAMS = [
  {
    label: 'a module that names a file outside the run folder',
    names: ['main.nuv', '../y.nuv'],
    tabs: ['main.nuv'],
    notice:
      /^Some files were left out, because their names cannot be used or are used twice: "\.\.\/y\.nuv"\./,
  },
  {
    label: 'two modules of one name',
    names: ['main.nuv', 'm.nuv', 'm.nuv'],
    tabs: ['main.nuv', 'm.nuv'],
    notice: /: "m\.nuv"\./,
  },
  {
    label: 'a folder, an empty name, a dot name, a long name',
    names: ['main.nuv', 'a/b.nuv', '', '..', `${'n'.repeat(61)}.nuv`, 'ok.nuv'],
    tabs: ['main.nuv', 'ok.nuv'],
    notice: /: "a\/b\.nuv", "", "\.\.", "n{40}…"\./,
  },
  {
    label: 'an app that names a file outside the run folder',
    names: ['../y.nuv', 'm.nuv'],
    tabs: null, // not opened
    notice: /^This program was not opened: the name of its app file, "\.\.\/y\.nuv", cannot be used\./,
  },
];

// The files of a program with the given names: the app loads every module it keeps.
function namedFiles(names) {
  return names.map((name, index) => ({
    name,
    text: index === 0 ? 'app main:\n    print "main ran"\n' : `module m${index}:\n    x = ${index}\n`,
  }));
}

for (const { label, names, tabs, notice } of NAMED_PROGRAMS) {
  test(`a link with ${label}`, async () => {
    const hash = await programLink(namedFiles(names), { run: true });
    await withPage({ hash }, async (page) => {
      assert.match(await noticeText(page), notice);
      if (tabs === null) {
        assert.deepEqual(await tabNames(page), ['hello.nuv'], 'the page starts with its own program');
        assert.equal(await statusOf(page), 'ready');
      } else {
        assert.deepEqual(await tabNames(page), tabs);
        assert.equal(await waitForEnd(page), 'finished');
        assert.deepEqual(await paneLines(page), ['main ran']);
      }
    });
  });

  test(`saved work with ${label}`, async () => {
    const page = await browser.newPage();
    try {
      await page.addInitScript((files) => {
        localStorage.clear();
        localStorage.setItem('nuv-playground-lang', 'en');
        localStorage.setItem('nuv-playground-work', JSON.stringify({ files }));
      }, namedFiles(names));
      await page.goto(browser.url);
      await page.waitForSelector('body[data-ready="true"]');
      assert.match(await noticeText(page), notice);
      assert.deepEqual(await tabNames(page), tabs ?? ['hello.nuv']);
      assert.equal(await runAndWait(page), 'finished');
    } finally {
      await page.close();
    }
  });
}

test('names are refused in the words of the Korean edition', async () => {
  const hash = await programLink(namedFiles(['main.nuv', '../y.nuv']), { lang: 'ko' });
  await withPage({ lang: 'ko', hash }, async (page) => {
    assert.match(
      await noticeText(page),
      /^이름을 쓸 수 없거나 같은 이름이 또 있어서 빼놓은 파일이 있습니다: "\.\.\/y\.nuv"\./,
    );
  });
});

// ---- opening a program while one runs ----

test('an example opened while a program runs ends that run first, and nothing of it is left', async () => {
  await withPage({}, async (page) => {
    await writeProgram(page, [
      {
        name: 'flood.nuv',
        text: 'app flood:\n    n = 0\n    while true:\n        n = n + 1\n        print "old ", n\n',
      },
    ]);
    await page.click('#run');
    await waitForRunning(page);
    await page.waitForFunction(() => document.querySelectorAll('#output .line').length > 100);
    await page.selectOption('#examples', 'en/hello');
    await page.waitForFunction(() => !window.nuvPlayground.running);
    assert.equal(await statusOf(page), 'stopped');
    await page.waitForFunction(() => document.querySelector('#tabs .tab').dataset.name === 'hello.nuv');
    await page.waitForTimeout(300);
    assert.deepEqual(await paneLines(page), [], 'no line of the old run is left');
    assert.equal(
      await page.$$eval('.cm-nuv-error-line', (lines) => lines.length),
      0,
      'no error mark of the old run',
    );
    assert.equal(await runAndWait(page), 'finished');
    assert.ok((await paneLines(page)).every((line) => !line.startsWith('old ')));
  });
});

// ---- what a line holds ----

test('a printed line that starts with a byte order mark keeps it', async () => {
  await withPage({}, async (page) => {
    await writeProgram(page, [
      { name: 'bom.nuv', text: 'app bom:\n    print "\uFEFFmarked"\n    print "plain"\n' },
    ]);
    assert.equal(await runAndWait(page), 'finished');
    assert.deepEqual(await paneLines(page), ['\uFEFFmarked', 'plain']);
    assert.deepEqual(
      await page.evaluate(() => window.nuvPlayground.transcript.map((record) => record.text)),
      ['\uFEFFmarked', 'plain'],
    );
  });
});
