import { LANGUAGE_CODES, NAMESPACES } from './languages';
import type { LanguageTable } from './types';

// Small tables in every language: detection only needs each language to have texts.
export function tables(): Record<string, LanguageTable> {
  const byLanguage: Record<string, LanguageTable> = {};
  for (const code of LANGUAGE_CODES) {
    const table = Object.fromEntries(NAMESPACES.map((ns) => [ns, { hello: `${code} ${ns}` }]));
    byLanguage[code] = table as unknown as LanguageTable;
  }
  byLanguage.en = { ...byLanguage.en, common: { hello: 'en common', onlyEnglish: 'English only' } };
  byLanguage.ru = {
    ...byLanguage.ru,
    media: { captured: 'снимок', captured_one: '{{count}} экран', captured_few: '{{count}} экрана', captured_many: '{{count}} экранов', captured_other: '{{count}} экрана' },
  };
  byLanguage.fr = { ...byLanguage.fr, settings: { apps_one: '{{count}} appli', apps_other: '{{count}} applis' } };
  byLanguage.zh = { ...byLanguage.zh, settings: { apps_one: '{{count}} 个应用(单)', apps_other: '{{count}} 个应用' } };
  return byLanguage;
}

