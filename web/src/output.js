// The output pane: the lines a run prints, its error line (in red, after the edition's prefix,
// leading to the place it names), clear, and the hint shown while the pane is empty. Lines are
// added once per task, in one go. What the pane holds is bounded, so that no program can make
// the page slow: a long line shows its start and says how many characters were left out (the
// engine reads no more of it), and when the pane is full the oldest lines give way, with a note
// at the top that says how many. Also keeps the transcript of the run, every record including
// the lines that clear removed, which the page's tests read; it is bounded the same way.

// The most lines and characters the pane holds; older lines give way to new ones.
const MAX_OUTPUT_LINES = 5000;
const MAX_OUTPUT_CHARS = 1000000;
// The most records and characters the transcript of a run keeps; later records are not kept.
const MAX_TRANSCRIPT = 20000;
const MAX_TRANSCRIPT_CHARS = 4000000;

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
  #pending = []; // lines not yet in the pane: [{text, note, place, error, length}]
  #shown = []; // [{element, length}] in the pane, oldest first
  #shownChars = 0;
  #dropped = 0; // lines that gave way since the pane was last emptied
  #droppedNote = null; // the note at the top that says so
  #flushScheduled = false;
  #transcriptChars = 0;

  // element is the pane; t(key, values) gives the page's texts; goTo(place) shows the place an
  // error names in the editor.
  constructor(element, { t, goTo }) {
    this.#element = element;
    this.#t = t;
    this.#goTo = goTo;
    // [{kind: 'line' | 'error' | 'clear', text, leftOut}]; leftOut counts the characters of a
    // long line that were left out.
    this.transcript = [];
  }

  // Empties the pane and the transcript for a new run.
  startRun() {
    this.transcript.length = 0;
    this.#transcriptChars = 0;
    this.empty();
  }

  // Empties the pane and shows the hint.
  empty() {
    this.#removeAll();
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
    this.#updateDroppedNote();
  }

  line(text, leftOut = 0) {
    this.#record('line', text, leftOut);
    this.#queue(this.#line(text, leftOut, false, null));
  }

  error(text, errorPrefix, leftOut = 0) {
    this.#record('error', text, leftOut);
    const place = errorPlace(text);
    if (place !== null) queueMicrotask(() => this.#goTo(place));
    this.#queue(this.#line(`${errorPrefix}${text}`, leftOut, true, place));
  }

  clear() {
    this.#record('clear', '', 0);
    this.#removeAll();
  }

  #removeAll() {
    this.#pending = [];
    this.#shown = [];
    this.#shownChars = 0;
    this.#dropped = 0;
    this.#droppedNote = null;
    this.#element.replaceChildren();
  }

  #showHint() {
    const hint = document.createElement('div');
    hint.className = 'output-hint';
    hint.textContent = this.#t('emptyOutput');
    this.#element.replaceChildren(hint);
  }

  #record(kind, text, leftOut) {
    if (this.transcript.length >= MAX_TRANSCRIPT || this.#transcriptChars >= MAX_TRANSCRIPT_CHARS) return;
    this.#transcriptChars += text.length;
    this.transcript.push({ kind, text, leftOut });
  }

  #number(value) {
    return new Intl.NumberFormat(document.documentElement.lang || undefined).format(value);
  }

  // A line for the pane, its element made only when it is shown (a flood of lines gives way
  // before most of them are). length counts the characters it shows.
  #line(text, leftOut, error, place) {
    const note = leftOut > 0 ? this.#t('cutLine', { count: this.#number(leftOut) }) : '';
    return { text, note, error, place, length: text.length + note.length, element: null };
  }

  #makeElement(line) {
    const element = document.createElement('div');
    element.className = line.error ? 'line error' : 'line';
    element.textContent = line.text;
    if (line.note !== '') {
      const note = document.createElement('span');
      note.className = 'cut-note';
      note.textContent = line.note;
      element.appendChild(note);
    }
    const place = line.place;
    if (place !== null) {
      element.title = this.#t('errorAt', { file: place.file, line: place.line });
      element.tabIndex = 0;
      element.addEventListener('click', () => this.#goTo(place));
    }
    line.element = element;
  }

  #queue(line) {
    this.#pending.push(line);
    if (!this.#flushScheduled) {
      this.#flushScheduled = true;
      queueMicrotask(() => this.#flush());
    }
  }

  // True when the pane holds more than it may.
  #over(lines, chars) {
    return lines > MAX_OUTPUT_LINES || chars > MAX_OUTPUT_CHARS;
  }

  #flush() {
    this.#flushScheduled = false;
    const output = this.#element;
    const atBottom = output.scrollTop + output.clientHeight >= output.scrollHeight - 24;
    output.querySelector('.output-hint')?.remove();
    // Of the new lines, only those that fit are added at all (the newest line always is).
    const lines = this.#pending;
    this.#pending = [];
    let first = lines.length;
    let chars = 0;
    while (
      first > 0 &&
      (first === lines.length || !this.#over(lines.length - first + 1, chars + lines[first - 1].length))
    ) {
      first--;
      chars += lines[first].length;
    }
    this.#dropped += first;
    const added = lines.slice(first);
    // Then as many of the oldest lines give way as the pane needs, all at once.
    const shown = this.#shown;
    let gone = 0;
    let goneChars = 0;
    while (
      gone < shown.length &&
      this.#over(shown.length - gone + added.length, this.#shownChars - goneChars + chars)
    ) {
      goneChars += shown[gone].length;
      gone++;
    }
    if (gone > 0) {
      const range = document.createRange();
      range.setStartBefore(shown[0].element);
      range.setEndAfter(shown[gone - 1].element);
      range.deleteContents();
      shown.splice(0, gone);
      this.#shownChars -= goneChars;
      this.#dropped += gone;
    }
    const fragment = document.createDocumentFragment();
    for (const line of added) {
      this.#makeElement(line);
      fragment.appendChild(line.element);
      shown.push(line);
    }
    this.#shownChars += chars;
    output.appendChild(fragment);
    this.#updateDroppedNote();
    if (atBottom) output.scrollTop = output.scrollHeight;
  }

  // The note at the top of the pane that says how many lines gave way.
  #updateDroppedNote() {
    if (this.#dropped === 0) return;
    if (this.#droppedNote === null) {
      this.#droppedNote = document.createElement('div');
      this.#droppedNote.className = 'output-dropped';
    }
    if (this.#element.firstChild !== this.#droppedNote) this.#element.prepend(this.#droppedNote);
    this.#droppedNote.textContent = this.#t('droppedLines', { count: this.#number(this.#dropped) });
  }
}
