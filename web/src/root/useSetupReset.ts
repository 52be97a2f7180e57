import { useCallback, useEffect, useRef, useState } from 'react';
import type { Settings } from '../bridge/records';
import { useProcessEvent } from '../bridge/useProcessEvent';

export const SETUP_RESET_RETRY_MS = 10_000;

// Without a ready identity, onboarding must run again for the next one. A save that keeps
// failing is tried again at most every 10 s, or at once when the window gains focus.
export function useSetupReset(
  needed: boolean,
  updateSettings: (patch: Partial<Settings>) => Promise<boolean>,
) {
  const inFlight = useRef(false);
  const lastAttempt = useRef<number | null>(null);
  const [tick, setTick] = useState(0);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const attempt = useCallback(() => {
    inFlight.current = true;
    lastAttempt.current = Date.now();
    void updateSettings({ onboarding_completed: false }).finally(() => {
      inFlight.current = false;
      if (alive.current) setTick((n) => n + 1);
    });
  }, [updateSettings]);

  useEffect(() => {
    if (!needed || inFlight.current) return;
    const since = lastAttempt.current === null ? Infinity : Date.now() - lastAttempt.current;
    if (since >= SETUP_RESET_RETRY_MS) {
      attempt();
      return;
    }
    const timer = setTimeout(() => setTick((n) => n + 1), SETUP_RESET_RETRY_MS - since);
    return () => clearTimeout(timer);
  }, [needed, tick, attempt]);

  useProcessEvent(
    'app-focused',
    () => {
      if (!inFlight.current) attempt();
    },
    needed,
  );
}
