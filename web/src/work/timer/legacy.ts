import type { WorkContext } from '../records';
import { newUuid } from './entry';
import {
  type TimerKeys,
  appendToQueue,
  legacyQueueKey,
  legacyTimerKey,
  readJson,
  readQueue,
  readTimer,
  removeKey,
  writeJson,
} from './storage';

// Moves a timer and queued entries of the older per-label storage into this workspace's keys,
// but only what belongs to one of its tasks.
export function migrateLegacy(label: string, ctx: WorkContext, keys: TimerKeys) {
  if (!label) return;
  const taskIds = new Set((Array.isArray(ctx.tasks) ? ctx.tasks : []).map((t) => t.id));
  try {
    const oldTimer = readTimer(legacyTimerKey(label));
    if (oldTimer && taskIds.has(oldTimer.taskId) && !readTimer(keys.timer)) {
      writeJson(keys.timer, { ...oldTimer, clientUuid: newUuid() });
      removeKey(legacyTimerKey(label));
    }
    if (!Array.isArray(readJson(legacyQueueKey(label)))) return;
    const oldQueue = readQueue(legacyQueueKey(label));
    const mine = oldQueue.filter((e) => taskIds.has(e.task_id));
    if (mine.length === 0) return;
    for (const entry of mine) appendToQueue(keys.queue, entry);
    const rest = oldQueue.filter((e) => !taskIds.has(e.task_id));
    if (rest.length) writeJson(legacyQueueKey(label), rest);
    else removeKey(legacyQueueKey(label));
  } catch {
    // storage refused: both keys stay for the next load
  }
}
