// The page's one rule for file names, for every name that enters the page: a tab renamed by the
// user, and the files of a link, of the saved work and of an example. A name is letters, digits
// and _, starts with a letter and ends in .nuv, so it can name nothing but a file in the run's
// own folder; and each file of a program has its own name.

export const MAX_FILE_NAME_LENGTH = 64;

const FILE_NAME = /^[A-Za-z][A-Za-z0-9_]*\.nuv$/;

export function isFileName(name) {
  return typeof name === 'string' && name.length <= MAX_FILE_NAME_LENGTH && FILE_NAME.test(name);
}

// A name as a notice shows it: quoted, so that an empty name or blanks can be seen, and cut
// when it is long.
export function shownName(name) {
  const text = String(name);
  return JSON.stringify(text.length > 40 ? `${text.slice(0, 40)}…` : text);
}

// Checks the files of a program from outside the page ([{name, text}], the app first). Returns
// {files, leftOut}: the files that can be opened, each name once, and the names of the others.
// When the app's own name cannot be used, the program cannot be opened and files is empty.
export function checkProgram(files) {
  if (files.length === 0 || !isFileName(files[0].name)) {
    return { files: [], leftOut: files.map((file) => file.name) };
  }
  const kept = [];
  const leftOut = [];
  const seen = new Set();
  for (const file of files) {
    if (isFileName(file.name) && !seen.has(file.name)) {
      seen.add(file.name);
      kept.push(file);
    } else {
      leftOut.push(file.name);
    }
  }
  return { files: kept, leftOut };
}
