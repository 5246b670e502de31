// The playground page: puts together the file tabs (files.js), the output pane (output.js), the
// run with its states (run.js) and the notice (notice.js), and does what is left: the status line
// and the Run and Stop buttons, the example picker, the language switch (the page's texts and
// the edition that runs) and programs shared as links. The interpreter itself is in engine.js,
// the editor in editor.js.
import { EditorView } from '@codemirror/view';
import { FAILED, FINISHED, PageError, STOPPED, loadEdition } from './engine.js';
import { FileTabs, savedWork } from './files.js';
import { checkProgram, shownName } from './names.js';
import { Notice } from './notice.js';
import { OutputPane } from './output.js';
import { ENDED, IDLE, LOADING, RUNNING, Runner, STOPPING } from './run.js';
import { MAX_LINK_LENGTH, decodeProgram, encodeProgram, holdsProgram } from './share.js';
import { LANGUAGES, format } from './texts.js';

const STORAGE_LANG = 'nuv-playground-lang';

// The text of the status line in each state of the run, and after each way a run ends.
const STATUS_OF_STATE = {
  [IDLE]: 'statusReady',
  [LOADING]: 'statusLoading',
  [RUNNING]: 'statusRunning',
  [STOPPING]: 'statusStopping',
};
const STATUS_OF_OUTCOME = {
  [FINISHED]: 'statusFinished',
  [FAILED]: 'statusFailed',
  [STOPPED]: 'statusStopped',
};

const $ = (id) => document.getElementById(id);

let lang = 'en';
let status = 'statusReady';
let examples = []; // from examples.json
let openings = 0; // counts the programs asked to be opened; only the last one asked is opened

function t(key, values) {
  return format(lang, key, values);
}

const notice = new Notice($('notice'), $('notice-text'), t);
const view = new EditorView({ parent: $('editor') });
const tabs = new FileTabs({ element: $('tabs'), view, t, notice, onRun: () => runProgram() });
const pane = new OutputPane($('output'), { t, goTo: (place) => tabs.markError(place) });
const runner = new Runner({
  output: pane,
  onChange: showRunState,
  onProblem: (error) => notice.showError(error),
});

// What the page's own tests read: every record of the last run, cleared lines included.
window.nuvPlayground = {
  transcript: pane.transcript,
  get running() {
    return runner.busy;
  },
  get errorPrefix() {
    return runner.errorPrefix;
  },
  files: () => tabs.files(),
  // Resolves to true once the edition's module has loaded, false when it cannot be.
  loaded: (edition) =>
    loadEdition(edition).then(
      () => true,
      () => false,
    ),
};

// ---- texts of the page ----

function applyTexts() {
  document.documentElement.lang = lang;
  document.title = t('title');
  for (const element of document.querySelectorAll('[data-text]'))
    element.textContent = t(element.dataset.text);
  for (const element of document.querySelectorAll('[data-title]')) element.title = t(element.dataset.title);
  for (const button of document.querySelectorAll('[data-lang]')) {
    button.setAttribute('aria-pressed', String(button.dataset.lang === lang));
  }
  setStatus(status);
  tabs.render();
  renderExamples();
  notice.refresh();
  pane.refresh();
}

function setStatus(key) {
  status = key;
  const line = $('status');
  line.textContent = t(key);
  line.dataset.state = key.replace(/^status/, '').toLowerCase();
}

// ---- the run ----

function showRunState(state, outcome) {
  setStatus(state === ENDED ? STATUS_OF_OUTCOME[outcome] : STATUS_OF_STATE[state]);
  $('run').disabled = runner.busy;
  $('stop').disabled = state !== LOADING && state !== RUNNING;
  if (state === ENDED) pane.finish();
}

// Runs the program of the tabs. The notice is taken away, unless keepNotice (a link that runs
// its program keeps what the notice says of the link).
function runProgram(keepNotice = false) {
  if (runner.busy) return Promise.resolve();
  if (!keepNotice) notice.hide();
  const files = tabs.files();
  tabs.clearErrorMarks();
  pane.startRun();
  return runner.start(lang, files, files[0].name);
}

// ---- examples ----

function renderExamples() {
  const select = $('examples');
  const chosen = select.value;
  select.replaceChildren();
  const placeholder = document.createElement('option');
  placeholder.value = '';
  placeholder.textContent = t('chooseExample');
  select.appendChild(placeholder);
  const sets = [lang, ...LANGUAGES.filter((l) => l !== lang)];
  for (const set of sets) {
    const inSet = examples.filter((e) => e.set === set);
    if (inSet.length === 0) continue;
    const group = document.createElement('optgroup');
    group.label = t(`examplesOf_${set}`);
    for (const example of inSet) {
      const option = document.createElement('option');
      option.value = example.id;
      option.textContent =
        example.files.length > 1
          ? `${example.name} (${example.files.length} ${t('files').toLowerCase()})`
          : example.name;
      group.appendChild(option);
    }
    select.appendChild(group);
  }
  select.value = examples.some((e) => e.id === chosen) ? chosen : '';
}

// ---- opening a program ----

// Checks the names of a program from outside the page ([{name, text}], the app first: an
// example, a link or the saved work). Returns the files that can be opened, or null when the
// program cannot be; the notice tells which names could not be used.
function checkedFiles(files) {
  const { files: accepted, leftOut } = checkProgram(files);
  if (accepted.length === 0) {
    notice.show('programRefused', { name: shownName(files[0]?.name ?? '') });
    return null;
  }
  if (leftOut.length > 0) notice.show('filesLeftOut', { names: leftOut.map(shownName).join(', ') });
  return accepted;
}

// Opens the files of a program whose names were checked. The run under way ends first, so that
// nothing of it reaches the new program's output. Resolves to true when the program was opened,
// false when another program was asked for meanwhile.
async function openChecked(files) {
  const opening = ++openings;
  await runner.stop();
  if (opening !== openings) return false;
  tabs.set(files);
  pane.empty();
  return true;
}

function openExample(id) {
  const example = examples.find((e) => e.id === id);
  if (example === undefined) return;
  notice.hide();
  const accepted = checkedFiles(example.files);
  if (accepted !== null) openChecked(accepted);
}

async function loadExamples() {
  try {
    const response = await fetch('examples.json');
    if (!response.ok) throw new Error(`examples.json: ${response.status} ${response.statusText}`);
    examples = await response.json();
  } catch (error) {
    notice.show('examplesFailed', { reason: error instanceof Error ? error.message : String(error) });
    examples = [];
  }
  renderExamples();
}

// ---- language ----

function setLanguage(wanted, remember) {
  if (!LANGUAGES.includes(wanted)) return;
  if (runner.busy && runner.edition !== wanted) runner.stop();
  lang = wanted;
  if (remember) {
    try {
      localStorage.setItem(STORAGE_LANG, wanted);
    } catch {
      // Not remembered when storage is off.
    }
  }
  applyTexts();
  // Load the edition now, so that Run starts at once; a failure is told when Run is pressed.
  loadEdition(wanted).catch(() => {});
}

function preferredLanguage() {
  try {
    const saved = localStorage.getItem(STORAGE_LANG);
    if (LANGUAGES.includes(saved)) return saved;
  } catch {
    // Fall through to the browser's language.
  }
  return (navigator.language || '').toLowerCase().startsWith('ko') ? 'ko' : 'en';
}

// ---- sharing ----

async function shareLink(run) {
  const fragment = await encodeProgram(tabs.files(), lang, run);
  return `${location.origin}${location.pathname}#${fragment}`;
}

async function openShareDialog() {
  notice.hide();
  const dialog = $('share-dialog');
  const runAtOnce = $('share-run');
  const fill = async () => {
    let link;
    try {
      link = await shareLink(runAtOnce.checked);
    } catch (error) {
      notice.show('shareFailed', { reason: error instanceof Error ? error.message : String(error) });
      return false;
    }
    const fragmentLength = link.length - link.indexOf('#') - 1;
    if (fragmentLength > MAX_LINK_LENGTH) {
      notice.show('shareTooLong', { length: fragmentLength, limit: MAX_LINK_LENGTH });
      return false;
    }
    $('share-link').value = link;
    $('share-copy').textContent = t('copy');
    return true;
  };
  runAtOnce.onchange = fill;
  if (!(await fill())) return;
  if (!dialog.open) dialog.showModal();
  $('share-link').select();
}

async function copyShareLink() {
  const input = $('share-link');
  try {
    await navigator.clipboard.writeText(input.value);
  } catch {
    input.select();
    document.execCommand('copy');
  }
  $('share-copy').textContent = t('copied');
}

// Opens the program of the address, if it holds one. Returns true when it was opened.
async function openLinkedProgram() {
  const fragment = location.hash.slice(1);
  if (!holdsProgram(fragment)) return false;
  // The program now lives in the page (and its saved work); the address goes back to plain.
  history.replaceState(null, '', location.pathname + location.search);
  if (fragment.length > MAX_LINK_LENGTH) {
    notice.show('linkTooLong', { length: fragment.length, limit: MAX_LINK_LENGTH });
    return false;
  }
  let program;
  try {
    program = await decodeProgram(fragment);
  } catch (error) {
    notice.show('linkBroken', { reason: error.message });
    return false;
  }
  const accepted = checkedFiles(program.files);
  if (accepted === null) return false;
  if (program.edition !== null && program.edition !== lang) setLanguage(program.edition, false);
  if (!(await openChecked(accepted))) return false;
  $('examples').value = '';
  if (program.run) runProgram(true);
  return true;
}

// ---- start ----

// The program the page starts with: the saved work, as far as its names allow, or else the
// hello example.
function firstProgram() {
  const saved = savedWork();
  const accepted = saved === null ? null : checkedFiles(saved);
  if (accepted !== null) return accepted;
  const hello = examples.find((e) => e.id === `${lang}/hello`) ?? examples[0];
  const helloFiles = hello === undefined ? null : checkedFiles(hello.files);
  if (helloFiles !== null) return helloFiles;
  return [{ name: 'hello.nuv', text: 'app hello:\n    print "Hello, world!"\n' }];
}

async function start() {
  lang = preferredLanguage();
  $('run').addEventListener('click', () => runProgram());
  $('stop').addEventListener('click', () => runner.stop());
  $('share').addEventListener('click', () => openShareDialog());
  $('share-copy').addEventListener('click', copyShareLink);
  $('share-close').addEventListener('click', () => $('share-dialog').close());
  $('clear-output').addEventListener('click', () => pane.empty());
  $('notice-close').addEventListener('click', () => notice.hide());
  $('examples').addEventListener('change', (event) => openExample(event.target.value));
  for (const button of document.querySelectorAll('[data-lang]')) {
    button.addEventListener('click', () => setLanguage(button.dataset.lang, true));
  }
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && runner.busy) runner.stop();
  });
  window.addEventListener('hashchange', () => openLinkedProgram());
  applyTexts();
  showRunState(runner.state, runner.outcome);
  await loadExamples();
  const opened = await openLinkedProgram();
  if (!opened) tabs.set(firstProgram());
  applyTexts();
  document.body.dataset.ready = 'true';
  loadEdition(lang).catch(() => {});
}

window.addEventListener('error', (event) => {
  notice.show('startFailed', { reason: event.message });
});
window.addEventListener('unhandledrejection', (event) => {
  const reason = event.reason;
  if (reason instanceof PageError) notice.show(reason.key, reason.values);
  else notice.show('startFailed', { reason: reason instanceof Error ? reason.message : String(reason) });
});

start();
