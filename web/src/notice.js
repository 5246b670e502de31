// The notice above the editor: the page's own problems (a module that cannot load, a damaged
// link, a file name that cannot be used), told in words in the page's language.
import { PageError } from './engine.js';

export class Notice {
  #box;
  #text;
  #t;
  #shown = null; // {key, values} of the notice shown, null when none is

  // box is the notice, text the element for its words; t(key, values) gives the page's texts.
  constructor(box, text, t) {
    this.#box = box;
    this.#text = text;
    this.#t = t;
  }

  show(key, values = {}) {
    this.#shown = { key, values };
    this.#text.textContent = this.#t(key, values);
    this.#box.dataset.key = key;
    this.#box.hidden = false;
  }

  // Tells what went wrong: a PageError in its own words, anything else as a failed start.
  showError(error) {
    if (error instanceof PageError) this.show(error.key, error.values);
    else this.show('startFailed', { reason: error instanceof Error ? error.message : String(error) });
  }

  hide() {
    this.#shown = null;
    this.#box.hidden = true;
  }

  // Puts the notice shown into the page's language.
  refresh() {
    if (this.#shown !== null) this.#text.textContent = this.#t(this.#shown.key, this.#shown.values);
  }
}
