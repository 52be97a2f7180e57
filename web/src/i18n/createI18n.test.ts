import { afterEach, describe, expect, it, vi } from 'vitest';
import { createI18n, languageLoaded, resolvedLanguageOf } from './createI18n';
import { tables } from './testTables';

function startWith(stored: string | null, browser: string[]) {
  localStorage.clear();
  if (stored !== null) localStorage.setItem('locale', stored);
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(browser);
  vi.spyOn(navigator, 'language', 'get').mockReturnValue(browser[0] ?? '');
  return createI18n(tables());
}

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('language detection', () => {
  it.each([
    // stored, browser languages, language as set, resolved, stored afterwards
    [null, ['pt-BR', 'pt'], 'en', 'en', 'en'],
    [null, ['zh-TW'], 'zh-TW', 'zh', 'zh-TW'],
    [null, ['fr-CA', 'en'], 'fr-CA', 'fr', 'fr-CA'],
    ['de', ['ru-RU'], 'ru-RU', 'ru', 'ru-RU'],
    ['ja', ['fr-FR'], 'ja', 'ja', 'ja'],
    ['../x', ['es'], 'es', 'es', 'es'],
    ['__proto__', ['vi-VN'], 'vi-VN', 'vi', 'vi-VN'],
    [null, ['<script>', 'id'], 'id', 'id', 'id'],
    [null, [], 'en', 'en', 'en'],
  ])('stored %s, browser %j → %s', (stored, browser, language, resolved, cached) => {
    const i18n = startWith(stored, browser);
    expect(i18n.language).toBe(language);
    expect(resolvedLanguageOf(i18n)).toBe(resolved);
    expect(localStorage.getItem('locale')).toBe(cached);
    expect(document.documentElement.lang).toBe(resolved);
    expect(i18n.t('hello')).toBe(`${resolved} common`);
  });
});

describe('language change', () => {
  it('stores the picked code and sets the document language', async () => {
    const i18n = startWith(null, ['en-US']);
    await i18n.changeLanguage('ru');
    expect(localStorage.getItem('locale')).toBe('ru');
    expect(document.documentElement.lang).toBe('ru');
    expect(i18n.t('hello')).toBe('ru common');
  });
});

describe('lookup', () => {
  it('falls back to English for a key the language lacks', () => {
    const i18n = startWith('ja', []);
    expect(i18n.t('onlyEnglish')).toBe('English only');
  });

  it.each([
    ['ru', 'media:captured', 1, '1 экран'],
    ['ru', 'media:captured', 3, '3 экрана'],
    ['ru', 'media:captured', 5, '5 экранов'],
    ['ru', 'media:captured', 21, '21 экран'],
    ['fr', 'settings:apps', 1, '1 appli'],
    ['fr', 'settings:apps', 2, '2 applis'],
    ['zh', 'settings:apps', 1, '1 个应用'],
  ])('%s %s with count %d', (language, key, count, text) => {
    const i18n = startWith(language, []);
    expect(i18n.t(key, { count })).toBe(text);
  });

  it('reports a key found in no table and shows its path', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const i18n = startWith('fr', []);
    expect(i18n.t('nav.Nowhere')).toBe('nav.Nowhere');
    expect(error).toHaveBeenCalledWith(expect.stringContaining('common:nav.Nowhere'));
  });

  it('shows the default text of a lookup quietly', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const i18n = startWith('en', []);
    expect(i18n.t('permissions:caps.camera.label', { defaultValue: 'Camera' })).toBe('Camera');
    expect(error).not.toHaveBeenCalled();
  });
});

// The page bundles English only; any other language's table comes in before it is shown.
describe('tables loaded when needed', () => {
  function startWithBundled(stored: string) {
    localStorage.setItem('locale', stored);
    return createI18n();
  }

  it('has the stored language ready when the first render may start', async () => {
    const i18n = startWithBundled('ru-RU');
    await languageLoaded(i18n);
    expect(resolvedLanguageOf(i18n)).toBe('ru');
    expect(document.documentElement.lang).toBe('ru');
    expect(i18n.t('language')).toBe('Язык');
    expect(i18n.t('media:screenshots.captured', { count: 3 })).toBe('Снято 3 экрана.');
  });

  it('switches only once the picked table is in, so no English shows between', async () => {
    const i18n = startWithBundled('en');
    await languageLoaded(i18n);
    const shownAtSwitch: string[] = [];
    i18n.on('languageChanged', () => shownAtSwitch.push(i18n.t('language')));
    const switching = i18n.changeLanguage('ja');
    expect(i18n.t('language')).toBe('Language');
    await switching;
    expect(shownAtSwitch).toEqual(['言語']);
    expect(localStorage.getItem('locale')).toBe('ja');
  });

  it('shows English for a language without a table', async () => {
    const i18n = startWithBundled('pt-BR');
    await languageLoaded(i18n);
    expect(resolvedLanguageOf(i18n)).toBe('en');
    expect(i18n.t('language')).toBe('Language');
  });
});
