import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import type { BrowserAutomationRow } from '../../bridge/records';
import { Card } from '../../components/Card';
import { openExtensionPage } from './extensionPage';
import type { BrowserAction } from './useActionGate';

type Rows = BrowserAutomationRow[] | null | undefined;

export type AccessCardProps = {
  workspaceTracking: boolean;
  workspaceBrowserEnabled?: boolean;
  nativeEnabled: boolean;
  nativeOn: boolean;
  required: boolean;
  applies: boolean;
  rows: Rows;
  hasVisits: boolean;
  running?: BrowserAction;
  failed?: BrowserAction;
  onCheck: () => void;
  onSave: () => void;
  onRequest: (key: string) => void;
  onOpenSettings: () => void;
};

// How visits are recorded without the extension, and the access each browser needs for it.
export function AccessCard(p: AccessCardProps) {
  const { t } = useTranslation('media');
  const titleId = useId();
  const descriptionId = useId();
  const busy = p.running !== undefined;
  const listed = Array.isArray(p.rows);
  const rows = p.rows ?? [];

  const description = !p.workspaceTracking
    ? t('browser.native.description')
    : p.workspaceBrowserEnabled === undefined
      ? t('settings:loading')
      : p.required && p.rows === null
        ? t('permissions:timerGate.browser_unsupported')
        : p.required
          ? t('browser.workspace.description')
          : t('browser.workspace.disabled');
  const action = p.failed ?? p.running;
  const status = p.applies && action ? t(`browser.native.${p.failed ? 'errors' : 'pending'}.${action}`) : '';

  return (
    <Card style={{ marginBottom: 16 }}>
      <div
        style={{
          display: 'flex',
          justifyContent: 'space-between',
          gap: 16,
          flexWrap: 'wrap',
          marginBottom: p.nativeOn && rows.length > 0 ? 16 : 0,
        }}
      >
        <div style={{ flex: '1 1 240px' }}>
          <h2 id={titleId}>{p.workspaceTracking ? t('permissions:timerGate.browser') : t('browser.native.title')}</h2>
          <p className="muted" id={descriptionId}>
            {description}
          </p>
        </div>
        {p.required && !p.nativeEnabled && listed ? (
          <button
            type="button"
            className="vemto-btn vemto-btn--secondary vemto-btn--sm"
            aria-describedby={descriptionId}
            disabled={busy}
            onClick={p.onSave}
          >
            {t('permissions:timerGate.allowBrowser')}
          </button>
        ) : null}
        {!p.workspaceTracking ? (
          <button
            type="button"
            className={p.nativeOn ? 'switch' : 'switch off'}
            role="switch"
            aria-checked={p.nativeOn}
            aria-labelledby={titleId}
            aria-describedby={descriptionId}
            disabled={busy || (!p.nativeOn && !listed)}
            onClick={p.onSave}
          />
        ) : null}
      </div>
      {p.nativeOn
        ? rows.map((row) => (
            <div className="vm-row" style={{ flexWrap: 'wrap' }} key={row.key}>
              <div className="vm-row__main" style={{ flexBasis: 180 }}>
                <div className="vm-row__title">{row.label}</div>
                <div className="vm-row__desc" aria-live="polite">
                  {t(`browser.native.status.${row.status}`, { defaultValue: row.status })}
                </div>
              </div>
              {row.status === 'needs_permission' ? (
                <button
                  type="button"
                  className="vemto-btn vemto-btn--secondary vemto-btn--sm"
                  aria-label={t('browser.native.allowBrowser', { browser: row.label })}
                  disabled={busy}
                  onClick={() => p.onRequest(row.key)}
                >
                  {t('browser.native.allow')}
                </button>
              ) : null}
              {row.status === 'denied' ? (
                <button
                  type="button"
                  className="vemto-btn vemto-btn--secondary vemto-btn--sm"
                  disabled={busy}
                  onClick={p.onOpenSettings}
                >
                  {t('browser.native.openSettings')}
                </button>
              ) : null}
            </div>
          ))
        : null}
      {p.applies && (p.nativeOn || p.failed === 'check') ? (
        <button
          type="button"
          className="vemto-btn vemto-btn--ghost vemto-btn--sm"
          style={{ marginTop: 8 }}
          disabled={busy}
          onClick={p.onCheck}
        >
          {t('browser.native.recheck')}
        </button>
      ) : null}
      {!p.workspaceTracking && !p.nativeOn && p.hasVisits ? (
        <button
          type="button"
          className="vemto-btn vemto-btn--ghost vemto-btn--sm"
          style={{ marginTop: 8 }}
          onClick={openExtensionPage}
        >
          {t('browser.getExtension')}
        </button>
      ) : null}
      <p className="muted" role="status" style={status ? { marginTop: 8 } : undefined}>
        {status}
      </p>
    </Card>
  );
}
