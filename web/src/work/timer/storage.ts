import type { QueuedEntry, RejectedEntry, StoredTimer } from '../records';

// Where one (user, workspace) pair keeps its timer, its queue and its rejected entries.
export type TimerKeys = { timer: string; queue: string; rejected: string; dismissed: string };

export function timerKeys(userId: string | null, businessId: string | null): TimerKeys {
  const scope = JSON.stringify([userId, businessId]);
  const queue = `vemto.timerQueue:v2:${scope}`;
  return {
    timer: `vemto.timer:v2:${scope}`,
    queue,
    rejected: `${queue}:rejected`,
    dismissed: `${queue}:rejectedDismissed`,
  };
}

export const legacyTimerKey = (label: string) => `vemto.timer:${label}`;
export const legacyQueueKey = (label: string) => `vemto.timerQueue:${label}`;

// Missing, null, broken JSON or a failed read all read as nothing.
export function readJson(key: string): unknown {
  try {
    const text = window.localStorage.getItem(key);
    return text === null ? null : (JSON.parse(text) as unknown);
  } catch {
    return null;
  }
}

// Throws when the storage refuses the write.
export function writeJson(key: string, value: unknown) {
  window.localStorage.setItem(key, JSON.stringify(value));
}

export function removeKey(key: string) {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // nothing stored can be removed either
  }
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null;

export function readTimer(key: string): StoredTimer | null {
  const value = readJson(key);
  if (!isObject(value) || typeof value.taskId !== 'string' || typeof value.startedAt !== 'number') return null;
  return value as StoredTimer;
}

export function readQueue(key: string): QueuedEntry[] {
  const value = readJson(key);
  if (!Array.isArray(value)) return [];
  return value.filter((e): e is QueuedEntry => isObject(e) && typeof e.client_uuid === 'string');
}

export function readRejected(key: string): RejectedEntry[] {
  const value = readJson(key);
  if (!Array.isArray(value)) return [];
  return value.filter(
    (e): e is RejectedEntry => isObject(e) && isObject(e.entry) && typeof e.entry.client_uuid === 'string',
  );
}

// Appends unless an entry with the same client_uuid is queued already.
export function appendToQueue(key: string, entry: QueuedEntry) {
  const queue = readQueue(key);
  if (queue.some((e) => e.client_uuid === entry.client_uuid)) return;
  writeJson(key, [...queue, entry]);
}

// Re-reads first so that entries queued meanwhile stay.
export function removeFromQueue(key: string, clientUuid: string) {
  writeJson(
    key,
    readQueue(key).filter((e) => e.client_uuid !== clientUuid),
  );
}

export function addRejected(key: string, rejected: RejectedEntry) {
  const list = readRejected(key).filter((r) => r.entry.client_uuid !== rejected.entry.client_uuid);
  writeJson(key, [...list, rejected]);
}

// The newest rejection, unless the user dismissed exactly that one.
export function shownRejection(keys: TimerKeys): RejectedEntry | null {
  const list = readRejected(keys.rejected);
  const last = list[list.length - 1];
  if (!last) return null;
  const dismissed = readJson(keys.dismissed);
  if (isObject(dismissed) && dismissed.client_uuid === last.entry.client_uuid && dismissed.error === last.error) {
    return null;
  }
  return last;
}

export function dismissRejection(keys: TimerKeys) {
  const last = readRejected(keys.rejected).at(-1);
  if (!last) return;
  writeJson(keys.dismissed, { client_uuid: last.entry.client_uuid, error: last.error });
}
