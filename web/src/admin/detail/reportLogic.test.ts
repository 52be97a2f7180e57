import { describe, expect, it } from 'vitest';
import { mergeBlocks, orderedBreakdown, timelineOf } from './activityLayout';
import { formatReportDuration, hostColor, hostOf, periodBounds } from '../../format/reportFormat';

// Dates are laid out in the test process's zone: the e2e tests cover named zones in the browser.
const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min).getTime() / 1000;

describe('report formatting', () => {
  it.each([
    [0, '0m'],
    [-10, '0m'],
    [299, '4m'],
    [2 * 3600 + 5 * 60, '2h 05m'],
  ])('duration %s reads %s', (s, text) => expect(formatReportDuration(s)).toBe(text));

  it('takes the host without www and leaves a text that is no URL as it is', () => {
    expect(hostOf('https://www.example.com/a?b')).toBe('example.com');
    expect(hostOf('not a url')).toBe('not a url');
    // h = 'a' (97) → 97 mod 6 = 1 → amber.
    expect(hostColor('a')).toBe('var(--data-amber)');
    expect(hostColor('x'.repeat(5000))).toMatch(/^var\(--data-/);
  });

  it('bounds a period by local midnights, across month ends, and refuses no date', () => {
    expect(periodBounds('2024-01-31', '2024-02-01')).toEqual({ from: local(2024, 1, 31), to: local(2024, 2, 2) });
    expect(Number.isNaN(periodBounds('', '2024-01-01').from)).toBe(true);
    expect(Number.isNaN(periodBounds('2024-02-30', '2024-03-01').from)).toBe(true);
  });
});

describe('activity layout', () => {
  const sample = (ts: number, duration_s: number, app_name = 'Code') => ({ ts, duration_s, app_name, window_title: null });

  it('orders the breakdown longest first, keeping the order of equals', () => {
    const apps = orderedBreakdown({
      samples: [],
      breakdown: [
        { app_name: 'short', duration_s: 5 },
        { app_name: 'long', duration_s: 50 },
        { app_name: 'tie', duration_s: 5 },
      ],
    });
    expect(apps.map((a) => a.app_name)).toEqual(['long', 'short', 'tie']);
    expect(apps[0]!.colour).toBe('var(--data-lavender)');
  });

  it('merges samples of one app less than 60 s apart and ignores empty ones', () => {
    const t0 = 1_700_000_000;
    expect(mergeBlocks([sample(t0, 60), sample(t0 + 119, 60)])).toEqual([{ app: 'Code', start: t0, duration: 179 }]);
    expect(mergeBlocks([sample(t0, 60), sample(t0 + 120, 60)])).toHaveLength(2);
    expect(mergeBlocks([sample(t0 + 5, 0), sample(t0, 60, 'Mail'), sample(t0 + 60, 60)])).toHaveLength(2);
  });

  it('spans whole hours with before, idle and after segments and spaced ticks', () => {
    const at = local(2024, 3, 5, 9, 20);
    const one = timelineOf([sample(at, 600)])!;
    expect(one.start).toBe(at - 20 * 60);
    expect(one.end).toBe(one.start + 3600);
    expect(one.segments.map((s) => [s.kind, s.end - s.start])).toEqual([
      ['before', 1200],
      ['app', 600],
      ['after', 1800],
    ]);
    expect(one.ticks).toEqual([one.start, one.end]);

    const long = timelineOf([sample(at, 60), sample(at + 120, 60), sample(at + 12 * 3600, 600)])!;
    expect(long.segments.map((s) => s.kind)).toEqual(['before', 'app', 'idle', 'app', 'idle', 'app', 'after']);
    expect((long.end - long.start) / 3600).toBe(13);
    expect(long.ticks.map((t) => (t - long.start) / 3600)).toEqual([0, 3, 6, 9, 12]);
  });
});
