import { useCallback, useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { TrackingState } from '../bridge/records';
import { useProcessEvent } from '../bridge/useProcessEvent';

const STATES: readonly string[] = ['tracking', 'idle', 'paused', 'stopped'];

function isTrackingState(value: unknown): value is TrackingState {
  return typeof value === 'string' && STATES.includes(value);
}

// The process's recording state while ready: read once, then followed by its events. The read's
// answer is older than any event or pause switch that came after it was sent, so it yields to them.
export function useTrackingState(ready: boolean) {
  const [state, setState] = useState<TrackingState>('tracking');
  const changes = useRef(0);
  const change = useCallback((next: TrackingState) => {
    changes.current += 1;
    setState(next);
  }, []);
  useEffect(() => {
    if (!ready) return;
    let current = true;
    const sentAt = changes.current;
    invokeCommand<unknown>('tracking_state')
      .then((answer) => {
        if (current && changes.current === sentAt && isTrackingState(answer)) setState(answer);
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [ready]);
  useProcessEvent<unknown>(
    'tracking-state',
    (payload) => {
      if (isTrackingState(payload)) change(payload);
    },
    ready,
  );
  return [state, change] as const;
}
