import { useCallback, useEffect, useRef, useState } from 'react';
import { recall, remember } from '../bridge/pageMemory';
import { nextPermissionRows, watchPermissionRows } from '../bridge/permissionRows';
import type { CapabilityRow } from '../bridge/records';

export const PERMISSION_RECHECK_MS = 1_500;

// Kept in the page memory: "notice" while the notice shows, "dismissed" while something required is
// still missing behind a dismissed notice, "done" once the check ran and nothing is missing.
const CHECK = 'permission-check';
type CheckState = 'notice' | 'dismissed' | 'done';

function recalledState(): CheckState | undefined {
  const state = recall(CHECK);
  return state === 'notice' || state === 'dismissed' || state === 'done' ? state : undefined;
}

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

// The start-up check runs once per run of the application, at the first moment it may; while a
// required row is missing it re-checks 1.5 s after each answer, keeps the row it names current and
// ends once none is missing. Dismissing hides the notice, not what is missing. A page built again
// after the closed window let it go carries on where the page before it was, and neither checks
// afresh nor moves to Permissions again.
export function usePermissionNotice(eligible: boolean, onMissing: () => void) {
  // Undefined until this page decides: until then, what the page before it left (the memory may
  // arrive after the first render).
  const [decided, setDecided] = useState<CheckState>();
  const state = decided ?? recalledState();
  const [missing, setMissing] = useState<CapabilityRow | null>(null);
  const opened = useRef(onMissing);
  opened.current = onMissing;

  const enter = useCallback((next: CheckState) => {
    setDecided(next);
    remember(CHECK, next);
  }, []);

  useEffect(() => {
    if (!eligible || recall(CHECK) !== undefined) return;
    remember(CHECK, 'done');
    nextPermissionRows()
      .then((rows) => {
        const row = firstMissing(rows);
        if (!row) return;
        setMissing(row);
        enter('notice');
        opened.current();
      })
      .catch(() => undefined);
  }, [eligible, enter, setMissing]);

  const checking = state === 'notice' || state === 'dismissed';
  useEffect(() => {
    if (!checking) return;
    return watchPermissionRows((rows) => {
      const row = firstMissing(rows);
      setMissing(row);
      if (!row) enter('done');
    }, PERMISSION_RECHECK_MS);
  }, [checking, enter, setMissing]);

  return {
    row: state === 'notice' ? missing : null,
    missing: checking ? missing : null,
    dismiss: () => enter('dismissed'),
  };
}
