import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../bridge/fakeBridge';
import { STORAGE_POLL_MS, useStoragePoll } from './useStoragePoll';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let shown: boolean | undefined;
function Probe() {
  shown = useStoragePoll(true, 'u', 'b');
  return null;
}

function setVisibility(state: 'hidden' | 'visible') {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}

afterEach(() => {
  vi.useRealTimers();
  setVisibility('visible');
});

it('polls every 5 s with one call at a time, and not while the page is hidden', async () => {
  vi.useFakeTimers();
  let answer: (value: boolean) => void = () => undefined;
  const fake = installFakeBridge({
    capture_storage_unavailable: () => new Promise<boolean>((resolve) => (answer = resolve)),
  });
  const root = createRoot(document.createElement('div'));
  await act(async () => root.render(<Probe />));
  expect(fake.count('capture_storage_unavailable')).toBe(1);
  await act(async () => vi.advanceTimersByTime(3 * STORAGE_POLL_MS));
  expect(fake.count('capture_storage_unavailable')).toBe(1);
  await act(async () => answer(true));
  expect(shown).toBe(true);
  await act(async () => vi.advanceTimersByTime(STORAGE_POLL_MS));
  expect(fake.count('capture_storage_unavailable')).toBe(2);
  await act(async () => answer(false));

  await act(async () => setVisibility('hidden'));
  await act(async () => vi.advanceTimersByTime(10 * STORAGE_POLL_MS));
  expect(fake.count('capture_storage_unavailable')).toBe(2);
  await act(async () => setVisibility('visible'));
  expect(fake.count('capture_storage_unavailable')).toBe(3);
  act(() => root.unmount());
});
