import { invokeCommand } from './invoke';

// The one place the page asks for `permissions_status`. On some desktops the answer waits on the
// desktop, so there is never more than one call out: the next starts only after the last answer,
// and everyone who wants rows meanwhile shares it.
type Watcher = { onRows: (rows: unknown) => void; intervalMs: number };
type Waiter = { resolve: (rows: unknown) => void; reject: (err: unknown) => void };

const watchers = new Set<Watcher>();
let waiters: Waiter[] = [];
let asking = false;
let timer: ReturnType<typeof setTimeout> | undefined;

function schedule(): void {
  clearTimeout(timer);
  timer = undefined;
  if (asking) return;
  if (waiters.length > 0) {
    void ask();
    return;
  }
  if (watchers.size === 0) return;
  timer = setTimeout(() => void ask(), Math.min(...[...watchers].map((w) => w.intervalMs)));
}

async function ask(): Promise<void> {
  clearTimeout(timer);
  timer = undefined;
  asking = true;
  const answering = waiters;
  waiters = [];
  try {
    const rows = await invokeCommand('permissions_status');
    answering.forEach((w) => w.resolve(rows));
    [...watchers].forEach((w) => w.onRows(rows));
  } catch (err) {
    answering.forEach((w) => w.reject(err));
  } finally {
    asking = false;
    schedule();
  }
}

// The answer of a call that starts no earlier than now (after the one out, if any).
export function nextPermissionRows(): Promise<unknown> {
  return new Promise((resolve, reject) => {
    waiters.push({ resolve, reject });
    schedule();
  });
}

// Hands `onRows` every answer (failures are skipped), asking at once and then `intervalMs` after
// each answer, for as long as it watches; the shortest interval of all watchers counts. Answers the
// function that stops watching.
export function watchPermissionRows(onRows: (rows: unknown) => void, intervalMs: number): () => void {
  const watcher = { onRows, intervalMs };
  watchers.add(watcher);
  if (!asking) void ask();
  return () => {
    watchers.delete(watcher);
    schedule();
  };
}
