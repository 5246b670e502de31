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
    return [{ kind: 'match', regex: new RegExp(rule.match, 'dg'), name: rule.name, captures: rule.captures }];
  }
  if (rule.begin !== undefined) {
    const compiled = {
      kind: 'begin',
      regex: new RegExp(rule.begin, 'dg'),
      end: new RegExp(rule.end, 'dg'),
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
export function tokenizeLine(compiled, line) {
  const perChar = new Array(line.length).fill(null);
  const stack = [{ patterns: compiled.patterns, scopes: [], end: null, endCaptures: undefined }];
  let position = 0;
  for (;;) {
    const context = stack[stack.length - 1];
    // The earliest match wins; at the same place the end of the enclosing rule comes first,
    // then the patterns in their order.
    let best = null;
    let bestRule = null;
    if (context.end !== null) {
      best = matchAt(context.end, line, position);
    }
    for (const rule of context.patterns) {
      const found = matchAt(rule.regex, line, position);
      if (found !== null && (best === null || found.index < best.index)) {
        best = found;
        bestRule = rule;
      }
    }
    if (best === null) {
      for (let at = position; at < line.length; at++) perChar[at] = context.scopes;
      break;
    }
    for (let at = position; at < best.index; at++) perChar[at] = context.scopes;
    const end = best.index + best[0].length;
    if (bestRule === null) {
      scopeMatch(perChar, best, context.scopes, context.endCaptures);
      stack.pop(); // the root has no end, so the stack never empties
    } else {
      const scopes = bestRule.name !== undefined ? [...context.scopes, bestRule.name] : context.scopes;
      scopeMatch(
        perChar,
        best,
        scopes,
        bestRule.kind === 'match' ? bestRule.captures : bestRule.beginCaptures,
      );
      if (bestRule.kind === 'begin') {
        stack.push({
          patterns: bestRule.patterns,
          scopes,
          end: bestRule.end,
          endCaptures: bestRule.endCaptures,
        });
      }
      if (end === best.index) {
        // An empty match would never move on: its character keeps the context's scopes.
        if (end < line.length) perChar[end] = context.scopes;
        position = end + 1;
        if (position >= line.length) break;
        continue;
      }
    }
    position = end;
    if (position >= line.length) break;
  }
  const tokens = [];
  for (let at = 0; at < line.length; at++) {
    const last = tokens[tokens.length - 1];
    if (last !== undefined && last.scopes.join(' ') === perChar[at].join(' ')) {
      last.to = at + 1;
    } else {
      tokens.push({ from: at, to: at + 1, scopes: perChar[at] });
    }
  }
  return tokens;
}
