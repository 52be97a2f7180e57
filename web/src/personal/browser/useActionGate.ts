import { useCallback, useRef, useState } from 'react';

export type BrowserAction = 'check' | 'save' | 'request' | 'openSettings';

// One action at a time: a new one while another runs is dropped, not queued. A failure stays
// until an action other than a check starts or, for a failed check, until a check succeeds.
export function useActionGate() {
  const busy = useRef(false);
  const [running, setRunning] = useState<BrowserAction>();
  const [failed, setFailed] = useState<BrowserAction>();

  const run = useCallback(async (action: BrowserAction, work: () => Promise<void>) => {
    if (busy.current) return;
    busy.current = true;
    setRunning(action);
    if (action !== 'check') setFailed(undefined);
    try {
      await work();
      setFailed((f) => (f === action ? undefined : f));
    } catch {
      setFailed(action);
    } finally {
      busy.current = false;
      setRunning(undefined);
    }
  }, []);

  return { run, running, failed };
}
