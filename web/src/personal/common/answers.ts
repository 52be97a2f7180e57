// Answers of the process are checked for their outline before use, so an unexpected one fails
// the read (and is shown or skipped like any failure) instead of breaking the screen.
export function listAnswer<T>(value: unknown, command: string): T[] {
  if (!Array.isArray(value)) throw `${command}: unexpected answer`;
  return value as T[];
}

export function recordAnswer<T>(value: unknown, command: string, lists: readonly string[]): T {
  const record = value as Record<string, unknown> | null;
  if (typeof record !== 'object' || record === null || lists.some((k) => !Array.isArray(record[k])))
    throw `${command}: unexpected answer`;
  return value as T;
}
