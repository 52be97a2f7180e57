import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../bridge/invoke';
import { createI18n, languageLoaded, resolvedLanguageOf } from './createI18n';
import { isLanguageCode, type LanguageCode } from './languages';

export { LANGUAGES, LANGUAGE_CODES, NAMESPACES, isLanguageCode } from './languages';
export type { Language, LanguageCode, Namespace } from './languages';
export { SHELL_TEXT_KEYS } from './shellTexts';

const i18n = createI18n();
export default i18n;

// The first render waits for this: the language in use has its texts.
export const i18nReady: Promise<void> = languageLoaded(i18n);

// The locale for sorting, money, dates and the service's texts.
export function currentLanguage(): string {
  return resolvedLanguageOf(i18n);
}

// The entry both language pickers show as selected.
export function selectedLanguage(): LanguageCode {
  const resolved = currentLanguage();
  return isLanguageCode(resolved) ? resolved : 'en';
}

export function changeLanguage(code: string): Promise<unknown> {
  return i18n.changeLanguage(code);
}

// Tells the process the language (it keeps it in the settings and relabels the tray). The
// interface has already switched, so a failure changes nothing here; invokeCommand logs it.
export function reportLocale(locale: string): void {
  invokeCommand('set_locale', { locale }).catch(() => undefined);
}

// What both language pickers do with the picked code.
export async function pickLanguage(code: string): Promise<void> {
  await changeLanguage(code);
  reportLocale(code);
}

// For the application root: the process learns the language at start and after every change.
export function useLocaleReporting(): void {
  const { i18n: bound } = useTranslation();
  const resolved = resolvedLanguageOf(bound);
  useEffect(() => {
    reportLocale(resolved);
  }, [resolved]);
}
