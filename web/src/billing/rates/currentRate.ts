import type { RateRecord } from '../billingApi';

// A member's records, newest start first.
export function ratesNewestFirst(records: RateRecord[], userId: string): RateRecord[] {
  return records
    .filter((r) => r.user_id === userId)
    .sort((a, b) => (a.effective_from < b.effective_from ? 1 : a.effective_from > b.effective_from ? -1 : 0));
}

// The record in force on a day: the latest start on or before it. Of two with the same start,
// the one listed first by the service counts.
export function currentRate(records: RateRecord[], userId: string, today: string): RateRecord | undefined {
  return ratesNewestFirst(records, userId).find((r) => r.effective_from <= today);
}
