import { useEffect, useState } from 'react';
import { invokeCommand } from '../../bridge/invoke';
import type { RosterEntry } from '../../bridge/records';
import { useNewestAnswer } from '../../bridge/useNewestAnswer';
import { todayRosterParams } from './adminFunctions';

// Today's roster of one business. Each load clears the list; only the answer to the newest
// request is applied, so a quick business switch never shows one roster under another's name.
export function useRoster(businessId: string | undefined) {
  const [roster, setRoster] = useState<RosterEntry[] | null>(null);
  const [error, setError] = useState('');
  const [reloads, setReloads] = useState(0);
  const newest = useNewestAnswer();

  useEffect(() => {
    const request = newest.next();
    setRoster(null);
    setError('');
    if (!businessId) return;
    invokeCommand('admin_roster', { businessId, ...todayRosterParams() })
      .then((list) => {
        if (request.isNewest()) setRoster(Array.isArray(list) ? list : []);
      })
      .catch((failure: unknown) => {
        if (request.isNewest()) setError(String(failure));
      });
    // A request overtaken by a newer one or by leaving the screen is ignored.
    return newest.drop;
  }, [businessId, reloads, newest]);

  return { roster, error, reload: () => setReloads((n) => n + 1) };
}
