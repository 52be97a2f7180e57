import { useCallback, useEffect, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { TrackingState } from '../bridge/records';
import { useNewestAnswer } from '../bridge/useNewestAnswer';
import { useProcessEvent } from '../bridge/useProcessEvent';

const STATES: readonly string[] = ['tracking', 'idle', 'paused', 'stopped'];

function isTrackingState(value: unknown): value is TrackingState {
  return typeof value === 'string' && STATES.includes(value);
}

// The process's recording state while ready: read once, then followed by its events. The read's
// answer is older than any event or pause switch that came after it was sent, so it yields to them.
export function useTrackingState(ready: boolean) {
  const [state, setState] = useState<TrackingState>('tracking');
  const newest = useNewestAnswer();
  const change = useCallback(
    (next: TrackingState) => {
      newest.drop();
      setState(next);
    },
    [newest],
  );
  useEffect(() => {
    if (!ready) return;
    const ticket = newest.next();
    invokeCommand('tracking_state')
      .then((answer) => {
        if (ticket.isNewest() && isTrackingState(answer)) setState(answer);
      })
      .catch(() => undefined);
    return newest.drop;
  }, [ready, newest]);
  useProcessEvent<unknown>(
    'tracking-state',
    (payload) => {
      if (isTrackingState(payload)) change(payload);
    },
    ready,
  );
  return [state, change] as const;
}
