import { useTranslation } from 'react-i18next';
import { PulseMarkIcon } from '../components/icons';

const ACCENTED_FROM = 'Vemto'.length;

export function Brand({ version }: { version: string }) {
  const { t } = useTranslation();
  const name = t('appName');
  return (
    <div className="brand">
      <span className="brand-logo" aria-hidden="true">
        <PulseMarkIcon />
      </span>
      <span className="brand-text">
        <span className="brand-name">
          {name.slice(0, ACCENTED_FROM)}
          <span className="brand-accent">{name.slice(ACCENTED_FROM)}</span>
        </span>
        {version ? <span className="brand-version num">v{version}</span> : null}
      </span>
    </div>
  );
}
