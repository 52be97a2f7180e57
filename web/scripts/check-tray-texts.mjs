// The tray's own texts (src/tray/tray_texts.cpp) under the same rules as the page's tables: the
// columns are the interface languages in their order, every key has a text in each of them, every
// key the tray looks up is in the table and every key in the table is looked up. A missing text
// would otherwise compile (an array fills up with empty strings) and show nothing in the menu.
// Exit code 1 on a problem.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const rootDir = join(fileURLToPath(import.meta.url), '..', '..', '..');

const STRING = String.raw`"(?:[^"\\]|\\.)*"`;

function literals(text) {
  return [...text.matchAll(new RegExp(STRING, 'g'))].map((m) => JSON.parse(m[0]));
}

// The locale columns and the rows {key, texts} of the table.
export function readTable(source) {
  const locales = source.match(/kLocales\s*=\s*\{([^}]*)\}/);
  const table = source.match(/kTexts\s*=\s*\{\{([\s\S]*?)\}\};/);
  if (!locales || !table) return null;
  const rows = [...table[1].matchAll(new RegExp(String.raw`\{(${STRING}),\s*\{([^}]*)\}\}`, 'g'))];
  return {
    locales: literals(locales[1]),
    rows: rows.map((row) => ({ key: JSON.parse(row[1]), texts: literals(row[2]) })),
  };
}

// The keys the tray's code asks for: tr(locale, "key") and the tooltip keys it hands to tr.
export function lookupsIn(source) {
  const called = [...source.matchAll(new RegExp(String.raw`\btr\([^,()]+,\s*(${STRING})\)`, 'g'))];
  const tips = [...source.matchAll(/"(tip_\w+)"/g)];
  return [...called.map((m) => JSON.parse(m[1])), ...tips.map((m) => m[1])];
}

export function problemsOf(table, languageCodes, lookups) {
  if (!table) return ['src/tray/tray_texts.cpp: no kLocales or kTexts table found'];
  const problems = [];
  if (table.locales.join() !== languageCodes.join()) {
    problems.push(`columns ${table.locales.join(', ')} are not the interface languages ${languageCodes.join(', ')}`);
  }
  const keys = new Set();
  for (const { key, texts } of table.rows) {
    if (keys.has(key)) problems.push(`${key}: listed twice`);
    keys.add(key);
    if (texts.length !== languageCodes.length) {
      problems.push(`${key}: ${texts.length} texts for ${languageCodes.length} languages`);
    }
    texts.forEach((text, i) => {
      if (text.trim() === '') problems.push(`${key}: empty text for ${languageCodes[i] ?? `column ${i}`}`);
    });
  }
  for (const key of new Set(lookups)) if (!keys.has(key)) problems.push(`${key}: looked up but not in the table`);
  for (const key of keys) if (!lookups.includes(key)) problems.push(`${key}: in the table but never looked up`);
  return problems;
}

function languageCodes() {
  const source = readFileSync(join(rootDir, 'web', 'src', 'i18n', 'languages.ts'), 'utf8');
  const list = source.match(/export const LANGUAGES = \[([\s\S]*?)\] as const;/);
  return list ? [...list[1].matchAll(/code: '([^']+)'/g)].map((m) => m[1]) : [];
}

function main() {
  const trayDir = join(rootDir, 'src', 'tray');
  const textsFile = join(trayDir, 'tray_texts.cpp');
  const lookups = readdirSync(trayDir)
    .filter((name) => name.endsWith('.cpp') && name !== 'tray_texts.cpp')
    .flatMap((name) => lookupsIn(readFileSync(join(trayDir, name), 'utf8')));
  const table = readTable(readFileSync(textsFile, 'utf8'));
  const problems = problemsOf(table, languageCodes(), lookups);
  for (const problem of problems) console.error(`src/tray/tray_texts.cpp: ${problem}`);
  if (problems.length > 0) {
    console.error(`tray texts check: ${problems.length} problem(s)`);
    process.exit(1);
  }
  console.log(`tray texts check: ${table.rows.length} keys in ${table.locales.length} languages: all fine`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) main();
