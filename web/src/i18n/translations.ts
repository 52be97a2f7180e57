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

// language → namespace → texts. English is the reference table and the fallback of every language.
export const TRANSLATIONS: Readonly<Record<LanguageCode, LanguageTable>> = { en, zh, ja, vi, id, fr, es, uz, ru };
