import en from './locales/en';
import es from './locales/es';
import fr from './locales/fr';
import ja from './locales/ja';
import ru from './locales/ru';
import zh from './locales/zh';
import type { LanguageTable } from './types';

// language → namespace → texts. English is the reference table and the fallback of every language.
export const TRANSLATIONS: Readonly<Record<string, LanguageTable>> = { en, zh, ja, fr, es, ru };
