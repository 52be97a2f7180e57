import { useTranslation } from 'react-i18next';

// Shown until the session and the settings are known.
export function LoadingView() {
  const { t } = useTranslation();
  return (
    <div className="login">
      <div className="login-card app-loading">
        <div className="app-loading__name">{t('appName')}</div>
        <div className="app-loading__spinner" aria-hidden="true" />
        <p className="muted" role="status">
          {t('loading')}
        </p>
      </div>
    </div>
  );
}
