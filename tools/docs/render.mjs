#!/usr/bin/env node
// Renders Markdown documents to standalone HTML pages, for the Windows packages (where no one
// reads raw Markdown) and for any other place that shows nuv's documents as pages:
//
//   node tools/docs/render.mjs [--root DIR] OUT_DIR FILE.md...
//
// Each FILE, a path relative to DIR (the current folder by default), becomes OUT_DIR/FILE with
// .html in place of .md, so that documents keep their places relative to each other. A page
// is UTF-8, in the language its name says (NAME.ko.md is Korean, any other is English), titled
// with its first heading and styled by style.css beside this script, held in the page itself so
// that one page can be opened or copied alone. Headings get the ids that links to "#a-heading"
// expect (lower case, punctuation dropped, blanks as hyphens, "-1", "-2"... for repeats), and a
// relative link to a .md file leads to its .html page instead. HTML written in a document is
// shown as text, never passed on as markup.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, isAbsolute, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import MarkdownIt from 'markdown-it';
import anchor from 'markdown-it-anchor';

const usage = 'usage: node render.mjs [--root DIR] OUT_DIR FILE.md...';

// The id of a heading: the text in lower case, without what is neither a letter, a mark, a
// digit, a connector, a blank nor a hyphen, and with each blank a hyphen.
export function slugify(text) {
  return text.trim().toLowerCase().replace(/[^\p{L}\p{M}\p{N}\p{Pc} -]/gu, '').replace(/ /g, '-');
}

// A link target with .html in place of .md when it is a relative link to a Markdown file
// (a fragment or query after the name stays); any other target as it is.
export function htmlTarget(target) {
  if (/^[a-z][a-z0-9+.-]*:/i.test(target) || target.startsWith('//')) return target;
  return target.replace(/^([^?#]*)\.md(?=$|[?#])/i, '$1.html');
}

function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
}

function markdown() {
  // Straight quotes stay straight (the documents explain curly ones), and no bare address turns
  // into a link of its own: the page shows the text as the document has it.
  const md = new MarkdownIt({ html: false, linkify: false, typographer: false });
  md.use(anchor, { slugify, tabIndex: false });
  const renderLink = md.renderer.rules.link_open ??
    ((tokens, index, options, env, self) => self.renderToken(tokens, index, options));
  md.renderer.rules.link_open = (tokens, index, options, env, self) => {
    const href = tokens[index].attrGet('href');
    if (href !== null) tokens[index].attrSet('href', htmlTarget(href));
    return renderLink(tokens, index, options, env, self);
  };
  return md;
}

// The page for the Markdown text of the document named name.
export function renderPage(name, text, style) {
  const md = markdown();
  const env = {};
  const tokens = md.parse(text, env);
  const heading = tokens.findIndex((token) => token.type === 'heading_open');
  const title = heading >= 0 ? tokens[heading + 1].children
    .filter((token) => token.type === 'text' || token.type === 'code_inline')
    .map((token) => token.content).join('') : name;
  const lang = /\.ko\.md$/i.test(name) ? 'ko' : 'en';
  return `<!DOCTYPE html>
<html lang="${lang}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>
${style.trimEnd()}
</style>
</head>
<body>
<main>
${md.renderer.render(tokens, md.options, env).trimEnd()}
</main>
</body>
</html>
`;
}

function main(args) {
  let root = '.';
  if (args[0] === '--root') {
    if (args.length < 2) return fail(usage);
    root = args[1];
    args = args.slice(2);
  }
  if (args.length < 2 || args.some((arg) => arg.startsWith('-'))) return fail(usage);
  const [out, ...files] = args;
  const style = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'style.css'), 'utf8');
  for (const file of files) {
    const name = normalize(file);
    if (isAbsolute(name) || name === '..' || name.startsWith('..' + sep) || !/\.md$/i.test(name)) {
      return fail(`render.mjs: ${file}: not a .md file below the root folder`);
    }
    let text;
    try {
      text = readFileSync(resolve(root, name), 'utf8');
    } catch (error) {
      return fail(`render.mjs: ${file}: ${error.message}`);
    }
    const target = join(out, name.replace(/\.md$/i, '.html'));
    mkdirSync(dirname(target), { recursive: true });
    writeFileSync(target, renderPage(name, text, style));
  }
  return 0;
}

function fail(message) {
  console.error(message);
  return 2;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.exitCode = main(process.argv.slice(2));
}
