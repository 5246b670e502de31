// The program editor: CodeMirror with line numbers, the colours of the nuv grammar, four-space
// indentation (Tab inserts spaces to the next multiple of four; Enter and else follow the
// indentation rules of the editor extension, see indent.js) and the mark of the line an error
// names.
import { EditorSelection, EditorState, RangeSet, StateEffect, StateField } from '@codemirror/state';
import {
  Decoration,
  EditorView,
  GutterMarker,
  drawSelection,
  gutterLineClass,
  highlightActiveLine,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers,
} from '@codemirror/view';
import {
  defaultKeymap,
  history,
  historyKeymap,
  indentLess,
  indentMore,
  insertNewlineAndIndent,
} from '@codemirror/commands';
import {
  HighlightStyle,
  StreamLanguage,
  bracketMatching,
  indentOnInput,
  indentService,
  indentUnit,
  syntaxHighlighting,
} from '@codemirror/language';
import { tags } from '@lezer/highlight';
import languageConfiguration from '../../editors/nuv/language-configuration.json';
import grammarJson from '../../editors/nuv/syntaxes/nuv.tmLanguage.json';
import { compileGrammar, tokenizeLine } from './grammar.js';
import { compileIndentRules, holdsNoCode, indentationAfter } from './indent.js';

const INDENT = 4;

const compiled = compileGrammar(grammarJson);
const indentRules = compileIndentRules(languageConfiguration);

// The style of a token by its innermost scope that has one, scopes tried in this order.
const STYLE_OF_SCOPE = [
  ['comment', 'comment'],
  ['constant.character.escape', 'escape'],
  ['punctuation.definition.string', 'string'],
  ['string.unquoted.file-name', 'fileName'],
  ['string', 'string'],
  ['constant.numeric', 'number'],
  ['constant.language', 'atom'],
  ['keyword.operator.logical', 'logic'],
  ['keyword.operator', 'operator'],
  ['keyword.control', 'control'],
  ['keyword.other.statement', 'statement'],
  ['storage.type', 'definition'],
  ['support.function.builtin', 'builtin'],
  ['variable.language', 'special'],
  ['entity.name.function.call', 'call'],
  ['entity.name.function', 'function'],
  ['entity.name.type', 'unitName'],
  ['variable.other', 'variable'],
  ['punctuation', 'punctuation'],
];

function styleOf(scopes) {
  for (let index = scopes.length - 1; index >= 0; index--) {
    const scope = scopes[index];
    for (const [prefix, style] of STYLE_OF_SCOPE) {
      if (scope === prefix || scope.startsWith(`${prefix}.`)) return style;
    }
  }
  return null;
}

const TOKEN_TABLE = {
  comment: tags.lineComment,
  escape: tags.escape,
  string: tags.string,
  fileName: tags.special(tags.string),
  number: tags.number,
  atom: tags.bool,
  logic: tags.logicOperator,
  operator: tags.operator,
  control: tags.controlKeyword,
  statement: tags.keyword,
  definition: tags.definitionKeyword,
  builtin: tags.standard(tags.function(tags.variableName)),
  special: tags.special(tags.variableName),
  call: tags.function(tags.variableName),
  function: tags.function(tags.definition(tags.variableName)),
  unitName: tags.namespace,
  variable: tags.variableName,
  punctuation: tags.punctuation,
};

// Each line is tokenized whole when the stream reaches its start (the grammar's rules never
// reach past a line), and the tokens are handed out one by one.
const nuvLanguage = StreamLanguage.define({
  name: 'nuv',
  startState: () => ({ tokens: [], index: 0 }),
  copyState: (state) => ({ tokens: state.tokens, index: state.index }),
  token(stream, state) {
    if (stream.sol()) {
      state.tokens = tokenizeLine(compiled, stream.string);
      state.index = 0;
    }
    while (state.index < state.tokens.length && state.tokens[state.index].to <= stream.pos) state.index++;
    const token = state.tokens[state.index];
    if (token === undefined) {
      stream.skipToEnd();
      return null;
    }
    stream.pos = token.to;
    return styleOf(token.scopes);
  },
  // A line that steps back (else) is indented anew as it is typed.
  languageData: { commentTokens: { line: '#' }, indentOnInput: indentRules.decrease },
  tokenTable: TOKEN_TABLE,
});

const highlightStyle = HighlightStyle.define([
  { tag: [tags.controlKeyword, tags.keyword, tags.logicOperator], color: '#8a2be2', fontWeight: '600' },
  { tag: tags.definitionKeyword, color: '#b0006e', fontWeight: '600' },
  { tag: tags.namespace, color: '#b0006e' },
  { tag: tags.function(tags.definition(tags.variableName)), color: '#6a3fc8', fontWeight: '600' },
  { tag: tags.standard(tags.function(tags.variableName)), color: '#0860c4' },
  { tag: tags.function(tags.variableName), color: '#0a6e9e' },
  { tag: tags.special(tags.variableName), color: '#c25400', fontStyle: 'italic' },
  { tag: tags.bool, color: '#c25400', fontWeight: '600' },
  { tag: tags.number, color: '#b35900' },
  { tag: tags.string, color: '#197a2b' },
  { tag: tags.special(tags.string), color: '#197a2b', textDecoration: 'underline dotted' },
  { tag: tags.escape, color: '#d0352b', fontWeight: '600' },
  { tag: tags.lineComment, color: '#6b7280', fontStyle: 'italic' },
  { tag: tags.operator, color: '#c2185b' },
  { tag: tags.punctuation, color: '#4b5563' },
]);

// Indentation of a line: by the rules of the language configuration, from the line above that
// holds code (blank and comment lines are passed over).
function indentationFor(context, pos) {
  if (pos === 0) return 0;
  const own = context.lineAt(pos, 1).text;
  let line = context.lineAt(pos - 1, -1);
  while (holdsNoCode(line.text) && line.from > 0) line = context.lineAt(line.from - 1, -1);
  if (holdsNoCode(line.text)) return 0;
  return indentationAfter(indentRules, line.text, own, INDENT);
}

// Tab: spaces up to the next multiple of four at the cursor; with a selection, the selected
// lines move one level in.
function insertIndent(view) {
  if (view.state.readOnly) return false;
  if (view.state.selection.ranges.some((range) => !range.empty)) return indentMore(view);
  view.dispatch(
    view.state.update(
      view.state.changeByRange((range) => {
        const line = view.state.doc.lineAt(range.head);
        const spaces = ' '.repeat(INDENT - ((range.head - line.from) % INDENT));
        return {
          changes: { from: range.head, insert: spaces },
          range: EditorSelection.cursor(range.head + spaces.length),
        };
      }),
      { scrollIntoView: true, userEvent: 'input' },
    ),
  );
  return true;
}

// The line an error names: a line decoration and a mark on its number, until the text changes
// or the next run clears it.
export const setErrorLine = StateEffect.define();

const errorLineDecoration = Decoration.line({ class: 'cm-nuv-error-line' });

class ErrorGutterMarker extends GutterMarker {
  constructor() {
    super();
    this.elementClass = 'cm-nuv-error-gutter';
  }
}
const errorGutterMarker = new ErrorGutterMarker();

const errorLineField = StateField.define({
  create: () => ({ line: 0 }),
  update(value, transaction) {
    let next = value;
    if (transaction.docChanged) next = { line: 0 };
    for (const effect of transaction.effects) {
      if (effect.is(setErrorLine)) next = { line: effect.value };
    }
    return next;
  },
  provide: (field) => [
    EditorView.decorations.compute([field], (state) => {
      const { line } = state.field(field);
      if (line < 1 || line > state.doc.lines) return Decoration.none;
      return Decoration.set([errorLineDecoration.range(state.doc.line(line).from)]);
    }),
    gutterLineClass.compute([field], (state) => {
      const { line } = state.field(field);
      if (line < 1 || line > state.doc.lines) return RangeSet.empty;
      return RangeSet.of([errorGutterMarker.range(state.doc.line(line).from)]);
    }),
  ],
});

// The error line marked in a state, 0 for none.
export function errorLineOf(state) {
  return state.field(errorLineField).line;
}

const editorTheme = EditorView.theme({
  '&': { height: '100%', fontSize: '16px', backgroundColor: '#ffffff' },
  '.cm-scroller': {
    fontFamily:
      "ui-monospace, 'DejaVu Sans Mono', 'Noto Sans Mono CJK KR', 'Noto Sans Mono', Menlo, Consolas, monospace",
    lineHeight: '1.55',
  },
  '.cm-content': { padding: '10px 0' },
  '.cm-gutters': { backgroundColor: '#f6f7f9', color: '#8a8f98', borderRight: '1px solid #e3e5e8' },
  '.cm-lineNumbers .cm-gutterElement': { padding: '0 10px 0 14px', minWidth: '3ch' },
  '.cm-activeLine': { backgroundColor: '#f3f7ff' },
  '.cm-activeLineGutter': { backgroundColor: '#e8eefb', color: '#1f2937' },
  '.cm-nuv-error-line': { backgroundColor: '#fde8e8', boxShadow: 'inset 3px 0 0 #d92d20' },
  '.cm-gutterElement.cm-nuv-error-gutter': {
    backgroundColor: '#d92d20',
    color: '#ffffff',
    fontWeight: '700',
  },
  '&.cm-focused': { outline: 'none' },
  '.cm-matchingBracket': { backgroundColor: '#e2f0d9', outline: '1px solid #9ccc84' },
});

// A new editor state for a file's text. actions.run is called for Ctrl+Enter (Cmd+Enter on a
// Mac), actions.changed after every change of the text.
export function createEditorState(text, actions) {
  return EditorState.create({
    doc: text,
    extensions: [
      lineNumbers(),
      highlightActiveLineGutter(),
      highlightSpecialChars(),
      history(),
      drawSelection(),
      highlightActiveLine(),
      bracketMatching(),
      nuvLanguage,
      syntaxHighlighting(highlightStyle),
      indentUnit.of(' '.repeat(INDENT)),
      EditorState.tabSize.of(INDENT),
      indentService.of(indentationFor),
      indentOnInput(),
      errorLineField,
      editorTheme,
      EditorView.lineWrapping,
      keymap.of([
        {
          key: 'Mod-Enter',
          run: () => {
            actions.run();
            return true;
          },
        },
        { key: 'Tab', run: insertIndent, shift: indentLess },
        { key: 'Enter', run: insertNewlineAndIndent },
        ...defaultKeymap,
        ...historyKeymap,
      ]),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) actions.changed();
      }),
      EditorView.contentAttributes.of({
        'aria-label': 'program',
        spellcheck: 'false',
        autocapitalize: 'off',
        autocorrect: 'off',
      }),
    ],
  });
}
