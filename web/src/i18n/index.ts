import i18n from 'i18next';
import LanguageDetector from 'i18next-browser-languagedetector';
import { initReactI18next } from 'react-i18next';
import { LANGUAGE_CODES, TRANSLATIONS } from './translations';

// Synchronous: the tables are in the bundle, so the language is known before the first render.
void i18n
  .use(LanguageDetector)
  .use(initReactI18next)
  .init({
    resources: TRANSLATIONS,
    fallbackLng: 'en',
    supportedLngs: LANGUAGE_CODES,
    nonExplicitSupportedLngs: true,
    load: 'languageOnly',
    ns: ['common'],
    defaultNS: 'common',
    interpolation: { escapeValue: false },
    detection: {
      order: ['localStorage', 'navigator'],
      lookupLocalStorage: 'locale',
      caches: ['localStorage'],
    },
    initAsync: false,
  });

export default i18n;
