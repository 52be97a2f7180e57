// Reads the interface's source with the TypeScript compiler: every text lookup must name a key
// that exists, and no text a user sees may be written into the markup directly.
import ts from 'typescript';

const VISIBLE_ATTRIBUTES = new Set(['title', 'aria-label', 'placeholder', 'alt']);
const KEY_LIST_MARK = /i18n-keys(?::\s*([\w-]+))?/;

function literalText(node) {
  if (node && (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node))) return node.text;
  return undefined;
}

function isFunctionLike(node) {
  return ts.isFunctionDeclaration(node) || ts.isFunctionExpression(node) || ts.isArrowFunction(node) || ts.isMethodDeclaration(node);
}

function calleeName(call) {
  const callee = call.expression;
  if (ts.isIdentifier(callee)) return callee.text;
  if (ts.isPropertyAccessExpression(callee)) return callee.name.text;
  return undefined;
}

// The namespaces given to useTranslation: one literal or an array of literals.
function namespacesOf(call) {
  const arg = call.arguments[0];
  if (!arg) return ['common'];
  const single = literalText(arg);
  if (single !== undefined) return [single];
  if (ts.isArrayLiteralExpression(arg)) return arg.elements.map(literalText).filter((ns) => ns !== undefined);
  return ['common'];
}

function lineOf(source, node) {
  return source.getLineAndCharacterOfPosition(node.getStart(source)).line + 1;
}

// Keys of a marked fixed list: `// i18n-keys` or `// i18n-keys: tasks` before an array or object
// literal whose string values are keys (a key may also carry its namespace: "common:nav.More").
function markedLists(source) {
  const lists = [];
  const visit = (node) => {
    if (ts.isArrayLiteralExpression(node) || ts.isObjectLiteralExpression(node)) {
      const ranges = [];
      for (let at = node; at && !ts.isSourceFile(at); at = at.parent) {
        ranges.push(...(ts.getLeadingCommentRanges(source.text, at.getFullStart()) ?? []));
        if (ts.isVariableStatement(at) || ts.isPropertyAssignment(at) || ts.isExpressionStatement(at)) break;
      }
      const mark = ranges.map((r) => KEY_LIST_MARK.exec(source.text.slice(r.pos, r.end))).find(Boolean);
      if (mark) {
        const values = ts.isArrayLiteralExpression(node)
          ? node.elements
          : node.properties.filter(ts.isPropertyAssignment).map((p) => p.initializer);
        for (const value of values) {
          const key = literalText(ts.isAsExpression(value) ? value.expression : value);
          if (key !== undefined) lists.push({ key, namespaces: [mark[1] ?? 'common'], line: lineOf(source, value) });
        }
      }
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return lists;
}

// The texts a template part can take, from its type: a string literal or a union of literals.
// Undefined when the type allows any text.
function literalValues(checker, expression) {
  const type = checker.getTypeAtLocation(expression);
  const members = type.isUnion() ? type.types : [type];
  const values = [];
  for (const member of members) {
    if (member.isStringLiteral() || member.isNumberLiteral()) values.push(String(member.value));
    else return undefined;
  }
  return values;
}

// Every key a template key can build, or undefined when a part's values cannot be known.
function templateKeys(checker, template) {
  let keys = [template.head.text];
  for (const span of template.templateSpans) {
    const values = literalValues(checker, span.expression);
    if (!values) return undefined;
    keys = keys.flatMap((start) => values.map((value) => start + value + span.literal.text));
  }
  return keys;
}

// A program over the given files, whose type checker resolves template keys.
export function sourceProgram(files) {
  return ts.createProgram(files, {
    target: ts.ScriptTarget.ES2022,
    module: ts.ModuleKind.ESNext,
    moduleResolution: ts.ModuleResolutionKind.Bundler,
    jsx: ts.JsxEmit.ReactJSX,
    strict: true,
    skipLibCheck: true,
    allowImportingTsExtensions: true,
    noEmit: true,
    types: [],
  });
}

// Lookups in one file: { key, namespaces, line, pattern?, keys?, fallback? } where pattern marks a
// template key, keys lists every key it can build (given a `program` holding the file; none when
// a part may be any text) and fallback says it carries a defaultValue for texts it cannot build. A bare key is looked up in the namespaces of the nearest enclosing
// useTranslation, else "common"; a helper outside the component should name the namespace in its
// keys ("screens:teams.empty").
export function lookupsIn(fileName, text, program) {
  const source =
    program?.getSourceFile(fileName) ??
    ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true, fileName.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const checker = program?.getTypeChecker();
  const bound = new Map(); // function node → namespaces of its useTranslation
  const found = [];
  const collectBindings = (node) => {
    if (ts.isCallExpression(node) && calleeName(node) === 'useTranslation') {
      let scope = node.parent;
      while (scope && !isFunctionLike(scope)) scope = scope.parent;
      bound.set(scope ?? source, namespacesOf(node));
    }
    ts.forEachChild(node, collectBindings);
  };
  collectBindings(source);
  const boundAt = (node) => {
    for (let scope = node.parent; scope; scope = scope.parent) if (bound.has(scope)) return bound.get(scope);
    return bound.get(source) ?? ['common'];
  };
  const hasDefault = (options) =>
    !!options && ts.isObjectLiteralExpression(options) && options.properties.some((prop) => prop.name?.getText(source) === 'defaultValue');
  const nsOption = (options) => {
    if (!options || !ts.isObjectLiteralExpression(options)) return undefined;
    for (const prop of options.properties) {
      if (ts.isPropertyAssignment(prop) && prop.name.getText(source) === 'ns') {
        const ns = literalText(prop.initializer);
        if (ns !== undefined) return [ns];
      }
    }
    return undefined;
  };
  const visit = (node) => {
    if (ts.isCallExpression(node) && calleeName(node) === 't' && node.arguments.length > 0) {
      const [keyArg, options] = node.arguments;
      const namespaces = nsOption(options) ?? boundAt(node);
      const key = literalText(keyArg);
      if (key !== undefined) found.push({ key, namespaces, line: lineOf(source, node) });
      else if (ts.isTemplateExpression(keyArg)) {
        const parts = [keyArg.head.text, ...keyArg.templateSpans.map((span) => span.literal.text)];
        const keys = checker && templateKeys(checker, keyArg);
        found.push({ key: keyArg.getText(source), pattern: parts, keys, fallback: hasDefault(options), namespaces, line: lineOf(source, node) });
      }
    }
    if (ts.isJsxAttribute(node) && node.name.getText(source) === 'i18nKey') {
      const value = node.initializer && (literalText(node.initializer) ?? literalText(node.initializer.expression));
      const element = node.parent.parent;
      const nsAttr = element.attributes.properties.find((a) => ts.isJsxAttribute(a) && a.name.getText(source) === 'ns');
      const ns = nsAttr?.initializer && literalText(nsAttr.initializer);
      if (value !== undefined) found.push({ key: value, namespaces: ns ? [ns] : boundAt(node), line: lineOf(source, node) });
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return [...found, ...markedLists(source)];
}

const hasWords = (text) => /\p{L}/u.test(text);

// A literal that reaches the markup as it is: directly, or through ?:, &&, || or ??.
function reachesMarkup(node) {
  let child = node;
  for (let parent = node.parent; parent; child = parent, parent = parent.parent) {
    if (ts.isJsxExpression(parent)) {
      const owner = parent.parent;
      if (ts.isJsxElement(owner) || ts.isJsxFragment(owner)) return 'text';
      if (ts.isJsxAttribute(owner)) return VISIBLE_ATTRIBUTES.has(owner.name.getText()) ? owner.name.getText() : undefined;
      return undefined;
    }
    if (ts.isParenthesizedExpression(parent)) continue;
    if (ts.isConditionalExpression(parent) && child !== parent.condition) continue;
    if (ts.isBinaryExpression(parent) && child === parent.right) {
      const op = parent.operatorToken.kind;
      if (op === ts.SyntaxKind.AmpersandAmpersandToken || op === ts.SyntaxKind.BarBarToken || op === ts.SyntaxKind.QuestionQuestionToken) continue;
    }
    return undefined;
  }
  return undefined;
}

// Texts a user would see that are written into the markup instead of looked up.
export function visibleTextsIn(fileName, text, allowed) {
  const source = ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true, ts.ScriptKind.TSX);
  const found = [];
  const report = (node, where, value) => {
    const trimmed = value.trim();
    if (hasWords(trimmed) && !allowed.has(trimmed)) found.push({ where, text: trimmed, line: lineOf(source, node) });
  };
  const visit = (node) => {
    if (ts.isJsxText(node)) report(node, 'text', node.text.replace(/\s+/g, ' '));
    else if (ts.isJsxAttribute(node) && VISIBLE_ATTRIBUTES.has(node.name.getText(source))) {
      const value = node.initializer && literalText(node.initializer);
      if (value !== undefined) report(node, node.name.getText(source), value);
    } else if (literalText(node) !== undefined) {
      const where = reachesMarkup(node);
      if (where) report(node, where, literalText(node));
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

// The keys of a lookup that find no text in the English table (a flat "ns:key" map): each key a
// resolved template builds must exist; an unresolved template must match at least one key.
export function missingKeys(english, lookup) {
  if (!lookup.keys) return keyExists(english, lookup) ? [] : [lookup.key];
  return lookup.keys.filter((key) => !keyExists(english, { key, namespaces: lookup.namespaces }));
}

// Whether a lookup finds a text in the English table (a flat "ns:key" map); a template key must
// match at least one key.
export function keyExists(english, { key, namespaces, pattern }) {
  const [prefix, rest] = key.includes(':') ? [key.slice(0, key.indexOf(':')), key.slice(key.indexOf(':') + 1)] : [];
  const spaces = prefix !== undefined && !pattern ? [prefix] : namespaces;
  const path = prefix !== undefined && !pattern ? rest : key;
  if (pattern) {
    const escape = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const full = pattern.map(escape).join('.+');
    const withNs = new RegExp(`^${full}$`);
    const bare = namespaces.map((ns) => new RegExp(`^${escape(ns)}:${full}$`));
    return [...english.keys()].some((k) => withNs.test(k) || bare.some((re) => re.test(k)));
  }
  return spaces.some((ns) =>
    ['', '_one', '_other'].some((suffix) => english.has(`${ns}:${path}${suffix}`)),
  );
}
