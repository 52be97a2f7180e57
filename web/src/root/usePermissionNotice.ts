import { useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { CapabilityRow } from '../bridge/records';

export const PERMISSION_RECHECK_MS = 1_500;

// The first required row that is not granted: the one the notice names.
function firstMissing(rows: unknown): CapabilityRow | null {
  if (!Array.isArray(rows)) return null;
  return (rows as CapabilityRow[]).find((r) => r.required === true && r.state !== 'granted') ?? null;
}

// Required rows other than screen recording stand between the desktop and any recording (our
// shell extension, our KWin script): while one is missing, tracking waits for it.
export function blocksTracking(row: CapabilityRow | null): boolean {
  return !!row && row.key !== 'screen_recording';
}

// The start-up check runs once per page life, at the first moment it may; while a required row is
// missing it re-checks every 1.5 s, keeps the row it names current and ends once none is missing.
// Dismissing hides the notice, not what is missing.
export function usePermissionNotice(eligible: boolean, onMissing: () => void) {
  const [missing, setMissing] = useState<CapabilityRow | null>(null);
  const [dismissed, setDismissed] = useState(false);
  const done = useRef(false);
  const opened = useRef(onMissing);
  opened.current = onMissing;

  useEffect(() => {
    if (!eligible || done.current) return;
    done.current = true;
    invokeCommand('permissions_status')
      .then((rows) => {
        const row = firstMissing(rows);
        if (!row) return;
        setMissing(row);
        opened.current();
      })
      .catch(() => undefined);
  }, [eligible]);

  const checking = missing !== null;
  useEffect(() => {
    if (!checking) return;
    let active = true;
    const timer = setInterval(() => {
      invokeCommand('permissions_status')
        .then((rows) => {
          if (active) setMissing(firstMissing(rows));
        })
        .catch(() => undefined);
    }, PERMISSION_RECHECK_MS);
    return () => {
      active = false;
      clearInterval(timer);
    };
  }, [checking]);

  return { row: dismissed ? null : missing, missing, dismiss: () => setDismissed(true) };
}
