import { expect, it, vi } from 'vitest';
import { createI18n, resolvedLanguageOf } from './createI18n';
import { tables } from './testTables';

// In its own file: the detector decides once per page whether local storage is usable.
it('uses the browser languages at every start when local storage is unusable', async () => {
  vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
    throw new DOMException('denied', 'SecurityError');
  });
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(['es-MX']);
  const i18n = createI18n(tables());
  expect(resolvedLanguageOf(i18n)).toBe('es');
  await i18n.changeLanguage('fr');
  expect(resolvedLanguageOf(i18n)).toBe('fr');
  expect(document.documentElement.lang).toBe('fr');
});
