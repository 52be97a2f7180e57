import { useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../../bridge/invoke';
import type { RosterEntry } from '../../bridge/records';
import { todayRosterParams } from './adminFunctions';

// Today's roster of one business. Each load clears the list; only the answer to the newest
// request is applied, so a quick business switch never shows one roster under another's name.
export function useRoster(businessId: string | undefined) {
  const [roster, setRoster] = useState<RosterEntry[] | null>(null);
  const [error, setError] = useState('');
  const [reloads, setReloads] = useState(0);
  const latest = useRef(0);

  useEffect(() => {
    const request = ++latest.current;
    setRoster(null);
    setError('');
    if (!businessId) return;
    invokeCommand<RosterEntry[]>('admin_roster', { businessId, ...todayRosterParams() })
      .then((list) => {
        if (request === latest.current) setRoster(Array.isArray(list) ? list : []);
      })
      .catch((failure: unknown) => {
        if (request === latest.current) setError(String(failure));
      });
    return () => {
      // A request overtaken by a newer one or by leaving the screen is ignored.
      if (latest.current === request) latest.current++;
    };
  }, [businessId, reloads]);

  return { roster, error, reload: () => setReloads((n) => n + 1) };
}
