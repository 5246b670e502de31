// What a program is expected to print, in each edition, read the way the native test runner
// reads it: `# expect:` comments in the program (and `# expect-ko:` for the Korean edition), or
// NAME.out beside it (and NAME.out-ko). Where only the English error line is written, the Korean
// one is derived from it through the two message catalogues.
import fs from 'node:fs';
import path from 'node:path';
import { REPO_ROOT } from '../scripts/examples.mjs';

// The catalogue of an edition from its source: message texts in order and the error prefix.
function readCatalogue(edition) {
  const source = fs.readFileSync(path.join(REPO_ROOT, `src/run/catalogue_${edition}.cpp`), 'utf8');
  const unquote = (literal) => JSON.parse(literal);
  // Each entry is its identifier in a comment, then one or more adjacent string literals.
  const messages = [...source.matchAll(/\/\* MSG_\w+ \*\/((?:\s*"(?:[^"\\]|\\.)*")+)/g)].map((m) =>
    [...m[1].matchAll(/"(?:[^"\\]|\\.)*"/g)].map((literal) => unquote(literal[0])).join(''));
  const prefix = /catalogue_error_prefix\s*=\s*("(?:[^"\\]|\\.)*")/.exec(source);
  if (messages.length === 0 || prefix === null) throw new Error(`cannot read catalogue_${edition}.cpp`);
  return { messages, prefix: unquote(prefix[1]) };
}

let catalogues = null;
function catalogue(edition) {
  if (catalogues === null) {
    catalogues = { en: readCatalogue('en'), ko: readCatalogue('ko') };
    if (catalogues.en.messages.length !== catalogues.ko.messages.length) {
      throw new Error('the two catalogues have different numbers of messages');
    }
  }
  return catalogues[edition];
}

export function errorPrefix(edition) {
  return catalogue(edition).prefix;
}

const PLACEHOLDER = /%(s|d|ld|c)/g;

function formatToRegex(format) {
  let pattern = '';
  let last = 0;
  for (const match of format.matchAll(PLACEHOLDER)) {
    pattern += format.slice(last, match.index).replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    pattern += match[1] === 's' ? '(.*)' : match[1] === 'c' ? '(.)' : '(-?[0-9]+)';
    last = match.index + match[0].length;
  }
  return new RegExp(`^${pattern}${format.slice(last).replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`, 'su');
}

// The Korean error line for an English one ("error FILE:LINE: message"), or null when it cannot
// be told (no entry matches, or entries match in ways that give different lines).
export function deriveKoreanErrorLine(englishLine) {
  const en = catalogue('en');
  const ko = catalogue('ko');
  if (!englishLine.startsWith(en.prefix)) return null;
  const text = englishLine.slice(en.prefix.length);
  const place = /^(.*?:\d+: |[^:]*: )(.*)$/su.exec(text);
  if (place === null) return null;
  const results = new Set();
  en.messages.forEach((format, index) => {
    const found = formatToRegex(format).exec(place[2]);
    if (found === null) return;
    let argument = 1;
    const korean = ko.messages[index].replace(PLACEHOLDER, () => found[argument++]);
    results.add(Buffer.from(`${ko.prefix}${place[1]}${korean}`).subarray(0, 699 + ko.prefix.length).toString());
  });
  return results.size === 1 ? [...results][0] : null;
}

function expectationComments(text) {
  const lines = { en: [], ko: [] };
  let any = false;
  for (const match of text.matchAll(/#[ \t]*expect(-ko)?( error)?: ?(.*)$/gm)) {
    any = true;
    const edition = match[1] ? 'ko' : 'en';
    lines[edition].push(match[2] ? `${errorPrefix(edition)}${match[3]}` : match[3]);
  }
  if (/#[ \t]*expect-nothing/.test(text)) any = true;
  return any ? lines : null;
}

function outFile(file) {
  if (!fs.existsSync(file)) return null;
  const text = fs.readFileSync(file, 'utf8');
  return text === '' ? [] : text.replace(/\n$/, '').split('\n');
}

// The lines a program prints in an edition: appFile is the app's path. Returns {lines} or
// {problem} when the expectation cannot be told.
export function expectedOutput(appFile, edition) {
  const stem = appFile.slice(0, -'.nuv'.length);
  const comments = expectationComments(fs.readFileSync(appFile, 'utf8'));
  let english;
  let korean = null;
  if (comments !== null) {
    english = comments.en;
    if (comments.ko.length > 0) korean = comments.ko;
  } else {
    english = outFile(`${stem}.out`);
    korean = outFile(`${stem}.out-ko`);
    if (english === null) return { problem: `${appFile} has neither expectation comments nor a .out file` };
  }
  if (edition === 'en') return { lines: english };
  if (korean !== null) return { lines: korean };
  const last = english[english.length - 1];
  if (last === undefined || !last.startsWith(errorPrefix('en'))) return { lines: english };
  const derived = deriveKoreanErrorLine(last);
  if (derived === null) return { problem: `the Korean error line of ${appFile} cannot be derived; write it out` };
  return { lines: [...english.slice(0, -1), derived] };
}
