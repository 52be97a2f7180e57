import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../../bridge/invoke';
import type { TimerStartBlocker } from '../../bridge/records';
import { useProcessEvent } from '../../bridge/useProcessEvent';
import { useModal } from '../../components/useModal';
import { type GateAction, RECHECK_AFTER, gateRows } from './gateRows';

type Props = {
  blockers: TimerStartBlocker[];
  checking: boolean;
  workspaceName: string;
  onConsentScreenshots: () => Promise<boolean>;
  onConsentActivityCounts: () => Promise<boolean>;
  onEnableBrowser: () => Promise<boolean>;
  onRecheck: () => Promise<void>;
  onStart: () => Promise<void>;
  onClose: () => void;
};

// The modal that explains what keeps the timer from starting and clears it row by row.
export function TimerStartGate(p: Props) {
  const { t } = useTranslation('permissions');
  const dialog = useRef<HTMLDialogElement>(null);
  const title = useRef<HTMLHeadingElement>(null);
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const running = useRef(false);
  const latest = useRef(p);
  latest.current = p;

  useEffect(() => {
    const node = dialog.current;
    if (!node) return;
    if (typeof node.showModal === 'function' && !node.open) node.showModal();
    else node.setAttribute('open', '');
    title.current?.focus();
    return () => {
      if (typeof node.close === 'function' && node.open) node.close();
    };
  }, []);
  // After showModal, which cancels on Escape by itself.
  useModal({}, dialog);

  const commands: Record<GateAction, () => Promise<boolean>> = {
    consentScreenshots: () => p.onConsentScreenshots(),
    requestScreenRecording: () => invokeCommand('request_screen_recording').then(() => true),
    openScreenSettings: () => invokeCommand('open_permission_settings', { which: 'screen_recording' }).then(() => true),
    consentActivityCounts: () => p.onConsentActivityCounts(),
    consentBrowser: () => p.onEnableBrowser(),
    requestBrowserAutomation: () => invokeCommand('request_browser_automation', { browser: 'chrome' }).then(() => true),
    openAutomationSettings: () => invokeCommand('open_browser_automation_settings').then(() => true),
  };

  const run = async (work: () => Promise<boolean>, recheck: boolean) => {
    if (latest.current.checking || running.current) return;
    running.current = true;
    setBusy(true);
    setFailed(false);
    try {
      const ok = await work();
      if (!ok) setFailed(true);
      else if (recheck && dialog.current?.isConnected) await latest.current.onRecheck();
    } catch {
      setFailed(true);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const autoRecheck = () => {
    if (latest.current.blockers.length === 0 || latest.current.checking || running.current) return;
    latest.current.onRecheck().catch(() => setFailed(true));
  };
  useProcessEvent('app-focused', autoRecheck, p.blockers.length > 0);
  useEffect(() => {
    if (p.blockers.length === 0) return;
    const focus = () => autoRecheck();
    window.addEventListener('focus', focus);
    return () => window.removeEventListener('focus', focus);
  }, [p.blockers.length]);

  const rows = gateRows(p.blockers);
  const disabled = busy || p.checking;
  const primary = p.checking ? t('timerGate.checking') : p.blockers.length ? t('timerGate.retry') : t('timerGate.start');
  return (
    <dialog
      ref={dialog}
      className="vm-modal timer-capture-gate"
      aria-labelledby="timer-capture-gate-title"
      onCancel={(e) => {
        e.preventDefault();
        latest.current.onClose();
      }}
    >
      <h2 id="timer-capture-gate-title" ref={title} tabIndex={-1}>
        {t('timerGate.title')}
      </h2>
      <div className="timer-capture-gate__body">
        <p className="vm-modal__hint" role="status" aria-live="polite">
          {p.blockers.length
            ? t('timerGate.intro', { workspace: p.workspaceName || t('timerGate.workspaceFallback') })
            : t('timerGate.ready')}
        </p>
        {rows.map((row) => (
          <div key={row.key} className="timer-capture-gate__row" data-row={row.key}>
            <h3>{t(row.heading)}</h3>
            <p className="vm-modal__hint">{t(row.hint)}</p>
            {row.actions.length ? (
              <div className="timer-capture-gate__controls">
                {row.actions.map((a) => (
                  <button
                    key={a.action}
                    type="button"
                    className="vemto-btn vemto-btn--secondary"
                    disabled={disabled}
                    onClick={() => void run(commands[a.action], RECHECK_AFTER.has(a.action))}
                  >
                    {t(a.label)}
                  </button>
                ))}
              </div>
            ) : null}
          </div>
        ))}
        {failed ? (
          <p className="timer-capture-gate__error" role="status" aria-live="polite">
            {t('timerGate.failed')}
          </p>
        ) : null}
      </div>
      <div className="vm-modal__actions">
        <button type="button" className="vemto-btn vemto-btn--ghost" onClick={() => p.onClose()}>
          {t('timerGate.cancel')}
        </button>
        <button
          type="button"
          className="vemto-btn vemto-btn--primary"
          disabled={disabled}
          onClick={() => void run(() => latest.current.onStart().then(() => true), false)}
        >
          {primary}
        </button>
      </div>
    </dialog>
  );
}
