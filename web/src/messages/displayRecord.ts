// What this machine remembers about shown messages, per user e-mail, in local storage. Storage
// failures are ignored; a record that cannot be read counts as empty.
export const DAY_MS = 86_400_000;
export const FETCH_SPACING_MS = 30_000;
export const SHOWN_SPACING_MS = 3_600_000;
export const WHATS_NEW_SEEN_KEY = 'vemto.whatsNewSeen';

export type MessageEntry = { done?: boolean; nextAt?: number };
export type DisplayRecord = { lastShownAt?: number; msgs: Record<string, MessageEntry> };
export type CloseResult = 'later' | 'dismissed' | 'cta' | 'submitted';

const recordKey = (user: string) => `vemto.messages:${user}`;

export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // the decision is made again next time
  }
}

export function readRecord(user: string): DisplayRecord {
  try {
    const parsed = JSON.parse(readStored(recordKey(user)) ?? 'null');
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) {
      const msgs = parsed.msgs && typeof parsed.msgs === 'object' && !Array.isArray(parsed.msgs) ? parsed.msgs : {};
      const lastShownAt = typeof parsed.lastShownAt === 'number' ? parsed.lastShownAt : undefined;
      return { lastShownAt, msgs };
    }
  } catch {
    // unreadable JSON counts as absent
  }
  return { msgs: {} };
}

export function writeRecord(user: string, record: DisplayRecord): void {
  writeStored(recordKey(user), JSON.stringify(record));
}

export function isEligible(entry: MessageEntry | undefined, now: number): boolean {
  if (!entry) return true;
  if (entry.done === true) return false;
  return typeof entry.nextAt !== 'number' || entry.nextAt <= now;
}

// A `repeat_days` that is not a number counts as 0: such a message does not come back.
export function repeatDaysOf(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

export function closedEntry(entry: MessageEntry, result: CloseResult, repeatDays: unknown, now: number): MessageEntry {
  if (result === 'later') return { ...entry, nextAt: now + DAY_MS };
  const days = repeatDaysOf(repeatDays);
  if (result === 'submitted' || days <= 0) return { ...entry, done: true };
  return { ...entry, nextAt: now + days * DAY_MS };
}
