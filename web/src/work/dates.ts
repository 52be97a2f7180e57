const pad = (n: number) => String(n).padStart(2, '0');

// A date as the local calendar day YYYY-MM-DD.
export function localDay(date: Date = new Date()): string {
  return `${String(date.getFullYear()).padStart(4, '0')}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function daysAhead(days: number, from: Date = new Date()): string {
  return localDay(new Date(from.getFullYear(), from.getMonth(), from.getDate() + days));
}

// Monday of the week of `today` (weeks start on Monday).
export function mondayOf(today: Date = new Date()): string {
  return daysAhead(-((today.getDay() + 6) % 7), today);
}

export function firstOfMonth(today: Date = new Date()): string {
  return localDay(new Date(today.getFullYear(), today.getMonth(), 1));
}
