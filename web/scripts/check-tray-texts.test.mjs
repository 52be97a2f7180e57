import { describe, expect, it } from 'vitest';
import { lookupsIn, problemsOf, readTable } from './check-tray-texts.mjs';

const CODES = ['en', 'fr'];
const source = (rows) => `
constexpr std::array<std::string_view, kLocaleCount> kLocales = {"en", "fr"};
constexpr std::array<Entry, 2> kTexts = {{
${rows}
}};`;

describe('tray texts check', () => {
  it('passes a full table whose keys are all looked up', () => {
    const table = readTable(source('{"open", {"Open", "Ouvrir"}},\n{"tip_idle", {"idle (\\"x\\")", "inactif"}},'));
    expect(table.rows[1].texts[0]).toBe('idle ("x")');
    const code = 'tr(locale, "open"); return task ? "tip_idle" : x;';
    expect(problemsOf(table, CODES, lookupsIn(code))).toEqual([]);
  });

  it('finds a missing or empty text, an unknown lookup, an unused key and a wrong column order', () => {
    const table = readTable(source('{"open", {"Open"}},\n{"stop", {"Stop", " "}},\n{"unused", {"U", "U"}},'));
    expect(problemsOf(table, ['en', 'fr'], ['open', 'stop', 'quit'])).toEqual([
      'open: 1 texts for 2 languages',
      'stop: empty text for fr',
      'quit: looked up but not in the table',
      'unused: in the table but never looked up',
    ]);
    expect(problemsOf(table, ['fr', 'en'], ['open', 'stop', 'unused'])[0]).toBe(
      'columns en, fr are not the interface languages fr, en',
    );
  });
});
