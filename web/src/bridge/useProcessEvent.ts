import { useEffect, useRef } from 'react';
import { listen } from './window';

// Follows a process event while enabled; a failed subscription is ignored.
export function useProcessEvent<T>(name: string, handler: (payload: T) => void, enabled = true) {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    if (!enabled) return;
    let stop: Promise<(() => Promise<void>) | undefined>;
    try {
      stop = listen<T>(name, (payload) => latest.current(payload)).catch(() => undefined);
    } catch {
      return;
    }
    return () => {
      void stop.then((unlisten) => unlisten?.()).catch(() => undefined);
    };
  }, [name, enabled]);
}
