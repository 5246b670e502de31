// The run of the page's program as a small state machine. Run starts it, Stop ends it, and the
// page shows the state in its status line and buttons:
//
//   idle or ended --start--> loading --edition loaded, run started--> running
//   loading --stop--> ended (stopped): the start is cancelled, the edition goes on loading
//   loading --the edition or the run cannot start--> idle (the reason goes to onProblem)
//   running --stop--> stopping
//   running or stopping --the run ends--> ended (finished, failed or stopped)
//
// Only one run is under way at a time; a start while one is under way is ignored.
import { STOPPED, loadEdition } from './engine.js';

export const IDLE = 'idle';
export const LOADING = 'loading';
export const RUNNING = 'running';
export const STOPPING = 'stopping';
export const ENDED = 'ended';

export class Runner {
  #state = IDLE;
  #outcome = null;
  #attempt = 0; // counts starts; a start whose number is no longer current was cancelled
  #run = null; // the engine's run while running or stopping
  #settled = []; // resolvers of the promises that stop() returned, until nothing is under way
  #output;
  #onChange;
  #onProblem;

  // output receives line(text, leftOut), error(text, errorPrefix, leftOut) and clear() from the
  // run (leftOut counts the characters of a long line that were left out); onChange(state,
  // outcome) is called on every change of state; onProblem(error) with what kept a run from
  // starting or made it end abnormally (a PageError or another Error).
  constructor({ output, onChange, onProblem }) {
    this.#output = output;
    this.#onChange = onChange;
    this.#onProblem = onProblem;
    this.edition = null; // the edition of the current or last run
    this.errorPrefix = ''; // the error prefix of that edition
  }

  get state() {
    return this.#state;
  }

  // How the last run ended (FINISHED, FAILED or STOPPED of engine.js) while the state is ended.
  get outcome() {
    return this.#outcome;
  }

  // True from the start of a run until it has ended or failed to start.
  get busy() {
    return this.#state === LOADING || this.#state === RUNNING || this.#state === STOPPING;
  }

  #enter(state, outcome = null) {
    this.#state = state;
    this.#outcome = outcome;
    this.#onChange(state, outcome);
    if (!this.busy) {
      for (const resolve of this.#settled.splice(0)) resolve();
    }
  }

  // Runs files ([{name, text}], app the name of the file to start) in the edition. Resolves when
  // the run has ended or could not start.
  async start(edition, files, app) {
    if (this.busy) return;
    const attempt = ++this.#attempt;
    this.edition = edition;
    this.#enter(LOADING);
    let loaded;
    try {
      loaded = await loadEdition(edition);
    } catch (error) {
      if (attempt !== this.#attempt) return;
      this.#enter(IDLE);
      this.#onProblem(error);
      return;
    }
    if (attempt !== this.#attempt) return;
    this.errorPrefix = loaded.errorPrefix;
    const output = this.#output;
    let run;
    try {
      run = loaded.start(files, app, {
        line: (text, leftOut) => output.line(text, leftOut),
        error: (text, leftOut) => output.error(text, loaded.errorPrefix, leftOut),
        clear: () => output.clear(),
      });
    } catch (error) {
      this.#enter(IDLE);
      this.#onProblem(error);
      return;
    }
    this.#run = run;
    this.#enter(RUNNING);
    const { how, fault } = await run.ended;
    this.#run = null;
    this.#enter(ENDED, how);
    if (fault !== null) this.#onProblem(fault);
  }

  // Ends the run under way: a run that is loading is cancelled at once, a running one is asked
  // to stop. Resolves when no run is under way any more.
  stop() {
    if (!this.busy) return Promise.resolve();
    const settled = new Promise((resolve) => this.#settled.push(resolve));
    if (this.#state === LOADING) {
      this.#attempt++;
      this.#enter(ENDED, STOPPED);
    } else if (this.#state === RUNNING) {
      this.#enter(STOPPING);
      this.#run.stop();
    }
    return settled;
  }
}
