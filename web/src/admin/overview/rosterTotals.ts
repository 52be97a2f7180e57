import type { RosterEntry } from '../../bridge/records';
import { focusPercent, presenceOf } from '../shared/adminFunctions';

export type RosterTotals = {
  recorded: number;
  yesterday: number;
  present: number;
  count: number;
  avgFocus: number | null;
  shotsToday: number;
  shotsYesterday: number;
};

// The figures above the roster table; an unloaded roster counts as empty.
export function rosterTotals(roster: RosterEntry[] | null): RosterTotals {
  const list = roster ?? [];
  const sum = (pick: (e: RosterEntry) => number | undefined | null) => list.reduce((s, e) => s + (pick(e) ?? 0), 0);
  const focus = list.map((e) => focusPercent(e.focus_pct_today)).filter((f) => f !== null);
  return {
    recorded: sum((e) => e.active_today_s),
    yesterday: sum((e) => e.active_yesterday_s),
    present: list.filter((e) => presenceOf(e.last_seen) !== 'offline').length,
    count: list.length,
    avgFocus: focus.length ? Math.round(focus.reduce((s, f) => s + f, 0) / focus.length) : null,
    shotsToday: sum((e) => e.screenshots_today),
    shotsYesterday: sum((e) => e.screenshots_yesterday),
  };
}
