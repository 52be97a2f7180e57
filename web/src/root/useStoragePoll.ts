import { useEffect, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';

export const STORAGE_POLL_MS = 5_000;

// Whether the capture store cannot be saved to; checked every 5 s while ready, never two calls
// at once.
export function useStoragePoll(ready: boolean, userId: string | null, businessId: string | null) {
  const [unavailable, setUnavailable] = useState(false);
  useEffect(() => {
    if (!ready) {
      setUnavailable(false);
      return;
    }
    let active = true;
    let inFlight = false;
    const check = () => {
      if (inFlight) return;
      inFlight = true;
      invokeCommand<boolean>('capture_storage_unavailable')
        .then((answer) => {
          if (active) setUnavailable(answer === true);
        })
        .catch(() => undefined)
        .finally(() => {
          inFlight = false;
        });
    };
    check();
    const timer = setInterval(check, STORAGE_POLL_MS);
    return () => {
      active = false;
      clearInterval(timer);
    };
  }, [ready, userId, businessId]);
  return unavailable;
}
