// Cuts a line of nuv into highlighted tokens by the rules of the editor grammar
// (editors/nuv/syntaxes/nuv.tmLanguage.json), so that the playground colours a program exactly as
// an editor that loads the grammar does. It carries out the part of the TextMate rules that the
// grammar uses: match rules with captures, begin/end rules with their own patterns, and includes
// from the repository. Every rule of the language ends with its line, so a line is tokenized on
// its own, with no state carried over from the line before.

// Turns a rule of the grammar into the list of rules it stands for (an include or a group of
// patterns stands for the rules it names).
function expandRule(rule, repository, seen) {
  if (rule.include !== undefined) {
    if (!rule.include.startsWith('#')) {
      throw new Error(`grammar: only includes from the repository are supported (${rule.include})`);
    }
    const name = rule.include.slice(1);
    const target = repository[name];
    if (target === undefined) throw new Error(`grammar: no rule named ${name}`);
    if (seen.has(name)) return [];
    return expandRule(target, repository, new Set([...seen, name]));
  }
  if (rule.match !== undefined) {
    return [{ kind: 'match', regex: new RegExp(rule.match, 'dy'), name: rule.name, captures: rule.captures }];
  }
  if (rule.begin !== undefined) {
    const compiled = {
      kind: 'begin',
      regex: new RegExp(rule.begin, 'dy'),
      end: new RegExp(rule.end, 'dy'),
      name: rule.name,
      beginCaptures: rule.beginCaptures ?? rule.captures,
      endCaptures: rule.endCaptures ?? rule.captures,
      patterns: [],
    };
    compiled.patterns = (rule.patterns ?? []).flatMap((inner) => expandRule(inner, repository, seen));
    return [compiled];
  }
  if (rule.patterns !== undefined) {
    return rule.patterns.flatMap((inner) => expandRule(inner, repository, seen));
  }
  throw new Error('grammar: a rule needs match, begin, patterns or include');
}

// Compiles a TextMate grammar (the parsed JSON) for tokenizeLine.
export function compileGrammar(grammar) {
  const repository = grammar.repository ?? {};
  return {
    scopeName: grammar.scopeName,
    patterns: grammar.patterns.flatMap((rule) => expandRule(rule, repository, new Set())),
  };
}

// Lines are coloured up to this many characters (where the editor stops asking for colours); the
// rest of a longer line stays plain, so the work for one line is bounded whatever its length.
export const MAX_COLOURED_LENGTH = 10000;

// The match of regex (sticky) that starts exactly at position, or null.
function matchAt(regex, line, position) {
  regex.lastIndex = position;
  return regex.exec(line);
}

// Adds the scopes of one match to the scope list of each of its characters: the rule's own
// scope over the whole match, then each capture's scope over its group.
function scopeMatch(perChar, match, scopes, captures) {
  const start = match.index;
  const end = start + match[0].length;
  for (let at = start; at < end; at++) perChar[at] = scopes;
  if (captures === undefined) return;
  for (const [group, capture] of Object.entries(captures)) {
    const span = match.indices[Number(group)];
    if (span === undefined || capture.name === undefined) continue;
    for (let at = span[0]; at < span[1]; at++) perChar[at] = [...perChar[at], capture.name];
  }
}

// Tokenizes one line. Returns a list of {from, to, scopes}, covering the line from start to
// end, where scopes lists the token's scope names outermost first (without the grammar's own).
// Past MAX_COLOURED_LENGTH characters the line is one token without scopes.
//
// The rules are tried at each place in turn, from the start of the line: at the first place
// where one matches, the end of the enclosing rule comes first, then the patterns in their order.
// That is the earliest match of all the rules, as a TextMate engine takes it, but no rule ever
// searches the rest of the line, so the work grows with the length of the line and not with its
// square: each place is tried once by each rule of its context, and the rules' own patterns stop
// at the end of their word or run of spaces.
export function tokenizeLine(compiled, whole) {
  const line = whole.length > MAX_COLOURED_LENGTH ? whole.slice(0, MAX_COLOURED_LENGTH) : whole;
  const perChar = new Array(line.length);
  const stack = [{ patterns: compiled.patterns, scopes: [], end: null, endCaptures: undefined }];
  let position = 0;
  while (position < line.length) {
    const context = stack[stack.length - 1];
    let found = null;
    let foundRule = null;
    if (context.end !== null) found = matchAt(context.end, line, position);
    for (let index = 0; found === null && index < context.patterns.length; index++) {
      const rule = context.patterns[index];
      found = matchAt(rule.regex, line, position);
      if (found !== null) foundRule = rule;
    }
    if (found === null) {
      perChar[position] = context.scopes;
      position++;
      continue;
    }
    const end = position + found[0].length;
    if (foundRule === null) {
      scopeMatch(perChar, found, context.scopes, context.endCaptures);
      stack.pop(); // the root has no end, so the stack never empties
    } else {
      const scopes = foundRule.name !== undefined ? [...context.scopes, foundRule.name] : context.scopes;
      scopeMatch(
        perChar,
        found,
        scopes,
        foundRule.kind === 'match' ? foundRule.captures : foundRule.beginCaptures,
      );
      if (foundRule.kind === 'begin') {
        stack.push({
          patterns: foundRule.patterns,
          scopes,
          end: foundRule.end,
          endCaptures: foundRule.endCaptures,
        });
      }
      if (end === position) {
        // An empty match would never move on: its character keeps the context's scopes.
        perChar[position] = context.scopes;
        position++;
        continue;
      }
    }
    position = end;
  }
  const tokens = [];
  for (let at = 0; at < line.length; at++) {
    const last = tokens[tokens.length - 1];
    if (last !== undefined && sameScopes(last.scopes, perChar[at])) {
      last.to = at + 1;
    } else {
      tokens.push({ from: at, to: at + 1, scopes: perChar[at] });
    }
  }
  if (whole.length > line.length) tokens.push({ from: line.length, to: whole.length, scopes: [] });
  return tokens;
}

function sameScopes(a, b) {
  return a === b || (a.length === b.length && a.every((scope, index) => scope === b[index]));
}
