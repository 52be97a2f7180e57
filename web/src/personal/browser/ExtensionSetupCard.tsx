import { useTranslation } from 'react-i18next';
import { Card } from '../../components/Card';
import { openExtensionPage } from './extensionPage';

// How to install the extension, and that the loopback server is waiting for it.
export function ExtensionSetupCard({ port }: { port?: number | null }) {
  const { t } = useTranslation('media');
  return (
    <Card>
      <h2 style={{ marginTop: 0 }}>{t('browser.title')}</h2>
      <p className="muted">{t('browser.subtitle')}</p>
      <div style={{ display: 'flex', alignItems: 'flex-start', gap: 16, flexWrap: 'wrap' }}>
        <div className="gif-slot">{t('browser.gifPlaceholder')}</div>
        <ol style={{ margin: 0, paddingLeft: 18, lineHeight: 1.8 }}>
          <li>{t('browser.step1')}</li>
          <li>
            {t('browser.step2Prefix')}
            <button type="button" className="signout" onClick={openExtensionPage}>
              {t('browser.getExtension')}
            </button>
          </li>
          <li>{t('browser.step3')}</li>
          <li>{t('browser.step4')}</li>
        </ol>
      </div>
      <div className="notice notice-info" style={{ marginTop: 16 }}>
        {t('browser.waiting')}
        {port ? t('browser.waitingPort', { port }) : null}
      </div>
      <p className="muted" style={{ fontSize: 12, marginTop: 12 }}>
        {t('browser.support')}
      </p>
    </Card>
  );
}
