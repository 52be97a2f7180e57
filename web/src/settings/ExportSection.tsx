import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ShownFailure, failureMessage } from '../bridge/failureMessage';
import { invokeCommand, invokeShell } from '../bridge/invoke';
import { FailureNotice } from '../components/FailureNotice';
import { SettingsRow, SettingsSection } from './controls';
import { BracesIcon, SheetIcon } from '../components/icons';

type Kind = 'csv' | 'json';

// Exports the whole local record into a folder the user picks.
export function ExportSection() {
  const { t } = useTranslation('settings');
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState('');
  const [failure, setFailure] = useState<ShownFailure | null>(null);

  const run = async (kind: Kind) => {
    setStatus('');
    setFailure(null);
    let dir: unknown;
    try {
      dir = await invokeShell('plugin:dialog|open', {
        title: t('chooseExportFolder'),
        directory: true,
        multiple: false,
      });
    } catch {
      return;
    }
    if (typeof dir !== 'string') return;
    setBusy(true);
    try {
      const toTs = Math.floor(Date.now() / 1000) + 86_400;
      const summary = await invokeCommand(`export_${kind}`, { dir, fromTs: 0, toTs });
      const rows = summary.files.reduce((sum, f) => sum + f.rows, 0);
      setStatus(t('exportSuccess', { files: summary.files.length, rows, dir: summary.dir }));
    } catch (err) {
      setFailure(failureMessage(t, 'export', err));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div>
      <SettingsSection title={t('export')}>
        <SettingsRow title={t('export')}>
          <button type="button" className="vemto-btn vemto-btn--sm vemto-btn--secondary" disabled={busy} onClick={() => void run('csv')}>
            <SheetIcon className="vm-exp-ic" />
            {busy ? t('exporting') : t('exportCsv')}
          </button>
          <button type="button" className="vemto-btn vemto-btn--sm vemto-btn--secondary" disabled={busy} onClick={() => void run('json')}>
            <BracesIcon className="vm-exp-ic" />
            {t('exportJson')}
          </button>
        </SettingsRow>
      </SettingsSection>
      {status ? (
        <p className="muted vm-set__status service-text" role="status">
          {status}
        </p>
      ) : null}
      {failure ? <FailureNotice failure={failure} className="vm-set__status" /> : null}
    </div>
  );
}
