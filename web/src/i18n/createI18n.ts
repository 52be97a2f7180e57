import i18next, { type i18n as I18n } from 'i18next';
import LanguageDetector from 'i18next-browser-languagedetector';
import { initReactI18next } from 'react-i18next';
import { LANGUAGE_CODES, NAMESPACES } from './languages';
import { isolateText } from '../format/isolate';
import { reportMissingKey } from './missingKey';
import { lazyTables } from './lazyTables';
import en from './locales/en';
import type { LanguageTable } from './types';

// The resolved language (one of the nine codes), else the language as set, else English.
export function resolvedLanguageOf(instance: I18n): string {
  return instance.resolvedLanguage || instance.language || 'en';
}

// An instance with `resources` in memory and the language detected. Any other language's table is
// loaded when needed: until the detected one is in, `languageLoaded` has not resolved.
export function createI18n(resources: Readonly<Record<string, LanguageTable>> = { en }): I18n {
  const instance = i18next.createInstance();
  instance.on('languageChanged', () => {
    document.documentElement.lang = resolvedLanguageOf(instance);
  });
  void instance
    .use(LanguageDetector)
    .use(lazyTables)
    .use(initReactI18next)
    .init({
      resources,
      partialBundledLanguages: true,
      fallbackLng: 'en',
      supportedLngs: [...LANGUAGE_CODES],
      nonExplicitSupportedLngs: true,
      load: 'languageOnly',
      ns: [...NAMESPACES],
      defaultNS: 'common',
      // React escapes the markup; a value that holds direction controls is isolated so that it
      // cannot reverse the rest of its sentence.
      interpolation: { escapeValue: true, escape: (value: string) => isolateText(String(value)) },
      detection: {
        order: ['localStorage', 'navigator'],
        lookupLocalStorage: 'locale',
        caches: ['localStorage'],
      },
      // A key found in no table is a fault of the code: say so loudly rather than show it quietly.
      saveMissing: true,
      missingKeyHandler: reportMissingKey,
      initAsync: false,
    });
  return instance;
}

// Resolves once the instance has the table of its language (or gave up loading it and shows
// English): the page's first render waits for it.
export function languageLoaded(instance: I18n): Promise<void> {
  if (instance.isInitialized) return Promise.resolve();
  return new Promise((resolve) => instance.on('initialized', () => resolve()));
}
