import type { BackendModule } from 'i18next';
import type { LanguageCode, Namespace } from './languages';
import type { LanguageTable } from './types';

type Loader = () => Promise<{ default: LanguageTable }>;

// Every language but English (bundled: it is the fallback) is a chunk of its own, so the page
// loads only the language in use, and another one when it is picked.
const LOADERS: Readonly<Record<Exclude<LanguageCode, 'en'>, Loader>> = {
  zh: () => import('./locales/zh'),
  ja: () => import('./locales/ja'),
  vi: () => import('./locales/vi'),
  id: () => import('./locales/id'),
  fr: () => import('./locales/fr'),
  es: () => import('./locales/es'),
  uz: () => import('./locales/uz'),
  ru: () => import('./locales/ru'),
};

// i18next asks for a language's namespaces before it switches to that language, so a switch
// shows the new texts at once, never English keys first.
export const lazyTables: BackendModule = {
  type: 'backend',
  init: () => undefined,
  read(language, namespace, callback) {
    const load = Object.hasOwn(LOADERS, language) ? LOADERS[language as keyof typeof LOADERS] : undefined;
    if (!load) {
      callback(new Error(`no text table for ${language}`), false);
      return;
    }
    load().then(
      (table) => callback(null, table.default[namespace as Namespace]),
      (error: unknown) => callback(error instanceof Error ? error : new Error(String(error)), false),
    );
  },
};
