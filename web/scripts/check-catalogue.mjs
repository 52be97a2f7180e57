// The catalogue check run by CI: the nine text tables agree with the English one, every key the
// code looks up exists, and no visible text is written into the markup. Exit code 1 on a problem.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { lookupsIn, missingKeys, sourceProgram, visibleTextsIn } from './catalogue/code.mjs';
import { checkLanguage, flatten } from './catalogue/tables.mjs';

// Fixed English texts of the application root's error page and of the update flow, and the
// version prefix; they are not translated.
export const FIXED_ENGLISH = new Set([
  'Something went wrong.',
  'Update ready',
  'Restart now',
  'Later',
  'Version',
  'has been downloaded. Restart now to finish updating?',
  'Checking…',
  'Checking for updates…',
  "You're on the latest version.",
  'Update',
  'found — downloading…',
  'Downloading…',
  'ready — restart to apply.',
  'Update failed:',
  'v',
]);

const webDir = join(fileURLToPath(import.meta.url), '..', '..');
const i18nDir = join(webDir, 'src', 'i18n');

async function importTs(path) {
  const js = ts.transpileModule(readFileSync(path, 'utf8'), {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  }).outputText;
  return import(`data:text/javascript;base64,${Buffer.from(js).toString('base64')}`);
}

function sourceFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return path === join(i18nDir, 'locales') ? [] : sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) && entry.name !== 'testTables.ts' ? [path] : [];
  });
}

async function main() {
  const { LANGUAGE_CODES } = await importTs(join(i18nDir, 'languages.ts'));
  const problems = [];
  const tables = {};
  for (const code of LANGUAGE_CODES) {
    const path = join(i18nDir, 'locales', `${code}.ts`);
    if (existsSync(path)) tables[code] = (await importTs(path)).default;
    else problems.push(`${code}: no table (${relative(webDir, path)})`);
  }
  const english = flatten(tables.en);
  for (const code of Object.keys(tables)) {
    problems.push(...checkLanguage(english, code, tables[code]));
  }
  let lookups = 0;
  const files = sourceFiles(join(webDir, 'src'));
  const program = sourceProgram(files);
  for (const file of files) {
    const text = readFileSync(file, 'utf8');
    const name = relative(webDir, file);
    for (const lookup of lookupsIn(file, text, program)) {
      lookups += 1;
      if (lookup.pattern && !lookup.keys && !lookup.fallback) {
        problems.push(`${name}:${lookup.line}: ${lookup.key} can build any key: give its parts a type of literals, or a defaultValue`);
      }
      for (const key of missingKeys(english, lookup)) {
        problems.push(`${name}:${lookup.line}: no text for ${key} in ${lookup.namespaces.join(', ')}`);
      }
    }
    if (file.endsWith('.tsx')) {
      for (const found of visibleTextsIn(file, text, FIXED_ENGLISH)) {
        problems.push(`${name}:${found.line}: visible ${found.where} "${found.text}" is not looked up`);
      }
    }
  }
  for (const problem of problems) console.error(problem);
  if (problems.length > 0) {
    console.error(`catalogue check: ${problems.length} problem(s)`);
    process.exit(1);
  }
  console.log(`catalogue check: ${LANGUAGE_CODES.length} languages, ${english.size} English keys, ${lookups} lookups: all fine`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) await main();
