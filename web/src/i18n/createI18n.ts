import i18next, { type i18n as I18n } from 'i18next';
import LanguageDetector from 'i18next-browser-languagedetector';
import { initReactI18next } from 'react-i18next';
import { LANGUAGE_CODES, NAMESPACES } from './languages';
import { isolateText } from '../format/isolate';
import { reportMissingKey } from './missingKey';
import { TRANSLATIONS } from './translations';
import type { LanguageTable } from './types';

// The resolved language (one of the nine codes), else the language as set, else English.
export function resolvedLanguageOf(instance: I18n): string {
  return instance.resolvedLanguage || instance.language || 'en';
}

// A ready instance: the tables are in memory and the language is detected before this returns,
// so the first render already shows the right language.
export function createI18n(
  resources: Readonly<Record<string, LanguageTable>> = TRANSLATIONS,
): I18n {
  const instance = i18next.createInstance();
  instance.on('languageChanged', () => {
    document.documentElement.lang = resolvedLanguageOf(instance);
  });
  void instance
    .use(LanguageDetector)
    .use(initReactI18next)
    .init({
      resources,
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
