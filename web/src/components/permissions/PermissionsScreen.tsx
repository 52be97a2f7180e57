import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../../bridge/invoke';
import type { CapabilityRow } from '../../bridge/records';
import { CheckIcon, MonitorIcon, RefreshIcon, ShieldCheckIcon } from '../icons';
import { readAskedOnce, storeAskedOnce } from './askedOnce';
import { usePermissionRows } from './usePermissionRows';

type Props = { compact?: boolean; workspaceTracking?: boolean };

const SCREEN_RECORDING = 'screen_recording';
// Turned on, started by the desktop at the next login: nothing for the person to switch.
const AFTER_LOGIN: ReadonlySet<string> = new Set(['needs_login', 'outdated']);

function RowIcon({ row }: { row: CapabilityRow }) {
  return row.key === SCREEN_RECORDING ? <MonitorIcon /> : <ShieldCheckIcon />;
}

// The capabilities the capture settings need: the full screen, or the compact list of onboarding.
export default function PermissionsScreen({ compact = false, workspaceTracking = false }: Props) {
  const { t } = useTranslation('permissions');
  const { rows, reload } = usePermissionRows();
  const [askedOnce, setAskedOnce] = useState(readAskedOnce);

  const title = (row: CapabilityRow) => t(`caps.${row.key}.label`, { defaultValue: row.label });
  const description = (row: CapabilityRow) => t(`caps.${row.key}.description`, { defaultValue: row.description });
  // What the session says about a row: why it is off (our shell extension off, a new login needed,
  // ...), or how a granted one works on this desktop (privacy mode's window shots).
  const reason = (row: CapabilityRow) => (row.reason ? t(`caps.${row.key}.${row.reason}`, { defaultValue: '' }) : '');
  const showsSettingsLink = (row: CapabilityRow) =>
    row.can_open_settings && ((row.key === SCREEN_RECORDING && askedOnce) || !row.can_request);
  const label = (row: CapabilityRow) =>
    showsSettingsLink(row) ? t('openSettings') : row.key === SCREEN_RECORDING ? t('request') : t('turnOn');

  const openSettings = (row: CapabilityRow) => {
    invokeCommand('open_permission_settings', { which: row.key }).catch(() => undefined);
  };
  const request = (row: CapabilityRow) => {
    // A row the desktop session adds: the person's click is the request (it enables our extension).
    if (row.key !== SCREEN_RECORDING) {
      invokeCommand('request_permission', { which: row.key })
        .then(reload)
        .catch(() => undefined);
      return;
    }
    // Asked once, the desktop's settings are the way on, where it has a page for this (GNOME has none).
    if (askedOnce && row.can_open_settings) return openSettings(row);
    setAskedOnce(true);
    storeAskedOnce();
    invokeCommand('request_screen_recording')
      .then(reload)
      .catch(() => undefined);
  };
  const act = (row: CapabilityRow) => (row.can_request ? request(row) : openSettings(row));
  // The word beside a row nothing can be done about from here.
  const standing = (row: CapabilityRow) =>
    row.state === 'unavailable' ? t('unavailable') : AFTER_LOGIN.has(row.reason ?? '') ? t('afterLogin') : t('off');
  const waitsForLogin = (row: CapabilityRow) => row.state !== 'granted' && AFTER_LOGIN.has(row.reason ?? '');

  if (compact) {
    return (
      <div className="perm-list">
        {rows?.length === 0 ? (
          <p className="muted" role="status">
            {t('noneNeeded')}
          </p>
        ) : null}
        {rows?.map((row) => (
          <div className="perm-row" key={row.key}>
            <span className="perm-ic">
              <RowIcon row={row} />
            </span>
            <span className="perm-label">{title(row)}</span>
            {row.state === 'granted' ? (
              <span className="perm-granted">
                <CheckIcon width={15} height={15} /> {t('granted')}
              </span>
            ) : row.can_request ? (
              <button type="button" className="perm-request" onClick={() => request(row)}>
                {label(row)}
              </button>
            ) : row.can_open_settings ? (
              <button type="button" className="perm-request" onClick={() => openSettings(row)}>
                {t('openSettings')}
              </button>
            ) : (
              <span className="perm-granted perm-off">{standing(row)}</span>
            )}
          </div>
        ))}
      </div>
    );
  }

  return (
    <div className="vemto-card vemto-card--default vm-card-pad">
      <div className="vm-panel__head">
        <div>
          <h2 className="vm-panel__title">{t('title')}</h2>
          <p className="vm-panel__sub">{t('intro')}</p>
        </div>
        <button type="button" className="vemto-btn vemto-btn--ghost vemto-btn--sm" onClick={reload}>
          <RefreshIcon />
          {t('recheck')}
        </button>
      </div>
      {rows?.length === 0 ? (
        <p className="muted" role="status">
          {workspaceTracking ? t('workspacePermissions') : t('noneNeeded')}
        </p>
      ) : null}
      {rows?.map((row) => (
        <div className="vm-perm" key={row.key}>
          <span className="vm-perm__ic">
            <RowIcon row={row} />
          </span>
          <div className="vm-perm__main">
            <div className="vm-perm__title">
              <span className={row.state === 'granted' ? 'vm-perm__status ok' : 'vm-perm__status no'} />
              {title(row)}
            </div>
            <div className="vm-perm__desc">{description(row)}</div>
            {reason(row) ? <div className="vm-perm__desc">{reason(row)}</div> : null}
            {row.command && row.state !== 'granted' ? <code className="vm-perm__cmd">{row.command}</code> : null}
          </div>
          <div className="vm-perm__act">
            {row.state === 'granted' ? (
              <span className="vemto-badge vemto-badge--positive">
                <CheckIcon /> {t('granted')}
              </span>
            ) : row.can_request || row.can_open_settings ? (
              <button type="button" className="vemto-btn vemto-btn--secondary vemto-btn--sm" onClick={() => act(row)}>
                {label(row)}
              </button>
            ) : (
              <span className={waitsForLogin(row) ? 'vemto-badge' : 'vemto-badge vemto-badge--negative'}>
                {standing(row)}
              </span>
            )}
          </div>
        </div>
      ))}
    </div>
  );
}
