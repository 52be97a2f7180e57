import { useTranslation } from 'react-i18next';

// Shown until the session and the settings are known. No spinner: a window at rest stays still.
export function LoadingView() {
  const { t } = useTranslation();
  return (
    <div className="login" data-gate="loading">
      <p className="muted" role="status">
        {t('loading')}
      </p>
    </div>
  );
}
