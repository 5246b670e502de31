// Every example, in both editions, run in the playground in a real browser: the output pane must
// show what the example is expected to print (its .out file or expectation comments), line by
// line as the console edition prints it. The regression programs of the language tests run too:
// they nest calls and expressions to the language's limits, which the browser's stacks must hold.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch } from './browser.mjs';
import { expectedOutput, listTests } from './expected.mjs';
import { findExamples, REPO_ROOT } from '../scripts/examples.mjs';
import { openPlayground, runAndWait, runTranscript, paneLines, setEditorText } from './page.mjs';

const examples = findExamples();
const regressionDir = path.join(REPO_ROOT, 'tests/lang/regression');
// The programs of one file there, as the test runner lists them (table rows left out).
const regressions = listTests(regressionDir)
  .filter((test) => test.endsWith('.nuv') && path.dirname(test) === regressionDir)
  .map((test) => path.basename(test));

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

function checkOutput(expected, transcript, pane) {
  assert.ok(expected.problem === undefined, expected.problem);
  assert.deepEqual(transcript.all, expected.lines, 'the lines of the run');
  assert.deepEqual(pane, transcript.sinceClear, 'the output pane (the lines after the last clear)');
}

for (const edition of ['en', 'ko']) {
  describe(`the ${edition === 'en' ? 'English' : 'Korean'} edition`, () => {
    let page;
    before(async () => {
      page = await openPlayground(browser, { lang: edition });
    });
    after(async () => {
      await page?.close();
    });

    test('the example picker lists every example', async () => {
      const offered = await page.$$eval('#examples option', (options) => options.map((o) => o.value).filter(Boolean));
      assert.deepEqual(offered.sort(), examples.map((e) => e.id).sort());
    });

    for (const example of examples) {
      test(`example ${example.id}`, async () => {
        await page.selectOption('#examples', example.id);
        const tabs = await page.$$eval('#tabs .tab', (all) => all.map((tab) => tab.dataset.name));
        assert.deepEqual(tabs, example.files.map((f) => f.name), 'one tab per file, the app first');
        const state = await runAndWait(page);
        const expected = expectedOutput(path.join(example.dir, example.app), edition);
        checkOutput(expected, await runTranscript(page), await paneLines(page));
        const endsInError = expected.lines.length > 0 && expected.lines.at(-1).startsWith(await page.evaluate(() => window.nuvPlayground.errorPrefix));
        assert.equal(state, endsInError ? 'failed' : 'finished');
      });
    }

    for (const name of regressions) {
      test(`regression program ${name}`, async () => {
        const file = path.join(regressionDir, name);
        await setEditorText(page, fs.readFileSync(file, 'utf8'));
        // The app's tab must carry the program's file name.
        await page.dblclick('#tabs .tab:first-child .tab-label');
        await page.fill('#tabs .tab-rename', name);
        await page.press('#tabs .tab-rename', 'Enter');
        await runAndWait(page, 60000);
        checkOutput(expectedOutput(file, edition), await runTranscript(page), await paneLines(page));
      });
    }
  });
}
