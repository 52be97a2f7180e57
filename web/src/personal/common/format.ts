// Numbers, clock times and durations of the personal screens, in the interface language. The
// 24-hour clock and the unit letters stay as they are in every language.

export function formatCount(n: number, language: string): string {
  return new Intl.NumberFormat(language).format(n);
}

// Two-digit hour and minute on the 24-hour clock.
export function clockTime(ts: number, language: string): string {
  return new Intl.DateTimeFormat(language, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(
    new Date(ts * 1000),
  );
}

// Hours, minutes and seconds in the language's own time format.
export function fullTime(ts: number, language: string): string {
  return new Intl.DateTimeFormat(language, { timeStyle: 'medium' }).format(new Date(ts * 1000));
}

// 1h 5m, 2m 5s, 42s.
export function durationText(s: number): string {
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  if (h > 0) return `${h}h ${m}m`;
  if (m > 0) return `${m}m ${s % 60}s`;
  return `${s % 60}s`;
}
