// Pure helpers every admin screen shares: presence, times, initials, colours and deltas.
export type Presence = 'active' | 'idle' | 'offline';
export type Delta = { text: string; dir: 'up' | 'down' };
export type RosterParams = { day: string; timezone: string; dayStart: number };

export const avatarPalette: readonly { bg: string; fg: string }[] = [
  { bg: 'var(--accent-weak)', fg: 'var(--accent)' },
  { bg: 'color-mix(in srgb, var(--data-mint) 20%, transparent)', fg: 'var(--data-mint)' },
  { bg: 'color-mix(in srgb, var(--data-rose) 18%, transparent)', fg: 'var(--data-rose)' },
  { bg: 'color-mix(in srgb, var(--data-amber) 22%, transparent)', fg: 'var(--data-amber)' },
  { bg: 'color-mix(in srgb, var(--data-sky) 20%, transparent)', fg: 'var(--data-sky)' },
];

export const paletteOf = (rowIndex: number) => avatarPalette[rowIndex % avatarPalette.length]!;

export function presenceOf(lastSeen: number | null | undefined): Presence {
  if (!lastSeen) return 'offline';
  const age = Date.now() / 1000 - lastSeen;
  if (age < 300) return 'active';
  if (age < 1800) return 'idle';
  return 'offline';
}

// One formatter per language: building one costs more than formatting a thousand rows. The
// narrow style is the compact one, but some languages write its past with a minus sign
// ("-3 j"): those get the short style, which says "ago" in words.
const relativeFormats = new Map<string, Intl.RelativeTimeFormat>();
function relativeFormat(language: string): Intl.RelativeTimeFormat {
  let format = relativeFormats.get(language);
  if (!format) {
    format = new Intl.RelativeTimeFormat(language, { numeric: 'auto', style: 'narrow' });
    if (/[-\u2212]\s?\d/.test(format.format(-5, 'minute'))) {
      format = new Intl.RelativeTimeFormat(language, { numeric: 'auto', style: 'short' });
    }
    relativeFormats.set(language, format);
  }
  return format;
}

// How long ago a time was; a time ahead of this machine's clock reads as now.
export function formatRelativeTime(ts: number | null | undefined, language: string, fallback: string): string {
  if (!ts) return fallback;
  const r = Math.min(0, Math.round(ts - Date.now() / 1000));
  const a = -r;
  const format = relativeFormat(language);
  if (a < 60) return format.format(r, 'second');
  if (a < 3600) return format.format(Math.round(r / 60), 'minute');
  if (a < 86400) return format.format(Math.round(r / 3600), 'hour');
  return format.format(Math.round(r / 86400), 'day');
}

export function formatActiveTime(seconds: number): string {
  const s = Math.max(0, seconds | 0);
  const minutes = Math.floor(s / 60) % 60;
  return `${Math.floor(s / 3600)}:${String(minutes).padStart(2, '0')}`;
}

const two = (n: number) => String(n).padStart(2, '0');

// A local calendar date as YYYY-MM-DD.
export function localDate(d: Date): string {
  return `${String(d.getFullYear()).padStart(4, '0')}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

export function webViewTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}

export function todayRosterParams(): RosterParams {
  const now = new Date();
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  return { day: localDate(now), timezone: webViewTimeZone(), dayStart: Math.floor(midnight.getTime() / 1000) };
}

// The first letters of the first two words, past invisible format characters (direction marks
// and isolates, zero-width characters), which would otherwise be taken as the letter.
export function initialsOf(name: string): string {
  const words = name
    .replace(/\p{Cf}/gu, '')
    .split(/\s+/)
    .filter((w) => w !== '');
  const initials = words
    .slice(0, 2)
    .map((w) => String.fromCodePoint(w.codePointAt(0)!).toUpperCase())
    .join('');
  return initials || '?';
}

// A focus percentage from the service, or null (shown as a dash) when it is not a finite number
// from 0 to 100.
export function focusPercent(value: unknown): number | null {
  return typeof value === 'number' && value >= 0 && value <= 100 ? value : null;
}

export function focusColor(percent: number): string {
  if (percent >= 75) return 'var(--data-mint)';
  if (percent >= 60) return 'var(--data-amber)';
  return 'var(--data-rose)';
}

export function percentChange(today: number, yesterday: number): Delta | undefined {
  if (!(yesterday > 0)) return undefined;
  const n = Math.round(((today - yesterday) / yesterday) * 100);
  return { text: `${Math.abs(n)}%`, dir: n >= 0 ? 'up' : 'down' };
}

export function countChange(today: number, yesterday: number): Delta | undefined {
  const n = today - yesterday;
  if (n === 0) return undefined;
  return { text: `${n > 0 ? '+' : '\u2212'}${Math.abs(n)}`, dir: n > 0 ? 'up' : 'down' };
}

// Who may be edited from a roster row: employees other than oneself that the service lets us
// manage or remove.
export function canEditMember(
  entry: { id: string; role: string; can_manage_account?: boolean; can_remove_membership?: boolean },
  currentUserId: string | null | undefined,
): boolean {
  return (
    entry.role === 'employee' &&
    entry.id !== currentUserId &&
    (entry.can_manage_account !== false || entry.can_remove_membership !== false)
  );
}
