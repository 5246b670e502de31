// The indentation rules of nuv as the editor extension declares them in
// editors/nuv/language-configuration.json. The page's editor is given that same file, so that
// both indent alike: a line that opens a block (it ends in a colon, outside quotes and before a
// comment) adds a level to the next line, a line that leaves its block (return, break,
// continue, exit) takes one away, and an else line goes back a level.

// Compiles the rules of a language configuration (the parsed JSON) for indentationAfter.
export function compileIndentRules(configuration) {
  const { indentationRules, onEnterRules = [] } = configuration;
  return {
    increase: new RegExp(indentationRules.increaseIndentPattern),
    decrease: new RegExp(indentationRules.decreaseIndentPattern),
    onEnter: onEnterRules.map((rule) => ({
      before: new RegExp(rule.beforeText),
      action: rule.action.indent,
    })),
  };
}

// True for a line that holds no code: blank, or only a comment.
export function holdsNoCode(text) {
  return /^\s*(#.*)?$/.test(text);
}

function leadingSpaces(text) {
  return text.length - text.trimStart().length;
}

// The indentation, in columns, of a line whose own text is `text` and which follows the line
// `above`: the rule for Enter that matches the line above (else the rule for lines that open a
// block) gives the level, and a line of its own that steps back (else) goes back one.
export function indentationAfter(rules, above, text, unit) {
  let indent = leadingSpaces(above);
  const rule = rules.onEnter.find((candidate) => candidate.before.test(above));
  if (rule !== undefined) {
    if (rule.action === 'indent') indent += unit;
    else if (rule.action === 'outdent') indent -= unit;
  } else if (rules.increase.test(above)) {
    indent += unit;
  }
  if (rules.decrease.test(text)) indent -= unit;
  return Math.max(0, indent);
}
