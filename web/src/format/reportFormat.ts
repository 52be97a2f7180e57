// Formatting of the employee reports.
const two = (n: number) => String(n).padStart(2, '0');

export function formatReportDuration(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const hours = Math.floor(s / 3600);
  const minutes = Math.floor((s % 3600) / 60);
  return hours > 0 ? `${hours}h ${two(minutes)}m` : `${minutes}m`;
}

export function formatClock(ts: number): string {
  const d = new Date(ts * 1000);
  return `${two(d.getHours())}:${two(d.getMinutes())}`;
}

export function formatClockSeconds(ts: number): string {
  return `${formatClock(ts)}:${two(new Date(ts * 1000).getSeconds())}`;
}

export function hostOf(url: string): string {
  try {
    return new URL(url).hostname.replace(/^www\./, '');
  } catch {
    return url;
  }
}

const hostPalette = [
  'var(--data-rose)',
  'var(--data-amber)',
  'var(--data-teal)',
  'var(--data-mint)',
  'var(--data-sky)',
  'var(--data-lavender)',
];

export function hostColor(host: string): string {
  let h = 0;
  for (let i = 0; i < host.length; i++) h = (Math.imul(h, 31) + host.charCodeAt(i)) >>> 0;
  return hostPalette[h % hostPalette.length]!;
}

// Unix seconds of local midnight at the start of a YYYY-MM-DD date; NaN when it is no date.
function localMidnight(date: string, dayOffset = 0): number {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!match) return NaN;
  const [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const at = new Date(y, m - 1, d + dayOffset);
  const check = new Date(y, m - 1, d);
  if (check.getMonth() !== m - 1 || check.getDate() !== d) return NaN;
  return Math.floor(at.getTime() / 1000);
}

// The half-open bounds of a report period: local midnight of the first day up to local midnight
// after the last, so a day across a daylight-saving change lasts 23 or 25 hours.
export function periodBounds(fromDate: string, toDate: string): { from: number; to: number } {
  return { from: localMidnight(fromDate), to: localMidnight(toDate, 1) };
}
