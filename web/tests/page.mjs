// Steps of the browser tests on the playground page, taken the way a user takes them: through
// the page's buttons, picker, tabs and editor, and through links that hold a program.
import { encodeProgram } from '../src/share.js';

const ENDED_STATES = ['finished', 'failed', 'stopped'];

// Opens the playground with nothing saved from earlier tests, in the given language.
export async function openPlayground(browser, { lang = 'en', hash = '' } = {}) {
  const page = await browser.newPage();
  await recordLongTasks(page);
  await page.addInitScript((language) => {
    if (!sessionStorage.getItem('nuv-test-started')) {
      sessionStorage.setItem('nuv-test-started', '1');
      localStorage.clear();
      localStorage.setItem('nuv-playground-lang', language);
    }
  }, lang);
  await page.goto(browser.url + hash);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 20000 });
  return page;
}

export async function statusOf(page) {
  return page.$eval('#status', (status) => status.dataset.state);
}

// Clicks Run and waits until the run has ended; returns the final state of the status.
export async function runAndWait(page, timeout = 20000) {
  await page.click('#run');
  return waitForEnd(page, timeout);
}

export async function waitForEnd(page, timeout = 20000) {
  await page.waitForFunction(
    (ended) =>
      !window.nuvPlayground.running && ended.includes(document.querySelector('#status').dataset.state),
    ENDED_STATES,
    { timeout },
  );
  return statusOf(page);
}

export async function waitForRunning(page) {
  await page.waitForFunction(() => document.querySelector('#status').dataset.state === 'running', null, {
    timeout: 20000,
  });
}

// The lines the output pane shows (a printed text with a line break in it shows as two lines, as
// on a console).
export async function paneLines(page) {
  return page.$$eval('#output .line', (lines) => lines.flatMap((line) => line.textContent.split('\n')));
}

// Every line of the last run as the console shows it, lines that clear removed included, and the
// lines after the last clear.
export async function runTranscript(page) {
  return page.evaluate(() => {
    const prefix = window.nuvPlayground.errorPrefix;
    const all = [];
    let sinceClear = [];
    for (const record of window.nuvPlayground.transcript) {
      if (record.kind === 'clear') {
        sinceClear = [];
        continue;
      }
      const text = record.kind === 'error' ? `${prefix}${record.text}` : record.text;
      all.push(...text.split('\n'));
      sinceClear.push(...text.split('\n'));
    }
    return { all, sinceClear };
  });
}

// Replaces the text of the file shown in the editor, as if pasted.
export async function setEditorText(page, text) {
  await page.click('.cm-content');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.insertText(text);
}

export async function editorText(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.cm-line')].map((line) => line.textContent).join('\n'),
  );
}

export async function tabNames(page) {
  return page.$$eval('#tabs .tab', (tabs) => tabs.map((tab) => tab.dataset.name));
}

export async function selectedTab(page) {
  return page.$eval('#tabs .tab[aria-selected="true"]', (tab) => tab.dataset.name);
}

// How long the page takes to paint a frame, in milliseconds: the page is responsive when this
// stays short while a program runs.
export async function frameDelay(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const start = performance.now();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
      }),
  );
}

// Puts a program into the tabs: the app into the first tab (renamed to its file name), each
// module into a new tab of its own.
export async function writeProgram(page, files) {
  const [app, ...modules] = files;
  await renameTab(page, 1, app.name);
  await setEditorText(page, app.text);
  for (const module of modules) {
    await page.click('#new-file');
    const count = (await tabNames(page)).length;
    await renameTab(page, count, module.name);
    await setEditorText(page, module.text);
  }
}

// Renames the tab at position (from 1) by double-clicking its name and typing the new one.
export async function renameTab(page, position, name) {
  await page.dblclick(`#tabs .tab:nth-child(${position}) .tab-label`);
  await page.fill('#tabs .tab-rename', name);
  await page.press('#tabs .tab-rename', 'Enter');
}

// The part of a link after its path that opens files ([{name, text}], the app first), as the
// page's Share makes it: '#lang=...&code=...'.
export async function programLink(files, { lang = 'en', run = false } = {}) {
  return `#${await encodeProgram(files, lang, run)}`;
}

// Records, from the start of every document of the page, how long each task that blocked the
// page's thread for more than 50 ms took.
export async function recordLongTasks(page) {
  await page.addInitScript(() => {
    window.nuvLongTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.nuvLongTasks.push(entry.duration);
    }).observe({ type: 'longtask' });
  });
}

// The longest time, in milliseconds, that a task blocked the page's thread since it was opened.
export async function longestTask(page) {
  return page.evaluate(() => Math.max(0, ...window.nuvLongTasks));
}
