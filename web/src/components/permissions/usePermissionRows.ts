import { useCallback, useEffect, useState } from 'react';
import { invokeCommand } from '../../bridge/invoke';
import type { CapabilityRow } from '../../bridge/records';
import { useNewestAnswer } from '../../bridge/useNewestAnswer';

export const PERMISSIONS_POLL_MS = 1_500;

// The rows of `permissions_status`, re-read every 1.5 s and on window focus. Failures keep the last
// rows; an answer older than one already shown, or arriving after unmount, is dropped.
export function usePermissionRows() {
  const [rows, setRows] = useState<CapabilityRow[] | null>(null);
  const newest = useNewestAnswer();

  const reload = useCallback(() => {
    const ticket = newest.next();
    invokeCommand('permissions_status')
      .then((answer) => {
        if (Array.isArray(answer) && ticket.take()) setRows(answer);
      })
      .catch(() => undefined);
  }, [newest]);

  useEffect(() => {
    reload();
    const timer = window.setInterval(reload, PERMISSIONS_POLL_MS);
    window.addEventListener('focus', reload);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener('focus', reload);
    };
  }, [reload]);

  return { rows, reload };
}
