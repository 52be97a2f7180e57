import { describe, expect, it } from 'vitest';
import i18n from '../i18n';
import { isolateText, shownText } from './isolate';

describe('service texts in shared strings', () => {
  it.each([
    ['Homepage', 'Homepage', 'Homepage'],
    ['\u202Eevil.exe', 'evil.exe', 'evil.exe'],
    ['a\u202Db\u202Ec', 'abc', 'abc'],
    // Embeddings and marks stay, inside an isolate that ends them.
    ['\u202Bשלום', '\u202Bשלום', '\u2068\u202Bשלום\u2069'],
    ['x\u200F', 'x\u200F', '\u2068x\u200F\u2069'],
  ])('%j is shown as %j and joined as %j', (text, shown, joined) => {
    expect(shownText(text)).toBe(shown);
    expect(isolateText(text)).toBe(joined);
  });
});

it('isolates a value inside a translated sentence', async () => {
  await i18n.changeLanguage('en');
  expect(i18n.t('tasks:timer.logged', { d: '5m', task: '\u202Eevil.exe' })).toBe('Logged 5m on evil.exe.');
  expect(i18n.t('tasks:timer.logged', { d: '5m', task: '\u202Bx' })).toBe('Logged 5m on \u2068\u202Bx\u2069.');
  expect(i18n.t('tasks:timer.logged', { d: '5m', task: 'a <b> & "c"' })).toBe('Logged 5m on a <b> & "c".');
});
