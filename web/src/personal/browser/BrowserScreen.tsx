import { useEffect, useState } from 'react';
import { invokeCommand } from '../../bridge/invoke';
import type { BrowserAutomationRow, BrowserVisit } from '../../bridge/records';
import { useProcessEvent } from '../../bridge/useProcessEvent';
import { listAnswer } from '../common/answers';
import { nowSecond, startOfToday } from '../common/localDay';
import { useLatestPoll } from '../common/useLatestPoll';
import { AccessCard } from './AccessCard';
import { ExtensionSetupCard } from './ExtensionSetupCard';
import { useActionGate } from './useActionGate';
import { VisitsCard } from './VisitsCard';

const VISITS_MS = 3000;

type Props = {
  nativeEnabled: boolean;
  onNativeChange: (on: boolean) => Promise<boolean>;
  workspaceTracking?: boolean;
  workspaceBrowserEnabled?: boolean;
};

const readVisits = async () =>
  listAnswer<BrowserVisit>(
    await invokeCommand('browser_visits', { fromTs: startOfToday(), toTs: nowSecond() }),
    'browser_visits',
  );

// Today's visited sites and how visits are recorded: the extension, or reading the front tab.
export default function BrowserScreen({
  nativeEnabled,
  onNativeChange,
  workspaceTracking = false,
  workspaceBrowserEnabled,
}: Props) {
  const [visits, setVisits] = useState<BrowserVisit[]>([]);
  const [port, setPort] = useState<number | null>();
  const [rows, setRows] = useState<BrowserAutomationRow[] | null>();
  const { run, running, failed } = useActionGate();
  useLatestPoll({ read: readVisits, onAnswer: setVisits, intervalMs: VISITS_MS });

  const required = workspaceTracking && workspaceBrowserEnabled === true;
  const applies = !workspaceTracking || required;
  const nativeOn = nativeEnabled && rows !== null && applies;
  const listed = Array.isArray(rows);
  const showAccessCard = workspaceTracking || nativeOn || listed || failed === 'check';
  const anyGranted = listed && rows.some((r) => r.status === 'granted');

  const check = () =>
    run('check', async () => setRows(await invokeCommand('native_browser_status')));
  const save = () =>
    run('save', async () => {
      if (!(await onNativeChange(workspaceTracking ? true : !nativeEnabled))) throw new Error('not saved');
    });
  const request = (key: string) =>
    run('request', async () => {
      const status = await invokeCommand('request_browser_automation', { browser: key });
      setRows((current) => (Array.isArray(current) ? current.map((r) => (r.key === key ? { ...r, status } : r)) : current));
    });
  const openSettings = () => run('openSettings', async () => {
      await invokeCommand('open_browser_automation_settings');
    });

  useEffect(() => {
    if (!applies) return;
    void check();
    const onFocus = () => void check();
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- runs when `applies` turns true
  }, [applies]);
  useProcessEvent('app-focused', () => void check(), applies);

  useEffect(() => {
    if (workspaceTracking) return;
    let current = true;
    invokeCommand('browser_link')
      .then((link) => {
        if (current) setPort(link.port);
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [workspaceTracking]);

  return (
    <div className="vm-browser">
      {showAccessCard ? (
        <AccessCard
          workspaceTracking={workspaceTracking}
          workspaceBrowserEnabled={workspaceBrowserEnabled}
          nativeEnabled={nativeEnabled}
          nativeOn={nativeOn}
          required={required}
          applies={applies}
          rows={rows}
          hasVisits={visits.length > 0}
          running={running}
          failed={failed}
          onCheck={check}
          onSave={save}
          onRequest={request}
          onOpenSettings={openSettings}
        />
      ) : null}
      {!workspaceTracking && !nativeOn && visits.length === 0 ? <ExtensionSetupCard port={port} /> : null}
      {nativeOn || visits.length > 0 ? (
        <VisitsCard visits={visits} live={!workspaceTracking || nativeOn} anyGranted={anyGranted} />
      ) : null}
    </div>
  );
}
