import { useTranslation } from 'react-i18next';
import { resolvedLanguageOf } from './createI18n';

// The shown language, for numbers and dates; a change of language renders again.
export function useLanguage(): string {
  const { i18n } = useTranslation();
  return resolvedLanguageOf(i18n);
}
