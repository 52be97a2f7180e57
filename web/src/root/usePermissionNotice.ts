import { useCallback, useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import { recall, remember } from '../bridge/pageMemory';
import type { CapabilityRow } from '../bridge/records';

export const PERMISSION_RECHECK_MS = 1_500;

// "notice" while the check's notice shows, "done" once the check ran and its notice is gone.
const CHECK = 'permission-check';

function missingRequired(rows: unknown): boolean {
  return Array.isArray(rows) && (rows as CapabilityRow[]).some((r) => r.required === true && r.state !== 'granted');
}

// The start-up check runs once per run of the application, at the first moment it may; while its
// notice is shown it re-checks every 1.5 s and hides itself once nothing required is missing. A
// page built again after the closed window let it go shows the notice as the page before it did,
// and neither checks nor moves to Permissions again.
export function usePermissionNotice(eligible: boolean, onMissing: () => void) {
  // null until this page changes it: until then, what the page before it showed.
  const [decided, setDecided] = useState<boolean | null>(null);
  const shown = decided ?? recall(CHECK) === 'notice';
  const missing = useRef(onMissing);
  missing.current = onMissing;

  const show = useCallback((on: boolean) => {
    setDecided(on);
    remember(CHECK, on ? 'notice' : 'done');
  }, []);

  useEffect(() => {
    if (!eligible || recall(CHECK) !== undefined) return;
    remember(CHECK, 'done');
    invokeCommand('permissions_status')
      .then((rows) => {
        if (!missingRequired(rows)) return;
        show(true);
        missing.current();
      })
      .catch(() => undefined);
  }, [eligible, show]);

  useEffect(() => {
    if (!shown) return;
    let active = true;
    const timer = setInterval(() => {
      invokeCommand('permissions_status')
        .then((rows) => {
          if (active && !missingRequired(rows)) show(false);
        })
        .catch(() => undefined);
    }, PERMISSION_RECHECK_MS);
    return () => {
      active = false;
      clearInterval(timer);
    };
  }, [shown, show]);

  return { shown, dismiss: () => show(false) };
}
