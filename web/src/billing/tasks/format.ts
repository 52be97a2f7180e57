// Whole hours and minutes, minutes rounded down, negatives as zero: 3h 05m, 45m, 0m.
export function formatLogged(seconds: number): string {
  const minutes = Math.floor(Math.max(0, Number.isFinite(seconds) ? seconds : 0) / 60);
  const hours = Math.floor(minutes / 60);
  if (hours === 0) return `${minutes}m`;
  return `${hours}h ${String(minutes % 60).padStart(2, '0')}m`;
}

// A part of a whole as a whole percentage, halves up; "—" when the whole is zero.
export function formatShare(part: number, whole: number): string {
  if (!whole) return '—';
  return `${Math.floor((200 * part + whole) / (2 * whole))}%`;
}

// The local hours and minutes of an ISO date-time; empty when it does not parse.
export function formatTimeOfDay(iso: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return '';
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(date.getHours())}:${pad(date.getMinutes())}`;
}
