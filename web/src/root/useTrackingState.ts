import { useEffect, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { TrackingState } from '../bridge/records';
import { useProcessEvent } from './useProcessEvent';

const STATES: readonly string[] = ['tracking', 'idle', 'paused', 'stopped'];

function isTrackingState(value: unknown): value is TrackingState {
  return typeof value === 'string' && STATES.includes(value);
}

// The process's recording state while ready: read once, then followed by its events.
export function useTrackingState(ready: boolean) {
  const [state, setState] = useState<TrackingState>('tracking');
  useEffect(() => {
    if (!ready) return;
    let current = true;
    invokeCommand<unknown>('tracking_state')
      .then((answer) => {
        if (current && isTrackingState(answer)) setState(answer);
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [ready]);
  useProcessEvent<unknown>(
    'tracking-state',
    (payload) => {
      if (isTrackingState(payload)) setState(payload);
    },
    ready,
  );
  return [state, setState] as const;
}
