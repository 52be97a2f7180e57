import type { PrivacyAppCategory } from '../bridge/records';

// The screenshot skip list; every comparison ignores letter case.
const lower = (name: string) => name.toLowerCase();

export function holds(list: string[], name: string): boolean {
  const wanted = lower(name);
  return list.some((entry) => lower(entry) === wanted);
}

// The list with a typed name appended, or null when there is nothing to change.
export function withTyped(list: string[], typed: string): string[] | null {
  const name = typed.trim();
  if (!name || holds(list, name)) return null;
  return [...list, name];
}

export function customEntries(list: string[], categories: PrivacyAppCategory[]): string[] {
  const known = new Set(categories.flatMap((c) => c.apps.map(lower)));
  return list.filter((entry) => !known.has(lower(entry)));
}

export function toggled(list: string[], app: string): string[] {
  return holds(list, app) ? without(list, [app]) : [...list, app];
}

// The category's missing apps appended in category order, or null when none is missing.
export function withAll(list: string[], apps: string[]): string[] | null {
  const missing = apps.filter((app, i) => !holds(list, app) && apps.findIndex((a) => lower(a) === lower(app)) === i);
  return missing.length ? [...list, ...missing] : null;
}

export function without(list: string[], names: string[]): string[] {
  const gone = new Set(names.map(lower));
  return list.filter((entry) => !gone.has(lower(entry)));
}

export function everyApp(categories: PrivacyAppCategory[]): string[] {
  return categories.flatMap((c) => c.apps);
}
