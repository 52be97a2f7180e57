import { type SetStateAction, createContext, useCallback, useContext, useEffect, useState } from 'react';
import { invokeCommand } from './invoke';

// What the person did that must outlive this page: the closed window lets its page go after a
// while, and a show builds it again from nothing. Values are kept by name in the process (never
// on disk, gone at quit); the page reads them all once as it starts.
let kept: Record<string, unknown> = {};

export function adoptPageMemory(all: unknown): void {
  kept = all !== null && typeof all === 'object' && !Array.isArray(all) ? { ...(all as Record<string, unknown>) } : {};
}

// Reads what the pages before this one kept in this run; the page calls it once, as it starts.
export async function readPageMemory(): Promise<void> {
  adoptPageMemory(await invokeCommand('page_memory_get').catch(() => ({})));
}

// The value kept under `name` (undefined when none).
export function recall(name: string): unknown {
  return kept[name];
}

// Values go to the process a moment after the last change (not with every key typed), and at
// once when the page is hidden: a closed window lets its page go only minutes later.
const SEND_AFTER_MS = 250;
const unsent = new Map<string, unknown>();
let sendTimer: ReturnType<typeof setTimeout> | undefined;

function send(): void {
  clearTimeout(sendTimer);
  sendTimer = undefined;
  for (const [name, value] of unsent) invokeCommand('page_memory_put', { name, value }).catch(() => undefined);
  unsent.clear();
}

document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') send();
});

// null forgets. A value the process refuses (too large) is simply not kept.
export function remember(name: string, value: unknown): void {
  if (value === null) delete kept[name];
  else kept[name] = value;
  unsent.set(name, value);
  sendTimer ??= setTimeout(send, SEND_AFTER_MS);
}

// Whose values the screens below keep: a value kept for one identity is not given to another.
export const PageMemoryOwner = createContext('');

// A screen's state that a page built again starts from, until the screen is left: kept while
// mounted and forgotten on unmount (the page's own end unmounts nothing). A change of owner while
// mounted (another workspace) starts the state again from what was kept for the new owner.
export function useRemembered<T>(name: string, initial: () => T, valid: (value: unknown) => value is T) {
  const owner = useContext(PageMemoryOwner);
  const startFor = (who: string): T => {
    const found = recall(name) as { owner?: unknown; value?: unknown } | undefined;
    return found?.owner === who && valid(found.value) ? found.value : initial();
  };
  const [held, setHeld] = useState(() => ({ owner, value: startFor(owner) }));
  // Set during the render, so that no effect ever sees the old owner's value with the new owner.
  const current = held.owner === owner ? held : { owner, value: startFor(owner) };
  if (current !== held) setHeld(current);
  const setValue = useCallback(
    (next: SetStateAction<T>) =>
      setHeld((was) => ({ owner: was.owner, value: typeof next === 'function' ? (next as (was: T) => T)(was.value) : next })),
    [],
  );
  useEffect(() => remember(name, { owner: current.owner, value: current.value }), [name, current.owner, current.value]);
  useEffect(() => () => remember(name, null), [name]);
  return [current.value, setValue] as const;
}

export const isBoolean = (value: unknown): value is boolean => typeof value === 'boolean';
export const isString = (value: unknown): value is string => typeof value === 'string';
