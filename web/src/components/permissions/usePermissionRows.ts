import { useCallback, useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../../bridge/invoke';
import type { CapabilityRow } from '../../bridge/records';

export const PERMISSIONS_POLL_MS = 1_500;

// The rows of `permissions_status`, re-read every 1.5 s and on window focus. Failures keep the last
// rows; an answer older than one already shown, or arriving after unmount, is dropped.
export function usePermissionRows() {
  const [rows, setRows] = useState<CapabilityRow[] | null>(null);
  const alive = useRef(true);
  const sent = useRef(0);
  const applied = useRef(0);

  const reload = useCallback(() => {
    const seq = ++sent.current;
    invokeCommand<CapabilityRow[]>('permissions_status')
      .then((answer) => {
        if (!alive.current || seq < applied.current || !Array.isArray(answer)) return;
        applied.current = seq;
        setRows(answer);
      })
      .catch(() => undefined);
  }, []);

  useEffect(() => {
    alive.current = true;
    reload();
    const timer = window.setInterval(reload, PERMISSIONS_POLL_MS);
    window.addEventListener('focus', reload);
    return () => {
      alive.current = false;
      window.clearInterval(timer);
      window.removeEventListener('focus', reload);
    };
  }, [reload]);

  return { rows, reload };
}
