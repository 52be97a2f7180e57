import type { QueuedEntry, StoredTimer } from '../records';
import type { StoppedTaskCapture } from '../../bridge/records';
import { localDay } from '../dates';

export const MIN_LOGGED_S = 60;
const MAX_LOGGED_S = 86_400;

// The smallest of the active seconds, the wall-clock span (halves up) and a day.
export function loggedSeconds(stopped: StoppedTaskCapture, startedAt: number): number {
  const wall = Math.floor((stopped.ended_at_ms - startedAt + 500) / 1000);
  return Math.min(stopped.total_active_s, wall, MAX_LOGGED_S);
}

export function newUuid(): string {
  return crypto.randomUUID();
}

// The entry a finished run leaves in the queue; `day` is the local day the run started.
export function timerEntry(timer: StoredTimer, stopped: StoppedTaskCapture, seconds: number): QueuedEntry {
  return {
    task_id: timer.taskId,
    day: localDay(new Date(timer.startedAt)),
    duration_s: seconds,
    source: 'timer',
    started_at: new Date(timer.startedAt).toISOString(),
    ended_at: new Date(stopped.ended_at_ms).toISOString(),
    client_uuid: typeof timer.clientUuid === 'string' && timer.clientUuid ? timer.clientUuid : newUuid(),
    note: '',
  };
}
