import { useEffect, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { HoldCause, StorageProblem } from '../bridge/records';

export const STORAGE_POLL_MS = 5_000;

export type { StorageProblem };

type Answer = boolean | { cause: HoldCause; room_needed?: number };

function problemOf(answer: Answer): StorageProblem | null {
  if (answer === true) return { cause: null, roomNeeded: null };
  if (answer && typeof answer === 'object')
    return { cause: answer.cause, roomNeeded: typeof answer.room_needed === 'number' ? answer.room_needed : null };
  return null;
}

// The capture store's problem, none while it can be saved to; checked every 5 s while ready and
// the page is shown (a hidden window polls nothing), never two calls at once.
export function useStoragePoll(ready: boolean, userId: string | null, businessId: string | null) {
  const [unavailable, setUnavailable] = useState<StorageProblem | null>(null);
  useEffect(() => {
    if (!ready) {
      setUnavailable(null);
      return;
    }
    let active = true;
    let inFlight = false;
    let timer: ReturnType<typeof setInterval> | undefined;
    const check = () => {
      if (inFlight) return;
      inFlight = true;
      invokeCommand('capture_storage_unavailable')
        .then((answer) => {
          if (active) setUnavailable(problemOf(answer));
        })
        .catch(() => undefined)
        .finally(() => {
          inFlight = false;
        });
    };
    const follow = () => {
      clearInterval(timer);
      timer = undefined;
      if (document.visibilityState === 'hidden') return;
      check();
      timer = setInterval(check, STORAGE_POLL_MS);
    };
    follow();
    document.addEventListener('visibilitychange', follow);
    return () => {
      active = false;
      clearInterval(timer);
      document.removeEventListener('visibilitychange', follow);
    };
  }, [ready, userId, businessId]);
  return unavailable;
}
