// The interpreter in the page: loads the WebAssembly module of an edition (nuv-en.js or
// nuv-ko.js, each with its .wasm and its worker script), writes a program's files into the
// module's in-memory file system and runs the app there. The run takes place on a thread of the
// module's own (a Web Worker sharing its memory): the page stays free while a program computes or
// waits, and a stop sets the module's stop flag from the page's thread, which the run sees at its
// next loop test, wait slice or init call. Each run reports its output to the handlers it was
// started with and says how it ended through a promise.
//
// A module whose worker fails (an error in the worker, an abort, a thread that cannot start) or
// whose run does not answer a stop is given up: its workers are ended, its run ends with a
// PageError that says so, and a fresh copy of the module is loaded for the next run.
import { isFileName } from './names.js';

// Kinds of the records that the module's host queues for the page.
const RECORD_LINE = 0;
const RECORD_ERROR = 1;
const RECORD_CLEAR = 2;
const RECORD_RUN_ENDED = 3;
const RECORD_CUT = 4; // follows a record whose text was cut: the number of characters left out

// The most bytes of text of one record that the page reads (the host cuts longer texts to this
// already); the characters after them are counted, not read.
const RECORD_TEXT_LIMIT = 16 * 1024;

// The folder of the in-memory file system where a run's files are written.
const RUN_FOLDER = '/run';

// How long the module may take to load before the page gives up on it.
const LOAD_TIMEOUT_MS = 60000;

// How long a run may take to end after a stop before its module is given up.
export const STOP_TIMEOUT_MS = 3000;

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

// A printed text is kept exactly, a byte order mark at its start included.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

// Per edition: the entry of the module being loaded or loaded (see loadEdition).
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
  // An error event of a worker; one whose script could not be loaded has no message.
  if (typeof Event !== 'undefined' && error instanceof Event) {
    return error.message || 'a worker of the interpreter could not be started';
  }
  return String(error);
}

// A run of a program in an edition's module. ended resolves once, with {how, fault}: how is
// FINISHED, FAILED or STOPPED, fault a PageError when the run did not end by itself (else null).
class Run {
  #entry;
  #handlers;
  #stopAsked = false;
  #stopTimer = 0;
  #resolveEnd;

  constructor(entry, handlers) {
    this.#entry = entry;
    this.#handlers = handlers;
    this.errorPrefix = entry.module.errorPrefix;
    this.ended = new Promise((resolve) => {
      this.#resolveEnd = resolve;
    });
  }

  // Asks the run to stop; it ends with the error "stopped" at the line where it was. A run that
  // has not ended STOP_TIMEOUT_MS later is ended with its module.
  stop() {
    if (this.#stopAsked || this.#entry.run !== this) return;
    this.#stopAsked = true;
    this.#entry.module._request_stop();
    this.#stopTimer = setTimeout(() => {
      giveUp(
        this.#entry,
        'the program did not stop',
        STOPPED,
        new PageError('stopForced', { seconds: STOP_TIMEOUT_MS / 1000 }),
      );
    }, STOP_TIMEOUT_MS);
  }

  // Hands one record of the module's output to the run's handlers: {kind, text, leftOut}.
  deliver({ kind, text, leftOut }) {
    if (kind === RECORD_LINE) this.#handlers.line(text, leftOut);
    else if (kind === RECORD_ERROR) this.#handlers.error(text, leftOut);
    else if (kind === RECORD_CLEAR) this.#handlers.clear();
    else if (kind === RECORD_RUN_ENDED) {
      // A failed run that was asked to stop ended with "stopped".
      this.end(text === '0' ? FINISHED : this.#stopAsked ? STOPPED : FAILED);
    }
  }

  end(how, fault = null) {
    if (this.#entry.run !== this) return;
    this.#entry.run = null;
    clearTimeout(this.#stopTimer);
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

// The text of a record from bytes[from, end): its first RECORD_TEXT_LIMIT bytes at most, cut
// at a character's start, and the number of characters after them.
function readText(bytes, from, end) {
  let cut = end;
  let leftOut = 0;
  if (end - from > RECORD_TEXT_LIMIT) {
    cut = from + RECORD_TEXT_LIMIT;
    while (cut > from && (bytes[cut] & 0xc0) === 0x80) cut--;
    for (let at = cut; at < end; at++) if ((bytes[at] & 0xc0) !== 0x80) leftOut++;
  }
  // The decoder reads no shared memory: the text is copied out first.
  return { text: decoder.decode(bytes.slice(from, cut)), leftOut };
}

// Hands every queued record of the edition's module to the run in progress. The records are read
// where they lie in the module's memory, and only their texts are copied out.
function takeOutput(entry) {
  const module = entry.module;
  if (module === null) return;
  const size = module._web_take_output();
  if (size === 0) return;
  const bytes = new Uint8Array(module.wasmMemory.buffer, module._web_output_data(), size);
  const records = [];
  let at = 0;
  while (at < size) {
    const kind = bytes[at];
    let end = bytes.indexOf(0, at + 1);
    if (end < 0) end = size;
    const { text, leftOut } = readText(bytes, at + 1, end);
    const last = records[records.length - 1];
    if (kind === RECORD_CUT && last !== undefined) last.leftOut += Number(text) || 0;
    else records.push({ kind, text, leftOut });
    at = end + 1;
  }
  for (const record of records) entry.run?.deliver(record);
}

// Gives up the module of an entry after a fault: its workers are ended, the edition is loaded
// anew for the next run, a load in progress fails and the run in progress ends (how, with
// fault, by default as a crash of the interpreter).
function giveUp(entry, reason, how = FAILED, fault = new PageError('crashed', { reason })) {
  if (entry.givenUp) return;
  entry.givenUp = true;
  if (editions[entry.edition] === entry) delete editions[entry.edition];
  for (const worker of entry.workers) worker.terminate();
  entry.workers.clear();
  const hadModule = entry.module !== null;
  entry.module = null;
  entry.failLoad(new Error(reason));
  entry.run?.end(how, fault);
  // A fresh copy, so that the next run starts at once; a failure is told when Run is pressed.
  if (hadModule) loadEdition(entry.edition).catch(() => {});
}

// Watches the workers of a module from when it makes them: an error in one of them (its script
// not found, an exception in it) gives the module up. The module's own handler, which would
// pass the error on to the page as an error of its own, is taken away.
function watchWorkers(entry, module) {
  const threads = module.PThread;
  if (threads === undefined || typeof threads.loadWasmModuleToWorker !== 'function') return;
  const watch = (worker) => {
    if (entry.workers.has(worker)) return;
    entry.workers.add(worker);
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      giveUp(entry, describe(event));
    });
  };
  // The workers made so far are the pool that the module starts with; later ones are watched as
  // they are given the module.
  for (const worker of threads.unusedWorkers ?? []) watch(worker);
  const load = threads.loadWasmModuleToWorker;
  threads.loadWasmModuleToWorker = (worker, ...rest) => {
    watch(worker);
    const result = load.call(threads, worker, ...rest);
    worker.onerror = null;
    return result;
  };
}

// An edition whose module has loaded: start() runs a program in it.
class Edition {
  #entry;

  constructor(entry) {
    this.#entry = entry;
    this.errorPrefix = entry.module.errorPrefix;
  }

  // Runs a program: files is [{name, text}], app the name of the file to start. handlers receive
  // line(text, leftOut) and error(text, leftOut) (the error line's text without the edition's
  // prefix; leftOut counts the characters of a long text that were left out) and clear().
  // Returns the Run. Throws a PageError when the run cannot start.
  start(files, app, handlers) {
    const entry = this.#entry;
    const module = entry.module;
    if (module === null) throw new PageError('crashed', { reason: 'the interpreter was unloaded' });
    if (entry.run !== null) throw new PageError('startFailed', { reason: 'a run is already in progress' });
    const badName = files.map((file) => file.name).find((name) => !isFileName(name));
    if (badName !== undefined || !files.some((file) => file.name === app)) {
      throw new PageError('startFailed', {
        reason: `the file name ${JSON.stringify(badName ?? app)} cannot be used`,
      });
    }
    clearRunFolder(module.FS);
    for (const file of files) module.FS.writeFile(`${RUN_FOLDER}/${file.name}`, file.text);
    const run = new Run(entry, handlers);
    entry.run = run;
    let failed;
    try {
      failed = module.ccall('web_run', 'number', ['string'], [`${RUN_FOLDER}/${app}`]);
    } catch (error) {
      giveUp(entry, describe(error));
      throw new PageError('crashed', { reason: describe(error) });
    }
    if (failed !== 0) {
      entry.run = null;
      giveUp(entry, 'no thread could be started');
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
  const entry = {
    edition,
    promise: null,
    module: null,
    run: null,
    takeScheduled: false,
    workers: new Set(),
    givenUp: false,
    failLoad: () => {},
  };
  editions[edition] = entry;
  const failed = new Promise((resolve, reject) => {
    entry.failLoad = reject;
  });
  failed.catch(() => {}); // told through the load's own promise
  entry.promise = (async () => {
    if (typeof Worker === 'undefined') throw new PageError('noWorkers');
    if (!window.crossOriginIsolated) throw new PageError('notIsolated');
    if (typeof SharedArrayBuffer === 'undefined') throw new PageError('noWorkers');
    const file = `nuv-${edition}.js`;
    try {
      if (typeof window[FACTORIES[edition]] !== 'function') await loadScript(file);
      const factory = window[FACTORIES[edition]];
      if (typeof factory !== 'function') throw new Error(`${file} does not define ${FACTORIES[edition]}`);
      // The factory fills in this object as the module and returns a promise for it.
      const module = {
        nuvOutputReady: () => scheduleTakeOutput(entry),
        onAbort: (what) => giveUp(entry, describe(what)),
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
      };
      const ready = factory(module);
      watchWorkers(entry, module);
      const loaded = await withTimeout(Promise.race([ready, failed]), LOAD_TIMEOUT_MS, `loading ${file}`);
      loaded.FS.mkdir(RUN_FOLDER);
      loaded.errorPrefix = loaded.ccall('web_error_prefix', 'string', [], []);
      entry.module = loaded;
      return new Edition(entry);
    } catch (error) {
      giveUp(entry, describe(error));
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
