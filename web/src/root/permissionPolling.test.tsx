import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../bridge/fakeBridge';
import { adoptPageMemory } from '../bridge/pageMemory';
import type { CapabilityRow } from '../bridge/records';
import { PERMISSIONS_POLL_MS, usePermissionRows } from '../components/permissions/usePermissionRows';
import { usePermissionNotice } from './usePermissionNotice';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const missing: CapabilityRow = {
  key: 'gnome_extension',
  label: 'x',
  description: 'x',
  state: 'denied',
  required: true,
  can_request: true,
  can_open_settings: false,
};

// The Permissions screen and the start-up notice's re-check, as the page runs them side by side.
function BothPolls() {
  usePermissionRows();
  usePermissionNotice(true, () => undefined);
  return null;
}

afterEach(() => {
  vi.useRealTimers();
});

// On a desktop whose answer waits (a question to the person holds it), the page never has two
// calls out: polls, focus and the notice share the one out, and the next starts after its answer.
it('asks for the permission rows one call at a time, whoever wants them', async () => {
  vi.useFakeTimers();
  adoptPageMemory({ 'permission-check': 'dismissed' });
  const answers: (() => void)[] = [];
  let out = 0;
  let mostOut = 0;
  const fake = installFakeBridge({
    permissions_status: () =>
      new Promise<CapabilityRow[]>((resolve) => {
        mostOut = Math.max(mostOut, ++out);
        answers.push(() => {
          out -= 1;
          resolve([missing]);
        });
      }),
  });
  const root = createRoot(document.createElement('div'));
  await act(async () => root.render(<BothPolls />));
  await act(async () => vi.advanceTimersByTime(20 * PERMISSIONS_POLL_MS));
  await act(async () => window.dispatchEvent(new Event('focus')));
  await act(async () => window.dispatchEvent(new Event('focus')));
  expect(fake.count('permissions_status')).toBe(1);

  // The focus asked for rows read after it: one more call, at once after the answer.
  await act(async () => answers.shift()!());
  expect(fake.count('permissions_status')).toBe(2);
  await act(async () => answers.shift()!());
  await act(async () => vi.advanceTimersByTime(PERMISSIONS_POLL_MS - 1));
  expect(fake.count('permissions_status')).toBe(2);
  await act(async () => vi.advanceTimersByTime(1));
  expect(fake.count('permissions_status')).toBe(3);
  expect(mostOut).toBe(1);
  act(() => root.unmount());
  await act(async () => answers.shift()!());
});
