import { useCallback, useEffect, useState } from 'react';
import { nextPermissionRows, watchPermissionRows } from '../../bridge/permissionRows';
import type { CapabilityRow } from '../../bridge/records';

export const PERMISSIONS_POLL_MS = 1_500;

// The rows of `permissions_status`, re-read 1.5 s after each answer and on window focus, through
// the page's one caller of it. Failures keep the last rows; nothing is applied after unmount.
export function usePermissionRows() {
  const [rows, setRows] = useState<CapabilityRow[] | null>(null);

  const reload = useCallback(() => {
    nextPermissionRows().catch(() => undefined);
  }, []);

  useEffect(() => {
    const stop = watchPermissionRows((answer) => {
      if (Array.isArray(answer)) setRows(answer as CapabilityRow[]);
    }, PERMISSIONS_POLL_MS);
    window.addEventListener('focus', reload);
    return () => {
      stop();
      window.removeEventListener('focus', reload);
    };
  }, [reload]);

  return { rows, reload };
}
