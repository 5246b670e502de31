// The output pane: the lines a run prints, its error line (in red, after the edition's prefix,
// leading to the place it names), clear, and the hint shown while the pane is empty. Lines are
// added once per task, in one go, and the pane keeps the most recent ones. Also keeps the
// transcript of the run, every record including the lines that clear removed, which the page's
// tests read.

// Lines the output pane keeps; older ones give way to new ones.
const MAX_OUTPUT_LINES = 5000;
// Records the transcript of a run keeps.
const MAX_TRANSCRIPT = 20000;

// The file and line an error text names ("shop.nuv:12: message"), line 0 when it names none.
export function errorPlace(text) {
  const withLine = /^(.+?):(\d+): /.exec(text);
  if (withLine) return { file: withLine[1], line: Number(withLine[2]) };
  const fileOnly = /^(.+?): /.exec(text);
  if (fileOnly) return { file: fileOnly[1], line: 0 };
  return null;
}

export class OutputPane {
  #element;
  #t;
  #goTo;
  #pending = []; // line elements not yet in the pane
  #flushScheduled = false;

  // element is the pane; t(key, values) gives the page's texts; goTo(place) shows the place an
  // error names in the editor.
  constructor(element, { t, goTo }) {
    this.#element = element;
    this.#t = t;
    this.#goTo = goTo;
    this.transcript = []; // [{kind: 'line' | 'error' | 'clear', text}]
  }

  // Empties the pane and the transcript for a new run.
  startRun() {
    this.transcript.length = 0;
    this.empty();
  }

  // Empties the pane and shows the hint.
  empty() {
    this.#pending = [];
    this.#element.replaceChildren();
    this.#showHint();
  }

  // Shows the hint when a run has ended without output.
  finish() {
    if (this.#element.childElementCount === 0 && this.#pending.length === 0) this.#showHint();
  }

  // Puts the texts of the page's language into what the pane shows of its own.
  refresh() {
    const hint = this.#element.querySelector('.output-hint');
    if (hint !== null) hint.textContent = this.#t('emptyOutput');
  }

  line(text) {
    this.#record('line', text);
    this.#queue(this.#lineElement(text));
  }

  error(text, errorPrefix) {
    this.#record('error', text);
    const line = this.#lineElement(`${errorPrefix}${text}`);
    line.classList.add('error');
    const place = errorPlace(text);
    if (place !== null) {
      line.title = this.#t('errorAt', { file: place.file, line: place.line });
      line.tabIndex = 0;
      line.addEventListener('click', () => this.#goTo(place));
      queueMicrotask(() => this.#goTo(place));
    }
    this.#queue(line);
  }

  clear() {
    this.#record('clear', '');
    this.#pending = [];
    this.#element.replaceChildren();
  }

  #showHint() {
    const hint = document.createElement('div');
    hint.className = 'output-hint';
    hint.textContent = this.#t('emptyOutput');
    this.#element.replaceChildren(hint);
  }

  #record(kind, text) {
    if (this.transcript.length < MAX_TRANSCRIPT) this.transcript.push({ kind, text });
  }

  #lineElement(text) {
    const line = document.createElement('div');
    line.className = 'line';
    line.textContent = text;
    return line;
  }

  #queue(element) {
    this.#pending.push(element);
    if (!this.#flushScheduled) {
      this.#flushScheduled = true;
      queueMicrotask(() => this.#flush());
    }
  }

  #flush() {
    this.#flushScheduled = false;
    const output = this.#element;
    const atBottom = output.scrollTop + output.clientHeight >= output.scrollHeight - 24;
    output.querySelector('.output-hint')?.remove();
    let lines = this.#pending;
    this.#pending = [];
    if (lines.length > MAX_OUTPUT_LINES) lines = lines.slice(lines.length - MAX_OUTPUT_LINES);
    const fragment = document.createDocumentFragment();
    for (const line of lines) fragment.appendChild(line);
    output.appendChild(fragment);
    let excess = output.childElementCount - MAX_OUTPUT_LINES;
    while (excess-- > 0) output.firstElementChild.remove();
    if (atBottom) output.scrollTop = output.scrollHeight;
  }
}
