// Text tables: language → namespace → keys. English is the reference and the fallback.
export const TRANSLATIONS = {
  en: {
    common: {
      appName: 'VemtoTracking',
      loading: 'Loading…',
    },
  },
} as const;

export const LANGUAGE_CODES = Object.keys(TRANSLATIONS);
