// Numbers, clock times and durations of the personal screens, in the interface language. The
// 24-hour clock and the unit letters stay as they are in every language.

// Making a formatter costs far more than using one, and the screens format on every poll: one of
// each kind per language is kept.
const formatters = new Map<string, Intl.NumberFormat | Intl.DateTimeFormat>();

function formatter<T extends Intl.NumberFormat | Intl.DateTimeFormat>(kind: string, language: string, make: () => T): T {
  const key = `${kind}|${language}`;
  let found = formatters.get(key) as T | undefined;
  if (!found) {
    found = make();
    formatters.set(key, found);
  }
  return found;
}

export function formatCount(n: number, language: string): string {
  return formatter('count', language, () => new Intl.NumberFormat(language)).format(n);
}

// Two-digit hour and minute on the 24-hour clock.
export function clockTime(ts: number, language: string): string {
  const make = () => new Intl.DateTimeFormat(language, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
  return formatter('clock', language, make).format(new Date(ts * 1000));
}

// Hours, minutes and seconds in the language's own time format.
export function fullTime(ts: number, language: string): string {
  return formatter('time', language, () => new Intl.DateTimeFormat(language, { timeStyle: 'medium' })).format(
    new Date(ts * 1000),
  );
}

// The weekday, month and day of the local day that holds `ts`.
export function dayDate(ts: number, language: string): string {
  const make = () => new Intl.DateTimeFormat(language, { weekday: 'long', month: 'short', day: 'numeric' });
  return formatter('day', language, make).format(new Date(ts * 1000));
}

// 1h 5m, 2m 5s, 42s.
export function durationText(s: number): string {
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  if (h > 0) return `${h}h ${m}m`;
  if (m > 0) return `${m}m ${s % 60}s`;
  return `${s % 60}s`;
}
