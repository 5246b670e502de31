// The interpreter in the page: loads the WebAssembly module of an edition (nuv-en.js or
// nuv-ko.js, each with its .wasm and its worker script), writes a program's files into the
// module's in-memory file system and runs the app there. The run takes place on a thread of the
// module's own (a Web Worker sharing its memory): the page stays free while a program computes or
// waits, and a stop sets the module's stop flag from the page's thread, which the run sees at its
// next loop test, wait slice or init call. Each run reports its output to the handlers it was
// started with and says how it ended through a promise.

// Kinds of the records that the module's host queues for the page.
const RECORD_LINE = 0;
const RECORD_ERROR = 1;
const RECORD_CLEAR = 2;
const RECORD_RUN_ENDED = 3;

// The folder of the in-memory file system where a run's files are written.
const RUN_FOLDER = '/run';

// How long the module may take to load before the page gives up on it.
const LOAD_TIMEOUT_MS = 60000;

const FACTORIES = { en: 'createNuvEn', ko: 'createNuvKo' };

// How a run ended, as Run.ended reports it.
export const FINISHED = 'finished';
export const FAILED = 'failed';
export const STOPPED = 'stopped';

export class PageError extends Error {
  // key names the text of texts.js that explains the problem; values fill it.
  constructor(key, values = {}) {
    super(`${key} ${JSON.stringify(values)}`);
    this.key = key;
    this.values = values;
  }
}

const decoder = new TextDecoder();

// Per edition: {promise, module, run} once loading has started; run is the run in progress.
const editions = {};

function loadScript(url) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = url;
    script.onload = () => resolve();
    script.onerror = () => reject(new Error(`${url} was not found or could not be read`));
    document.head.appendChild(script);
  });
}

function withTimeout(promise, ms, what) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms / 1000} s`)), ms);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

function describe(error) {
  if (error instanceof Error) return error.message;
  return String(error);
}

// A run of a program in an edition's module. ended resolves once, with {how, fault}: how is
// FINISHED, FAILED or STOPPED, fault a PageError when the module itself failed (else null).
class Run {
  #entry;
  #handlers;
  #stopAsked = false;
  #resolveEnd;

  constructor(entry, handlers) {
    this.#entry = entry;
    this.#handlers = handlers;
    this.errorPrefix = entry.module.errorPrefix;
    this.ended = new Promise((resolve) => {
      this.#resolveEnd = resolve;
    });
  }

  // Asks the run to stop; it ends with the error "stopped" at the line where it was.
  stop() {
    if (this.#stopAsked || this.#entry.run !== this) return;
    this.#stopAsked = true;
    this.#entry.module._request_stop();
  }

  // Hands one record of the module's output to the run's handlers.
  deliver(kind, text) {
    if (kind === RECORD_LINE) this.#handlers.line(text);
    else if (kind === RECORD_ERROR) this.#handlers.error(text);
    else if (kind === RECORD_CLEAR) this.#handlers.clear();
    else if (kind === RECORD_RUN_ENDED) {
      // A failed run that was asked to stop ended with "stopped".
      this.end(text === '0' ? FINISHED : this.#stopAsked ? STOPPED : FAILED);
    }
  }

  end(how, fault = null) {
    if (this.#entry.run !== this) return;
    this.#entry.run = null;
    this.#resolveEnd({ how, fault });
  }
}

// Takes the queued output once per frame that the page paints (every 50 ms when the page is
// hidden and paints none), so that a program that prints without pause cannot keep the page
// from painting and from answering the user. The run waits while its backlog is full.
function scheduleTakeOutput(entry) {
  if (entry.takeScheduled) return;
  entry.takeScheduled = true;
  const take = () => {
    entry.takeScheduled = false;
    takeOutput(entry);
  };
  if (document.hidden) setTimeout(take, 50);
  else requestAnimationFrame(take);
}

// Hands every queued record of the edition's module to the run in progress.
function takeOutput(entry) {
  const module = entry.module;
  if (module === null) return;
  const size = module._web_take_output();
  if (size === 0) return;
  const start = module._web_output_data();
  const bytes = new Uint8Array(module.wasmMemory.buffer, start, size).slice();
  let at = 0;
  while (at < bytes.length) {
    const kind = bytes[at];
    let end = at + 1;
    while (end < bytes.length && bytes[end] !== 0) end++;
    const text = decoder.decode(bytes.subarray(at + 1, end));
    at = end + 1;
    entry.run?.deliver(kind, text);
  }
}

// Forgets a module that failed, so that the next run loads it anew, and ends its run.
function dropModule(edition, entry, reason) {
  if (editions[edition] === entry) delete editions[edition];
  entry.module = null;
  entry.run?.end(FAILED, new PageError('crashed', { reason }));
}

// An edition whose module has loaded: start() runs a program in it.
class Edition {
  #entry;

  constructor(entry) {
    this.#entry = entry;
    this.errorPrefix = entry.module.errorPrefix;
  }

  // Runs a program: files is [{name, text}], app the name of the file to start. handlers receive
  // line(text), error(text) (the error line's text without the edition's prefix) and clear().
  // Returns the Run. Throws a PageError when the run cannot start.
  start(files, app, handlers) {
    const entry = this.#entry;
    const module = entry.module;
    if (module === null) throw new PageError('crashed', { reason: 'the interpreter was unloaded' });
    if (entry.run !== null) throw new PageError('startFailed', { reason: 'a run is already in progress' });
    clearRunFolder(module.FS);
    for (const file of files) module.FS.writeFile(`${RUN_FOLDER}/${file.name}`, file.text);
    const run = new Run(entry, handlers);
    entry.run = run;
    let failed;
    try {
      failed = module.ccall('web_run', 'number', ['string'], [`${RUN_FOLDER}/${app}`]);
    } catch (error) {
      entry.run = null;
      dropModule(entry.edition, entry, describe(error));
      throw new PageError('crashed', { reason: describe(error) });
    }
    if (failed !== 0) {
      entry.run = null;
      throw new PageError('startFailed', { reason: 'no thread could be started for it' });
    }
    return run;
  }
}

// Loads the module of an edition once; later calls return the same promise. Resolves to an
// Edition; rejects with a PageError that says in words why the module cannot be used.
export function loadEdition(edition) {
  const existing = editions[edition];
  if (existing !== undefined) return existing.promise;
  const entry = { edition, promise: null, module: null, run: null, takeScheduled: false };
  editions[edition] = entry;
  entry.promise = (async () => {
    if (typeof Worker === 'undefined') throw new PageError('noWorkers');
    if (!window.crossOriginIsolated) throw new PageError('notIsolated');
    if (typeof SharedArrayBuffer === 'undefined') throw new PageError('noWorkers');
    const file = `nuv-${edition}.js`;
    try {
      if (typeof window[FACTORIES[edition]] !== 'function') await loadScript(file);
      const factory = window[FACTORIES[edition]];
      if (typeof factory !== 'function') throw new Error(`${file} does not define ${FACTORIES[edition]}`);
      const module = await withTimeout(
        factory({
          nuvOutputReady: () => scheduleTakeOutput(entry),
          onAbort: (what) => dropModule(edition, entry, describe(what)),
          print: (text) => console.log(text),
          printErr: (text) => console.warn(text),
        }),
        LOAD_TIMEOUT_MS,
        `loading ${file}`,
      );
      module.FS.mkdir(RUN_FOLDER);
      module.errorPrefix = module.ccall('web_error_prefix', 'string', [], []);
      entry.module = module;
      return new Edition(entry);
    } catch (error) {
      if (editions[edition] === entry) delete editions[edition];
      throw new PageError('moduleFailed', { file, reason: describe(error) });
    }
  })();
  return entry.promise;
}

function clearRunFolder(fs) {
  for (const name of fs.readdir(RUN_FOLDER)) {
    if (name !== '.' && name !== '..') fs.unlink(`${RUN_FOLDER}/${name}`);
  }
}
