import { useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { CapabilityRow } from '../bridge/records';

export const PERMISSION_RECHECK_MS = 1_500;

function missingRequired(rows: unknown): boolean {
  return Array.isArray(rows) && (rows as CapabilityRow[]).some((r) => r.required === true && r.state !== 'granted');
}

// The start-up check runs once per page life, at the first moment it may; while its notice is
// shown it re-checks every 1.5 s and hides itself once nothing required is missing.
export function usePermissionNotice(eligible: boolean, onMissing: () => void) {
  const [shown, setShown] = useState(false);
  const done = useRef(false);
  const missing = useRef(onMissing);
  missing.current = onMissing;

  useEffect(() => {
    if (!eligible || done.current) return;
    done.current = true;
    invokeCommand('permissions_status')
      .then((rows) => {
        if (!missingRequired(rows)) return;
        setShown(true);
        missing.current();
      })
      .catch(() => undefined);
  }, [eligible]);

  useEffect(() => {
    if (!shown) return;
    let active = true;
    const timer = setInterval(() => {
      invokeCommand('permissions_status')
        .then((rows) => {
          if (active && !missingRequired(rows)) setShown(false);
        })
        .catch(() => undefined);
    }, PERMISSION_RECHECK_MS);
    return () => {
      active = false;
      clearInterval(timer);
    };
  }, [shown]);

  return { shown, dismiss: () => setShown(false) };
}
