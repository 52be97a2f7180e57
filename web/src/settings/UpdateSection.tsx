import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { runUpdateCheck, type UpdateState } from '../bridge/updater';
import { SettingsRow, SettingsSection } from './controls';
import { RefreshIcon } from '../components/icons';

// The update status texts are fixed English texts.
export function updateStatusText(s: UpdateState): string {
  switch (s.state) {
    case 'checking':
      return 'Checking for updates…';
    case 'uptodate':
      return "You're on the latest version.";
    case 'available':
      return `Update ${s.version} found — downloading…`;
    case 'downloading':
      return `Downloading… ${s.pct}%`;
    case 'ready':
      return `Update ${s.version} ready — restart to apply.`;
    case 'error':
      return `Update failed: ${s.message}`;
  }
}

export function UpdateSection({ version }: { version: string }) {
  const { t } = useTranslation('settings');
  const [status, setStatus] = useState('');
  const [busy, setBusy] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const check = async () => {
    setBusy(true);
    setStatus('');
    await runUpdateCheck((state) => {
      if (mounted.current) setStatus(updateStatusText(state));
    });
    if (mounted.current) setBusy(false);
  };

  return (
    <div>
      <SettingsSection title={t('updates')}>
        <SettingsRow title={t('version')}>
          <span className="vm-readonly" data-app-version={version || undefined}>
            {version ? `v ${version}` : '…'}
          </span>
        </SettingsRow>
        <SettingsRow title={t('checkForUpdates')}>
          <button type="button" className="vemto-btn vemto-btn--sm vemto-btn--secondary" disabled={busy} onClick={() => void check()}>
            <RefreshIcon className="vm-upd-ic" />
            {busy ? 'Checking…' : t('checkForUpdates')}
          </button>
        </SettingsRow>
      </SettingsSection>
      {status ? (
        <p className="muted vm-set__status" role="status">
          {status}
        </p>
      ) : null}
    </div>
  );
}
