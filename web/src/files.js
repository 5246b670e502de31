// The files of the program in tabs, the app first: switching, renaming (double-click), adding
// and closing files, the marks of the place an error names, and keeping the work in the
// browser's local storage so that it comes back when the page is opened again.
import { EditorView } from '@codemirror/view';
import { createEditorState, errorLineOf, setErrorLine } from './editor.js';
import { isFileName } from './names.js';

const STORAGE_WORK = 'nuv-playground-work';
// How long after the last change the work is saved.
const SAVE_DELAY_MS = 400;

// The work saved in the browser: [{name, text}], or null when there is none or it is damaged.
// Its names are as they were saved: the page checks them as it checks any program it opens.
export function savedWork() {
  try {
    const work = JSON.parse(localStorage.getItem(STORAGE_WORK) ?? 'null');
    if (
      work &&
      Array.isArray(work.files) &&
      work.files.length > 0 &&
      work.files.every((f) => typeof f.name === 'string' && typeof f.text === 'string')
    ) {
      return work.files;
    }
  } catch {
    // A damaged entry is ignored.
  }
  return null;
}

export class FileTabs {
  #element;
  #view;
  #t;
  #notice;
  #onRun;
  #files = []; // [{name, state, error}], the app first; error marks a file named by an error
  #active = 0;
  #saveTimer = 0;

  // element holds the tabs; view is the editor; t(key, values) gives the page's texts; notice
  // tells what is wrong with a name; onRun is called for Ctrl+Enter.
  constructor({ element, view, t, notice, onRun }) {
    this.#element = element;
    this.#view = view;
    this.#t = t;
    this.#notice = notice;
    this.#onRun = onRun;
    this.#files = [{ name: 'hello.nuv', state: this.#newState(''), error: false }];
    view.setState(this.#files[0].state);
  }

  // The files with their current texts: [{name, text}], the app first.
  files() {
    this.#keepActiveState();
    return this.#files.map((file) => ({ name: file.name, text: file.state.doc.toString() }));
  }

  // Replaces the files by files ([{name, text}], the app first, their names checked) and shows
  // the app.
  set(files) {
    this.#files = files.map((file) => ({ name: file.name, state: this.#newState(file.text), error: false }));
    this.#active = 0;
    this.#view.setState(this.#files[0].state);
    this.render();
    this.#scheduleSave();
  }

  activate(index) {
    if (index === this.#active) return;
    this.#keepActiveState();
    this.#active = index;
    this.#view.setState(this.#files[index].state);
    this.render();
  }

  render() {
    const t = this.#t;
    const tabs = this.#element;
    tabs.replaceChildren();
    this.#files.forEach((file, index) => {
      const tab = document.createElement('div');
      tab.className = 'tab';
      tab.setAttribute('role', 'tab');
      tab.setAttribute('aria-selected', String(index === this.#active));
      tab.dataset.name = file.name;
      if (file.error) tab.classList.add('has-error');
      const label = document.createElement('button');
      label.className = 'tab-label';
      label.textContent = file.name;
      label.title = t('renameHint');
      label.addEventListener('click', () => this.activate(index));
      label.addEventListener('dblclick', () => this.#startRename(index, tab, label));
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
        close.addEventListener('click', () => this.#close(index));
        tab.appendChild(close);
      }
      tabs.appendChild(tab);
    });
    const add = document.createElement('button');
    add.className = 'tab-add';
    add.id = 'new-file';
    add.textContent = `+ ${t('newFile')}`;
    add.title = t('newFileHint');
    add.addEventListener('click', () => this.#add());
    tabs.appendChild(add);
  }

  // Shows the place an error names ({file, line}): its file, and its line marked, or the file's
  // tab marked when the error names no line.
  markError(place) {
    const index = this.#files.findIndex((file) => file.name === place.file);
    if (index < 0) return;
    this.activate(index);
    const view = this.#view;
    if (place.line > 0) {
      const line = Math.min(place.line, view.state.doc.lines);
      const at = view.state.doc.line(line).from;
      view.dispatch({
        effects: [setErrorLine.of(line), EditorView.scrollIntoView(at, { y: 'center' })],
        selection: { anchor: at },
      });
    } else {
      this.#files[index].error = true;
      this.render();
    }
  }

  clearErrorMarks() {
    this.#keepActiveState();
    this.#files.forEach((file, index) => {
      file.error = false;
      if (errorLineOf(file.state) !== 0) {
        file.state = file.state.update({ effects: setErrorLine.of(0) }).state;
        if (index === this.#active) this.#view.setState(file.state);
      }
    });
    this.render();
  }

  #newState(text) {
    return createEditorState(text, { run: () => this.#onRun(), changed: () => this.#scheduleSave() });
  }

  #keepActiveState() {
    const file = this.#files[this.#active];
    if (file !== undefined) file.state = this.#view.state;
  }

  // Checks a new file name; returns the name (with .nuv added when missing) or null after
  // telling the user what is wrong.
  #acceptName(name, exceptIndex) {
    let wanted = name.trim();
    if (wanted !== '' && !wanted.includes('.')) wanted += '.nuv';
    if (!isFileName(wanted)) {
      this.#notice.show('badFileName');
      return null;
    }
    if (this.#files.some((file, index) => index !== exceptIndex && file.name === wanted)) {
      this.#notice.show('duplicateFileName', { name: wanted });
      return null;
    }
    return wanted;
  }

  #startRename(index, tab, label) {
    const input = document.createElement('input');
    input.className = 'tab-rename';
    input.value = this.#files[index].name;
    input.setAttribute('aria-label', this.#t('renamePrompt', { name: this.#files[index].name }));
    let done = false;
    const finish = (commit) => {
      if (done) return;
      done = true;
      if (commit) {
        const name = this.#acceptName(input.value, index);
        if (name !== null) {
          this.#files[index].name = name;
          this.#notice.hide();
          this.#scheduleSave();
        }
      }
      this.render();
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

  #add() {
    this.#keepActiveState();
    let number = 1;
    while (this.#files.some((file) => file.name === `module${number}.nuv`)) number++;
    const stem = `module${number}`;
    this.#files.push({ name: `${stem}.nuv`, state: this.#newState(`module ${stem}:\n    `), error: false });
    this.#active = this.#files.length - 1;
    const view = this.#view;
    view.setState(this.#files[this.#active].state);
    view.dispatch({ selection: { anchor: view.state.doc.length } });
    this.render();
    view.focus();
    this.#scheduleSave();
  }

  #close(index) {
    const file = this.#files[index];
    if (file.state.doc.length > 0 && !window.confirm(this.#t('confirmClose', { name: file.name }))) return;
    this.#keepActiveState();
    this.#files.splice(index, 1);
    if (this.#active >= index) this.#active = Math.max(0, this.#active - 1);
    this.#view.setState(this.#files[this.#active].state);
    this.render();
    this.#scheduleSave();
  }

  #scheduleSave() {
    clearTimeout(this.#saveTimer);
    this.#saveTimer = setTimeout(() => {
      try {
        localStorage.setItem(STORAGE_WORK, JSON.stringify({ files: this.files() }));
      } catch {
        // Storage may be full or switched off; the work then lives only in the page.
      }
    }, SAVE_DELAY_MS);
  }
}
