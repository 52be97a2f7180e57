#!/usr/bin/env node
// Fails when a folder of web/src imports across the house rules of the interface: a feature folder
// imports only itself and the shared folders (never another feature, never the root or the shell),
// and a shared folder imports only shared folders; and when modules import each other in a circle
// (type-only imports too: a circle of types is a module that should exist on its own). The root and the shell put the features together
// and may import anything else; the root uses the shell, so the shell never imports the root. The folder table for web/ in docs/architecture.md lists the same folders.
// Usage: scripts/check-web-imports.mjs [WEB_SRC_DIR]   (default: the web/src beside this script)
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, normalize, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

export const SHARED = ['analytics', 'bridge', 'components', 'format', 'i18n', 'styles', 'testing'];
export const FEATURES = ['admin', 'billing', 'messages', 'personal', 'settings', 'setup', 'whatsnew', 'work'];
export const FRAME = ['root', 'shell'];

// Every relative module a file names: static and dynamic imports, re-exports and test mocks.
export function importsIn(text) {
  const pattern = /(?:\bfrom\s*|\bimport\s*\(?\s*|\bvi\.mock\(\s*)['"](\.{1,2}\/[^'"]*)['"]/g;
  const found = [];
  for (const match of text.matchAll(pattern)) {
    found.push({ spec: match[1], line: text.slice(0, match.index).split('\n').length });
  }
  return found;
}

// The problem with one import of a file in folder `from` of folder `to`, or null.
export function ruleBroken(from, to) {
  if (from === 'shell' && to === 'root') return 'the shell imports the root, which uses it';
  if (from === to || FRAME.includes(from)) return null;
  if (SHARED.includes(from) && !SHARED.includes(to)) return `a shared folder imports ${to}/`;
  if (FEATURES.includes(from) && !SHARED.includes(to)) {
    return FEATURES.includes(to) ? `a feature imports another feature, ${to}/` : `a feature imports ${to}/`;
  }
  return null;
}

function sourceFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(tsx?|mts|mjs)$/.test(name) ? [path] : [];
  });
}

// A circle of imports among `graph` (module → modules it imports), as a list of modules, or null.
export function importCircle(graph) {
  const state = new Map();
  const path = [];
  const visit = (node) => {
    state.set(node, 'open');
    path.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 'open') return [...path.slice(path.indexOf(next)), next];
      if (!state.has(next)) {
        const found = visit(next);
        if (found) return found;
      }
    }
    path.pop();
    state.set(node, 'done');
    return null;
  };
  for (const node of graph.keys()) {
    if (state.has(node)) continue;
    const found = visit(node);
    if (found) return found;
  }
  return null;
}

// The module a relative import names, as a path under `src` without its extension.
const moduleOf = (src, file, spec) => relative(src, normalize(join(dirname(file), spec))).replace(/\.(tsx?|mts|mjs)$/, '');

function main() {
  const src = process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '..', 'web', 'src');
  const known = new Set([...SHARED, ...FEATURES, ...FRAME]);
  const problems = [];
  for (const entry of readdirSync(src)) {
    if (statSync(join(src, entry)).isDirectory() && !known.has(entry)) {
      problems.push(`web/src/${entry}: folder is not in the tables of scripts/check-web-imports.mjs`);
    }
  }
  const graph = new Map();
  for (const file of sourceFiles(src)) {
    const name = relative(src, file);
    const specs = importsIn(readFileSync(file, 'utf8')).filter(({ spec }) => !/^\.{1,2}\/.*\.(css|svg|png|woff2?)$/.test(spec));
    graph.set(name.replace(/\.(tsx?|mts|mjs)$/, ''), specs.map(({ spec }) => moduleOf(src, file, spec)));
    const from = name.includes(sep) ? name.split(sep)[0] : null; // files at the top (main.tsx) are the frame
    if (from === null) continue;
    for (const { spec, line } of importsIn(readFileSync(file, 'utf8'))) {
      const target = relative(src, normalize(join(dirname(file), spec)));
      if (target.startsWith('..')) continue;
      const to = target.includes(sep) ? target.split(sep)[0] : target;
      const broken = ruleBroken(from, to);
      if (broken) problems.push(`web/src/${name}:${line}: imports "${spec}" (${broken})`);
    }
  }
  const circle = importCircle(graph);
  if (circle) problems.push(`web/src: modules import each other in a circle: ${circle.join(' → ')}`);
  for (const problem of problems) console.error(problem);
  if (problems.length > 0) process.exit(1);
  console.log('web imports: features import only themselves and shared folders; shared folders no feature; no circle');
}

if (process.argv[1] === fileURLToPath(import.meta.url)) main();
