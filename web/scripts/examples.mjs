// The example programs of the repository, as the playground offers them: every .nuv file directly
// in examples/ (English set) or examples/ko/ (Korean set) is a program of one file, and every
// folder there that holds a file named after itself (shop/shop.nuv) is a program whose app is that
// file and whose modules are the folder's other .nuv files.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

// The sets of examples: the folder and the language the examples are written in.
export const EXAMPLE_SETS = [
  { set: 'en', dir: 'examples' },
  { set: 'ko', dir: 'examples/ko' },
];

const SET_FOLDERS = new Set(EXAMPLE_SETS.map((s) => s.dir));

function readProgramFile(file) {
  return { name: path.basename(file), text: fs.readFileSync(file, 'utf8') };
}

// Returns [{id, set, name, app, dir, files: [{name, text}]}] with the app file first, sorted by
// set and name.
export function findExamples(root = REPO_ROOT) {
  const examples = [];
  for (const { set, dir } of EXAMPLE_SETS) {
    const folder = path.join(root, dir);
    if (!fs.existsSync(folder)) continue;
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isFile() && entry.name.endsWith('.nuv')) {
        const name = entry.name.slice(0, -4);
        examples.push({
          id: `${set}/${name}`,
          set,
          name,
          app: entry.name,
          dir: folder,
          files: [readProgramFile(full)],
        });
      } else if (entry.isDirectory() && !SET_FOLDERS.has(path.join(dir, entry.name))) {
        const app = `${entry.name}.nuv`;
        if (!fs.existsSync(path.join(full, app))) continue;
        const modules = fs
          .readdirSync(full)
          .filter((n) => n.endsWith('.nuv') && n !== app)
          .sort();
        examples.push({
          id: `${set}/${entry.name}`,
          set,
          name: entry.name,
          app,
          dir: full,
          files: [app, ...modules].map((n) => readProgramFile(path.join(full, n))),
        });
      }
    }
  }
  return examples.sort((a, b) => a.set.localeCompare(b.set) || a.name.localeCompare(b.name));
}
