// What a program is expected to print, in each edition, as the native test runner tells it: the
// runner (tests/runner) is the one reader of expectation comments and NAME.out files, and derives
// the Korean error lines from the English ones through the two message catalogues. It is the one
// of the native build in build/ (README, "Tests") unless NUV_TEST_RUNNER names another.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { REPO_ROOT } from '../scripts/examples.mjs';

export const TEST_RUNNER = process.env.NUV_TEST_RUNNER || path.join(REPO_ROOT, 'build/tests/nuv_test_runner');

// Runs the runner with args; returns {out} or {problem} with what it said on failing.
function runner(args) {
  if (!fs.existsSync(TEST_RUNNER)) {
    throw new Error(`no test runner at ${TEST_RUNNER}: build the native tests first `
      + '(cmake -B build -DNUV_TESTS=ON && cmake --build build -j2) or set NUV_TEST_RUNNER');
  }
  try {
    return { out: execFileSync(TEST_RUNNER, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }) };
  } catch (error) {
    if (typeof error.status !== 'number') throw error;
    return { problem: `${error.stderr}`.trim() || `nuv_test_runner ${args.join(' ')} failed` };
  }
}

function lines(text) {
  return text === '' ? [] : text.replace(/\n$/, '').split('\n');
}

// The lines a program prints in an edition: appFile is the app's path. Returns {lines} or
// {problem} when the expectation cannot be told.
export function expectedOutput(appFile, edition) {
  const result = runner(['expect', edition, appFile]);
  return result.problem === undefined ? { lines: lines(result.out) } : result;
}

// The tests under a folder, as the runner lists them: each program's path, and each table row as
// TABLE:ROW.
export function listTests(folder) {
  const result = runner(['list', folder]);
  if (result.problem !== undefined) throw new Error(result.problem);
  return lines(result.out);
}
