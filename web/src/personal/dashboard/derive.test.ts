import { describe, expect, it } from 'vitest';
import type { Seg } from '../../bridge/records';
import {
  appColor,
  hourlySeries,
  percentChange,
  screenshotDifference,
  timelineAxis,
  timelineRuns,
} from './derive';

const H = 3600;
const DAY = 1_765_756_800; // a midnight (UTC)
const seg = (ts: number, duration_s: number, app_name = 'Code'): Seg => ({ ts, app_name, duration_s });

describe('timeline axis', () => {
  it.each([
    ['08:10 to 17:20', [seg(DAY + 8 * H + 600, 60)], DAY + 17 * H + 1200, 8, 18, 2],
    ['just after midnight, empty', [], DAY + 120, 0, 1, 1],
    ['00:05 to 23:59', [seg(DAY + 300, 60)], DAY + 24 * H - 60, 0, 24, 4],
  ])('%s', (_name, timeline, now, startHour, endHour, step) => {
    const axis = timelineAxis(timeline, DAY, now);
    expect([axis.start, axis.end]).toEqual([DAY + startHour * H, DAY + endHour * H]);
    expect(axis.ticks).toEqual(
      Array.from({ length: (endHour - startHour) / step + 1 }, (_, k) => DAY + (startHour + k * step) * H),
    );
  });
});

describe('timeline runs', () => {
  const twelveHours = timelineAxis([seg(DAY, 1)], DAY, DAY + 12 * H); // 900-s slots
  const slotOf = (runs: ReturnType<typeof timelineRuns>, at: number) =>
    runs.find((r) => r.start <= at && at < r.start + r.length)!;

  it('a slot is active from 34 % of its length and goes to the app that first got seconds on a tie', () => {
    const runs = timelineRuns(
      [seg(DAY, 306, 'A'), seg(DAY + 900, 305, 'B'), seg(DAY + 1800, 200, 'C'), seg(DAY + 2000, 200, 'D')],
      twelveHours,
    );
    expect(slotOf(runs, DAY)).toMatchObject({ kind: 'active', app: 'A', length: 900 });
    expect(slotOf(runs, DAY + 900).kind).toBe('idle');
    expect(slotOf(runs, DAY + 1800).app).toBe('C');
  });

  it('merges neighbouring slots and always covers the whole axis', () => {
    const runs = timelineRuns([seg(DAY, 2700, 'A')], twelveHours);
    expect(runs.map((r) => [r.kind, r.length])).toEqual([
      ['active', 2700],
      ['idle', 12 * H - 2700],
    ]);
    expect(timelineRuns([], twelveHours)).toEqual([{ kind: 'idle', app: undefined, start: DAY, length: 12 * H }]);
  });

  it('slots are 75 s just after midnight', () => {
    const axis = timelineAxis([], DAY, DAY + 60);
    expect(timelineRuns([seg(DAY, 30)], axis)[0]).toMatchObject({ kind: 'active', length: 75 });
  });
});

describe('derived values', () => {
  it('hourly series counts an interval whole in its start hour, with at least two bins', () => {
    expect(hourlySeries([], DAY, DAY + 10)).toEqual([0, 0]);
    expect(hourlySeries([seg(DAY + H - 10, 100), seg(DAY + 2 * H, 5)], DAY, DAY + 2 * H + 60)).toEqual([100, 0, 5]);
  });

  it.each([
    [3600, 0, undefined],
    [3600, undefined, undefined],
    [0, 200, { text: '100%', dir: 'down' }],
    [150, 100, { text: '50%', dir: 'up' }],
    [100, 100, { text: '0%', dir: 'up' }],
    [1, 8, { text: '87%', dir: 'down' }], // -87.5 goes to -87
  ])('percentage change %d against %s', (today, previous, expected) => {
    expect(percentChange(today, previous)).toEqual(expected);
  });

  it.each([
    [3, 1, { text: '+2', dir: 'up' }],
    [1, 3, { text: '-2', dir: 'down' }],
    [2, 2, undefined],
    [2, undefined, undefined],
  ])('screenshot difference %d against %s', (today, previous, expected) => {
    expect(screenshotDifference(today, previous)).toEqual(expected);
  });

  it('colours follow the rank and wrap after six; unknown names take the first', () => {
    const apps = 'ABCDEFGH'.split('');
    expect(['A', 'B', 'G', 'H', 'Z'].map((n) => appColor(n, apps))).toEqual([
      'var(--data-lavender)',
      'var(--data-mint)',
      'var(--data-lavender)',
      'var(--data-mint)',
      'var(--data-lavender)',
    ]);
  });
});
