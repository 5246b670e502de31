// The playground page: the files of a program in tabs, the example picker, Run and Stop, the
// output pane, the language switch (the page's texts and the edition that runs) and programs
// shared as links. The interpreter itself is in engine.js, the editor in editor.js.
import { EditorView } from '@codemirror/view';
import { createEditorState, errorLineOf, setErrorLine } from './editor.js';
import { PageError, loadEdition, startRun, stopRun } from './engine.js';
import { MAX_LINK_LENGTH, decodeProgram, encodeProgram, holdsProgram } from './share.js';
import { LANGUAGES, format } from './texts.js';

// Lines the output pane keeps; older ones give way to new ones.
const MAX_OUTPUT_LINES = 5000;
// Records the transcript of a run keeps (for the page's tests and for nothing else).
const MAX_TRANSCRIPT = 20000;
const STORAGE_WORK = 'nuv-playground-work';
const STORAGE_LANG = 'nuv-playground-lang';
const FILE_NAME = /^[A-Za-z][A-Za-z0-9_]*\.nuv$/;

const $ = (id) => document.getElementById(id);

const page = {
  lang: 'en',
  files: [], // [{name, state}], the app first
  active: 0,
  view: null,
  examples: [], // from examples.json
  running: false,
  runEdition: 'en',
  stopAsked: false,
  errorPrefix: '',
  status: 'statusReady',
  saveTimer: 0,
  pendingLines: [], // output lines not yet in the pane
  flushScheduled: false,
  notice: null, // {key, values} of the notice shown, null when none is
  lastRecord: '', // kind of the last record of the run: 'line', 'error' or 'clear'
};

// What the page's own tests read: every record of the last run, cleared lines included.
const transcript = [];
window.nuvPlayground = {
  transcript,
  get running() { return page.running; },
  get errorPrefix() { return page.errorPrefix; },
  files: () => currentFiles(),
};

function t(key, values) {
  return format(page.lang, key, values);
}

// ---- notices: the page's own problems, in words ----

function showNotice(key, values = {}) {
  page.notice = { key, values };
  $('notice-text').textContent = t(key, values);
  $('notice').dataset.key = key;
  $('notice').hidden = false;
}

function showError(error) {
  if (error instanceof PageError) showNotice(error.key, error.values);
  else showNotice('startFailed', { reason: error instanceof Error ? error.message : String(error) });
}

function hideNotice() {
  page.notice = null;
  $('notice').hidden = true;
}

// ---- texts of the page ----

function applyTexts() {
  document.documentElement.lang = page.lang;
  document.title = t('title');
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = t(element.dataset.text);
  for (const element of document.querySelectorAll('[data-title]')) element.title = t(element.dataset.title);
  for (const button of document.querySelectorAll('[data-lang]')) {
    button.setAttribute('aria-pressed', String(button.dataset.lang === page.lang));
  }
  setStatus(page.status);
  renderTabs();
  renderExamples();
  if (page.notice !== null) $('notice-text').textContent = t(page.notice.key, page.notice.values);
  if ($('output').childElementCount === 0) showEmptyOutput();
}

function setStatus(key) {
  page.status = key;
  const status = $('status');
  status.textContent = t(key);
  status.dataset.state = key.replace(/^status/, '').toLowerCase();
}

function updateButtons() {
  $('run').disabled = page.running;
  $('stop').disabled = !page.running || page.stopAsked;
}

// ---- files and tabs ----

function currentFiles() {
  saveActiveState();
  return page.files.map((file) => ({ name: file.name, text: file.state.doc.toString() }));
}

function saveActiveState() {
  if (page.view !== null && page.files[page.active] !== undefined) {
    page.files[page.active].state = page.view.state;
  }
}

function newState(text) {
  return createEditorState(text, { run: () => runProgram(), changed: scheduleSave });
}

function setFiles(files) {
  page.files = files.map((file) => ({ name: file.name, state: newState(file.text) }));
  page.active = 0;
  page.view.setState(page.files[0].state);
  renderTabs();
  scheduleSave();
}

function activate(index) {
  if (index === page.active) return;
  saveActiveState();
  page.active = index;
  page.view.setState(page.files[index].state);
  renderTabs();
}

function renderTabs() {
  const tabs = $('tabs');
  tabs.replaceChildren();
  page.files.forEach((file, index) => {
    const tab = document.createElement('div');
    tab.className = 'tab';
    tab.setAttribute('role', 'tab');
    tab.setAttribute('aria-selected', String(index === page.active));
    tab.dataset.name = file.name;
    if (file.error) tab.classList.add('has-error');
    const label = document.createElement('button');
    label.className = 'tab-label';
    label.textContent = file.name;
    label.title = t('renameHint');
    label.addEventListener('click', () => activate(index));
    label.addEventListener('dblclick', () => startRename(index, tab, label));
    tab.appendChild(label);
    if (index === 0) {
      const badge = document.createElement('span');
      badge.className = 'app-badge';
      badge.textContent = t('appFile');
      badge.title = t('appFileHint');
      tab.appendChild(badge);
    } else {
      const close = document.createElement('button');
      close.className = 'tab-close';
      close.textContent = '×';
      close.title = t('closeFile', { name: file.name });
      close.setAttribute('aria-label', t('closeFile', { name: file.name }));
      close.addEventListener('click', () => closeFile(index));
      tab.appendChild(close);
    }
    tabs.appendChild(tab);
  });
  const add = document.createElement('button');
  add.className = 'tab-add';
  add.id = 'new-file';
  add.textContent = `+ ${t('newFile')}`;
  add.title = t('newFileHint');
  add.addEventListener('click', addFile);
  tabs.appendChild(add);
}

// Checks a new file name; returns the name (with .nuv added when missing) or null after
// telling the user what is wrong.
function acceptName(name, exceptIndex) {
  let wanted = name.trim();
  if (wanted !== '' && !wanted.includes('.')) wanted += '.nuv';
  if (!FILE_NAME.test(wanted)) {
    showNotice('badFileName');
    return null;
  }
  if (page.files.some((file, index) => index !== exceptIndex && file.name === wanted)) {
    showNotice('duplicateFileName', { name: wanted });
    return null;
  }
  return wanted;
}

function startRename(index, tab, label) {
  const input = document.createElement('input');
  input.className = 'tab-rename';
  input.value = page.files[index].name;
  input.setAttribute('aria-label', t('renamePrompt', { name: page.files[index].name }));
  let done = false;
  const finish = (commit) => {
    if (done) return;
    done = true;
    if (commit) {
      const name = acceptName(input.value, index);
      if (name !== null) {
        page.files[index].name = name;
        hideNotice();
        scheduleSave();
      }
    }
    renderTabs();
  };
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') finish(true);
    if (event.key === 'Escape') finish(false);
  });
  input.addEventListener('blur', () => finish(true));
  tab.replaceChild(input, label);
  input.focus();
  input.select();
}

function addFile() {
  saveActiveState();
  let number = 1;
  while (page.files.some((file) => file.name === `module${number}.nuv`)) number++;
  const stem = `module${number}`;
  page.files.push({ name: `${stem}.nuv`, state: newState(`module ${stem}:\n    `) });
  page.active = page.files.length - 1;
  page.view.setState(page.files[page.active].state);
  page.view.dispatch({ selection: { anchor: page.view.state.doc.length } });
  renderTabs();
  page.view.focus();
  scheduleSave();
}

function closeFile(index) {
  const file = page.files[index];
  if (file.state.doc.length > 0 && !window.confirm(t('confirmClose', { name: file.name }))) return;
  saveActiveState();
  page.files.splice(index, 1);
  if (page.active >= index) page.active = Math.max(0, page.active - 1);
  page.view.setState(page.files[page.active].state);
  renderTabs();
  scheduleSave();
}

// ---- saving the work in the browser ----

function scheduleSave() {
  clearTimeout(page.saveTimer);
  page.saveTimer = setTimeout(() => {
    try {
      localStorage.setItem(STORAGE_WORK, JSON.stringify({ files: currentFiles() }));
    } catch {
      // Storage may be full or switched off; the work then lives only in the page.
    }
  }, 400);
}

function savedWork() {
  try {
    const work = JSON.parse(localStorage.getItem(STORAGE_WORK) ?? 'null');
    if (work && Array.isArray(work.files) && work.files.length > 0 &&
        work.files.every((f) => typeof f.name === 'string' && typeof f.text === 'string')) {
      return work.files;
    }
  } catch {
    // A damaged entry is ignored.
  }
  return null;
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
  const sets = [page.lang, ...LANGUAGES.filter((l) => l !== page.lang)];
  for (const set of sets) {
    const examples = page.examples.filter((e) => e.set === set);
    if (examples.length === 0) continue;
    const group = document.createElement('optgroup');
    group.label = t(`examplesOf_${set}`);
    for (const example of examples) {
      const option = document.createElement('option');
      option.value = example.id;
      option.textContent = example.files.length > 1
        ? `${example.name} (${example.files.length} ${t('files').toLowerCase()})` : example.name;
      group.appendChild(option);
    }
    select.appendChild(group);
  }
  select.value = page.examples.some((e) => e.id === chosen) ? chosen : '';
}

function openExample(id) {
  const example = page.examples.find((e) => e.id === id);
  if (example === undefined) return;
  if (page.running) stopRun(page.runEdition);
  hideNotice();
  setFiles(example.files);
  clearOutput();
}

async function loadExamples() {
  try {
    const response = await fetch('examples.json');
    if (!response.ok) throw new Error(`examples.json: ${response.status} ${response.statusText}`);
    page.examples = await response.json();
  } catch (error) {
    showNotice('examplesFailed', { reason: error instanceof Error ? error.message : String(error) });
    page.examples = [];
  }
  renderExamples();
}

// ---- output ----

function showEmptyOutput() {
  const hint = document.createElement('div');
  hint.className = 'output-hint';
  hint.textContent = t('emptyOutput');
  $('output').replaceChildren(hint);
}

function clearOutput() {
  page.pendingLines = [];
  $('output').replaceChildren();
  showEmptyOutput();
}

function record(kind, text) {
  page.lastRecord = kind;
  if (transcript.length < MAX_TRANSCRIPT) transcript.push({ kind, text });
}

function queueLine(element) {
  page.pendingLines.push(element);
  if (!page.flushScheduled) {
    page.flushScheduled = true;
    queueMicrotask(flushLines);
  }
}

function flushLines() {
  page.flushScheduled = false;
  const output = $('output');
  const atBottom = output.scrollTop + output.clientHeight >= output.scrollHeight - 24;
  output.querySelector('.output-hint')?.remove();
  let lines = page.pendingLines;
  page.pendingLines = [];
  if (lines.length > MAX_OUTPUT_LINES) lines = lines.slice(lines.length - MAX_OUTPUT_LINES);
  const fragment = document.createDocumentFragment();
  for (const line of lines) fragment.appendChild(line);
  output.appendChild(fragment);
  let excess = output.childElementCount - MAX_OUTPUT_LINES;
  while (excess-- > 0) output.firstElementChild.remove();
  if (atBottom) output.scrollTop = output.scrollHeight;
}

function outputLine(text) {
  const line = document.createElement('div');
  line.className = 'line';
  line.textContent = text;
  return line;
}

// The file and line an error text names ("shop.nuv:12: message"), line 0 when it names none.
function errorPlace(text) {
  const withLine = /^(.+?):(\d+): /.exec(text);
  if (withLine) return { file: withLine[1], line: Number(withLine[2]) };
  const fileOnly = /^(.+?): /.exec(text);
  if (fileOnly) return { file: fileOnly[1], line: 0 };
  return null;
}

function markError(place) {
  const index = page.files.findIndex((file) => file.name === place.file);
  if (index < 0) return;
  activate(index);
  if (place.line > 0) {
    const line = Math.min(place.line, page.view.state.doc.lines);
    const at = page.view.state.doc.line(line).from;
    page.view.dispatch({
      effects: [setErrorLine.of(line), EditorView.scrollIntoView(at, { y: 'center' })],
      selection: { anchor: at },
    });
  } else {
    page.files[index].error = true;
    renderTabs();
  }
}

function clearErrorMarks() {
  saveActiveState();
  page.files.forEach((file, index) => {
    file.error = false;
    if (errorLineOf(file.state) !== 0) {
      file.state = file.state.update({ effects: setErrorLine.of(0) }).state;
      if (index === page.active) page.view.setState(file.state);
    }
  });
  renderTabs();
}

const runHandlers = {
  line(text) {
    record('line', text);
    queueLine(outputLine(text));
  },
  error(text) {
    record('error', text);
    const line = outputLine(`${page.errorPrefix}${text}`);
    line.classList.add('error');
    const place = errorPlace(text);
    if (place !== null) {
      line.title = t('errorAt', { file: place.file, line: place.line });
      line.tabIndex = 0;
      line.addEventListener('click', () => markError(place));
      queueMicrotask(() => markError(place));
    }
    queueLine(line);
  },
  clear() {
    record('clear', '');
    page.pendingLines = [];
    $('output').replaceChildren();
  },
  ended(result) {
    page.running = false;
    const stopped = page.stopAsked && result !== 0 && page.lastRecord === 'error';
    setStatus(stopped ? 'statusStopped' : result === 0 ? 'statusFinished' : 'statusFailed');
    page.stopAsked = false;
    updateButtons();
    if ($('output').childElementCount === 0 && page.pendingLines.length === 0) showEmptyOutput();
  },
  crashed(reason) {
    page.running = false;
    page.stopAsked = false;
    showNotice('crashed', { reason });
    setStatus('statusFailed');
    updateButtons();
  },
};

// ---- running ----

async function runProgram() {
  if (page.running) return;
  hideNotice();
  const files = currentFiles();
  clearErrorMarks();
  clearOutput();
  transcript.length = 0;
  page.lastRecord = '';
  page.running = true;
  page.stopAsked = false;
  page.runEdition = page.lang;
  updateButtons();
  setStatus('statusLoading');
  try {
    page.errorPrefix = await startRun(page.runEdition, files, files[0].name, runHandlers);
    if (page.running) setStatus(page.stopAsked ? 'statusStopping' : 'statusRunning');
  } catch (error) {
    page.running = false;
    setStatus('statusReady');
    updateButtons();
    showError(error);
  }
}

function stopProgram() {
  if (!page.running || page.stopAsked) return;
  page.stopAsked = true;
  stopRun(page.runEdition);
  setStatus('statusStopping');
  updateButtons();
}

// ---- language ----

function setLanguage(lang, remember) {
  if (!LANGUAGES.includes(lang)) return;
  if (page.running && page.runEdition !== lang) stopProgram();
  page.lang = lang;
  if (remember) {
    try {
      localStorage.setItem(STORAGE_LANG, lang);
    } catch {
      // Not remembered when storage is off.
    }
  }
  applyTexts();
  // Load the edition now, so that Run starts at once; a failure is told when Run is pressed.
  loadEdition(lang).catch(() => {});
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
  const fragment = await encodeProgram(currentFiles(), page.lang, run);
  return `${location.origin}${location.pathname}#${fragment}`;
}

async function openShareDialog() {
  hideNotice();
  const dialog = $('share-dialog');
  const runAtOnce = $('share-run');
  const fill = async () => {
    let link;
    try {
      link = await shareLink(runAtOnce.checked);
    } catch (error) {
      showNotice('shareFailed', { reason: error instanceof Error ? error.message : String(error) });
      return false;
    }
    const fragmentLength = link.length - link.indexOf('#') - 1;
    if (fragmentLength > MAX_LINK_LENGTH) {
      showNotice('shareTooLong', { length: fragmentLength, limit: MAX_LINK_LENGTH });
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
    showNotice('linkTooLong', { length: fragment.length, limit: MAX_LINK_LENGTH });
    return false;
  }
  let program;
  try {
    program = await decodeProgram(fragment);
  } catch (error) {
    showNotice('linkBroken', { reason: error.message });
    return false;
  }
  if (program.edition !== null && program.edition !== page.lang) setLanguage(program.edition, false);
  if (page.running) stopRun(page.runEdition);
  setFiles(program.files);
  clearOutput();
  $('examples').value = '';
  if (program.run) {
    // A run in progress (of an earlier program) has to end first.
    const start = () => (page.running ? setTimeout(start, 50) : runProgram());
    start();
  }
  return true;
}

// ---- start ----

function firstProgram() {
  const saved = savedWork();
  if (saved !== null) return saved;
  const hello = page.examples.find((e) => e.id === `${page.lang}/hello`) ?? page.examples[0];
  if (hello !== undefined) return hello.files;
  return [{ name: 'hello.nuv', text: 'app hello:\n    print "Hello, world!"\n' }];
}

async function start() {
  page.lang = preferredLanguage();
  page.view = new EditorView({ parent: $('editor') });
  page.files = [{ name: 'hello.nuv', state: newState('') }];
  page.view.setState(page.files[0].state);
  $('run').addEventListener('click', () => runProgram());
  $('stop').addEventListener('click', stopProgram);
  $('share').addEventListener('click', () => openShareDialog());
  $('share-copy').addEventListener('click', copyShareLink);
  $('share-close').addEventListener('click', () => $('share-dialog').close());
  $('clear-output').addEventListener('click', clearOutput);
  $('notice-close').addEventListener('click', hideNotice);
  $('examples').addEventListener('change', (event) => openExample(event.target.value));
  for (const button of document.querySelectorAll('[data-lang]')) {
    button.addEventListener('click', () => setLanguage(button.dataset.lang, true));
  }
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && page.running) stopProgram();
  });
  window.addEventListener('hashchange', () => openLinkedProgram());
  applyTexts();
  updateButtons();
  await loadExamples();
  const opened = await openLinkedProgram();
  if (!opened) setFiles(firstProgram());
  applyTexts();
  document.body.dataset.ready = 'true';
  loadEdition(page.lang).catch(() => {});
}

window.addEventListener('error', (event) => {
  showNotice('startFailed', { reason: event.message });
});
window.addEventListener('unhandledrejection', (event) => {
  const reason = event.reason;
  if (reason instanceof PageError) showNotice(reason.key, reason.values);
  else showNotice('startFailed', { reason: reason instanceof Error ? reason.message : String(reason) });
});

start();
