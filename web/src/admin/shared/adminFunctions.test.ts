import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  canEditMember,
  countChange,
  focusColor,
  focusPercent,
  formatActiveTime,
  formatRelativeTime,
  initialsOf,
  percentChange,
  presenceOf,
  todayRosterParams,
} from './adminFunctions';
import { generateMemberPassword } from './memberPassword';

const NOW = 1_700_000_000;

describe('admin functions', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW * 1000);
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    [null, 'offline'],
    [0, 'offline'],
    [NOW - 299, 'active'],
    [NOW - 300, 'idle'],
    [NOW - 1799, 'idle'],
    [NOW - 1800, 'offline'],
    [NOW + 500, 'active'],
  ])('presence of last seen %s is %s', (lastSeen, presence) => {
    expect(presenceOf(lastSeen)).toBe(presence);
  });

  it.each([
    [null, 'Never'],
    [NOW - 30, '30s ago'],
    [NOW - 120, '2m ago'],
    [NOW - 7200, '2h ago'],
    [NOW - 86400, 'yesterday'],
    [NOW - 3 * 86400, '3d ago'],
  ])('relative time of %s reads %s', (ts, text) => {
    expect(formatRelativeTime(ts, 'en-US', 'Never').replace(/\s/g, '')).toBe(text.replace(/\s/g, ''));
  });

  it.each([
    ['fr', NOW - 1128 * 86400, 'il y a 1 128 j'],
    ['ru', NOW - 3 * 3600, '3 ч назад'],
    ['es', NOW - 300, 'hace 5 min'],
    ['en-US', NOW + 600, 'now'],
  ])('%s writes the past in words, never with a minus sign', (language, ts, text) => {
    const shown = formatRelativeTime(ts, language, 'Never');
    expect(shown.replace(/\s/g, ' ')).toBe(text);
    expect(shown).not.toMatch(/[-\u2212]\s?\d/);
  });

  it.each([
    [0, '0:00'],
    [3725, '1:02'],
    [90000, '25:00'],
    [-5, '0:00'],
    [59.9, '0:00'],
  ])('active time of %s is %s', (s, text) => expect(formatActiveTime(s)).toBe(text));

  it.each([
    ['ann lee smith', 'AL'],
    ['  ', '?'],
    ['', '?'],
    ['bob', 'B'],
    // Direction and other invisible format characters are not letters of the name.
    ['\u200Eann \u200Flee', 'AL'],
    ['\u202Bزيد \u202Cعلي', 'زع'],
    ['\u2066Émile\u2069 \u2067Zola', 'ÉZ'],
    ['\u202E\u202D', '?'],
    ['\uFEFF\u200Bbob', 'B'],
  ])('initials of %j are %s', (name, initials) => expect(initialsOf(name)).toBe(initials));

  it.each([
    [75, 'var(--data-mint)'],
    [74, 'var(--data-amber)'],
    [60, 'var(--data-amber)'],
    [59, 'var(--data-rose)'],
  ])('focus %s is drawn in %s', (p, colour) => expect(focusColor(p)).toBe(colour));

  it.each([
    [0, 0],
    [72.5, 72.5],
    [100, 100],
    [1e9, null],
    [-1, null],
    [100.1, null],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
    [null, null],
    ['80', null],
  ])('focus figure %s shows as %s', (value, shown) => expect(focusPercent(value)).toBe(shown));

  it('computes day-over-day deltas', () => {
    expect(percentChange(100, 0)).toBeUndefined();
    expect(percentChange(100, 100)).toEqual({ text: '0%', dir: 'up' });
    expect(percentChange(50, 200)).toEqual({ text: '75%', dir: 'down' });
    expect(countChange(5, 8)).toEqual({ text: '\u22123', dir: 'down' });
    expect(countChange(8, 5)).toEqual({ text: '+3', dir: 'up' });
    expect(countChange(4, 4)).toBeUndefined();
  });

  it('lets only other employees that may be managed or removed be edited', () => {
    const e = { id: 'a', role: 'employee' };
    expect(canEditMember(e, 'me')).toBe(true);
    expect(canEditMember(e, 'a')).toBe(false);
    expect(canEditMember({ ...e, role: 'admin' }, 'me')).toBe(false);
    expect(canEditMember({ ...e, role: 'owner' }, 'me')).toBe(false);
    expect(canEditMember({ ...e, can_manage_account: false }, 'me')).toBe(true);
    expect(canEditMember({ ...e, can_manage_account: false, can_remove_membership: false }, 'me')).toBe(false);
  });

  it('gives today at local midnight with the web view time zone', () => {
    const p = todayRosterParams();
    expect(p.day).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    expect(p.timezone).toBe(Intl.DateTimeFormat().resolvedOptions().timeZone);
    const midnight = new Date(p.dayStart * 1000);
    expect([midnight.getHours(), midnight.getMinutes()]).toEqual([0, 0]);
    expect(NOW - p.dayStart).toBeLessThan(86400 + 3600);
  });
});

describe('generateMemberPassword', () => {
  it('draws ten letters of the unambiguous alphabet from the cryptographic source', () => {
    const spy = vi.spyOn(crypto, 'getRandomValues');
    const a = generateMemberPassword();
    expect(spy).toHaveBeenCalled();
    spy.mockRestore();
    expect(a).toMatch(/^[abcdefghijkmnpqrstuvwxyz23456789]{10}$/);
    expect(generateMemberPassword()).not.toBe(a);
  });
});
