import type { LanguageCode } from './languages';
import en from './locales/en';
import es from './locales/es';
import fr from './locales/fr';
import id from './locales/id';
import ja from './locales/ja';
import ru from './locales/ru';
import uz from './locales/uz';
import vi from './locales/vi';
import zh from './locales/zh';
import type { LanguageTable } from './types';

// language → namespace → texts, all nine at once, for the tests of the tables. English is the
// reference table and the fallback of every language; the page loads the others one by one
// (lazyTables.ts).
export const TRANSLATIONS: Readonly<Record<LanguageCode, LanguageTable>> = { en, zh, ja, vi, id, fr, es, uz, ru };
