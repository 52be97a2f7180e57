import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../bridge/invoke';

// The process keeps the interface language for the tray and its analytics.
export function useLocaleReport() {
  const { i18n } = useTranslation();
  const language = i18n.resolvedLanguage || 'en';
  useEffect(() => {
    invokeCommand('set_locale', { locale: language }).catch(() => undefined);
  }, [language]);
}
