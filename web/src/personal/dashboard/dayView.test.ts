import { describe, expect, it } from 'vitest';
import type { DashboardData } from '../../bridge/records';
import { type Days, nextDayView } from './dayView';
import { hourlySeries, timelineAxis, timelineRuns } from './derive';

const H = 3600;
// Local midnight in a zone 5 h 45 min ahead of UTC: neither the hours of the axis nor those of the
// series start on a whole UTC hour there.
const DAY = 1_765_756_800 - (5 * H + 45 * 60);

const data = (extra: Partial<DashboardData> = {}): DashboardData => ({
  total_active_s: 120,
  top_app: 'Code',
  by_app: [{ app_name: 'Code', total_s: 120 }],
  timeline: [
    { ts: DAY + 2 * H + 600, app_name: 'Code', duration_s: 60 },
    { ts: DAY + 3 * H, app_name: 'Code', duration_s: 60 },
  ],
  keypresses: 5,
  screenshots: 0,
  ...extra,
});
const days = (now: number, today = data()): Days => ({ today, previous: data(), dayStart: DAY, now });
const T = DAY + 4 * H + 120;

describe('the dashboard view of a poll', () => {
  it('keeps the shown view when a poll brings equal answers', () => {
    const shown = nextDayView(undefined, days(T));
    expect(nextDayView(shown, days(T + 3))).toBe(shown);
  });

  it('keeps unchanged parts when the answer changed elsewhere', () => {
    const shown = nextDayView(undefined, days(T));
    const next = nextDayView(shown, days(T + 3, data({ keypresses: 6 })));
    expect(next.today.keypresses).toBe(6);
    expect([next.today.timeline, next.today.by_app, next.previous]).toEqual([
      shown.today.timeline,
      shown.today.by_app,
      shown.previous,
    ]);
    expect(next.today.timeline).toBe(shown.today.timeline);
    expect([next.axis, next.runs, next.series]).toStrictEqual([shown.axis, shown.runs, shown.series]);
    expect(next.runs).toBe(shown.runs);
  });

  it('derives as afresh at every second, also where hours of the axis and of the day end', () => {
    // Each second around every quarter hour over three hours, in order.
    const seconds = Array.from({ length: 12 }, (_, q) => Math.ceil((DAY + 3 * H) / 900 + q) * 900)
      .flatMap((quarter) => [quarter - 2, quarter - 1, quarter, quarter + 1, quarter + 2, quarter + 450]);
    let shown = nextDayView(undefined, days(seconds[0]));
    for (const now of seconds) {
      shown = nextDayView(shown, days(now));
      const axis = timelineAxis(data().timeline, DAY, now);
      expect(shown.axis).toStrictEqual(axis);
      expect(shown.runs).toStrictEqual(timelineRuns(data().timeline, axis));
      expect(shown.series).toStrictEqual(hourlySeries(data().timeline, DAY, now));
    }
  });

  it('derives again for a new timeline or a new day', () => {
    const shown = nextDayView(undefined, days(T));
    const longer = data({ timeline: [...data().timeline, { ts: DAY + 3 * H + 60, app_name: 'Mail', duration_s: 600 }] });
    expect(nextDayView(shown, days(T + 3, longer)).series).toStrictEqual(
      hourlySeries(longer.timeline, DAY, T + 3),
    );
    const tomorrow = nextDayView(shown, { ...days(DAY + 28 * H), dayStart: DAY + 24 * H });
    expect(tomorrow.series).toStrictEqual(hourlySeries(data().timeline, DAY + 24 * H, DAY + 28 * H));
  });
});
