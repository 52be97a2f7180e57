// The local calendar day of the web view: its start at local midnight and the current second.
export function startOfToday(nowMs: number = Date.now()): number {
  const d = new Date(nowMs);
  d.setHours(0, 0, 0, 0);
  return Math.floor(d.getTime() / 1000);
}

// The exclusive end of "today so far": the current Unix second + 1.
export function nowSecond(nowMs: number = Date.now()): number {
  return Math.floor(nowMs / 1000) + 1;
}
