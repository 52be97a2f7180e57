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

  describe('adds only the rows after the settled ones, giving what a full derivation gives', () => {
    const row = (hours: number, duration_s: number, app_name = 'Code') => ({
      ts: DAY + hours * H,
      app_name,
      duration_s,
    });
    // A 12-hour axis of 900-s slots; grown by 200 s, the last row ties with Code in the slot at 03:00.
    const shownRows = [row(1.5, 900), row(2, 1200, 'Mail'), row(3, 300), row(3.1, 100, 'Mail')];
    const grown = (rows: typeof shownRows, by: number) => {
      const last = rows[rows.length - 1];
      return [...rows.slice(0, -1), { ...last, duration_s: last.duration_s + by }];
    };
    const at = (timeline: typeof shownRows, now = DAY + 11 * H, dayStart = DAY): Days => ({
      today: data({ timeline }),
      previous: data(),
      dayStart,
      now,
    });
    it.each([
      ['the last row grown', at(grown(shownRows, 200))],
      ['the last row grown into the next slots', at(grown(shownRows, 2000))],
      ['rows appended', at([...grown(shownRows, 50), row(3.2, 300, 'Mail'), row(5, 60, 'Term')])],
      ['an earlier row shorter', at(shownRows.map((r, i) => (i === 1 ? { ...r, duration_s: 60 } : r)))],
      ['an earlier row moved', at(shownRows.map((r, i) => (i === 1 ? { ...r, ts: r.ts + 2 * H } : r)))],
      ['an earlier row of another app', at(shownRows.map((r, i) => (i === 1 ? { ...r, app_name: 'X' } : r)))],
      ['the last row replaced', at([...shownRows.slice(0, -1), row(3.1, 100, 'Term')])],
      ['the last row gone', at(shownRows.slice(0, -1))],
      ['a row before the first', at([row(1.1, 60), ...shownRows])],
      ['a row appended before the first hour', at([...shownRows, row(0.5, 60)])],
      ['an hour later', at(grown(shownRows, 10), DAY + 12 * H + 1)],
      ['past midnight', at([row(24.5, 60)], DAY + 26 * H, DAY + 24 * H)],
      ['empty', at([])],
    ])('%s', (_name, next) => {
      const shown = nextDayView(undefined, at(shownRows));
      const { axis, runs, series } = nextDayView(shown, next);
      const full = nextDayView(undefined, next);
      expect({ axis, runs, series }).toStrictEqual({ axis: full.axis, runs: full.runs, series: full.series });
    });

    it('keeps the tally of the settled rows while only the last row grows', () => {
      const shown = nextDayView(undefined, at(shownRows));
      const next = nextDayView(shown, at(grown(shownRows, 200)));
      expect(next.settled.slots.every((apps, k) => apps === shown.settled.slots[k])).toBe(true);
    });

    it('from an empty day, poll by poll as rows come and grow', () => {
      let shown = nextDayView(undefined, at([]));
      let rows: typeof shownRows = [];
      for (let k = 0; k < 40; k++) {
        rows = k % 3 === 0 ? [...rows, row(1 + k / 8, 30, ['Code', 'Mail', 'Term'][k % 5 % 3])] : grown(rows, 90);
        shown = nextDayView(shown, at(rows, DAY + 8 * H + k));
        const full = nextDayView(undefined, at(rows, DAY + 8 * H + k));
        expect([shown.runs, shown.series]).toStrictEqual([full.runs, full.series]);
      }
    });
  });
});
