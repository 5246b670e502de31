// The renderer, run as its command line is run: the project's documents come out as pages in
// their places, in UTF-8 and their language, with every link to a heading finding that heading
// and no link left to a .md file; and the rules of links, ids, markup written in a document and
// the command line itself, each on a small document made here.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const renderer = join(here, '..', 'render.mjs');
const project = join(here, '..', '..', '..');
const documents = ['README.md', 'README.ko.md', 'exercises/README.md', 'docs/guide.md', 'docs/guide.ko.md', 'docs/errors.md', 'docs/errors.ko.md'];
const work = mkdtempSync(join(tmpdir(), 'nuv-render-'));
after(() => rmSync(work, { recursive: true, force: true }));

function render(args, cwd = project) {
  return spawnSync(process.execPath, [renderer, ...args], { cwd, encoding: 'utf8' });
}

function ids(html) {
  return new Set([...html.matchAll(/ id="([^"]*)"/g)].map((match) => match[1]));
}

function hrefs(html) {
  return [...html.matchAll(/<a href="([^"]*)"/g)].map((match) => match[1].replaceAll('&amp;', '&'));
}

test("the project's documents", () => {
  const out = join(work, 'project');
  const run = render([out, ...documents]);
  assert.equal(run.status, 0, run.stderr);
  const pages = new Map(documents.map((doc) => {
    const page = doc.replace(/\.md$/, '.html');
    return [page, readFileSync(join(out, page), 'utf8')];
  }));
  for (const [page, html] of pages) {
    assert.match(html, /^<!DOCTYPE html>\n<html lang="(en|ko)">\n<head>\n<meta charset="utf-8">/, page);
    assert.equal(html.match(/<html lang="(..)">/)[1], page.endsWith('.ko.html') ? 'ko' : 'en', page);
    assert.match(html, /<style>\n\/\* The pages of nuv's documents/, `${page} holds the stylesheet`);
    assert.match(html, /<title>[^<]+<\/title>/, page);
    for (const href of hrefs(html)) {
      if (/^[a-z]+:/.test(href)) continue;
      const [path, fragment] = href.split('#');
      assert.doesNotMatch(path, /\.md$/i, `${page} still links to ${href}`);
      if (fragment === undefined) continue;
      const target = path === '' ? page : join(dirname(page), path).replaceAll('\\', '/');
      assert.ok(pages.has(target), `${page} links to ${href}, a page not rendered here`);
      assert.ok(ids(pages.get(target)).has(decodeURIComponent(fragment)),
        `${page} links to ${href}, but ${target} has no heading with that id`);
    }
  }
  assert.match(pages.get('docs/errors.ko.html'), /<title>[^<]*에러 메시지[^<]*<\/title>/);
  assert.match(pages.get('docs/guide.ko.html'), /<h2 id="1-[^"]*">1\. /);
});

test('links, ids and markup written in a document', () => {
  const dir = join(work, 'rules');
  mkdirSync(join(dir, 'sub'), { recursive: true });
  writeFileSync(join(dir, 'sub', 'page.ko.md'), [
    '# 제목과 `code` 예',
    '',
    '[a](other.md) [b](../up.md#a-part) [c](page.MD?x=1#y) [d](https://example.org/x.md)',
    '[e](folder) [f](picture.png) [g](#same-heading) [h](mailto:x@example.org) [i](javascript:alert(1))',
    '',
    '## Same heading',
    '## Same heading',
    '## One `=` in a condition (really!)',
    '',
    '<script>alert("x")</script> and <b>bold</b>',
    '',
    '"straight" quotes -- and ... stay',
    '',
  ].join('\n'));
  const out = join(work, 'rules-out');
  const run = render(['--root', dir, out, 'sub/page.ko.md'], project);
  assert.equal(run.status, 0, run.stderr);
  const html = readFileSync(join(out, 'sub', 'page.ko.html'), 'utf8');
  assert.match(html, /<html lang="ko">/);
  assert.match(html, /<title>제목과 code 예<\/title>/);
  assert.deepEqual(hrefs(html).slice(0, 8), ['other.html', '../up.html#a-part', 'page.html?x=1#y',
    'https://example.org/x.md', 'folder', 'picture.png', '#same-heading', 'mailto:x@example.org']);
  assert.doesNotMatch(html, /href="javascript:/i);
  assert.match(html, /<h2 id="same-heading">Same heading<\/h2>\n<h2 id="same-heading-1">Same heading<\/h2>/);
  assert.match(html, /<h2 id="one--in-a-condition-really">/);
  assert.doesNotMatch(html, /<script>|<b>/);
  assert.match(html, /&lt;script&gt;alert\(&quot;x&quot;\)&lt;\/script&gt; and &lt;b&gt;bold&lt;\/b&gt;/);
  assert.match(html, /&quot;straight&quot; quotes -- and \.\.\. stay/);
});

test('the command line', () => {
  for (const args of [[], [join(work, 'x')], ['--root'], ['--bogus', join(work, 'x'), 'README.md']]) {
    const run = render(args);
    assert.equal(run.status, 2, `render.mjs ${args.join(' ')}`);
    assert.match(run.stderr, /^usage: node render\.mjs/);
  }
  for (const [file, said] of [['no-such.md', /no-such\.md: ENOENT/], ['../outside.md', /not a \.md file below/],
    [join(project, 'README.md'), /not a \.md file below/], ['CMakeLists.txt', /not a \.md file below/]]) {
    const out = join(work, 'refused');
    const run = render([out, file]);
    assert.equal(run.status, 2, file);
    assert.match(run.stderr, said);
    assert.ok(!existsSync(join(out, 'outside.html')) && !existsSync(join(work, 'outside.html')));
  }
});
