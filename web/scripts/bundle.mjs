// Builds the static page in web/dist: the page's script bundled with its editor component
// (esbuild), the page and its style, the examples as examples.json, and the WebAssembly modules
// of both editions from the build folder (web/build.sh builds those first).
//
//   node scripts/bundle.mjs [--modules DIR]     (DIR: the emcmake build folder, ../build-web)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';
import { findExamples, REPO_ROOT } from './examples.mjs';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const dist = path.join(web, 'dist');
const at = process.argv.indexOf('--modules');
const modules = path.resolve(at > 0 ? process.argv[at + 1] : path.join(REPO_ROOT, 'build-web'));

const MODULE_FILES = [
  'nuv-en.js',
  'nuv-en.wasm',
  'nuv-en.worker.js',
  'nuv-ko.js',
  'nuv-ko.wasm',
  'nuv-ko.worker.js',
];

fs.rmSync(dist, { recursive: true, force: true });
fs.mkdirSync(dist, { recursive: true });

await esbuild.build({
  entryPoints: [path.join(web, 'src/main.js')],
  bundle: true,
  format: 'iife',
  minify: true,
  target: ['chrome105', 'firefox113', 'safari16.4'],
  outfile: path.join(dist, 'app.js'),
  logLevel: 'warning',
});

for (const file of ['index.html', 'style.css']) {
  fs.copyFileSync(path.join(web, 'src', file), path.join(dist, file));
}

const examples = findExamples().map(({ id, set, name, app, files }) => ({ id, set, name, app, files }));
fs.writeFileSync(path.join(dist, 'examples.json'), JSON.stringify(examples));

for (const file of MODULE_FILES) {
  const from = path.join(modules, file);
  if (!fs.existsSync(from)) {
    console.error(`missing ${from}: build the modules first (web/build.sh)`);
    process.exit(1);
  }
  fs.copyFileSync(from, path.join(dist, file));
}

for (const file of fs.readdirSync(dist).sort()) {
  console.log(`${String(fs.statSync(path.join(dist, file)).size).padStart(9)}  dist/${file}`);
}
